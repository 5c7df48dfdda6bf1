// Selectable and the simple controls built on it: Button, Toggle and Slider.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;
class RectTransform;

// A control the player can press and select. An uninteractable control is still hit by the ray cast
// (it blocks what lies under it) but does nothing when pressed.
//
// Value events: setting a control's value from code raises its value-changed event when the value
// changes, like a player's change does; the ...WithoutNotify setters change it silently. Setting the
// value it already has raises nothing.
class Selectable : public Component, public PointerDownHandler, public PointerUpHandler, public SelectHandler {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    // Interactable, enabled and on an active object.
    bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }

    // Makes this the event system's selection.
    void select();
    bool isSelected() const;

    void onPointerDown(const PointerEventData& event) override;
    void onPointerUp(const PointerEventData& event) override;
    void onSelected() override {}
    void onDeselected() override {}

    RectTransform* rectTransform() const;

private:
    bool interactable_ = true;
};

// onPress and onRelease follow the pointer going down and up on the button; onClick follows a press
// and release over it.
class Button final : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;
    UiEvent<> onPress;
    UiEvent<> onRelease;

    void onPointerDown(const PointerEventData& event) override;
    void onPointerUp(const PointerEventData& event) override;
    void onPointerClick(const PointerEventData& event) override;
};

// A click flips isOn. `graphic` (the check mark, a part of the toggle) is enabled exactly while on.
class Toggle final : public Selectable, public PointerClickHandler {
public:
    UiEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    void onPointerClick(const PointerEventData& event) override;

protected:
    void awake() override;

private:
    void set(bool on, bool notify);
    bool isOn_ = false;
};

// A value between minValue and maxValue, left to right across the slider's rectangle: a press or a
// drag puts the value where the pointer is. With wholeNumbers the value is rounded to an integer.
//
// A fill (fillRect, a part of the slider) shows the value as a bar: its horizontal anchors run from
// the left edge to the value's place, kept so whenever the value or the range changes.
class Slider final : public Selectable, public DragHandler {
public:
    UiEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;

    float value() const { return value_; }
    void setValue(float value);
    void setValueWithoutNotify(float value);
    // Changing the range or the rounding clamps (and rounds) the value again, raising the event
    // when that changes it.
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void setMinValue(float value);
    void setMaxValue(float value);
    void setWholeNumbers(bool whole);
    // 0..1 across the range; 0 when the range is empty.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    void onPointerDown(const PointerEventData& event) override;
    void onBeginDrag(const PointerEventData& event) override;
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData&) override {}

    // The screen point a press must hit to set `value` (the middle of the slider's height).
    glm::vec2 screenPointFor(float value) const;

private:
    void set(float value, bool notify);
    void updateFill();
    float clampAndRound(float value) const;
    void setFromPointer(glm::vec2 screenPoint);

    float min_ = 0.0f;
    float max_ = 1.0f;
    bool wholeNumbers_ = false;
    float value_ = 0.0f;
};

}  // namespace engine
