// Canvas: the root of an on-screen user interface, its draw order and its switch.
#pragma once

#include "engine/component.h"

namespace engine {

class RectTransform;

// Every element under a canvas is drawn and hit-tested as part of it. A disabled canvas (the
// component's enabled flag) hides everything under it, nested canvases included, while its
// objects stay active: menus switch screens this way.
//
// Draw order: a root canvas (one with no canvas above it) and a nested canvas with overrideSorting
// take their sortingOrder; other nested canvases draw with the canvas above them. Higher orders are
// drawn on top; within one order, later elements in hierarchy order are drawn over earlier ones.
//
// A root canvas covers the whole screen; its elements are laid out in units of 1 / scaleFactor of a
// pixel (a scale factor of 2 makes everything twice as large on screen).
class Canvas final : public Component {
public:
    int sortingOrder = 0;
    bool overrideSorting = false;

    float scaleFactor() const { return scaleFactor_; }
    // Refused (false) for a factor that is not a positive finite number.
    bool setScaleFactor(float factor);

    bool isRootCanvas() const;
    // The topmost canvas above (or this one when it is a root).
    Canvas& rootCanvas();
    RectTransform* rectTransform() const;

    // True when this canvas and every canvas above it are enabled, and its object is active.
    bool shown() const;

private:
    float scaleFactor_ = 1.0f;
};

}  // namespace engine
