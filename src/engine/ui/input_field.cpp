// InputField: focus, typing and the field's events. See input_field.h.
#include "engine/ui/input_field.h"

#include <utility>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"

namespace engine {

namespace {

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void popCodePoint(std::string& text) {
    while (!text.empty() && isContinuationByte(text.back())) text.pop_back();
    if (!text.empty()) text.pop_back();
}

}  // namespace


Text* InputField::shown() {
    return textComponent.get();
}

void InputField::awake() {
    if (Text* text = shown()) text->setText(text_);
}

void InputField::setText(std::string text) { set(std::move(text), true); }
void InputField::setTextWithoutNotify(std::string text) { set(std::move(text), false); }

void InputField::set(std::string text, bool notify) {
    if (text == text_) return;
    text_ = std::move(text);
    if (Text* label = shown()) label->setText(text_);
    if (notify) onValueChanged.invoke(text_);
}

void InputField::activateInputField() {
    if (!isInteractable()) return;
    if (!focused_) {
        focused_ = true;
        allSelected_ = selectAllOnFocus;
    }
    EventSystem* system = EventSystem::current();
    if (system && !system->alreadySelecting() && system->currentSelectedGameObject() != &gameObject())
        system->setSelectedGameObject(&gameObject());
}

void InputField::deactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    allSelected_ = false;
    onEndEdit.invoke(text_);
}

void InputField::onPointerClick(const PointerEventData&) {
    if (isInteractable() && !focused_) activateInputField();
}

void InputField::onSelected() {
    if (isInteractable()) activateInputField();
}

void InputField::onDeselected() {
    deactivateInputField();
    onDeselect.invoke(text_);
}

void InputField::onDisable() { deactivateInputField(); }

void InputField::typeText(const std::string& typed) {
    std::string next = allSelected_ ? std::string() : text_;
    allSelected_ = false;
    for (char c : typed) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;  // control characters are keys
        next += c;
    }
    set(std::move(next), true);
}

void InputField::update() {
    if (!focused_) return;
    Input& in = input();
    const std::string typed = in.inputString();
    if (in.getKeyDown(KeyCode::Backspace)) {
        std::string next = allSelected_ ? std::string() : text_;
        allSelected_ = false;
        popCodePoint(next);
        set(std::move(next), true);
    }
    if (!typed.empty()) typeText(typed);
    if (focused_ && in.getKeyDown(KeyCode::Return)) {
        const std::string submitted = text_;
        focused_ = false;
        allSelected_ = false;
        onSubmit.invoke(submitted);
        onEndEdit.invoke(submitted);
    }
}

}  // namespace engine
