// The effect pools and ragdoll bodies: see effects.h.
#include "world/effects.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/physics.h"
#include "engine/prefabs.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

// The shortest turn that points the forward axis (+z) along `direction` (unit length).
glm::quat forwardTo(glm::vec3 direction) {
    const glm::vec3 forward(0.0f, 0.0f, 1.0f);
    const float d = glm::dot(forward, direction);
    if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 axis = glm::cross(forward, direction);
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

const glm::vec3 kParking(-200.0f, -200.0f, -200.0f);

}  // namespace

void ZombieRagdoll::EnableRagdoll() {
    timer = 0.0f;
    ragdollActive = true;
}

void ZombieRagdoll::DisableRagdoll() { ragdollActive = false; }

void ZombieRagdoll::update() {
    if (!ragdollActive) return;
    timer += engine::deltaTime();
    if (timer > freezeTime) DisableRagdoll();
}

void pool::fillPool() {
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    particlePool.assign(static_cast<std::size_t>(particle_Count > 0 ? particle_Count : 0), {});
    for (auto& slot : particlePool) {
        if (pref_particleGo.empty()) break;
        std::size_t k = 0;
        if (pref_particleGo.size() >= 2)
            k = static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(pref_particleGo.size())));
        engine::GameObject* made = prefabs.instantiate(pref_particleGo[k], kParking, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (made) made->setActive(false);
        slot = made;
    }
}

engine::GameObject* pool::request() {
    if (particlePool.empty()) {
        engine::logInfo("null pool");
        return nullptr;
    }
    return getFreeObject();
}

engine::GameObject* pool::getFreeObject() {
    for (const auto& object : particlePool)
        if (object && !object->activeInHierarchy()) return object.get();
    reuseIndex = (reuseIndex + 1) % static_cast<int>(particlePool.size());
    return particlePool[static_cast<std::size_t>(reuseIndex)].get();
}

void ParticleManager::awake() {
    instance = engine::Ref<ParticleManager>(this);
    bloodSplattersPool.fillPool();
    humanRagdollPool.fillPool();
}

ZombieRagdoll* ParticleManager::requestHumanRagdoll() {
    engine::GameObject* body = humanRagdollPool.request();
    return body ? body->getComponent<ZombieRagdoll>() : nullptr;
}

void ParticleManager::SplatBlood(engine::Transform& body) {
    const float a = engine::random().range(-2.0f, 2.0f);
    const float b = engine::random().range(-2.0f, 2.0f);
    SplatDecal(body, glm::vec3(0.0f, -3.0f, 0.0f) + glm::vec3(a, 0.0f, 0.0f) + glm::vec3(0.0f, 0.0f, b));
    SplatDecal(body, body.forward());
    SplatDecal(body, body.right());
    SplatDecal(body, -body.right());
    SplatDecal(body, -body.forward());
}

void ParticleManager::SplatDecal(engine::Transform& body, glm::vec3 direction) {
    engine::RaycastHit hit;
    const glm::vec3 origin = body.position() + glm::vec3(0.0f, 1.5f, 0.0f);
    if (!engine::physics().raycast(origin, direction, hit, 2.0f, LayerMasks::staticStuffMask)) return;
    engine::GameObject* decal = bloodSplattersPool.request();
    if (!decal) return;
    decal->setActive(true);
    engine::Transform& t = decal->transform();
    t.setPosition(hit.point);
    t.setRotation(forwardTo(hit.normal));
    if (glm::length(hit.normal) > 1e-5f) t.setPosition(t.position() + glm::normalize(hit.normal) * 0.02f);
    const float roll = static_cast<float>(engine::random().range(0, 360));
    t.setLocalRotation(t.localRotation() * glm::angleAxis(glm::radians(roll), glm::vec3(0.0f, 0.0f, 1.0f)));
}
