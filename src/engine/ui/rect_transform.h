// RectTransform: where a user-interface element sits on screen (anchors, pivot, size, position,
// rotation, scale), and the screen geometry the event system and the driver hit-test with.
#pragma once

#include <array>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/component.h"

namespace engine {

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};

    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    // Edges count as inside.
    bool contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x && point.y <= min.y + size.y;
    }
    bool operator==(const Rect&) const = default;
};

// Screen space is in pixels with the origin at the lower-left corner and y up, as touches and the
// pointer are reported (see Input).
//
// A RectTransform places its object inside its parent's rectangle, like this:
//   the anchors (anchorMin, anchorMax, 0..1 of the parent's rectangle) give a reference area; a
//   point anchor (min == max) gives a point;
//   size = reference area size + sizeDelta;
//   the pivot (0..1 of the element's own rectangle) sits at the reference area's pivot point
//   plus anchoredPosition;
//   the element is then rotated and scaled about its pivot.
// The parent is the parent object's RectTransform. A root canvas's rectangle is the whole screen
// (divided by its scale factor), whatever its own fields say; an element whose parent object has no
// RectTransform and is not under a canvas is placed in the screen's rectangle.
//
// For user-interface objects this is where they are; the object's Transform keeps the hierarchy
// only, and its spatial fields are not used.
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);

    // The element's rectangle in its own space: the pivot is at (0, 0).
    Rect rect() const;
    glm::vec2 size() const { return rect().size; }
    // Changes sizeDelta so that the element gets this size under its current anchors.
    void setSize(glm::vec2 size);

    // The pivot's screen position, and moving the element so that its pivot lands on a screen point.
    glm::vec2 position() const;
    void setPosition(glm::vec2 screenPoint);

    // The four corners on screen: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec2, 4> screenCorners() const;
    // The smallest axis-aligned screen rectangle holding the corners.
    Rect screenRect() const;
    glm::vec2 screenCenter() const;
    // A screen point in the element's own space; false when the element is squashed flat (turned
    // edge-on), where no point maps back.
    bool screenToLocal(glm::vec2 screenPoint, glm::vec2& localPoint) const;
    glm::vec2 localToScreen(glm::vec2 localPoint) const;
    bool containsScreenPoint(glm::vec2 screenPoint) const;

    // The parent element, or null for a root canvas or an element placed in the screen.
    RectTransform* parentRect() const;

    // A 2D affine map: linear part (columns) and translation.
    struct Affine {
        glm::vec2 x{1.0f, 0.0f};
        glm::vec2 y{0.0f, 1.0f};
        glm::vec2 t{0.0f};
        glm::vec2 apply(glm::vec2 p) const { return x * p.x + y * p.y + t; }
        glm::vec2 applyLinear(glm::vec2 v) const { return x * v.x + y * v.y; }
        Affine then(const Affine& inner) const;  // this ∘ inner
        bool invert(Affine& out) const;
    };
    // The element's own space to screen space, and its size.
    struct Placement {
        Affine toScreen;
        Rect rect;
        bool flat = false;  // this element or one above it is turned edge-on to the screen
    };
    Placement placement() const;
};

}  // namespace engine
