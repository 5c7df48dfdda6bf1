// What a camera sees: its view volume and the renderers inside it. The front end draws what this
// picks; tests check it without a GPU.
#pragma once

#include <array>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/physics/geometry.h"

namespace engine {

class Camera;
class Renderer;

// The six planes of a view volume, inward facing (ax + by + cz + d >= 0 inside).
struct Frustum {
    std::array<glm::vec4, 6> planes{};

    // From a world-to-clip matrix in OpenGL's convention.
    static Frustum fromMatrix(const glm::mat4& worldToClip);
    // False only when the box lies wholly outside one plane.
    bool intersects(const Bounds& box) const;
};

// The distance from `point` to the nearest point of the box (0 inside it).
float distanceToBounds(glm::vec3 point, const Bounds& box);

// The renderers the camera draws into a viewport of `aspect` (width / height), in creation order:
// enabled, on an active object, with a mesh, on a layer of the culling mask, within that layer's
// view distance (measured to the nearest point of the renderer's bounds) and inside the view.
void collectVisible(const Camera& camera, float aspect, std::vector<Renderer*>& out);

}  // namespace engine
