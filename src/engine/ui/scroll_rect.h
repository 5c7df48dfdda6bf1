// ScrollRect, the scroll list, and RectMask, which clips what lies under it to its rectangle.
#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;

// Elements under a RectMask are only hit (and drawn) inside the mask's rectangle. A scroll list's
// viewport carries one, so rows scrolled out of view cannot be pressed.
class RectMask final : public Component {};

// Content larger than the viewport, moved by dragging. The content never leaves the viewport's
// edges: at normalized position 1 on an axis its top (or left) edge is at the viewport's top (or
// left) edge, at 0 its bottom (or right) edge at the viewport's bottom (or right) edge. Content
// smaller than the viewport rests at its top (or left) edge.
//
// content and viewport are parts of the scroll list; with no viewport the list's own rectangle is
// the viewport. onValueChanged gets the normalized position after every move.
class ScrollRect final : public Component, public DragHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    UiEvent<glm::vec2> onValueChanged;

    glm::vec2 normalizedPosition();
    void setNormalizedPosition(glm::vec2 position);
    float verticalNormalizedPosition() { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y);

    void onBeginDrag(const PointerEventData&) override {}
    void onDrag(const PointerEventData& event) override;
    void onEndDrag(const PointerEventData&) override {}

private:
    // The content's and viewport's rectangles in the viewport's own space.
    bool bounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin, glm::vec2& viewMax);
    // Moves the content by `offset` in the viewport's space, kept within the edges.
    void moveContent(glm::vec2 offset);
    RectTransform* view();
    RectTransform* contentRect();
};

}  // namespace engine
