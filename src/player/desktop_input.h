// DesktopInput: the keyboard and mouse of a desktop player, mapped onto the same touch-input state
// the on-screen controls write, so the character cannot tell the two apart.
#pragma once

#include <span>

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/input/input.h"
#include "engine/object.h"
#include "player/mobile_input.h"

class DesktopInput;

// One row per key or mouse button. A row does one of: add its direction to the movement; hold a
// flag while the key is down (press and release pass through MobileInput::SetButton); raise a
// request flag on the press; raise an event on the press.
struct DesktopBinding {
    engine::KeyCode key = engine::KeyCode::None;
    int mouseButton = -1;  // used when key is None
    glm::vec2 move{0.0f};
    bool MobileInput::*flag = nullptr;
    bool held = false;  // the flag follows the key; otherwise only the press sets it
    engine::Event<> DesktopInput::*event = nullptr;
};

// One per game scene, reached through `instance`. Each frame it writes MobileInput from the
// device's keys and mouse:
// - WASD or the arrows move (the vector has length 1 or is zero, like the joystick's); the keys
//   write it only while held and as they stop, so the on-screen joystick keeps its own;
// - the mouse looks while the cursor is locked (written, like the keys' movement, only while it
//   moves and as it stops). The cursor is locked while the local character
//   plays, and free while a screen is open, the chat is typed in, or no character is out;
// - while a text field has the focus, keys neither move nor press anything (the letters are text);
//   releases still pass, so nothing stays held.
class DesktopInput : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<DesktopInput>> instance;

    engine::Event<> OnChatKey;  // Return: the chat listens (it owns the input line)
    engine::Event<> OnMenuKey;  // Escape: the in-game menu listens

    // The mapping, one table.
    static std::span<const DesktopBinding> bindings();

protected:
    void awake() override { instance = engine::Ref<DesktopInput>(this); }
    void update() override;
    // The menus after the game scene need the pointer.
    void onDestroy() override;

private:
    bool playing() const;

    bool movedByKeys_ = false;    // the keys wrote a movement last frame
    bool lookedByMouse_ = false;  // the mouse wrote the look last frame
};
