// Models for the hand and the items' animation sets: see held_items.h.
#include "content/held_items.h"

#include <utility>

#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "player/animation_manager.h"
#include "player/items_manager.h"
#include "player/surfaces_manager.h"

namespace content {

std::map<std::string, std::shared_ptr<const engine::RuntimeAnimatorController>, std::less<>> itemAnimationSets(
    const std::shared_ptr<const engine::AnimatorController>& body) {
    // Each set plays its own swing, use and idle clips over the body's states; the states and
    // parameters stay the body's, so a swap keeps what the legs and the pose are doing.
    struct SetSpec {
        const char* name;
        float use;  // seconds of the "Use" clip
    };
    static constexpr SetSpec kSets[] = {{"default", 1.0f},          {"consume", 1.5f}, {"melee_one_handed", 0.8f},
                                        {"melee_two_handed", 1.0f}, {"pistol", 0.3f},  {"rifle", 0.3f}};
    std::map<std::string, std::shared_ptr<const engine::RuntimeAnimatorController>, std::less<>> sets;
    for (const SetSpec& spec : kSets) {
        auto set = std::make_shared<engine::AnimatorOverrideController>(spec.name, body);
        const std::string prefix = std::string(spec.name) + "_";
        set->overrideClip("idle_hands", {prefix + "idle_hands", 1.0f, true});
        set->overrideClip("use", {prefix + "use", spec.use, false});
        sets.emplace(spec.name, std::move(set));
    }
    return sets;
}

void addHandAnimations(engine::AnimatorController& body) {
    using engine::AnimatorParameterType;
    for (const char* flag : {"Punching", "Use"}) body.addParameter({flag, AnimatorParameterType::Bool});
    body.addParameter({"PunchIndex", AnimatorParameterType::Int});
    body.addParameter({.name = "UseSpeed", .type = AnimatorParameterType::Float, .defaultFloat = 1.0f});
    body.addParameter({"Equip", AnimatorParameterType::Trigger});
    for (engine::AnimatorLayer& layer : body.layers()) {
        if (layer.name != "UpperBody") continue;
        layer.states.push_back({"Punching", {"punch", 0.6f, false}});
        layer.states.push_back({"Use", {"use", 1.0f, false}});
        layer.transitions.push_back({"", "Punching", {{engine::ConditionMode::If, "Punching"}}});
        layer.transitions.push_back({"", "Use", {{engine::ConditionMode::If, "Use"}}});
    }
}

void addHitEffect(engine::AnimatorController& camera) {
    for (engine::AnimatorLayer& layer : camera.layers()) {
        if (layer.name != "Base") continue;
        layer.states.push_back({"HitEffect", {"camera_hit_effect", 0.2f, false}});
        layer.transitions.push_back({"HitEffect", "Idle", {}, 1.0f});
    }
}

void buildHands(engine::GameObject& root, engine::GameObject& chest, AnimationManager& animations) {
    engine::World& world = root.world();
    // Held before the right of the chest, pointing forward and a little up: in sight of the
    // first-person camera, and in the hands of the body the others see.
    engine::GameObject& anchor = world.createObject("ItemParent", &chest);
    anchor.setLayer(root.layer());
    anchor.transform().setLocalPosition({0.2f, 0.42f, 0.45f});
    anchor.transform().setLocalEulerAngles({-25.0f, -8.0f, 0.0f});
    engine::GameObject& handsAudio = world.createObject("HandsAudio", &root);
    handsAudio.transform().setLocalPosition({0.0f, 1.4f, 0.3f});
    auto& source = handsAudio.addComponent<engine::AudioSource>();
    source.spatialBlend = 1.0f;  // other players' swings are heard where they stand

    animations.punchAnimDamagePoint = 0.2f;
    animations.punchAnimDuration = 0.6f;
    if (auto body = std::dynamic_pointer_cast<const engine::AnimatorController>(animations.defaultAnimations))
        animations.itemAnimationSets = itemAnimationSets(body);

    auto& hands = root.addComponent<ItemsManager>();
    hands.itemParent = &anchor.transform();
    hands.itemCheckDistance = 3.0f;
    hands.meleeAudioSource = &source;
    hands.punchSfx = {engine::AudioClip::make("punch_1", 0.25f), engine::AudioClip::make("punch_2", 0.25f),
                      engine::AudioClip::make("punch_3", 0.3f)};
    hands.airHitSfx = engine::AudioClip::make("swing_air", 0.3f);
}

void buildSurfaces(engine::World& world) {
    auto& surfaces = world.createObject("SurfacesManager").addComponent<SurfacesManager>();
    surfaces.woodHitAudio = engine::AudioClip::make("wood_impact", 0.3f);
    surfaces.dirtHitAudio = engine::AudioClip::make("dirt_impact", 0.3f);
    surfaces.metalHitAudio = engine::AudioClip::make("metal_impact", 0.4f);
    surfaces.rockHitAudio = engine::AudioClip::make("rock_impact", 0.3f);
    surfaces.defaultHitAudio = engine::AudioClip::make("impact", 0.3f);
    surfaces.waterContainerHitAudio = engine::AudioClip::make("water_impact", 0.4f);
}

}  // namespace content
