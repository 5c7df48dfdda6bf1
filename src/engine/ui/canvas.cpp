// Canvas: see canvas.h.
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
// Finds the canvases that govern an object by climbing its parents anew on each call, so
// reparenting needs no bookkeeping. The search starts at the parent, so a canvas never finds
// itself, and repeating it from each result reaches the root.
Canvas* canvasAbove(const GameObject& object) {
    for (const GameObject* o = object.parentObject(); o; o = o->parentObject())
        if (Canvas* canvas = o->getComponent<Canvas>()) return canvas;
    return nullptr;
}
}  // namespace

bool Canvas::setScaleFactor(float factor) {
    if (!std::isfinite(factor) || factor <= 0.0f) return false;
    scaleFactor_ = factor;
    return true;
}

bool Canvas::isRootCanvas() const { return canvasAbove(gameObject()) == nullptr; }

Canvas& Canvas::rootCanvas() {
    Canvas* root = this;
    while (Canvas* above = canvasAbove(root->gameObject())) root = above;
    return *root;
}

RectTransform* Canvas::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

bool Canvas::shown() const {
    if (!isActiveAndEnabled()) return false;
    // Only the enabled flags are tested here, because an object active in the hierarchy already
    // has active parents.
    for (const Canvas* above = canvasAbove(gameObject()); above; above = canvasAbove(above->gameObject()))
        if (!above->enabled()) return false;
    return true;
}

}  // namespace engine
