// The input feed: SDL's events turned into the engine's input (touches, the mouse as a touch, keys,
// typed text, mouse motion while the cursor is locked) and the screen size in drawable pixels.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>

#include <glm/vec2.hpp>

#include "engine/input/input.h"

namespace frontend {

// The key a physical key position reads as. Keys go by position (scancode), not by the letter the
// keyboard layout prints, so movement keys sit in the same place on every layout. None for a key
// the game does not know.
engine::KeyCode keyFromScancode(SDL_Scancode code);

// Window coordinates (SDL's: points, origin top-left, y down) to the game's screen pixels (drawable
// pixels, origin bottom-left, y up). On a high-DPI screen the drawable is larger than the window
// in points; pointer positions and the screen size then agree in drawable pixels.
struct ScreenMapping {
    glm::ivec2 window{1, 1};    // SDL_GetWindowSize
    glm::ivec2 drawable{1, 1};  // SDL_GL_GetDrawableSize

    glm::vec2 scale() const;
    glm::vec2 fromWindow(float x, float y) const;
    // A touch position, 0..1 across the window from its top-left corner.
    glm::vec2 fromNormalized(float x, float y) const;
    // A relative motion in points (y down) to pixels with y up.
    glm::vec2 motion(float dx, float dy) const;
};

// Feeds one device's engine input from SDL events, in the order they arrive.
//
// The left mouse button drives the finger kMouseFinger while the cursor is free, so the touch
// controls and every canvas answer the mouse as they answer a finger; the buttons are also fed as
// mouse buttons. While the engine's cursor is locked the mouse only moves (mouseDelta) and clicks.
// Real fingers get ids from 1 up, at most kMaxFingers at a time; more are ignored. Losing the
// window's focus releases every key, button and finger held, so nothing sticks down.
class InputFeed {
public:
    static constexpr int kMouseFinger = 0;
    static constexpr int kMaxFingers = 10;
    // Typed text taken per frame; a paste beyond it is cut (an input field holds one line anyway).
    static constexpr std::size_t kTextPerFrame = 4096;

    explicit InputFeed(engine::Input& input) : input_(input) {}

    // Before a frame's events: brings the engine's view up to date (so what was fed never piles
    // up unread) and starts the frame's text budget.
    void beginFrame();
    // The window's size, when it changes: sets the engine's screen size in drawable pixels.
    void resize(const ScreenMapping& mapping);
    const ScreenMapping& mapping() const { return mapping_; }

    void handle(const SDL_Event& event);
    // Releases everything held (focus lost).
    void releaseAll();

    // Carries the engine's cursor wishes (locked, visible) to SDL; call once a frame.
    void applyCursor();

private:
    int fingerFor(SDL_FingerID id, bool make);
    bool locked() const { return input_.cursorLockState == engine::CursorLockMode::Locked; }

    engine::Input& input_;
    ScreenMapping mapping_;
    std::map<SDL_FingerID, int> fingers_;
    bool mouseTouching_ = false;
    bool buttons_[engine::Input::kMouseButtons] = {};
    bool keys_[static_cast<std::size_t>(engine::KeyCode::Count)] = {};
    std::size_t textThisFrame_ = 0;
    int cursorApplied_ = -1;  // the lock and visibility last carried to SDL, as bits
};

}  // namespace frontend
