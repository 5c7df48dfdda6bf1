// Layout groups: children of a user-interface element placed in a vertical list or a grid.
#pragma once

#include <glm/vec2.hpp>

#include "engine/component.h"

namespace engine {

class RectTransform;
class World;

struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// A layout group places its active children (those with a RectTransform) from its upper-left
// corner, in child order; inactive children take no room. It sets each child's anchors to the
// group's upper-left corner and its position (and, where the group decides it, its size).
//
// Layout runs after the late updates of every frame, so code that adds rows sees them placed at
// the end of the frame, and on demand through rebuild() or updateLayouts().
class LayoutGroup : public Component {
public:
    Padding padding;

    virtual void rebuild() = 0;

protected:
    void lateUpdate() override { rebuild(); }
};

// One child under the other, each keeping its height, spacing apart. With controlChildWidth every
// child is as wide as the group's inner width.
class VerticalLayoutGroup final : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool controlChildWidth = false;

    void rebuild() override;
};

// Cells of cellSize, left to right and then downwards. Flexible fits as many columns as the width
// holds (at least one); FixedColumnCount and FixedRowCount take constraintCount (at least 1).
class GridLayoutGroup final : public LayoutGroup {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void rebuild() override;
};

// Rebuilds every active layout group of the world, parents before children, so that positions
// read after it are current.
void updateLayouts(World& world);

}  // namespace engine
