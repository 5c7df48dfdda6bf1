// Dropdown: a list of options with one selected, opened by a press, chosen from by a press.
#pragma once

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

struct DropdownOption {
    std::string text;  // rich text
    std::string sprite;
};

// value is the selected option's index. With no options it is 0 and setting it does nothing;
// otherwise it is kept within 0..options - 1.
//
// A press on the drop-down opens its list: a screen-wide "Blocker" and a "Dropdown List" are made
// on top of everything on the drop-down's root canvas, with one child per option named
// "Item <index>: <text>" (the option's text without markup) holding a Toggle (on for the selected
// option) and a Text. A press on an item selects that option and closes the list; a press on the
// blocker closes it without a change. The list hangs below the drop-down, or above it when there is
// no room below.
class Dropdown final : public Selectable, public PointerClickHandler {
public:
    UiEvent<int> onValueChanged;
    // Shows the selected option's text, when set. A part of the drop-down.
    Ref<Text> captionText;
    float itemHeight = 60.0f;

    const std::vector<DropdownOption>& options() const { return options_; }
    void addOptions(const std::vector<std::string>& texts);
    void addOptions(const std::vector<DropdownOption>& options);
    // Removes every option; the value becomes 0 without an event.
    void clearOptions();

    int value() const { return value_; }
    void setValue(int index);
    void setValueWithoutNotify(int index);
    void refreshShownValue();

    void show();
    void hide();
    bool isExpanded() const { return static_cast<bool>(list_); }
    // The open list's object (null while closed).
    GameObject* list() const { return list_.get(); }

    void onPointerClick(const PointerEventData& event) override;

protected:
    void awake() override;
    void onDisable() override;

private:
    void set(int index, bool notify);
    Text* caption();

    std::vector<DropdownOption> options_;
    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
};

}  // namespace engine
