// The effect pools (ParticleManager and its pool record) and the ragdoll bodies they hand out.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Transform;
}

// A ragdoll body of the pools. It stays frozen in its pose until EnableRagdoll, then falls for
// freezeTime seconds and freezes again. (The body parts arrive with the zombie death effects.)
class ZombieRagdoll : public engine::Component {
public:
    float freezeTime = 5.0f;  // seconds of falling before the body freezes
    float timer = 0.0f;
    bool ragdollActive = false;

    void EnableRagdoll();
    void DisableRagdoll();

protected:
    void awake() override { DisableRagdoll(); }
    void update() override;
};

// One kind of pooled effect object. The objects are made once, when the scene starts, parked
// switched off far below the world, and handed out again and again: nothing is created or
// destroyed during play. An object is free while it is switched off.
struct pool {
    float despawnTime = 0.0f;                 // carried by every pool; nothing reads it
    std::vector<std::string> pref_particleGo;  // prefab names of the templates: one or several
    int particle_Count = 1;                   // objects made; at least 1
    std::vector<engine::Ref<engine::GameObject>> particlePool;
    int reuseIndex = 0;  // the object taken back last when all were busy

    // Makes the pool's objects at (-200, -200, -200), switched off.
    void fillPool();
    // A free object, else one taken back in turn. Before fillPool: "null pool" in the log and none.
    engine::GameObject* request();
    engine::GameObject* getFreeObject();
};

// The scene's store of ready-made effect objects. Pools are local to each device: every device
// shows the hits and deaths it hears of from its own pools, so nothing here is networked.
class ParticleManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ParticleManager>> instance;

    pool bloodSplattersPool;  // blood decals
    pool humanRagdollPool;    // ragdoll bodies of dead players; the objects carry a ZombieRagdoll

    // The ZombieRagdoll of a pooled body; null when the pool hands out nothing or the object has
    // no ragdoll.
    ZombieRagdoll* requestHumanRagdoll();
    // Up to five blood decals around a hit body: on the ground under it, offset at random, and on
    // the static surfaces within reach in front of, behind, left and right of it.
    void SplatBlood(engine::Transform& body);

protected:
    // Publishes the manager and fills its pools.
    void awake() override;

private:
    void SplatDecal(engine::Transform& body, glm::vec3 direction);
};
