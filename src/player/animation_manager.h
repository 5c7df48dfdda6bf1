// AnimationManager: the player character's body and camera animators, as the character's walking
// state and hits use them.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"

// On the player object of every copy: remote copies replay the walking state through it. Here:
// the exclusive bool groups of the legs and the hands and the camera effects. (Controller
// overrides, the held-item animations and the bind pose come with the animation's own issue.)
class AnimationManager : public engine::Component {
public:
    engine::Ref<engine::Animator> playerAnimator;
    std::vector<std::string> LegAnimBools;    // the bools of the lower-body group
    std::vector<std::string> HandsAnimBools;  // the bools of the upper-body group
    engine::Ref<engine::Animator> cameraAnimator;  // may be absent
    std::vector<std::string> currentBoolGroup;     // the group chosen by the last setAnimation

    // Every bool of the group ("LowerBody": the legs; any other text: the hands) false, then the
    // bool `name` true. Without a body animator: "Animator not set or incorrect!" (error).
    void setAnimation(const std::string& name, const std::string& group);
    // An integer parameter of the body animator (the pose); nothing without one.
    void setInt(const std::string& name, int value) {
        if (playerAnimator) playerAnimator->setInteger(name, value);
    }
    // The camera animator plays the state, when there is one.
    void playCameraEffect(const std::string& state);
    // Puts the skeleton back into its bind pose at death. (There is no captured skeleton yet.)
    void ResetBonePositions() {}

protected:
    // ResetBonePositions joins the character's OnDeath.
    void start() override;
};
