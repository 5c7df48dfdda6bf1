// CanvasScaler: see canvas_scaler.h.
#include "engine/ui/canvas_scaler.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace engine {

// Fits the canvas to the screen by blending the two size ratios as logarithms, so that doubling
// and halving cancel out: 3840x540 against 1920x1080 with match 0.5 gives 1 and -1, hence a factor
// of 1. apply() skips the 0 returned for unusable sizes or settings.
float CanvasScaler::scaleFor(glm::vec2 screen) const {
    const glm::vec2 ref = referenceResolution;
    if (!(ref.x > 0.0f && ref.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) return 0.0f;
    if (!(matchWidthOrHeight >= 0.0f && matchWidthOrHeight <= 1.0f)) return 0.0f;
    const float byWidth = std::log2(screen.x / ref.x);
    const float byHeight = std::log2(screen.y / ref.y);
    return std::exp2(byWidth + (byHeight - byWidth) * matchWidthOrHeight);
}

void CanvasScaler::apply() {
    Canvas* canvas = gameObject().getComponent<Canvas>();
    if (!canvas) return;
    const glm::ivec2 screen = input().screenSize();
    if (const float factor = scaleFor(glm::vec2(screen)); factor > 0.0f) canvas->setScaleFactor(factor);
}

}  // namespace engine
