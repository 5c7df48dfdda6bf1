// InputField: a one-line text field the player taps into and types in.
#pragma once

#include <string>

#include "engine/ui/selectable.h"

namespace engine {

class Text;

// Selecting the field (a press on it, or code) activates it: while active it takes the text typed
// each frame; Backspace removes the last character and Return submits. With selectAllOnFocus the
// text the field held when it was activated is replaced by the first key typed, as a player
// expects.
//
// Events, each with the text:
//   onValueChanged  every change, typed or set from code (setTextWithoutNotify is silent);
//   onSubmit        Return while active; the field is then deactivated;
//   onEndEdit       the field stops being active after having been active (submit, deselect,
//                   deactivateInputField);
//   onDeselect      the event system's selection moves away from the field (it is deactivated
//                   first).
class InputField final : public Selectable, public PointerClickHandler {
public:
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;
    UiEvent<const std::string&> onEndEdit;
    UiEvent<const std::string&> onDeselect;
    // Shows the text, when set. A part of the field.
    Ref<Text> textComponent;
    bool selectAllOnFocus = true;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);

    // Activating also selects the field in the event system (unless a selection change is in
    // progress). Deactivating leaves the selection alone.
    void activateInputField();
    void deactivateInputField();
    bool isFocused() const { return focused_; }

    void onPointerClick(const PointerEventData& event) override;
    void onSelected() override;
    void onDeselected() override;

protected:
    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void set(std::string text, bool notify);
    Text* shown();
    void typeText(const std::string& typed);

    std::string text_;
    bool focused_ = false;
    bool allSelected_ = false;
};

}  // namespace engine
