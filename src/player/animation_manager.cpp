// AnimationManager: see animation_manager.h.
#include "player/animation_manager.h"

#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "player/player_controller.h"

void AnimationManager::setAnimation(const std::string& name, const std::string& group) {
    if (!playerAnimator) return engine::logError("Animator not set or incorrect!");
    currentBoolGroup = group == "LowerBody" ? LegAnimBools : HandsAnimBools;
    for (const std::string& b : currentBoolGroup) playerAnimator->setBool(b, false);
    playerAnimator->setBool(name, true);
}

void AnimationManager::setIdleHands() {
    if (!playerAnimator) return;
    for (const std::string& b : HandsAnimBools) playerAnimator->setBool(b, false);
    playerAnimator->play("IdleHands");
}

void AnimationManager::playCameraEffect(const std::string& state) {
    if (cameraAnimator) cameraAnimator->play(state);
}

void AnimationManager::setControllerOverride(const Controller& controller) {
    engine::Animator* body = playerAnimator.get();
    // The same set again changes nothing: the animator would only start afresh.
    if (!body || !controller || body->runtimeAnimatorController() == controller) return;
    // A new controller starts the animator afresh, so the values go across by hand: ints, then
    // floats, then bools, each under its name.
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, bool>> bools;
    for (const engine::AnimatorParameter& p : body->parameters()) {
        switch (p.type) {
            case engine::AnimatorParameterType::Int: ints.emplace_back(p.name, body->getInteger(p.name)); break;
            case engine::AnimatorParameterType::Float: floats.emplace_back(p.name, body->getFloat(p.name)); break;
            case engine::AnimatorParameterType::Bool: bools.emplace_back(p.name, body->getBool(p.name)); break;
            case engine::AnimatorParameterType::Trigger: break;
        }
    }
    body->setRuntimeAnimatorController(controller);
    for (const auto& [name, value] : ints) body->setInteger(name, value);
    for (const auto& [name, value] : floats) body->setFloat(name, value);
    for (const auto& [name, value] : bools) body->setBool(name, value);
}

void AnimationManager::setDefaultAnimations() {
    if (!defaultAnimations) return;
    setControllerOverride(defaultAnimations);
    if (playerAnimator) playerAnimator->play("IdleHands");
}

AnimationManager::Controller AnimationManager::itemAnimationSet(std::string_view name) const {
    const auto it = itemAnimationSets.find(name);
    return it == itemAnimationSets.end() ? nullptr : it->second;
}

void AnimationManager::start() {
    // A copy made for a player who joined later may already hold an item's set from a replayed
    // call; that set stays.
    const engine::Animator* body = playerAnimator.get();
    const bool itemSet = body && body->runtimeAnimatorController() && body->runtimeAnimatorController() != defaultAnimations;
    if (!itemSet) setDefaultAnimations();
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { ResetBonePositions(); });
}
