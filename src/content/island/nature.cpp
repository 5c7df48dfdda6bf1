// The nature scatter: see nature.h.
#include "content/island/nature.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/terrain/noise.h"

namespace content {

namespace {

// A value in [0, 1) for cell (x, z) and a salt.
float random01(std::int32_t x, std::int32_t z, std::uint32_t seed, std::uint32_t salt) {
    // The salt keeps the values drawn for one cell apart: 1 and 2 jitter x and z, 3 is the pick, 4
    // the yaw and 5 the scale. Reusing a salt would tie two of them together, say large trees to
    // one heading.
    return noise::lattice(x, z, noise::mix(seed ^ (salt * 0x9e3779b9u)));
}

}  // namespace

std::vector<NaturePlacement> scatterNature(const NatureSettings& s, const IslandParameters& island,
                                           const engine::Heightfield& terrain, const KeptClear& keptClear) {
    std::vector<NaturePlacement> out;
    const float half = island.size * 0.5f;
    // A strip narrower than a cell can be left over at the far edges: 1000 m with 12 m cells gives
    // 83 cells, which cover 996 m.
    const int cells = std::min(static_cast<int>(std::floor(island.size / s.cell)), kMaxScatterCellsPerSide);
    const float minLand = island.seaLevel + island.beachHeight + 0.5f;  // above the beach
    const float rayTop = terrain.maxHeight() + 10.0f;
    for (int cz = 0; cz < cells; ++cz) {
        for (int cx = 0; cx < cells; ++cx) {
            // World x and z run from -half to half, while the heightfield counts from its corner,
            // so each terrain query adds half back.
            const float x = (static_cast<float>(cx) + random01(cx, cz, s.seed, 1)) * s.cell - half;
            const float z = (static_cast<float>(cz) + random01(cx, cz, s.seed, 2)) * s.cell - half;
            const float ground = terrain.height(x + half, z + half);
            if (ground < minLand) continue;
            // Rounding can push the normal's y just past 1, where acos gives NaN, and a NaN slope
            // would pass every kind's slope test.
            const float slope = glm::degrees(std::acos(std::clamp(terrain.normal(x + half, z + half).y, -1.0f, 1.0f)));
            const float cover = noise::fbm(x / s.coverScale, z / s.coverScale, noise::mix(s.seed ^ 0xc07e4u), 3);
            const float pick = random01(cx, cz, s.seed, 3);
            bool cleared = false, checked = false;
            // Each kind has its own band of the pick, `density` wide, so rare kinds are not
            // shadowed by common ones.
            float band = 0.0f;
            for (std::size_t k = 0; k < s.kinds.size(); ++k) {
                const ScatterKind& kind = s.kinds[k];
                const float from = band;
                // The band moves on before the kind is tested, so a kind ruled out by height or
                // slope leaves its share empty instead of passing it on. With densities 0.1 and
                // 0.05 the second kind owns picks from 0.1 to 0.15 everywhere.
                band += kind.density;
                const float above = ground - island.seaLevel;
                if (above < kind.minHeight || above > kind.maxHeight || slope > kind.maxSlope) continue;
                // Woods where the cover is high, clearings where it is low.
                const float density = kind.woods ? kind.density * noise::smooth01((cover - 0.35f) * 4.0f) : kind.density;
                if (pick < from || pick >= from + density) continue;
                // The kept-clear test can walk every road and building, so it runs at most once a
                // cell, and only after a kind has matched.
                if (!checked) {
                    cleared = keptClear({x, z});
                    checked = true;
                }
                if (cleared) break;
                // Grounded where a ray straight down meets the terrain.
                float t = 0.0f;
                glm::vec3 normal;
                // The ray is long enough to pass the lowest ground by a metre. Its direction has
                // unit length, so t is the drop in metres and rayTop - t the ground's height.
                if (!terrain.raycast({x + half, rayTop, z + half}, {0.0f, -1.0f, 0.0f}, rayTop - terrain.minHeight() + 1.0f, t, normal))
                    break;
                NaturePlacement p;
                p.kind = static_cast<int>(k);
                p.position = {x, rayTop - t - kind.sink, z};
                p.yaw = random01(cx, cz, s.seed, 4) * 360.0f;
                p.scale = kind.minScale + (kind.maxScale - kind.minScale) * random01(cx, cz, s.seed, 5);
                out.push_back(p);
                // Cells are visited row by row from low z, so reaching the cap leaves the rows at
                // higher z bare.
                if (out.size() >= kMaxNaturePlacements) return out;
                break;
            }
        }
    }
    return out;
}

}  // namespace content
