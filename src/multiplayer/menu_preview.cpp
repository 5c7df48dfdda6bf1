// The preview character: see menu_preview.h.
#include "multiplayer/menu_preview.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/math.h"
#include "engine/time.h"

// Turns the preview character with a horizontal drag and eases it back to its front once the
// finger lifts, while a second component keeps it animated. A drag begins only inside screen
// bounds derived from the touch area's anchors, which are first computed two frame ends after the
// start and again when the screen size changes. Idle animations follow a timer that stands still
// while an emote runs.
void RotateCharacter::awake() {
    if (!touchArea) touchArea = gameObject().getComponent<engine::RectTransform>();
}

void RotateCharacter::start() { startRoutine(boundsAfterLayout()); }

engine::Routine RotateCharacter::boundsAfterLayout() {
    co_await engine::endOfFrame();
    co_await engine::endOfFrame();
    RecalculateBounds();
}

void RotateCharacter::RecalculateBounds() {
    if (!touchArea) return;
    const glm::ivec2 screen = engine::input().screenSize();
    // Anchors are fractions of the screen: 0.25 and 0.75 on a width of 1920 give 480 and 1440. The
    // area's own offsets and size play no part.
    xMin = touchArea->anchorMin.x * static_cast<float>(screen.x);
    xMax = touchArea->anchorMax.x * static_cast<float>(screen.x);
    yMin = touchArea->anchorMin.y * static_cast<float>(screen.y);
    yMax = touchArea->anchorMax.y * static_cast<float>(screen.y);
    boundsScreen_ = screen;
}

void RotateCharacter::update() {
    // A resized window moves the area: the bounds follow once they have been computed.
    if (boundsScreen_ != glm::ivec2(0) && engine::input().screenSize() != boundsScreen_) RecalculateBounds();
    if (!dragging) {
        DetectTouchStart();
        easeBack();
        return;
    }
    if (const engine::Touch* touch = engine::input().touchOf(fingerId)) {
        RotateBy(touch->deltaPosition.x);
    } else {
        RotateBy(0.0f);
        // The finger is no longer reported, so the drag ends here and easing starts on the next
        // frame.
        dragging = false;
    }
}

void RotateCharacter::DetectTouchStart() {
    for (const engine::Touch& touch : engine::input().touches()) {
        // A finger that went down elsewhere and slides into the area does not start a drag.
        if (touch.phase != engine::TouchPhase::Began) continue;
        const glm::vec2 p = touch.position;
        if (p.x > xMin && p.x < xMax && p.y > yMin && p.y < yMax) {
            fingerId = touch.fingerId;
            dragging = true;
            return;
        }
    }
}

void RotateCharacter::easeBack() {
    if (!charGo) return;
    float y = charGo->localEulerAngles().y;
    y = std::fmod(y, 360.0f);
    if (y < 0.0f) y += 360.0f;
    if (std::fabs(y) > 1.0f) {
        // The signed shortest turn to 0.
        float wrapped = std::fmod(0.0f - y, 360.0f);
        if (wrapped < 0.0f) wrapped += 360.0f;
        // At 350 degrees the turn is +10 and y becomes 351; at 90 it is 270 - 360 = -90 and y
        // becomes 81.
        const float d = wrapped > 180.0f ? wrapped - 360.0f : wrapped;
        y += d * 0.1f;
        charGo->setLocalEulerAngles({0.0f, y, 0.0f});
    } else if (y != 0.0f) {
        charGo->setLocalEulerAngles(glm::vec3(0.0f));
    }
}

void RotateCharacter::RotateBy(float dx) {
    if (!charGo) return;
    // The sign makes a drag to the right turn by a negative angle: 10 pixels in a 0.02 s frame at
    // rotationSpeed 1 give -2 degrees.
    const float degrees = -dx * engine::deltaTime() * 10.0f * rotationSpeed;
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    charGo->setLocalRotation(charGo->localRotation() * turn);
}

void IdleAnimationsHandler::start() {
    idleInterval = 7.5f;
    idleTimer = 0.0f;
    if (engine::Transform* parent = transform().parent()) parentObject = &parent->gameObject();
}

void IdleAnimationsHandler::update() {
    const float dt = engine::deltaTime();
    if (emotePlaying) {
        emoteTimer -= dt;
        if (emoteTimer <= 0.0f) {
            emotePlaying = false;
            emoteTimer = 0.0f;
            PlayRandomIdle();
        }
        return;
    }
    // A hidden parent pauses the idle timer without resetting it, so the wait resumes where it
    // stopped.
    if (!parentObject || !parentObject->activeInHierarchy()) return;
    idleTimer += dt;
    if (idleTimer > idleInterval) PlayRandomIdle();
}

void IdleAnimationsHandler::PlayRandomIdle() {
    // Reset before the checks, so that with nothing to play the next attempt comes a full interval
    // later.
    idleTimer = 0.0f;
    if (animNames.empty() || !animator) return;
    const int r = engine::random().range(0, static_cast<int>(animNames.size()));
    animator->play(animNames[static_cast<std::size_t>(r)]);
}

void IdleAnimationsHandler::PlayEmote(const Emote& emote) {
    if (animator) animator->play(std::to_string(emote.animatorId));
    // A new emote during a running one restarts the countdown with its own length, or 5 seconds if
    // it has none.
    emoteTimer = emote.hasDuration ? emote.duration : 5.0f;
    emotePlaying = true;
}
