// Small helpers that scene builders use to lay out user-interface elements in code.
#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace engine {
class Button;
class GameObject;
class Slider;
class Text;
}  // namespace engine

namespace content {

// The built-in layer "UI", which every element made here lies on.
inline constexpr int kLayerUi = 5;

// An element `size` pixels large, its centre `offset` from the anchor point of its parent.
engine::GameObject& element(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                            glm::vec2 size);
// An element that fills its parent.
engine::GameObject& panel(engine::GameObject& parent, const std::string& name);
// A label filling its parent that the pointer passes through.
engine::Text& label(engine::GameObject& parent, const std::string& name, const std::string& text);

struct LabelledButton {
    engine::Button* button = nullptr;
    engine::Text* text = nullptr;
};
// A 260 × 80 button with an image and a label named `name` + "Text".
LabelledButton button(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                      const std::string& text);

}  // namespace content
