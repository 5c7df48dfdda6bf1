// SaveUI: the saving state shown on the save and leave buttons of the in-game menu.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

// Sits beside SaveLoadManager. While a client's save waits for the host's confirmation both buttons
// are disabled and read "Saving..."; otherwise they read "Save" and "Leave server".
class SaveUI : public engine::Component {
public:
    engine::Ref<engine::Button> saveButton;
    engine::Ref<engine::Button> leaveButton;
    engine::Ref<engine::Text> saveButtonText;
    engine::Ref<engine::Text> leaveButtonText;
    bool isSaving = false;  // the last state set

    // Missing buttons or labels are skipped; isSaving always follows.
    void setSavingState(bool saving);
};
