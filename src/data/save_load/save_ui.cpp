// SaveUI: see save_ui.h.
#include "data/save_load/save_ui.h"

// Disables and relabels the save and leave buttons together while a save is pending, and restores
// both when it ends.
void SaveUI::setSavingState(bool saving) {
    if (saveButton) saveButton->setInteractable(!saving);
    if (leaveButton) leaveButton->setInteractable(!saving);
    if (saveButtonText) saveButtonText->setText(saving ? "Saving..." : "Save");
    if (leaveButtonText) leaveButtonText->setText(saving ? "Saving..." : "Leave server");
    isSaving = saving;
}
