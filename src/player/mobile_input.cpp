// The touch-input state of a device: see mobile_input.h.
#include "player/mobile_input.h"

#include "player/hud.h"

void MobileInput::SetButton(bool& flag, bool value) {
    // The inventory button also closes the inventory screen, which is one of the open screens.
    if (value && (!enabled || (PlayerCanvas::uiMode() && &flag != &inventory))) return;
    flag = value;
}

void MobileInput::ResetInput() {
    move = glm::vec2(0.0f);
    look = glm::vec2(0.0f);
    jump = sprint = inventory = interact = perspective = reload = pose = primaryAction = secondaryAction = false;
}

void MobileInput::clear() {
    ResetInput();
    aim = false;
}
