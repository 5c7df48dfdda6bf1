// What the hand holds: the hand anchor and the component on the player, the animation sets the
// items' `animations` name, and the surfaces' hit table. (The models are the item model prefabs of
// loot.h.)
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class AnimatorController;
class GameObject;
class RuntimeAnimatorController;
class World;
}  // namespace engine

class AnimationManager;

namespace content {

// The item animation sets on the body's controller, by the names item assets use ("default",
// "consume", "melee_one_handed", "melee_two_handed", "pistol", "rifle").
std::map<std::string, std::shared_ptr<const engine::RuntimeAnimatorController>, std::less<>> itemAnimationSets(
    const std::shared_ptr<const engine::AnimatorController>& body);

// The body's upper-body states of item use and their parameters: the bools "Punching" and "Use"
// (the hands' group), the int "PunchIndex" (the punch variant), the float "UseSpeed" and the
// trigger "Equip". Added to the controller's "UpperBody" layer.
void addHandAnimations(engine::AnimatorController& body);
// The first-person camera's jolt when the character lands a hit: "HitEffect".
void addHitEffect(engine::AnimatorController& camera);
// The hand anchor "ItemParent" before `chest` (the spine bone), the hands' audio source and the
// ItemsManager on the player object `root`, with the punch timing on `animations` and the items'
// animation sets.
void buildHands(engine::GameObject& root, engine::GameObject& chest, AnimationManager& animations);
// The scene's table of hit sounds and effects by surface.
void buildSurfaces(engine::World& world);

}  // namespace content
