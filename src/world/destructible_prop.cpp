// DestructibleProp: see destructible_prop.h.
#include "world/destructible_prop.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/device.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/senders.h"

// A break travels from Destroy on the device that saw the hit, through the master client, to
// breakHere on the devices that receive the announcement; without a room or a view, Destroy calls
// breakHere directly. breakHere swaps the model for the effect that awake prepared and starts the
// routine that removes the object. broken_ lets that happen once, and asked_ keeps a device from
// sending its request again. The names registered in the constructor must match the strings passed
// to view->rpc and sentByMaster.
DestructibleProp::DestructibleProp() {
    registerRpc("breakPropRequestRpc", &DestructibleProp::breakPropRequestRpc);
    registerRpc("breakPropRpc", &DestructibleProp::breakPropRpc);
}

void DestructibleProp::awake() {
    view = gameObject().getComponent<net::NetworkView>();
    if (pref_destroyEffect.empty()) return;
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    engine::GameObject* effect = prefabs.instantiate(pref_destroyEffect, transform().position(), transform().rotation(),
                                                     &gameObject());
    if (!effect) return;
    // A zero offset and identity turn relative to the parent keep the effect on the prop's own
    // origin.
    effect->transform().setLocalPosition(glm::vec3(0.0f));
    effect->transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    effect->setActive(false);
    destroyEffect = effect;
}

void DestructibleProp::update() {
    // Breaking every prop at once is a developer's aid; players never have it.
    if (engine::Device::current().log().isDevelopmentBuild() && engine::input().getKeyDown(engine::KeyCode::T))
        Destroy();
}

bool DestructibleProp::breakFromHit(engine::GameObject& hitObject) {
    if (hitObject.tag() != "Destructible") return false;
    auto* prop = hitObject.transform().root().gameObject().getComponent<DestructibleProp>();
    if (!prop) return false;
    prop->Destroy();
    return true;
}

void DestructibleProp::Destroy() {
    if (broken_ || asked_) return;
    net::Client& client = net::Client::current();
    if (!view || !client.inRoom()) {
        // Without a room there is nobody to tell: the prop breaks here alone.
        breakHere();
        return;
    }
    asked_ = true;
    view->rpc("breakPropRequestRpc", net::RpcTarget::MasterClient);
}

void DestructibleProp::breakPropRequestRpc(const net::RpcInfo& info) {
    (void)info;  // any player may break a prop; each prop is announced once
    if (!net::Client::current().isMasterClient() || broken_ || !view) return;
    view->rpc("breakPropRpc", net::RpcTarget::AllBuffered);
}

void DestructibleProp::breakPropRpc(const net::RpcInfo& info) {
    if (!sentByMaster(info, "breakPropRpc")) return;
    breakHere();
}

void DestructibleProp::breakHere() {
    if (broken_) return;
    broken_ = true;
    // The routine counts up from this value, so it is reset before the routine starts.
    timer = 0.0f;
    if (engine::GameObject* effect = destroyEffect.get()) effect->setActive(true);
    if (engine::GameObject* model = gfx.get()) model->setActive(false);
    startRoutine(destroyAfterDelay());
}

engine::Routine DestructibleProp::destroyAfterDelay() {
    // With destroyTime 1 and frames of 0.25 s this waits four frames; with destroyTime 0 it waits
    // for none.
    while (timer < destroyTime) {
        timer += engine::deltaTime();
        co_await engine::nextFrame();
    }
    gameObject().world().destroy(gameObject());
}
