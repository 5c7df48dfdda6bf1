// CanvasScaler: keeps a root canvas's scale factor fitted to the screen, so a layout drawn for one
// reference resolution reads the same on any window or phone.
#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"

namespace engine {

// On the object of a root Canvas. Every frame (and when it wakes) the canvas's scale factor becomes
//   2 ^ lerp(log2(screen width / reference width), log2(screen height / reference height), match)
// so with match 0 the layout keeps the reference width across the screen, with 1 the reference
// height, and in between a geometric blend of the two. A reference size that is not positive, or
// a match outside 0..1, leaves the factor as it is.
class CanvasScaler final : public Component {
public:
    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    float matchWidthOrHeight = 0.5f;

    // The factor for a screen of that size; 0 when the settings make none.
    float scaleFor(glm::vec2 screen) const;
    // Sets the canvas's factor from the current screen size now.
    void apply();

protected:
    void awake() override { apply(); }
    void update() override { apply(); }
};

}  // namespace engine
