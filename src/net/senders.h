// Who may send a call: the checks a handler makes on the sender the room service stamped.
#pragma once

#include <string_view>

#include "net/network_view.h"

// True when the room's master client sent the call. Otherwise the refusal is logged, naming the
// call and the sender.
bool sentByMaster(const net::RpcInfo& info, std::string_view call);
// True when the owner of `view` (the player whose character it is) sent the call; otherwise the
// refusal is logged.
bool sentByOwner(const net::RpcInfo& info, const net::NetworkView& view, std::string_view call);
