// The draw list. See draw_list.h.
#include "engine/ui/draw_list.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"

namespace engine {

namespace {

// Collects the visible elements in one walk down the hierarchy, parents before children, and then
// sorts them into drawing order. The context carries the governing canvas, its order and the
// clipping masks downward; it is passed by value, so what one object adds reaches its own subtree
// and not its siblings. An inactive object or a disabled canvas ends the walk for everything under
// it.
struct Walk {
    std::vector<UiElement> elements;
    int depth = 0;

    struct Context {
        Canvas* canvas = nullptr;
        int order = 0;
        std::vector<const RectTransform*> clips;
    };

    void visit(GameObject& object, Context context) {
        if (!object.activeInHierarchy()) return;
        if (Canvas* canvas = object.getComponent<Canvas>()) {
            if (!canvas->enabled()) return;  // hides everything under it
            if (!context.canvas || canvas->overrideSorting) {
                context.canvas = canvas;
                context.order = canvas->sortingOrder;
            }
        }
        if (const RectMask* mask = object.getComponent<RectMask>(); mask && mask->enabled())
            if (const RectTransform* rect = object.getComponent<RectTransform>()) context.clips.push_back(rect);
        if (context.canvas)
            for (Graphic* graphic : object.getComponents<Graphic>())
                if (graphic->enabled() && graphic->rectTransform())
                    elements.push_back(UiElement{graphic, context.canvas, context.order, depth, context.clips});
        // Counts up across the whole walk, not per level. Graphics on one object share a depth,
        // and the stable sort keeps them in the order they were collected.
        ++depth;
        for (Transform* child : object.transform().children()) visit(child->gameObject(), context);
    }
};

}  // namespace

std::vector<UiElement> uiDrawList(World& world) {
    Walk walk;
    for (GameObject* root : world.rootObjects()) walk.visit(*root, {});
    std::stable_sort(walk.elements.begin(), walk.elements.end(), [](const UiElement& a, const UiElement& b) {
        // Sorting order outranks depth: an element of order 5 at depth 1 is drawn after one of
        // order 0 at depth 9.
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth < b.depth;
    });
    return std::move(walk.elements);
}

std::vector<Text*> worldSpaceTexts(World& world) {
    std::vector<Text*> texts;
    for (Text* text : world.findObjectsOfType<Text>())
        if (text->enabled() && !text->canvas()) texts.push_back(text);
    return texts;
}

}  // namespace engine
