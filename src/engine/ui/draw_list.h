// The draw list: every visible user-interface element in the order it is drawn, with the canvas it
// draws with and the masks that clip it. The painter draws it; the ray cast hits it back to front.
#pragma once

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Text;
class World;

struct UiElement {
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the canvas whose sorting order it draws with
    int sortingOrder = 0;
    int depth = 0;  // hierarchy position: higher is drawn later
    std::vector<const RectTransform*> clips;  // enabled RectMasks above or on it
};

// Enabled graphics on active objects under shown canvases, drawn first to last: by sorting order,
// then by hierarchy order. Pointers are valid until objects are destroyed.
std::vector<UiElement> uiDrawList(World& world);

// Texts on no canvas: labels placed in the world by their object's transform (a character's name
// tag), drawn over the scene and under every canvas. Enabled texts on active objects, in creation
// order.
std::vector<Text*> worldSpaceTexts(World& world);

}  // namespace engine
