// Sender checks: see senders.h.
#include "net/senders.h"

#include <string>

#include "engine/log.h"
#include "net/client.h"

namespace {

void refuse(const net::RpcInfo& info, std::string_view call, std::string_view who) {
    engine::logError("Refused \"" + std::string(call) + "\" from player " + std::to_string(info.sender.actorNumber) +
                     ": only " + std::string(who) + " may send it");
}

}  // namespace

bool sentByMaster(const net::RpcInfo& info, std::string_view call) {
    const net::Room* room = net::Client::current().currentRoom();
    if (room && info.sender.actorNumber == room->masterClientId()) return true;
    refuse(info, call, "the room's master client");
    return false;
}

bool sentByOwner(const net::RpcInfo& info, const net::NetworkView& view, std::string_view call) {
    if (info.sender.actorNumber != 0 && info.sender.actorNumber == view.ownerActorNr()) return true;
    refuse(info, call, "the character's owner");
    return false;
}
