// The pooled effects and the ragdoll bodies: see effect_prefabs.h.
#include "content/effect_prefabs.h"

#include <string>
#include <utility>
#include <vector>

#include "content/body.h"
#include "content/layers.h"
#include "content/shapes.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefabs.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "world/effects.h"

namespace content {

namespace {

struct Pieces {
    const char* model;
    int count;
};

// A short effect: pieces that fly out from where it is placed, fall, and are gone after `lifetime`.
struct Burst {
    const char* prefab;
    std::vector<Pieces> pieces;
    float lifetime;
    float speed;
    float upward;
    float gravity;
};

const std::vector<Burst>& bursts() {
    static const std::vector<Burst> all = {
        {"pref_bloodEffect", {{"fx_blood_drop", 8}}, 0.6f, 2.5f, 0.5f, 9.81f},
        {"pref_zombieParts", {{"fx_zombie_limb", 4}, {"fx_zombie_chunk", 2}}, 3.0f, 4.0f, 0.7f, 9.81f},
        {"pref_debrisHit", {{"fx_debris", 6}}, 0.7f, 3.0f, 0.6f, 9.81f},
        {"pref_woodHit", {{"fx_splinter", 6}}, 0.7f, 3.5f, 0.6f, 9.81f},
        {"pref_dirtHit", {{"fx_dirt_clod", 6}}, 0.8f, 2.5f, 0.8f, 9.81f},
        {"pref_metalHit", {{"fx_spark", 8}}, 0.35f, 5.0f, 0.4f, 2.0f},
        {"pref_stuffingHit", {{"fx_stuffing", 5}}, 1.2f, 1.2f, 0.5f, 1.0f},
        {"pref_glassExplode", {{"fx_glass", 8}}, 0.9f, 3.0f, 0.5f, 9.81f},
        {"pref_waterDrain", {{"fx_water_drop", 8}}, 1.0f, 2.0f, 0.3f, 9.81f},
        {"pref_garbageExplode", {{"fx_garbage", 6}}, 1.0f, 3.0f, 0.7f, 9.81f},
        {"pref_rockHit", {{"fx_rock_chip", 6}}, 0.7f, 3.0f, 0.6f, 9.81f},
    };
    return all;
}

void buildBurst(engine::GameObject& root, const Burst& burst) {
    auto& effect = root.addComponent<ParticleBurst>();
    effect.lifetime = burst.lifetime;
    effect.speed = burst.speed;
    effect.upward = burst.upward;
    effect.gravity = burst.gravity;
    for (const Pieces& pieces : burst.pieces)
        for (int i = 0; i < pieces.count; ++i)
            addModel(root.world().createObject(std::string(pieces.model) + "_" + std::to_string(i), &root), pieces.model);
}

// The limbs a ragdoll falls on; forearms, hands and lower legs ride on their upper limb.
enum class LimbShape { box, sphere, capsule };
struct Limb {
    Bone bone;
    Bone hangsOn;  // the limb it is jointed to at its bone; the hips hang on nothing
    LimbShape shape;
    glm::vec3 center;  // on the bone
    glm::vec3 size;    // a box's size; a sphere's radius in x; a capsule's radius in x and height in y
    float mass;        // kilograms
};

constexpr Limb kLimbs[] = {
    {Bone::Hips, Bone::Hips, LimbShape::box, {0.0f, 0.0f, 0.0f}, {0.34f, 0.2f, 0.2f}, 12.0f},
    {Bone::Spine, Bone::Hips, LimbShape::box, {0.0f, 0.25f, 0.0f}, {0.4f, 0.5f, 0.22f}, 16.0f},
    {Bone::Head, Bone::Spine, LimbShape::sphere, {0.0f, 0.16f, 0.0f}, {0.13f, 0.0f, 0.0f}, 5.0f},
    {Bone::LeftArm, Bone::Spine, LimbShape::capsule, {0.0f, -0.3f, 0.0f}, {0.06f, 0.62f, 0.0f}, 4.0f},
    {Bone::RightArm, Bone::Spine, LimbShape::capsule, {0.0f, -0.3f, 0.0f}, {0.06f, 0.62f, 0.0f}, 4.0f},
    {Bone::LeftUpLeg, Bone::Hips, LimbShape::capsule, {0.0f, -0.43f, 0.0f}, {0.08f, 0.9f, 0.0f}, 9.0f},
    {Bone::RightUpLeg, Bone::Hips, LimbShape::capsule, {0.0f, -0.43f, 0.0f}, {0.08f, 0.9f, 0.0f}, 9.0f},
};

constexpr float kRagdollPush = 600.0f;  // newtons on the chest, for the first physics step
constexpr float kRagdollFreeze = 5.0f;  // seconds before a body freezes where it lies

engine::Collider& addLimbCollider(engine::GameObject& bone, const Limb& limb) {
    switch (limb.shape) {
        case LimbShape::box: return bone.addComponent<engine::BoxCollider>(limb.center, limb.size);
        case LimbShape::sphere: return bone.addComponent<engine::SphereCollider>(limb.center, limb.size.x);
        case LimbShape::capsule: break;
    }
    return bone.addComponent<engine::CapsuleCollider>(limb.center, limb.size.x, limb.size.y);
}

// A zombie's ragdoll: the zombie's body at the zombie's size, in grey-green until it takes the look
// of the zombie it shows.
void buildZombieRagdoll(engine::GameObject& root, float scale) {
    Body body = buildBody(root, "RagdollGFX");
    body.root->transform().setLocalScale(glm::vec3(scale));
    if (body.renderer) {
        auto slots = body.renderer->sharedMaterials();
        for (auto& slot : slots) slot = sharedMaterial("mat_zombie_skin");
        body.renderer->setSharedMaterials(std::move(slots));
    }
    addRagdollBody(root, body);
}

}  // namespace

void addRagdollBody(engine::GameObject& holder, const Body& body) {
    auto& ragdoll = holder.addComponent<ZombieRagdoll>();
    ragdoll.rend = body.renderer;
    ragdoll.forceAmount = kRagdollPush;
    ragdoll.freezeTime = kRagdollFreeze;
    for (const Limb& limb : kLimbs) {
        engine::GameObject& bone = body.bone(limb.bone);
        ragdoll.bodyParts.emplace_back(&addLimbCollider(bone, limb));
        auto& rigid = bone.addComponent<engine::Rigidbody>();
        rigid.setMass(limb.mass);
        if (limb.bone == Bone::Spine) ragdoll.forceApplyBodyPart = &rigid;
        // Limbs come after the limb they hang on, so its body is there to joint to.
        if (limb.hangsOn != limb.bone)
            bone.addComponent<engine::Joint>().connectedBody = body.bone(limb.hangsOn).getComponent<engine::Rigidbody>();
    }
}

void registerEffectPrefabs(engine::Prefabs& prefabs) {
    for (const Burst& burst : bursts())
        prefabs.add(burst.prefab, [&burst](engine::GameObject& root) { buildBurst(root, burst); });
    prefabs.add("pref_zombieRagdoll", [](engine::GameObject& root) { buildZombieRagdoll(root, 1.0f); });
    prefabs.add("pref_tallZombieRagdoll", [](engine::GameObject& root) { buildZombieRagdoll(root, 1.4f); });
}

void setUpEffectPools(ParticleManager& particles) {
    const std::pair<pool ParticleManager::*, std::pair<const char*, int>> sizes[] = {
        {&ParticleManager::bloodPool, {"pref_bloodEffect", 12}},
        {&ParticleManager::zombiePartsPool, {"pref_zombieParts", 6}},
        {&ParticleManager::bloodSplattersPool, {"pref_bloodDecal", 25}},
        {&ParticleManager::debrisPool, {"pref_debrisHit", 10}},
        {&ParticleManager::woodHitPool, {"pref_woodHit", 8}},
        {&ParticleManager::dirtHitPool, {"pref_dirtHit", 10}},
        {&ParticleManager::metalHit, {"pref_metalHit", 8}},
        {&ParticleManager::stuffingHit, {"pref_stuffingHit", 4}},
        {&ParticleManager::glassExplode, {"pref_glassExplode", 4}},
        {&ParticleManager::waterDrain, {"pref_waterDrain", 6}},
        {&ParticleManager::garbageExplode, {"pref_garbageExplode", 4}},
        {&ParticleManager::rockHitPool, {"pref_rockHit", 8}},
        {&ParticleManager::zombieRagdollPool, {"pref_zombieRagdoll", 8}},
        {&ParticleManager::tallZombieRagdollPool, {"pref_tallZombieRagdoll", 3}},
        {&ParticleManager::humanRagdollPool, {"pref_humanRagdoll", 4}},
    };
    for (const auto& [member, templ] : sizes) {
        pool& kind = particles.*member;
        kind.pref_particleGo = {templ.first};
        kind.particle_Count = templ.second;
    }
}

}  // namespace content
