// DestructibleProp: a piece of scenery that breaks when hit, on every device, late joiners included.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/network_view.h"

// On the prop's root, beside the prop's scene view (the same id on every device); the collider that
// hits find is on a child tagged "Destructible". A break is asked of the master, which announces it
// to every device in a buffered call, so a player who joins later sees the prop broken too:
//
//   "breakPropRequestRpc" ()   any device -> master     a hit broke the prop there
//   "breakPropRpc" ()          master -> all, buffered  obeyed only from the master
//
// On a break the model is hidden, the break effect shows, and the prop's object goes `destroyTime`
// seconds later; it never comes back within the scene. In development builds the key T breaks
// every prop.
class DestructibleProp : public engine::Component, public net::RpcHandlers {
public:
    engine::Ref<engine::GameObject> gfx;
    float destroyTime = 0.0f;
    std::string pref_destroyEffect;  // the break effect's prefab
    engine::Ref<engine::GameObject> destroyEffect;
    float timer = 0.0f;  // seconds since the break
    engine::Ref<net::NetworkView> view;

    DestructibleProp();

    // Breaks the prop everywhere (a hit on this device broke it). A second call does nothing.
    void Destroy();
    // The hit test's entry: when the hit object is tagged "Destructible" and its root carries a
    // prop, breaks that prop and returns true; false for anything else.
    static bool breakFromHit(engine::GameObject& hitObject);
    // True from the break on.
    bool broken() const { return broken_; }

protected:
    void awake() override;
    void update() override;

private:
    void breakPropRequestRpc(const net::RpcInfo& info);
    void breakPropRpc(const net::RpcInfo& info);
    void breakHere();
    engine::Routine destroyAfterDelay();

    bool asked_ = false;   // this device asked the master already
    bool broken_ = false;  // broken here; a frame time of 0 keeps timer at 0, so this is the guard
};
