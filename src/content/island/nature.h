// Nature: trees, bushes and rocks scattered over the island from a seed, each grounded with a
// downward ray on the terrain, kept off the roads, the beaches, the towns and the buildings.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/island/layout.h"
#include "content/terrain/island.h"
#include "engine/physics/geometry.h"

namespace content {

struct NaturePlacement {
    int kind = 0;  // index into NatureSettings::kinds
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float scale = 1.0f;
};

// However fine the cells, the scatter looks at no more than this many a side and places no more
// than this many things.
inline constexpr int kMaxScatterCellsPerSide = 2048;
inline constexpr std::size_t kMaxNaturePlacements = 100000;

// Whether world (x, z) is kept free of nature (a road, a town, a building).
using KeptClear = std::function<bool(glm::vec2)>;

// The scatter, the same for the same inputs on every device: one candidate per cell of the
// settings' size, jittered within it, given to the kind whose band of a random pick it falls in
// (the kinds' densities, in order) when that kind's height and slope allow it. `terrain` is the island's heightfield, its corner at (-size / 2, -size / 2).
std::vector<NaturePlacement> scatterNature(const NatureSettings& settings, const IslandParameters& island,
                                           const engine::Heightfield& terrain, const KeptClear& keptClear);

}  // namespace content
