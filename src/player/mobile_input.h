// MobileInput: what the player's thumbs (or keys) ask of the character this frame: the movement and
// look vectors and one flag per button. The controls write it; the character's parts read it and
// clear the request flags they act on, so one press causes one action.
#pragma once

#include <glm/vec2.hpp>

#include "engine/device.h"

// One per device, reached through current(). Nothing is queued: each field holds its latest value.
struct MobileInput {
    // Movement and look written by the controls: finger (or mouse) pixels times this, y negated.
    static constexpr float kLookPerPixel = 10.0f;

    bool enabled = true;     // master switch for button presses; false while the chat is typed in
    glm::vec2 move{0.0f};    // x right, y forward; (0, 0) or of length 1
    glm::vec2 look{0.0f};    // this frame's look delta; x yaw, y pitch (positive y looks down)
    bool jump = false;       // held
    bool sprint = false;     // held
    bool inventory = false;  // requests, each cleared by its reader
    bool interact = false;
    bool perspective = false;
    bool reload = false;
    bool pose = false;
    bool aim = false;
    bool primaryAction = false;  // held: fire, attack, use
    bool secondaryAction = false;

    static MobileInput& current() { return *state; }

    // Writes `value` into `flag`, a field of this record. A press (true) is taken only while
    // `enabled` and no screen is open; a release always gets through, so a button let go while a
    // screen or the chat is open does not stay held.
    void SetButton(bool& flag, bool value);
    // The movement joystick's vector, taken whatever else is open.
    void SetMove(glm::vec2 value) { move = value; }
    // On the local player's death: both vectors and every flag but `aim` (which waits for a gun to
    // be ready again) and `enabled`.
    void ResetInput();
    // When the character leaves the room: ResetInput and the pending aim too, so nothing carries
    // into the next game.
    void clear();

private:
    static inline engine::DeviceLocal<MobileInput> state;
};
