// The effect pools (ParticleManager and its pool record), the short effects they hand out, and the
// ragdoll bodies shown when a zombie or a player dies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Collider;
class Renderer;
class Rigidbody;
class Transform;
}  // namespace engine

class zombieNetworkManager;

// A ragdoll body of the pools: one collider and rigid body per limb. It is frozen in its pose until
// EnableRagdoll, then falls (pushed backwards, a little up and sideways) for freezeTime seconds and
// freezes again where it lies.
class ZombieRagdoll : public engine::Component {
public:
    engine::Ref<engine::Renderer> rend;  // the body; SetAttire copies a zombie's look onto it
    std::vector<engine::Ref<engine::Collider>> bodyParts;  // one per limb
    std::vector<glm::vec3> startPositions;                 // each part's local pose at creation
    std::vector<glm::quat> startRotations;
    std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;  // the rigid body of each part
    bool ragdollActive = false;
    engine::Ref<engine::Rigidbody> forceApplyBodyPart;  // receives the push
    float forceAmount = 0.0f;
    float timer = 0.0f;
    float freezeTime = 5.0f;  // seconds of falling before the body freezes

    void EnableRagdoll();
    void DisableRagdoll();
    // The body wears copies of the zombie's materials.
    void SetAttire(const zombieNetworkManager& source);

protected:
    void awake() override;
    void update() override;
};

// A short effect made of the pieces under its object (sparks, splinters, drops, limbs): each time
// it is switched on the pieces fly out from it and fall, and after `lifetime` seconds the effect
// puts them back and switches itself off, so its pool has it free again.
class ParticleBurst : public engine::Component {
public:
    float lifetime = 1.0f;  // seconds
    float speed = 3.0f;     // metres per second a piece leaves with, at most
    float upward = 1.0f;    // share of the speed that goes up
    float gravity = 9.81f;  // pulls the pieces down; 0 for a puff that drifts

    float timer = 0.0f;

protected:
    void onEnable() override;
    void update() override;

private:
    std::vector<glm::vec3> home_;      // each piece's local position at rest
    std::vector<glm::vec3> velocity_;  // in the effect's own axes
};

// One kind of pooled effect object. The objects are made once, when the scene starts, parked
// switched off far below the world, and handed out again and again: nothing is created or
// destroyed during play. An object is free while it is switched off.
struct pool {
    float despawnTime = 0.0f;                  // carried by every pool; nothing reads it
    std::vector<std::string> pref_particleGo;  // prefab names of the templates: one or several
    int particle_Count = 1;                    // objects made; a pool of 0 hands out nothing
    std::vector<engine::Ref<engine::GameObject>> particlePool;
    int reuseIndex = 0;  // the object taken back last when all were busy
    bool filled = false;

    // Makes the pool's objects at (-200, -200, -200), switched off.
    void fillPool();
    // A free object, else one taken back in turn; none from an empty pool. Before fillPool:
    // "null pool" in the log and none.
    engine::GameObject* request();
    engine::GameObject* getFreeObject();
};

// The scene's store of ready-made effect objects. Pools are local to each device: every device
// shows the hits and deaths it hears of from its own pools, so nothing here is networked.
class ParticleManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ParticleManager>> instance;

    pool bloodPool;           // blood spray on a hit body
    pool zombiePartsPool;     // flying zombie parts: a zombie's death shown as parts
    pool bloodSplattersPool;  // blood decals
    pool debrisPool;          // hit on a surface of no particular kind
    pool woodHitPool;         // wood and trees
    pool dirtHitPool;         // the ground
    pool metalHit;
    pool stuffingHit;  // filled, never handed out
    pool glassExplode;  // filled, never handed out
    pool waterDrain;    // a water container
    pool garbageExplode;  // filled, never handed out
    pool rockHitPool;     // stone
    pool zombieRagdollPool;      // the objects carry a ZombieRagdoll
    pool tallZombieRagdollPool;  // the objects carry a ZombieRagdoll
    pool humanRagdollPool;       // dead players; the objects carry a ZombieRagdoll
    // The pools above in the order they are filled.
    std::array<pool*, 15> allPools{};

    engine::GameObject* requestBloodEffect() { return bloodPool.request(); }
    engine::GameObject* requestZombieParts() { return zombiePartsPool.request(); }
    engine::GameObject* requestDebrisEffect() { return debrisPool.request(); }
    engine::GameObject* requestWoodHitEffect() { return woodHitPool.request(); }
    engine::GameObject* requestDirtHitEffect() { return dirtHitPool.request(); }
    engine::GameObject* requestRockHitEffect() { return rockHitPool.request(); }
    engine::GameObject* requestMetalHitEffect() { return metalHit.request(); }
    engine::GameObject* requestWaterHitEffect() { return waterDrain.request(); }
    engine::GameObject* requestBloodSplatter() { return bloodSplattersPool.request(); }
    // The ZombieRagdoll of a pooled body; null when the pool hands out nothing or the object has
    // no ragdoll.
    ZombieRagdoll* requestRagdoll();
    ZombieRagdoll* requestTallRagdoll();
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
