// Roads and paths: a ribbon laid on the ground along a line of points, level across, a little above
// the ground, with rounded corners and a skirt down each side and at both ends so no gap shows.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "content/island/layout.h"
#include "engine/physics/geometry.h"

namespace content {

// The ground height at world (x, z).
using GroundHeight = std::function<float(float x, float z)>;

// The line through `points` with each corner replaced by a curve of up to `radius` metres, then
// sampled about every `step` metres (ends kept; a line so long that this would give more than
// 20,000 samples is sampled more coarsely).
std::vector<glm::vec2> roundedLine(const std::vector<glm::vec2>& points, float radius, float step);

// The ribbon's mesh in world space: the surface (fronts up), the skirts (fronts out, reaching into
// the ground) and the end caps. Its surface never dips below the ground sampled across and along it.
std::shared_ptr<engine::Mesh> roadMesh(const std::vector<glm::vec2>& points, float width, const RoadSettings& settings,
                                       const GroundHeight& ground);

// Distance in x, z from `p` to the line through `points`.
float distanceToLine(const std::vector<glm::vec2>& points, glm::vec2 p);

}  // namespace content
