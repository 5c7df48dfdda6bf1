// Network views and RPC handler lookup.
#include "net/network_view.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "net/client.h"

namespace net {

namespace {

// kAnyKind (0xFF) is a marker of this module, not one of engine::Value's kinds, so it has to be
// caught before the cast.
const char* kindLabel(std::uint8_t kind) {
    if (kind == detail::kAnyKind) return "any";
    return engine::Value::kindName(static_cast<engine::Value::Kind>(kind));
}

// Compares by position and exact kind, with no conversions. For a handler (text, any) called with
// ("a", 3), the answer is false without allowAny and true with it.
bool takes(const std::vector<std::uint8_t>& kinds, const engine::ObjectArray& args, bool allowAny) {
    if (kinds.size() != args.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == detail::kAnyKind) {
            if (!allowAny) return false;
        } else if (kinds[i] != static_cast<std::uint8_t>(args[i].kind())) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Pass 0 goes through the whole table before pass 1 starts, so registration order only decides
// within a pass. With f(engine::Value) registered before f(std::int32_t), a call with one int32
// still runs the second.
bool RpcHandlers::invokeRpc(std::string_view method, const engine::ObjectArray& args, const RpcInfo& info) {
    // Typed parameters first, then engine::Value ones, then the whole list as one object array.
    for (int pass = 0; pass < 2; ++pass)
        for (const Handler& h : handlers_)
            if (h.name == method && takes(h.kinds, args, pass == 1)) {
                h.invoke(*this, args, info);
                return true;
            }
    constexpr auto list = static_cast<std::uint8_t>(engine::Value::Kind::ObjectArray);
    for (const Handler& h : handlers_)
        if (h.name == method && h.kinds.size() == 1 && h.kinds[0] == list) {
            // The handler reads its array from args[0], so the call's list becomes the single
            // element of a new list: (1, "a") arrives as one array of two values. A call that
            // already passes one object array matched in pass 0 and is not wrapped again.
            const engine::ObjectArray whole{engine::Value(args)};
            h.invoke(*this, whole, info);
            return true;
        }
    return false;
}

// Lists every overload of the name; an empty result means that none is registered. A trailing
// RpcInfo parameter does not show, since addKinds drops it from kinds.
std::string RpcHandlers::describeRpc(std::string_view method) const {
    std::string out;
    for (const Handler& h : handlers_) {
        if (h.name != method) continue;
        if (!out.empty()) out += ", ";
        out += h.name + "(";
        for (std::size_t i = 0; i < h.kinds.size(); ++i) out += (i ? ", " : "") + std::string(kindLabel(h.kinds[i]));
        out += ")";
    }
    return out;
}

bool NetworkView::setViewId(std::int32_t id) {
    // Before either flag is set, the id may still be replaced by another call.
    if (registered_ || instantiated_) {
        engine::logError("The view id of \"" + gameObject().name() + "\" is fixed once it is in use");
        return false;
    }
    if (!isSceneViewId(id)) {
        engine::logError("Scene view id " + std::to_string(id) + " outside 1.." + std::to_string(kMaxSceneViewId));
        return false;
    }
    // Stored before registering, because registerView is handed only the view and not the id.
    viewId_ = id;
    if (awake_) Client::current().registerView(*this);  // made outside a scene build: it woke without an id
    return true;
}

std::optional<Player> NetworkView::owner() const {
    const Client& client = Client::current();
    const Room* room = client.currentRoom();
    if (!room) return std::nullopt;
    // An instantiated view with a nonzero owner looks up that player, without falling back to the
    // master client: once the owner has left, the lookup finds no one and the result is empty.
    const Player* p = room->player(instantiated_ && owner_ != 0 ? owner_ : room->masterClientId());
    if (!p) return std::nullopt;
    return *p;
}

bool NetworkView::isMine() const {
    const Client& client = Client::current();
    const Player* local = client.localPlayer();
    // Without a local player the answer is false, and controllerOf is not asked.
    return local && client.controllerOf(*this) == local->actorNumber;
}

void NetworkView::rpc(std::string_view method, RpcTarget target, engine::ObjectArray args) {
    // This overload has no actor number to pass on; it sends 0, which names no player.
    if (target == RpcTarget::Player) {
        engine::logError("RPC \"" + std::string(method) + "\": a call to one player names the player");
        return;
    }
    Client::current().sendRpc(*this, method, target, 0, false, std::move(args));
}

void NetworkView::rpc(std::string_view method, const Player& target, engine::ObjectArray args) {
    Client::current().sendRpc(*this, method, RpcTarget::Player, target.actorNumber, false, std::move(args));
}

void NetworkView::rpcReplacingBuffered(std::string_view method, RpcTarget target, engine::ObjectArray args) {
    if (!isBuffered(target)) {
        engine::logError("RPC \"" + std::string(method) + "\": only buffered calls replace earlier ones");
        return;
    }
    Client::current().sendRpc(*this, method, target, 0, true, std::move(args));
}

void NetworkView::awake() {
    awake_ = true;
    // A view still without an id skips this; setViewId registers it later, relying on awake_ being
    // set.
    if (viewId_ != 0) Client::current().registerView(*this);
}

void NetworkView::onDestroy() { Client::current().unregisterView(*this); }

}  // namespace net
