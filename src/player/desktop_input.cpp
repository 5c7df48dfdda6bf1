// The desktop key and mouse mapping: see desktop_input.h.
#include "player/desktop_input.h"

#include <array>

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/input_field.h"
#include "player/hud.h"
#include "player/player_controller.h"
#include "player/room_hooks.h"

namespace {

using engine::KeyCode;

// A row without a key keeps KeyCode::None, which is how update() knows to read its mouse button.
// Rows without held only ever set their flag here; nothing in this mapping clears it.
const std::array<DesktopBinding, 20> kBindings{{
    {.key = KeyCode::W, .move = {0.0f, 1.0f}},
    {.key = KeyCode::UpArrow, .move = {0.0f, 1.0f}},
    {.key = KeyCode::S, .move = {0.0f, -1.0f}},
    {.key = KeyCode::DownArrow, .move = {0.0f, -1.0f}},
    {.key = KeyCode::A, .move = {-1.0f, 0.0f}},
    {.key = KeyCode::LeftArrow, .move = {-1.0f, 0.0f}},
    {.key = KeyCode::D, .move = {1.0f, 0.0f}},
    {.key = KeyCode::RightArrow, .move = {1.0f, 0.0f}},
    {.key = KeyCode::Space, .flag = &MobileInput::jump, .held = true},
    {.key = KeyCode::LeftShift, .flag = &MobileInput::sprint, .held = true},
    {.key = KeyCode::RightShift, .flag = &MobileInput::sprint, .held = true},
    {.key = KeyCode::C, .flag = &MobileInput::pose},
    {.key = KeyCode::E, .flag = &MobileInput::interact},
    {.key = KeyCode::R, .flag = &MobileInput::reload},
    {.key = KeyCode::Tab, .flag = &MobileInput::inventory},
    {.key = KeyCode::V, .flag = &MobileInput::perspective},
    {.mouseButton = 0, .flag = &MobileInput::primaryAction, .held = true},
    {.mouseButton = 1, .flag = &MobileInput::aim},
    {.key = KeyCode::Return, .event = &DesktopInput::OnChatKey},
    {.key = KeyCode::Escape, .event = &DesktopInput::OnMenuKey},
}};

// A missing event system, no selection, or a selected object that is no input field all count as
// not typing.
bool textFieldFocused() {
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    const auto* field = selected ? selected->getComponent<engine::InputField>() : nullptr;
    return field && field->isFocused();
}

}  // namespace

std::span<const DesktopBinding> DesktopInput::bindings() { return kBindings; }

bool DesktopInput::playing() const {
    const PlayerController* player = RoomHooks::current->localPlayer();
    return player && player->alive && !PlayerCanvas::uiMode() && MobileInput::current().enabled;
}

void DesktopInput::update() {
    engine::Input& in = engine::input();
    MobileInput& state = MobileInput::current();
    // Read once before the loop, so every row in a frame gets the same answer even if an event
    // raised by one row changes the focus.
    const bool typing = textFieldFocused();

    glm::vec2 move(0.0f);
    for (const DesktopBinding& row : kBindings) {
        const bool isKey = row.key != KeyCode::None;
        const bool down = isKey ? in.getKeyDown(row.key) : in.getMouseButtonDown(row.mouseButton);
        const bool up = isKey ? in.getKeyUp(row.key) : in.getMouseButtonUp(row.mouseButton);
        const bool heldNow = isKey ? in.getKey(row.key) : in.getMouseButton(row.mouseButton);
        if (row.flag) {
            bool& flag = state.*row.flag;
            // The release is tested first and ignores typing. A key pressed and released within
            // one frame therefore ends up released, and a key let go after a text field took the
            // focus does not stay held.
            if (up && row.held) state.SetButton(flag, false);
            else if (down && !typing) state.SetButton(flag, true);
        } else if (row.event) {
            if (down && !typing) (this->*row.event).raise();
        } else if (heldNow && !typing) {
            // Directions add up, so W with the up arrow gives (0, 2) and W with S gives zero.
            move += row.move;
        }
    }
    // Opposite keys cancel; otherwise the joystick's rule: length 1. The keys speak only while
    // they move the character and in the frame they stop, so the touch controls keep theirs.
    const bool keysMove = glm::dot(move, move) > 1e-6f;
    // W and D sum to (1, 1), which becomes about (0.71, 0.71), so diagonals are no faster. The
    // threshold also keeps a zero vector away from normalize. In the frame the keys stop,
    // movedByKeys_ is still true and one zero is written.
    if (keysMove || movedByKeys_) state.SetMove(keysMove ? glm::normalize(move) : glm::vec2(0.0f));
    movedByKeys_ = keysMove;

    // Evaluated after the rows, so a screen opened by a key event in this frame already frees the
    // cursor.
    const bool locked = playing() && !typing;
    in.cursorLockState = locked ? engine::CursorLockMode::Locked : engine::CursorLockMode::None;
    in.cursorVisible = !locked;
    // Likewise the mouse writes the look only while it moves and in the frame it stops.
    const glm::vec2 delta = locked ? in.mouseDelta() : glm::vec2(0.0f);
    const bool mouseLooks = delta != glm::vec2(0.0f);
    // The vertical axis is flipped. If the cursor is freed while the mouse moves, delta becomes
    // zero and this writes one zero look, so the view does not keep turning.
    if (mouseLooks || lookedByMouse_) state.look = glm::vec2(delta.x, -delta.y) * MobileInput::kLookPerPixel;
    lookedByMouse_ = mouseLooks;
}

// The last update may have left the cursor locked and hidden, and no later one will run to release
// it.
void DesktopInput::onDestroy() {
    engine::Input& in = engine::input();
    in.cursorLockState = engine::CursorLockMode::None;
    in.cursorVisible = true;
}
