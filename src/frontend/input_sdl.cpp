// The input feed. See input_sdl.h.
#include "frontend/input_sdl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/utf8.h"

namespace frontend {

namespace {

using engine::KeyCode;

// SDL numbers the buttons left 1, middle 2, right 3, while the engine's order is left 0, right 1,
// middle 2, so subtracting one would swap right and middle. Other buttons give -1, which the
// caller must drop before indexing buttons_.
int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

}  // namespace

KeyCode keyFromScancode(SDL_Scancode code) {
    // The offset arithmetic needs the letters to be consecutive in both enums: SDL_SCANCODE_C is
    // two past A, so it becomes KeyCode::A + 2. The digit and function key ranges rely on the
    // same.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (code - SDL_SCANCODE_A));
    // SDL numbers the digit row 1..9 then 0; the engine counts 0..9.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (code - SDL_SCANCODE_1));
    if (code == SDL_SCANCODE_0) return KeyCode::Alpha0;
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (code - SDL_SCANCODE_F1));
    switch (code) {
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        // Both Enter keys read as Return and therefore share one held flag in keys_.
        case SDL_SCANCODE_KP_ENTER: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        default: return KeyCode::None;
    }
}

// Drawable pixels per window point, for each axis: a 800x600 window with a 1600x1200 drawable
// gives (2, 2). Sizes are raised to at least 1 so that a zero-sized window cannot cause a division
// by zero.
glm::vec2 ScreenMapping::scale() const {
    const glm::vec2 w(static_cast<float>(std::max(1, window.x)), static_cast<float>(std::max(1, window.y)));
    const glm::vec2 d(static_cast<float>(std::max(1, drawable.x)), static_cast<float>(std::max(1, drawable.y)));
    return d / w;
}

// Scales first, then flips y against the drawable's height: at scale 2 and height 1200, y = 100
// points lands at 1200 - 200 = 1000 pixels.
glm::vec2 ScreenMapping::fromWindow(float x, float y) const {
    const glm::vec2 s = scale();
    return {x * s.x, static_cast<float>(std::max(1, drawable.y)) - y * s.y};
}

// Clamping keeps a touch reported just past an edge on the screen. With a 1600x1200 drawable,
// (0.25, 0.25) becomes (400, 900).
glm::vec2 ScreenMapping::fromNormalized(float x, float y) const {
    const glm::vec2 d(static_cast<float>(std::max(1, drawable.x)), static_cast<float>(std::max(1, drawable.y)));
    return {std::clamp(x, 0.0f, 1.0f) * d.x, (1.0f - std::clamp(y, 0.0f, 1.0f)) * d.y};
}

// A difference has no origin, so y only changes sign: 3 right and 5 down at scale 2 is (6, -10).
glm::vec2 ScreenMapping::motion(float dx, float dy) const {
    const glm::vec2 s = scale();
    return {dx * s.x, -dy * s.y};
}

void InputFeed::beginFrame() {
    (void)input_.mouseDelta();
    textThisFrame_ = 0;
}

void InputFeed::resize(const ScreenMapping& mapping) {
    mapping_ = mapping;
    input_.setScreenSize(std::max(1, mapping.drawable.x), std::max(1, mapping.drawable.y));
}

// Gives an SDL finger its small engine id, or -1 when it is unknown and `make` is false, or when
// kMaxFingers are already down. The lowest free number is reused: with 1, 2 and 3 held, lifting 2
// makes the next finger 2 again.
int InputFeed::fingerFor(SDL_FingerID id, bool make) {
    if (auto found = fingers_.find(id); found != fingers_.end()) return found->second;
    if (!make || static_cast<int>(fingers_.size()) >= kMaxFingers) return -1;
    // Starts at 1 because 0 is kMouseFinger. The search ends by kMaxFingers, since fewer than that
    // many ids are taken here.
    int free = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [free](const auto& f) { return f.second == free; })) ++free;
    fingers_[id] = free;
    return free;
}

void InputFeed::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const KeyCode key = keyFromScancode(e.key.keysym.scancode);
            if (key == KeyCode::None) return;
            const bool down = e.type == SDL_KEYDOWN;
            // A reference, so the assignment below records the new state in keys_, which
            // releaseAll() reads to know what to let go.
            bool& held = keys_[static_cast<std::size_t>(key)];
            if (down == held) return;  // key repeat, or a release we never saw pressed
            held = down;
            down ? input_.keyDown(key) : input_.keyUp(key);
            return;
        }
        case SDL_TEXTINPUT: {
            // The length is bounded by SDL's fixed buffer and by what is left of the frame's
            // budget: after 4090 bytes, 6 remain. The subtraction is unsigned, so textThisFrame_
            // must not pass kTextPerFrame.
            const std::string_view typed = engine::utf8::cut(std::string_view(e.text.text, strnlen(e.text.text, sizeof e.text.text)),
                                                  kTextPerFrame - textThisFrame_);
            textThisFrame_ += typed.size();
            input_.typeText(typed);
            return;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // a finger, already fed as one
            // While locked, only the relative motion is fed; the engine's pointer position stays
            // where it was.
            if (locked()) {
                input_.moveMouse(mapping_.motion(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
                return;
            }
            const glm::vec2 at = mapping_.fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input_.moveMouse(mapping_.motion(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
            input_.setMousePosition(at);
            // The mouse finger moves only between its press and release; plain hovering is no
            // touch.
            if (mouseTouching_) input_.touchMove(kMouseFinger, at);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            const int button = buttonIndex(e.button.button);
            if (button < 0) return;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Also drops the real release that arrives after releaseAll() has already let the
            // button go.
            if (buttons_[button] == down) return;
            buttons_[button] = down;
            const glm::vec2 at = mapping_.fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (!locked()) input_.setMousePosition(at);
            down ? input_.mouseButtonDown(button) : input_.mouseButtonUp(button);
            // The touch starts only with a free cursor, but its end depends on mouseTouching_ and
            // not on the lock. A press made while locked thus never yields a touchUp without a
            // touchDown.
            if (button == 0 && down && !locked()) {
                mouseTouching_ = true;
                input_.touchDown(kMouseFinger, at);
            } else if (button == 0 && !down && mouseTouching_) {
                mouseTouching_ = false;
                // touchUp carries no position, so the finger is first brought to the point of
                // release.
                input_.touchMove(kMouseFinger, at);
                input_.touchUp(kMouseFinger);
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a press may claim an id. Motion and release of a finger that was refused, or
            // cancelled by a focus loss, find none and are ignored.
            const int finger = fingerFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (finger < 0) return;
            const glm::vec2 at = mapping_.fromNormalized(e.tfinger.x, e.tfinger.y);
            if (e.type == SDL_FINGERDOWN) {
                input_.touchDown(finger, at);
            } else if (e.type == SDL_FINGERMOTION) {
                input_.touchMove(finger, at);
            } else {
                input_.touchMove(finger, at);
                input_.touchUp(finger);
                // Frees the engine id for the next finger; without it kMaxFingers touches would
                // use up the supply.
                fingers_.erase(e.tfinger.fingerId);
            }
            return;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
            return;
        default: return;
    }
}

// Each flag is cleared along with the call that ends its press, so the matching SDL release, if it
// still comes, is seen as no change and is not fed twice.
void InputFeed::releaseAll() {
    for (std::size_t k = 0; k < std::size(keys_); ++k)
        if (keys_[k]) {
            keys_[k] = false;
            input_.keyUp(static_cast<KeyCode>(k));
        }
    for (int b = 0; b < engine::Input::kMouseButtons; ++b)
        if (buttons_[b]) {
            buttons_[b] = false;
            input_.mouseButtonUp(b);
        }
    if (mouseTouching_) {
        mouseTouching_ = false;
        // Cancelled and not lifted, because the user did not end the touch here.
        input_.touchCancel(kMouseFinger);
    }
    // Once the map is empty, a finger still on the glass stays silent until SDL reports a new
    // press for it.
    for (const auto& [id, finger] : fingers_) input_.touchCancel(finger);
    fingers_.clear();
}

void InputFeed::applyCursor() {
    // Bit 0 is the lock and bit 1 the visibility: free and visible is 2, locked and visible is 3.
    // The initial -1 matches no combination, so the first call always reaches SDL.
    const int wanted = (locked() ? 1 : 0) | (input_.cursorVisible ? 2 : 0);
    if (wanted == cursorApplied_) return;
    cursorApplied_ = wanted;
    // Locking hides the cursor and reports only relative motion; a press held across it ends.
    if (locked() && mouseTouching_) {
        // Only the touch ends; buttons_[0] stays set, so the later release still feeds
        // mouseButtonUp but no touchUp.
        mouseTouching_ = false;
        input_.touchCancel(kMouseFinger);
    }
    SDL_SetRelativeMouseMode(locked() ? SDL_TRUE : SDL_FALSE);
    // The lock outranks the visibility wish: a locked cursor is hidden even when cursorVisible is
    // true, and the wish takes effect again once the lock ends.
    SDL_ShowCursor(input_.cursorVisible && !locked() ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace frontend
