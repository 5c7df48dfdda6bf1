// AnimationManager: the player character's body and camera animators, as the character's walking
// state and hits use them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"

// On the player object of every copy: remote copies replay the walking state and the held item's
// animation set through it. Here: the exclusive bool groups of the legs and the hands, the camera
// effects, and the swap between the default controller and an item's set with every parameter
// kept. (The bind pose comes with the animation's own issue.)
class AnimationManager : public engine::Component {
public:
    using Controller = std::shared_ptr<const engine::RuntimeAnimatorController>;

    engine::Ref<engine::Animator> playerAnimator;
    std::vector<std::string> LegAnimBools;    // the bools of the lower-body group
    std::vector<std::string> HandsAnimBools;  // the bools of the upper-body group
    Controller defaultAnimations;             // none: setDefaultAnimations does nothing
    engine::Ref<engine::Animator> cameraAnimator;  // may be absent
    // Seconds from the start of a punch to its hit test, and of the whole punch.
    float punchAnimDamagePoint = 0.0f;
    float punchAnimDuration = 0.0f;
    std::vector<std::string> currentBoolGroup;     // the group chosen by the last setAnimation
    // The items' animation sets by the name an item's `animations` gives; scene data.
    std::map<std::string, Controller, std::less<>> itemAnimationSets;

    // Every bool of the group ("LowerBody": the legs; any other text: the hands) false, then the
    // bool `name` true. Without a body animator: "Animator not set or incorrect!" (error).
    void setAnimation(const std::string& name, const std::string& group);
    // An integer parameter of the body animator (the pose); nothing without one.
    void setInt(const std::string& name, int value) {
        if (playerAnimator) playerAnimator->setInteger(name, value);
    }
    // Every hands bool false, then the body plays "IdleHands".
    void setIdleHands();
    void setFloat(const std::string& name, float value) {
        if (playerAnimator) playerAnimator->setFloat(name, value);
    }
    // The camera animator plays the state, when there is one.
    void playCameraEffect(const std::string& state);
    // Gives the body the controller (an item's set), its int, float and bool parameters carried
    // across the swap (triggers are not). Nothing for no controller.
    void setControllerOverride(const Controller& controller);
    // Back to defaultAnimations with the parameters kept, then "IdleHands" plays.
    void setDefaultAnimations();
    // The set an item's `animations` names, or none.
    Controller itemAnimationSet(std::string_view name) const;
    // Puts the skeleton back into its bind pose at death. (There is no captured skeleton yet.)
    void ResetBonePositions() {}

protected:
    // The default set goes on; ResetBonePositions joins the character's OnDeath.
    void start() override;
};
