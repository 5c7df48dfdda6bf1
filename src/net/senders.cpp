// Sender checks: see senders.h.
#include "net/senders.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/time.h"
#include "net/client.h"

namespace {

void refuse(const net::RpcInfo& info, std::string_view call, std::string_view who) {
    engine::logError("Refused \"" + std::string(call) + "\" from player " + std::to_string(info.sender.actorNumber) +
                     ": only " + std::string(who) + " may send it");
}

}  // namespace

bool sentByMaster(const net::RpcInfo& info, std::string_view call) {
    const net::Room* room = net::Client::current().currentRoom();
    // Outside a room there is no master client to compare with, so the call is refused.
    if (room && info.sender.actorNumber == room->masterClientId()) return true;
    refuse(info, call, "the room's master client");
    return false;
}

bool sentByOwner(const net::RpcInfo& info, const net::NetworkView& view, std::string_view call) {
    // Actor numbers of 0 are ruled out first: a view without an owning player would otherwise
    // match a sender without a number.
    if (info.sender.actorNumber != 0 && info.sender.actorNumber == view.ownerActorNr()) return true;
    refuse(info, call, "the character's owner");
    return false;
}

SenderAllowance::SenderAllowance(float perSecond, float burst, std::string calls)
    : perSecond_(perSecond), burst_(burst), calls_(std::move(calls)) {}

bool SenderAllowance::admit(std::int32_t actorNumber) {
    const net::Player* me = net::Client::current().localPlayer();
    if (me && actorNumber == me->actorNumber) return true;
    const double now = engine::currentTime().unscaledTimeAsDouble();
    auto [entry, fresh] = senders_.try_emplace(actorNumber);
    Sender& s = entry->second;
    // A sender heard for the first time starts with a full allowance. With burst 5 and perSecond
    // 2, five calls pass at once, the sixth is refused, and half a second later one more passes.
    if (fresh) s.calls = {burst_, now};
    s.calls.refill(now, perSecond_, burst_);
    if (s.calls.tokens >= 1.0) {
        s.calls.tokens -= 1.0;
        // An obeyed call re-arms the warning, so a sender that runs dry again is logged again,
        // while a long run of refusals logs one line.
        s.warned = false;
        return true;
    }
    if (!s.warned)
        engine::logWarning("Player " + std::to_string(actorNumber) + " sends " + calls_ + " too often; they are dropped");
    s.warned = true;
    return false;
}
