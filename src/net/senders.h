// Who may send a call: the checks a handler makes on the sender the room service stamped, and how
// often each sender's calls are answered.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "net/allowance.h"
#include "net/network_view.h"

// True when the room's master client sent the call. Otherwise the refusal is logged, naming the
// call and the sender.
bool sentByMaster(const net::RpcInfo& info, std::string_view call);
// True when the owner of `view` (the player whose character it is) sent the call; otherwise the
// refusal is logged.
bool sentByOwner(const net::RpcInfo& info, const net::NetworkView& view, std::string_view call);

// How often each player's calls of one kind are obeyed here, for calls whose answer costs this
// device (messages it must send, work it must do): each player may send `burst` of them at once and
// `perSecond` after that; the rest are refused, with one warning a burst, so one sender's flood
// costs only that sender's calls. This device's own calls are always obeyed. The holder forgets a
// player who leaves (forget), so the table holds only the players in the room.
class SenderAllowance {
public:
    // `calls` names what is refused in the warning: "Player 3 sends <calls> too often; ...".
    SenderAllowance(float perSecond, float burst, std::string calls);

    // Whether this call of that sender is obeyed; takes one call from its allowance.
    bool admit(std::int32_t actorNumber);
    void forget(std::int32_t actorNumber) { senders_.erase(actorNumber); }

private:
    struct Sender {
        net::Allowance calls;  // refilled in unscaled time
        bool warned = false;
    };

    float perSecond_;
    float burst_;
    std::string calls_;
    std::map<std::int32_t, Sender> senders_;
};
