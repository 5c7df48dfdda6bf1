// RoomHooks: what the player layer asks of the room layer above it (src/multiplayer).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "data/items/item.h"
#include "engine/device.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}

class PlayerController;

// One call into a higher layer, set by the component that answers it. A hook that was never set, or
// whose owner is gone, does nothing and answers with an empty value.
template <class Signature>
class Hook;

template <class R, class... Args>
class Hook<R(Args...)> {
public:
    void set(const engine::Object& owner, std::function<R(Args...)> function) {
        owner_ = owner.cell();
        function_ = std::move(function);
    }
    bool isSet() const { return function_ && owner_ && *owner_; }
    R operator()(Args... args) const {
        if (!isSet()) return R();
        return function_(std::forward<Args>(args)...);
    }

private:
    std::shared_ptr<engine::Object*> owner_;
    std::function<R(Args...)> function_;
};

// The room layer's managers set these when they are created; the player layer calls them at the
// places where the character's life meets the room.
struct RoomHooks {
    // The local character registers itself with this device's player manager, which also adds its
    // own death handler (ServerManager.instance.myManager.localPlayer = it, initializeDelegates).
    Hook<void(PlayerController&)> registerLocalPlayer;
    // The local character as the player manager knows it (PlayerManager.myInstance.localPlayer).
    Hook<PlayerController*()> localPlayer;
    // The single-player revive hook, first of the death steps (GameplayAdsManager.OnPlayerDeath).
    Hook<void()> onPlayerDeath;
    // The start-kit perk's items (GameplayAdsManager.instance.starterKit).
    Hook<std::vector<std::shared_ptr<const Item>>()> starterKit;
    // Puts the dying character's cosmetics on its death ragdoll.
    Hook<void(PlayerController&, engine::GameObject& ragdoll)> dressRagdoll;

    static inline engine::DeviceLocal<RoomHooks> current;
};
