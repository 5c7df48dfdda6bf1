// AnimationManager: see animation_manager.h.
#include "player/animation_manager.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "player/player_controller.h"

void AnimationManager::setAnimation(const std::string& name, const std::string& group) {
    if (!playerAnimator) return engine::logError("Animator not set or incorrect!");
    currentBoolGroup = group == "LowerBody" ? LegAnimBools : HandsAnimBools;
    for (const std::string& b : currentBoolGroup) playerAnimator->setBool(b, false);
    playerAnimator->setBool(name, true);
}

void AnimationManager::playCameraEffect(const std::string& state) {
    if (cameraAnimator) cameraAnimator->play(state);
}

void AnimationManager::start() {
    if (PlayerController* player = gameObject().getComponent<PlayerController>())
        player->OnDeath.add(*this, [this] { ResetBonePositions(); });
}
