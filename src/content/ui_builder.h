// Small helpers that scene builders use to lay out user-interface elements in code.
#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/render/color.h"

namespace engine {
class Button;
class Image;
class GameObject;
class Slider;
class Text;
}  // namespace engine

namespace content {

// The built-in layer "UI", which every element made here lies on.
inline constexpr int kLayerUi = 5;

// Anchor points in a parent's rectangle.
inline constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
inline constexpr glm::vec2 kBottom{0.5f, 0.0f};
inline constexpr glm::vec2 kCenter{0.5f, 0.5f};
inline constexpr glm::vec2 kTop{0.5f, 1.0f};
inline constexpr glm::vec2 kTopLeft{0.0f, 1.0f};
inline constexpr glm::vec2 kTopRight{1.0f, 1.0f};

// An element `size` pixels large, its centre `offset` from the anchor point of its parent.
engine::GameObject& element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                            glm::vec2 size);
// An element that fills its parent.
engine::GameObject& panel(engine::GameObject& parent, const std::string& name);
// A label filling its parent that the pointer passes through.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text);

// An image drawn in `color`; `hit` makes it catch the pointer.
engine::Image& image(engine::GameObject& object, const std::string& sprite, engine::Color color, bool hit = false);
// A label of `fontSize` named `name` in its own element `name` + "Box".
engine::Text& text(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                   glm::vec2 size, float fontSize, const std::string& initial = {});

struct LabelledButton {
    engine::Button* button = nullptr;
    engine::Text* text = nullptr;
};
// A 260 × 80 button with an image and a label named `name` + "Text".
LabelledButton button(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                      const std::string& text);

}  // namespace content
