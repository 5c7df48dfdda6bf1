// Layout groups: see layout.h.
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/game_object.h"
#include "engine/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

std::vector<RectTransform*> laidOutChildren(const GameObject& group) {
    std::vector<RectTransform*> out;
    for (const Transform* child : group.transform().children()) {
        const GameObject& object = child->gameObject();
        if (!object.activeSelf()) continue;
        if (RectTransform* rect = object.getComponent<RectTransform>()) out.push_back(rect);
    }
    return out;
}

// Places `child` with its upper-left corner at (x, -y) from the group's upper-left corner.
void place(RectTransform& child, float x, float y, glm::vec2 size) {
    child.anchorMin = child.anchorMax = glm::vec2(0.0f, 1.0f);
    child.sizeDelta = size;
    child.anchoredPosition = glm::vec2(x + size.x * child.pivot.x, -(y + size.y * (1.0f - child.pivot.y)));
}

}  // namespace

void VerticalLayoutGroup::rebuild() {
    const RectTransform* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const float innerWidth = own->rect().size.x - padding.left - padding.right;
    float y = padding.top;
    for (RectTransform* child : laidOutChildren(gameObject())) {
        glm::vec2 size = child->size();
        if (controlChildWidth) size.x = innerWidth;
        place(*child, padding.left, y, size);
        y += size.y + spacing;
    }
}

void GridLayoutGroup::rebuild() {
    const RectTransform* own = gameObject().getComponent<RectTransform>();
    if (!own) return;
    const std::vector<RectTransform*> children = laidOutChildren(gameObject());
    const int count = static_cast<int>(children.size());
    const int fixed = std::max(1, constraintCount);
    int columns = 1;
    switch (constraint) {
        case Constraint::Flexible: {
            const float inner = own->rect().size.x - padding.left - padding.right;
            const float step = cellSize.x + spacing.x;
            // A hair of slack, so a width made for exactly n cells holds n.
            if (step > 0.0f) columns = std::max(1, static_cast<int>(std::floor((inner + spacing.x + 1e-3f) / step)));
            break;
        }
        case Constraint::FixedColumnCount: columns = fixed; break;
        case Constraint::FixedRowCount: columns = std::max(1, (count + fixed - 1) / fixed); break;
    }
    for (int i = 0; i < count; ++i) {
        const int column = i % columns;
        const int row = i / columns;
        place(*children[static_cast<std::size_t>(i)], padding.left + static_cast<float>(column) * (cellSize.x + spacing.x),
              padding.top + static_cast<float>(row) * (cellSize.y + spacing.y), cellSize);
    }
}

void updateLayouts(World& world) {
    for (GameObject* root : world.rootObjects())
        for (GameObject* object : root->hierarchy(false))
            for (LayoutGroup* group : object->getComponents<LayoutGroup>())
                if (group->enabled()) group->rebuild();
}

}  // namespace engine
