// The main menu's preview character: turned by a finger on the area above it, easing back when let
// go, and playing idle animations and emotes.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animation/animator.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

// What the preview needs of an emote: its animation state and how long it plays.
struct Emote {
    int animatorId = 0;
    bool hasDuration = false;
    float duration = 0.0f;
};

class RotateCharacter : public engine::Component {
public:
    engine::Ref<engine::RectTransform> touchArea;
    engine::Ref<engine::Transform> charGo;
    float rotationSpeed = 1.0f;
    bool dragging = false;
    int fingerId = -1;
    float xMin = 0.0f;
    float xMax = 0.0f;
    float yMin = 0.0f;
    float yMax = 0.0f;

    // The area's screen bounds from its anchors and the screen size.
    void RecalculateBounds();
    void RotateBy(float dx);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine boundsAfterLayout();
    void DetectTouchStart();
    void easeBack();

    glm::ivec2 boundsScreen_{0};  // the screen size the bounds were computed for
};

class IdleAnimationsHandler : public engine::Component {
public:
    engine::Ref<engine::Animator> animator;
    std::vector<std::string> animNames;  // idle states, scene data
    float idleInterval = 7.5f;
    float idleTimer = 0.0f;
    engine::Ref<engine::GameObject> parentObject;
    bool emotePlaying = false;
    float emoteTimer = 0.0f;

    // Plays nothing when the list is empty.
    void PlayRandomIdle();
    void PlayEmote(const Emote& emote);

protected:
    void start() override;
    void update() override;
};
