// Color: the engine's RGBA colour, components 0..1, and the few named colours rich text knows.
#pragma once

#include <glm/vec4.hpp>

namespace engine {

// r, g, b, a in 0..1 (values outside are kept; only drawing clamps them). Alpha 1 is opaque.
using Color = glm::vec4;

namespace colors {
inline constexpr Color white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color blue{0.0f, 0.0f, 1.0f, 1.0f};
}  // namespace colors

}  // namespace engine
