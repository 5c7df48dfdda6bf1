// ScrollRect: scrolling by drag and by normalized position. See scroll_rect.h.
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// May still be null when no viewport is set and the object has no RectTransform, so callers check.
RectTransform* ScrollRect::view() {
    return viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
}

RectTransform* ScrollRect::contentRect() {
    return content.get();
}

bool ScrollRect::bounds(glm::vec2& contentMin, glm::vec2& contentMax, glm::vec2& viewMin, glm::vec2& viewMax) {
    RectTransform* v = view();
    RectTransform* c = contentRect();
    if (!v || !c) return false;
    const Rect area = v->rect();
    viewMin = area.min;
    viewMax = area.max();
    bool first = true;
    // The corners go through the screen into the viewport's space, so differing scales are
    // accounted for and turned content is measured by the box around it.
    for (const glm::vec2& corner : c->screenCorners()) {
        glm::vec2 local;
        if (!v->screenToLocal(corner, local)) return false;
        // The first corner seeds the box, because callers pass these vectors in uninitialised.
        contentMin = first ? local : glm::min(contentMin, local);
        contentMax = first ? local : glm::max(contentMax, local);
        first = false;
    }
    return true;
}

glm::vec2 ScrollRect::normalizedPosition() {
    glm::vec2 cMin, cMax, vMin, vMax;
    // With nothing to measure the answer is the resting place, left and top.
    if (!bounds(cMin, cMax, vMin, vMax)) return glm::vec2(0.0f, 1.0f);
    glm::vec2 out(0.0f, 1.0f);
    const float slackX = (cMax.x - cMin.x) - (vMax.x - vMin.x);
    const float slackY = (cMax.y - cMin.y) - (vMax.y - vMin.y);
    if (slackX > 0.0f) out.x = clamp01((vMin.x - cMin.x) / slackX);
    // Content 300 high in a viewport 100 high has a slack of 200. With its low edge 50 below the
    // viewport's, y is 0.25; at 200 below, the top edges meet and y is 1. On x, 0 is where the
    // left edges meet.
    if (slackY > 0.0f) out.y = clamp01((vMin.y - cMin.y) / slackY);
    return out;
}

void ScrollRect::setNormalizedPosition(glm::vec2 position) {
    glm::vec2 cMin, cMax, vMin, vMax;
    if (!bounds(cMin, cMax, vMin, vMax)) return;
    position = glm::clamp(position, glm::vec2(0.0f), glm::vec2(1.0f));
    glm::vec2 offset(0.0f);
    const float slackX = (cMax.x - cMin.x) - (vMax.x - vMin.x);
    const float slackY = (cMax.y - cMin.y) - (vMax.y - vMin.y);
    if (slackX > 0.0f) offset.x = (vMin.x - position.x * slackX) - cMin.x;
    // The reverse of normalizedPosition(): the wanted low edge minus the present one. An axis
    // without slack asks for no movement.
    if (slackY > 0.0f) offset.y = (vMin.y - position.y * slackY) - cMin.y;
    moveContent(offset);
}

void ScrollRect::setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::onDrag(const PointerEventData& event) {
    RectTransform* v = view();
    if (!v) return;
    glm::vec2 from, to;
    // Mapping both points turns screen pixels into viewport units: under a scale of 2, a drag of
    // 10 pixels is 5 units.
    if (!v->screenToLocal(event.position - event.delta, from) || !v->screenToLocal(event.position, to)) return;
    glm::vec2 offset = to - from;
    if (!horizontal) offset.x = 0.0f;
    if (!vertical) offset.y = 0.0f;
    moveContent(offset);
}

void ScrollRect::moveContent(glm::vec2 offset) {
    glm::vec2 cMin, cMax, vMin, vMax;
    RectTransform* c = contentRect();
    if (!c || !bounds(cMin, cMax, vMin, vMax)) return;
    // Along each axis the content's low edge stays within [view high - size, view low], so no edge
    // of larger content comes inside the viewport; smaller content rests at the left and top.
    auto along = [](float lo, float hi, float viewLo, float viewHi, float move, bool restHigh) {
        const float size = hi - lo;
        // Content that fits ignores the move. This branch also keeps the lower bound below from
        // exceeding the upper one, which std::clamp does not allow.
        if (size <= viewHi - viewLo) return restHigh ? viewHi - hi : viewLo - lo;
        // For a view from 0 to 100 and content of size 300 at -50, a move of 80 would reach 30;
        // the range -200 to 0 holds it at 0, so the shift is 50.
        return std::clamp(lo + move, viewHi - size, viewLo) - lo;
    };
    glm::vec2 shift(along(cMin.x, cMax.x, vMin.x, vMax.x, offset.x, false),
                    along(cMin.y, cMax.y, vMin.y, vMax.y, offset.y, true));
    if (!horizontal) shift.x = 0.0f;
    if (!vertical) shift.y = 0.0f;
    // Pushing against an edge moves nothing and raises no event.
    if (shift == glm::vec2(0.0f)) return;
    // The shift is in the viewport's space; the content moves in its parent's.
    RectTransform* v = view();
    const glm::vec2 screenFrom = v->localToScreen(glm::vec2(0.0f));
    const glm::vec2 screenTo = v->localToScreen(shift);
    // Subtracting two mapped points cancels the viewport's own translation and leaves the pure
    // shift in pixels, which is what setPosition() works in.
    c->setPosition(c->position() + (screenTo - screenFrom));
    // Measured again after the move, so listeners get the position reached, not the one asked for.
    onValueChanged.invoke(normalizedPosition());
}

}  // namespace engine
