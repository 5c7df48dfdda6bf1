// Selectable, Button, Toggle and Slider: see selectable.h.
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Selectable::select() {
    // Without a current event system this does nothing, and isSelected() answers false.
    if (EventSystem* system = EventSystem::current()) system->setSelectedGameObject(&gameObject());
}

bool Selectable::isSelected() const {
    const EventSystem* system = EventSystem::current();
    return system && system->currentSelectedGameObject() == &gameObject();
}

void Selectable::onPointerDown(const PointerEventData&) {
    if (isInteractable()) select();
}

void Selectable::onPointerUp(const PointerEventData&) {}

RectTransform* Selectable::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

// --- Button --------------------------------------------------------------------------------------

void Button::onPointerDown(const PointerEventData& event) {
    // The base call comes first, so the selection is requested before onPress listeners run.
    Selectable::onPointerDown(event);
    if (isInteractable()) onPress.invoke();
}

void Button::onPointerUp(const PointerEventData& event) {
    Selectable::onPointerUp(event);
    // Tested afresh at release: a button made uninteractable while held down has raised onPress
    // but raises no onRelease.
    if (isInteractable()) onRelease.invoke();
}

void Button::onPointerClick(const PointerEventData&) {
    if (isInteractable()) onClick.invoke();
}

// --- Toggle --------------------------------------------------------------------------------------


void Toggle::awake() {
    // Brings the mark into line with the starting state without raising the event.
    if (Graphic* mark = graphic.get()) mark->setEnabled(isOn_);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    // Must be worked out before isOn_ is overwritten. The event comes last, so a listener finds
    // the new value and the mark already in place.
    const bool changed = on != isOn_;
    isOn_ = on;
    if (Graphic* mark = graphic.get()) mark->setEnabled(on);  // also when the mark was set just now
    if (changed && notify) onValueChanged.invoke(on);
}

void Toggle::onPointerClick(const PointerEventData&) {
    if (isInteractable()) setIsOn(!isOn_);
}

// --- Slider --------------------------------------------------------------------------------------

float Slider::clampAndRound(float value) const {
    // The bounds are set one at a time and may be in reverse order, as when the minimum becomes 5
    // while the maximum is 1; std::clamp needs them sorted.
    const float lo = std::min(min_, max_);
    const float hi = std::max(min_, max_);
    // NaN would pass through the clamp unchanged. Either infinity also goes to the low end, not
    // just the negative one.
    if (!std::isfinite(value)) value = lo;
    value = std::clamp(value, lo, hi);
    return wholeNumbers_ ? roundHalfEven(value) : value;
}

void Slider::set(float value, bool notify) {
    const float next = clampAndRound(value);
    // Compares the clamped result, not the request: asking for 7 in a range of 0 to 1 while the
    // value is already 1 raises nothing.
    const bool changed = next != value_;
    value_ = next;
    updateFill();  // a range change moves the fill even where the value stays
    if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::updateFill() {
    if (!fillRect) return;
    fillRect->anchorMin.x = 0.0f;
    // Only the horizontal anchors change, so the fill keeps its own height and sizeDelta. A value
    // of 30 in 0 to 100 puts the right anchor at 0.3.
    fillRect->anchorMax.x = normalizedValue();
}

void Slider::setValue(float value) { set(value, true); }
void Slider::setValueWithoutNotify(float value) { set(value, false); }

void Slider::setMinValue(float value) {
    // A bound that is not finite is ignored, since normalizedValue() divides by the range.
    if (!std::isfinite(value)) return;
    min_ = value;
    set(value_, true);
}

void Slider::setMaxValue(float value) {
    if (!std::isfinite(value)) return;
    max_ = value;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    set(value_, true);
}

float Slider::normalizedValue() const {
    if (max_ == min_) return 0.0f;
    // Also works for a reversed range: with min 10, max 0 and value 7.5 it gives -2.5 / -10 =
    // 0.25, measured from the min end.
    return clamp01((value_ - min_) / (max_ - min_));
}

// setValue() clamps and rounds again, so with whole numbers the resulting place may differ from t.
void Slider::setNormalizedValue(float t) { setValue(min_ + clamp01(t) * (max_ - min_)); }

void Slider::setFromPointer(glm::vec2 screenPoint) {
    const RectTransform* rect = rectTransform();
    glm::vec2 local;
    if (!rect || !rect->screenToLocal(screenPoint, local)) return;
    const Rect area = rect->rect();
    // A slider without width has no place to read a value from, and the division below needs a
    // width above 0.
    if (area.size.x <= 0.0f) return;
    // On a slider 200 wide with a centred pivot the low edge is at -100, so a press at -50 gives
    // 0.25. Points beyond either end are held at that end.
    setNormalizedValue((local.x - area.min.x) / area.size.x);
}

glm::vec2 Slider::screenPointFor(float value) const {
    const RectTransform* rect = rectTransform();
    if (!rect) return glm::vec2(0.0f);
    const Rect area = rect->rect();
    // The value is clamped and rounded first, so the point is where the slider would really
    // settle: with whole numbers in 0 to 10, asking for 2.3 gives 0.2 of the width.
    const float t = max_ == min_ ? 0.0f : clamp01((clampAndRound(value) - min_) / (max_ - min_));
    return rect->localToScreen({area.min.x + t * area.size.x, area.center().y});
}

void Slider::onPointerDown(const PointerEventData& event) {
    Selectable::onPointerDown(event);
    if (isInteractable()) setFromPointer(event.position);
}

void Slider::onBeginDrag(const PointerEventData& event) {
    // Repeating the press position costs nothing: an unchanged value raises no event.
    if (isInteractable()) setFromPointer(event.position);
}

void Slider::onDrag(const PointerEventData& event) {
    if (isInteractable()) setFromPointer(event.position);
}

}  // namespace engine
