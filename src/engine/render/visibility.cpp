// What a camera sees: see visibility.h.
#include "engine/render/visibility.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/render/renderers.h"
#include "engine/world.h"

namespace engine {

// Picks the renderers a camera draws by passing them through tests that run from flag checks to
// geometry. The view volume and eye position are computed once per call, then each renderer's
// world bounds are checked against its layer's view distance and against the six planes. Nothing
// is kept between calls: the caller owns the output list, which is emptied first.
Frustum Frustum::fromMatrix(const glm::mat4& m) {
    // Rows of the matrix combine into the clip planes (Gribb and Hartmann).
    const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    Frustum f;
    f.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    return f;
}

bool Frustum::intersects(const Bounds& box) const {
    const glm::vec3 c = box.center;
    const glm::vec3 e = box.extents();
    for (const glm::vec4& p : planes) {
        // The farthest the box extends from its center along the plane's normal. The planes are
        // not normalized, which is harmless here because both sides of the sum scale alike and
        // only the sign counts. With plane (1, 0, 0, 1), center x -1.5 and extent 1, the sum is
        // -1.5 + 1 + 1 = 0.5, so the box stays.
        const float reach = e.x * std::abs(p.x) + e.y * std::abs(p.y) + e.z * std::abs(p.z);
        if (p.x * c.x + p.y * c.y + p.z * c.z + p.w + reach < 0.0f) return false;
    }
    return true;
}

float distanceToBounds(glm::vec3 point, const Bounds& box) {
    // Clamping gives the point itself when it is inside the box, hence 0; for x = 5 and a box from
    // 0 to 2 along that axis the gap is 3.
    return glm::distance(point, glm::clamp(point, box.min(), box.max()));
}

void collectVisible(const Camera& camera, float aspect, std::vector<Renderer*>& out) {
    out.clear();
    const Frustum frustum = Frustum::fromMatrix(camera.projectionMatrix(aspect) * camera.viewMatrix());
    const glm::vec3 eye = camera.transform().position();
    for (Renderer* renderer : Device::current().world().findObjectsOfType<Renderer>()) {
        if (!renderer->isActiveAndEnabled() || !renderer->mesh()) continue;
        const int layer = renderer->gameObject().layer();
        if (!camera.cullingMask.contains(layer)) continue;
        const Bounds bounds = renderer->worldBounds();
        if (distanceToBounds(eye, bounds) > camera.viewDistance(layer)) continue;
        if (!frustum.intersects(bounds)) continue;
        out.push_back(renderer);
    }
}

}  // namespace engine
