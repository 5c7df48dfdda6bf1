// The effect pools and ragdoll bodies: see effects.h.
#include "world/effects.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefabs.h"
#include "engine/time.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "world/zombie_controller.h"

namespace {

// The shortest turn that points the forward axis (+z) along `direction` (unit length).
glm::quat forwardTo(glm::vec3 direction) {
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    const float d = glm::dot(forward, direction);
    // For a direction of -z both 1 + d and the cross product vanish, which would leave a zero
    // quaternion to normalize. Any half turn about a perpendicular axis serves there, so y is
    // used.
    if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 axis = glm::cross(forward, direction);
    // With unit vectors, (1 + cos, sin * axis) is a multiple of the half-angle quaternion, so
    // normalizing gives the turn without trigonometry. For direction +x, d is 0 and the axis (0,
    // 1, 0): (1, 0, 1, 0) normalizes to 90 degrees about y.
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

const glm::vec3 kParking(-200.0f, -200.0f, -200.0f);

ZombieRagdoll* ragdollOf(engine::GameObject* body) { return body ? body->getComponent<ZombieRagdoll>() : nullptr; }

}  // namespace

void ZombieRagdoll::awake() {
    startPositions.clear();
    startRotations.clear();
    rigidbodies.clear();
    // The three lists run parallel to bodyParts, so a missing part still adds a placeholder to
    // each; skipping it would shift the later indices.
    for (const auto& part : bodyParts) {
        engine::Transform* t = part ? &part->transform() : nullptr;
        startPositions.push_back(t ? t->localPosition() : glm::vec3(0.0f));
        startRotations.push_back(t ? t->localRotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        rigidbodies.emplace_back(part ? part->gameObject().getComponent<engine::Rigidbody>() : nullptr);
    }
    // Comes last because it indexes rigidbodies by part.
    DisableRagdoll();
}

// Leaves the limbs' transforms alone, so a body that has fallen stays in the pose it reached.
// Kinematic bodies ignore forces and gravity.
void ZombieRagdoll::DisableRagdoll() {
    ragdollActive = false;
    for (std::size_t i = 0; i < bodyParts.size(); ++i) {
        if (bodyParts[i]) bodyParts[i]->setEnabled(false);
        if (engine::Rigidbody* body = rigidbodies[i].get()) {
            body->setKinematic(true);
            body->setUseGravity(false);
        }
    }
}

void ZombieRagdoll::EnableRagdoll() {
    timer = 0.0f;
    ragdollActive = true;
    for (std::size_t i = 0; i < bodyParts.size(); ++i) {
        if (!bodyParts[i]) continue;
        engine::Transform& t = bodyParts[i]->transform();
        // A reused body still lies as it last fell, so each limb returns to its recorded pose
        // before physics takes over.
        t.setLocalPosition(startPositions[i]);
        t.setLocalRotation(startRotations[i]);
        bodyParts[i]->setEnabled(true);
        if (engine::Rigidbody* body = rigidbodies[i].get()) {
            body->setKinematic(false);
            body->setUseGravity(true);
        }
    }
    if (engine::Rigidbody* pushed = forceApplyBodyPart.get()) {
        const engine::Transform& self = transform();
        const float w = engine::random().range(-1.0f, 1.0f);
        // The push has a fixed 0.5 along world up, 1 backwards and w sideways; w = -0.5 sends the
        // body half as far left as back.
        const glm::vec3 push = glm::vec3(0.0f, 0.5f, 0.0f) - self.forward() + self.right() * w;
        pushed->addForce(forceAmount * push, engine::ForceMode::Force);
    }
}

void ZombieRagdoll::update() {
    if (!ragdollActive) return;
    timer += engine::deltaTime();
    if (timer > freezeTime) DisableRagdoll();
}

// Does nothing unless both renderers exist. The materials are duplicated rather than shared, so
// later changes to the zombie's own materials don't show on the body. Null entries are kept, so
// each material stays at its index.
void ZombieRagdoll::SetAttire(const zombieNetworkManager& source) {
    engine::Renderer* body = rend.get();
    engine::Renderer* look = source.rend.get();
    if (!body || !look) return;
    std::vector<std::shared_ptr<engine::Material>> copies;
    copies.reserve(look->sharedMaterials().size());
    for (const auto& material : look->sharedMaterials())
        copies.push_back(material ? std::make_shared<engine::Material>(*material) : nullptr);
    body->setSharedMaterials(std::move(copies));
}

void ParticleBurst::onEnable() {
    timer = 0.0f;
    engine::Transform& self = transform();
    if (home_.size() != self.childCount()) {
        // The first time it is switched on, which is while the pools are filled.
        home_.clear();
        for (const engine::Transform* piece : self.children()) home_.push_back(piece->localPosition());
        velocity_.assign(home_.size(), glm::vec3(0.0f));
    }
    engine::Random& rolls = engine::random();
    for (std::size_t i = 0; i < home_.size(); ++i) {
        // The previous burst left the pieces where they fell, so they are put back here, at the
        // next switch-on.
        self.child(i).setLocalPosition(home_[i]);
        const glm::vec3 out(rolls.range(-1.0f, 1.0f), 0.0f, rolls.range(-1.0f, 1.0f));
        // upward blends between a flat random direction at 0 and straight up at 1. With upward 1
        // and speed 3, a piece leaves vertically at 1.5 to 3.
        velocity_[i] = (out * (1.0f - upward) + glm::vec3(0.0f, upward, 0.0f)) * speed * rolls.range(0.5f, 1.0f);
    }
}

void ParticleBurst::update() {
    const float dt = engine::deltaTime();
    timer += dt;
    if (timer >= lifetime) {
        // Being inactive is what getFreeObject looks for, so this hands the effect back to its
        // pool.
        gameObject().setActive(false);
        return;
    }
    engine::Transform& self = transform();
    // Guards the index should children have been removed since home_ was recorded.
    const std::size_t pieces = std::min(home_.size(), self.childCount());
    for (std::size_t i = 0; i < pieces; ++i) {
        velocity_[i].y -= gravity * dt;
        engine::Transform& piece = self.child(i);
        piece.setLocalPosition(piece.localPosition() + velocity_[i] * dt);
    }
}

// A negative count is treated as 0. filled is set even when there are no templates; the slots then
// stay empty and request returns null without logging.
void pool::fillPool() {
    filled = true;
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    particlePool.assign(static_cast<std::size_t>(particle_Count > 0 ? particle_Count : 0), {});
    for (auto& slot : particlePool) {
        if (pref_particleGo.empty()) break;
        std::size_t k = 0;
        // With a single template k stays 0 and no random number is drawn.
        if (pref_particleGo.size() >= 2)
            k = static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(pref_particleGo.size())));
        engine::GameObject* made = prefabs.instantiate(pref_particleGo[k], kParking, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (made) made->setActive(false);
        slot = made;
    }
}

engine::GameObject* pool::request() {
    if (!filled) {
        engine::logInfo("null pool");
        return nullptr;
    }
    return getFreeObject();
}

// Returns the first switched-off object without marking it as taken: the caller must switch it on,
// or the next request gets the same one. The result may be null, because a slot can be empty.
engine::GameObject* pool::getFreeObject() {
    if (particlePool.empty()) return nullptr;
    for (const auto& object : particlePool)
        if (object && !object->activeInHierarchy()) return object.get();
    // Steps before use, so in a pool of three with reuseIndex 0 the busy objects are taken back in
    // the order 1, 2, 0.
    reuseIndex = (reuseIndex + 1) % static_cast<int>(particlePool.size());
    return particlePool[static_cast<std::size_t>(reuseIndex)].get();
}

void ParticleManager::awake() {
    instance = engine::Ref<ParticleManager>(this);
    // A pool left out of this list is never filled, and its request would only log and return
    // null.
    allPools = {&bloodPool,          &zombiePartsPool,  &debrisPool,     &bloodSplattersPool, &zombieRagdollPool,
                &humanRagdollPool,   &woodHitPool,      &dirtHitPool,    &garbageExplode,     &metalHit,
                &stuffingHit,        &glassExplode,     &waterDrain,     &rockHitPool,        &tallZombieRagdollPool};
    for (pool* kind : allPools) kind->fillPool();
}

ZombieRagdoll* ParticleManager::requestRagdoll() { return ragdollOf(zombieRagdollPool.request()); }
ZombieRagdoll* ParticleManager::requestTallRagdoll() { return ragdollOf(tallZombieRagdollPool.request()); }
ZombieRagdoll* ParticleManager::requestHumanRagdoll() { return ragdollOf(humanRagdollPool.request()); }

void ParticleManager::SplatBlood(engine::Transform& body) {
    const float a = engine::random().range(-2.0f, 2.0f);
    const float b = engine::random().range(-2.0f, 2.0f);
    // The ray drops 3 for up to 2 sideways on each axis. Starting 1.5 above the body's position,
    // it crosses that height at most 1 away along x and along z.
    SplatDecal(body, glm::vec3(0.0f, -3.0f, 0.0f) + glm::vec3(a, 0.0f, 0.0f) + glm::vec3(0.0f, 0.0f, b));
    SplatDecal(body, body.forward());
    SplatDecal(body, body.right());
    SplatDecal(body, -body.right());
    SplatDecal(body, -body.forward());
}

void ParticleManager::SplatDecal(engine::Transform& body, glm::vec3 direction) {
    engine::RaycastHit hit;
    const glm::vec3 origin = body.position() + glm::vec3(0.0f, 1.5f, 0.0f);
    // The surface is tested before a decal is requested, so a miss doesn't use up or take back a
    // pooled one.
    if (!engine::physics().raycast(origin, direction, hit, 2.0f, LayerMasks::staticStuffMask)) return;
    engine::GameObject* decal = bloodSplattersPool.request();
    if (!decal) return;
    decal->setActive(true);
    engine::Transform& t = decal->transform();
    t.setPosition(hit.point);
    t.setRotation(forwardTo(hit.normal));
    // Lifting the decal 0.02 off the surface keeps the two from flickering in the same plane. The
    // length test avoids normalizing a zero normal.
    if (glm::length(hit.normal) > 1e-5f) t.setPosition(t.position() + glm::normalize(hit.normal) * 0.02f);
    const float roll = static_cast<float>(engine::random().range(0, 360));
    // Multiplying on the right turns the decal about its own z axis, which already points along
    // the normal, so it spins flat on the surface and repeated splats look different.
    t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(roll), glm::vec3(0.0f, 0.0f, 1.0f)));
}
