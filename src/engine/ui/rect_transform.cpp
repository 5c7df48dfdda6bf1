// RectTransform: placement and screen geometry. See rect_transform.h.
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

glm::vec2 screenSize() {
    const glm::ivec2 size = input().screenSize();
    return {static_cast<float>(size.x), static_cast<float>(size.y)};
}

bool isRootCanvasObject(const GameObject& object) {
    const Canvas* canvas = object.getComponent<Canvas>();
    return canvas && canvas->isRootCanvas();
}

}  // namespace

// The inner map is applied first. Its columns are directions, so they take only the linear part,
// while its translation is a point and takes the whole map. With an outer map that scales by 2 and
// moves by (10, 0), an inner translation of (3, 0) becomes (16, 0).
RectTransform::Affine RectTransform::Affine::then(const Affine& inner) const {
    return Affine{applyLinear(inner.x), applyLinear(inner.y), apply(inner.t)};
}

// `out` must be a different object from this map, because x and y are still read after out.x is
// written. When the map has no usable inverse, `out` is left as it was.
bool RectTransform::Affine::invert(Affine& out) const {
    const float det = x.x * y.y - y.x * x.y;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    out.x = glm::vec2(y.y, -x.y) / det;
    out.y = glm::vec2(-y.x, x.x) / det;
    // Needs the two columns above to be set already: the inverse sends p to M⁻¹(p - t), so its
    // translation is -M⁻¹t.
    out.t = -out.applyLinear(t);
    return true;
}

glm::vec3 RectTransform::localEulerAngles() const { return engine::eulerAngles(localRotation); }
void RectTransform::setLocalEulerAngles(glm::vec3 degrees) { localRotation = euler(degrees); }

RectTransform* RectTransform::parentRect() const {
    // A root canvas ends the climb even when its object has a parent, which is also where the
    // recursion in placement() stops.
    if (isRootCanvasObject(gameObject())) return nullptr;
    const GameObject* parent = gameObject().parentObject();
    return parent ? parent->getComponent<RectTransform>() : nullptr;
}

// Walks up the parents on each call and caches nothing, so a change to a field here or above shows
// at once.
RectTransform::Placement RectTransform::placement() const {
    const glm::vec2 screen = screenSize();
    if (const Canvas* canvas = gameObject().getComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        const float factor = canvas->scaleFactor();
        const glm::vec2 size = screen / factor;
        // On a 1920x1080 screen with a factor of 2 the rectangle is 960x540 around the origin, and
        // its corner (-480, -270) maps to 2 * -480 + 960 = 0 on x: the screen's own corner.
        return Placement{Affine{{factor, 0.0f}, {0.0f, factor}, screen * 0.5f}, Rect{-size * 0.5f, size}};
    }
    Rect parentArea{glm::vec2(0.0f), screen};
    Affine parentToScreen;
    bool parentFlat = false;
    if (const RectTransform* parent = parentRect()) {
        const Placement p = parent->placement();
        parentArea = p.rect;
        parentToScreen = p.toScreen;
        parentFlat = p.flat;
    }
    // Anchors are measured in the parent's own space, whose origin is the parent's pivot, hence
    // the added min. For a parent running from -100 to 100, anchors 0.25 and 0.75 give -50 and 50;
    // a sizeDelta of 10 then makes the size 110.
    const glm::vec2 refMin = parentArea.min + anchorMin * parentArea.size;
    const glm::vec2 refMax = parentArea.min + anchorMax * parentArea.size;
    const glm::vec2 size = (refMax - refMin) + sizeDelta;
    const glm::vec2 pivotAt = refMin + (refMax - refMin) * pivot + anchoredPosition;

    // The screen is the view straight down the z axis: a rotation shows as its x/y part.
    const glm::mat3 r = glm::mat3_cast(localRotation);
    // Each column is a rotated axis times its own scale, so scaling happens before turning. The z
    // scale plays no part.
    Affine own{glm::vec2(r[0][0], r[0][1]) * localScale.x, glm::vec2(r[1][0], r[1][1]) * localScale.y, pivotAt};
    // The z of the turned face's normal: near 0 the element is seen edge-on, a line on screen.
    const bool edgeOn = std::fabs(r[0][0] * r[1][1] - r[1][0] * r[0][1]) < 1e-4f;
    // The rectangle stays unscaled, since scale lives in the map. Flatness is inherited: whatever
    // sits under an edge-on parent is edge-on too.
    return Placement{parentToScreen.then(own), Rect{-size * pivot, size}, parentFlat || edgeOn};
}

Rect RectTransform::rect() const { return placement().rect; }

void RectTransform::setSize(glm::vec2 size) {
    if (isRootCanvasObject(gameObject())) return;
    const glm::vec2 parentSize = parentRect() ? parentRect()->rect().size : screenSize();
    // Solves the size formula of placement() for sizeDelta: anchors 0 to 1 in a parent 300 wide
    // and a wanted width of 280 give -20.
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

glm::vec2 RectTransform::position() const { return placement().toScreen.t; }

void RectTransform::setPosition(glm::vec2 screenPoint) {
    if (isRootCanvasObject(gameObject())) return;
    Affine parentToScreen;
    if (const RectTransform* parent = parentRect()) parentToScreen = parent->placement().toScreen;
    Affine screenToParent;
    // A parent squashed to no area has no way back from the screen, so the element stays where it
    // is.
    if (!parentToScreen.invert(screenToParent)) return;
    const glm::vec2 now = screenToParent.apply(position());
    // Only the difference in the parent's space is added, so the anchors and the size stay
    // untouched.
    anchoredPosition += screenToParent.apply(screenPoint) - now;
}

std::array<glm::vec2, 4> RectTransform::screenCorners() const {
    const Placement p = placement();
    const glm::vec2 lo = p.rect.min;
    const glm::vec2 hi = p.rect.max();
    return {p.toScreen.apply(lo), p.toScreen.apply({lo.x, hi.y}), p.toScreen.apply(hi),
            p.toScreen.apply({hi.x, lo.y})};
}

Rect RectTransform::screenRect() const {
    const auto corners = screenCorners();
    glm::vec2 lo = corners[0];
    glm::vec2 hi = corners[0];
    for (const glm::vec2& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return Rect{lo, hi - lo};
}

glm::vec2 RectTransform::screenCenter() const {
    const Placement p = placement();
    // Differs from position() unless the pivot is at 0.5, 0.5.
    return p.toScreen.apply(p.rect.center());
}

bool RectTransform::screenToLocal(glm::vec2 screenPoint, glm::vec2& localPoint) const {
    const Placement p = placement();
    Affine back;
    // Flatness is tested apart from the inverse because its threshold is far coarser than the
    // determinant's. On failure localPoint is not written.
    if (p.flat || !p.toScreen.invert(back)) return false;
    localPoint = back.apply(screenPoint);
    return true;
}

glm::vec2 RectTransform::localToScreen(glm::vec2 localPoint) const { return placement().toScreen.apply(localPoint); }

bool RectTransform::containsScreenPoint(glm::vec2 screenPoint) const {
    const Placement p = placement();
    Affine back;
    if (p.flat || !p.toScreen.invert(back)) return false;
    // A hair of tolerance, so that a point computed from the element's own corners counts as in.
    constexpr float kSlack = 1e-3f;
    // Testing in the element's own space follows the true shape of a turned element, where
    // screenRect() would also take in the empty corners around it.
    const glm::vec2 local = back.apply(screenPoint);
    return local.x >= p.rect.min.x - kSlack && local.y >= p.rect.min.y - kSlack &&
           local.x <= p.rect.max().x + kSlack && local.y <= p.rect.max().y + kSlack;
}

}  // namespace engine
