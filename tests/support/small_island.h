// A small island (300 m of heightfield, a town flat 4 m above the sea at (20, -10)) that generates
// and builds in a blink, for tests that need real ground.
#pragma once

#include <cstdint>

#include "content/terrain/island.h"

namespace testing_support {

inline content::IslandParameters smallIsland(std::uint32_t seed = 7) {
    content::IslandParameters p;
    p.seed = seed;
    p.size = 300.0f;
    p.radius = 110.0f;
    p.coastScale = 80.0f;
    p.beachWidth = 15.0f;
    p.inlandRamp = 50.0f;
    p.hillHeight = 15.0f;
    p.hillScale = 60.0f;
    p.flats.push_back({{20.0f, -10.0f}, 15.0f, 10.0f, 4.0f});
    p.navigation.cellSize = 0.5f;
    return p;
}

}  // namespace testing_support
