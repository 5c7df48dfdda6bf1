// The navigation mesh build, inside the navigation folder: the scene's static geometry as
// triangles and heightfields, and the tiles built from it (as serialized tile data, ready for the
// mesh in nav_mesh.cpp).
#pragma once

#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/navigation/nav_mesh.h"
#include "engine/physics/geometry.h"

namespace engine {

class World;

namespace navbuild {

// World-space geometry. Heightfields stay grids (an island's would be millions of triangles) and
// are cut into triangles tile by tile.
struct Geometry {
    struct Field {
        const Heightfield* heightfield = nullptr;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;  // three vertex indices each
    std::vector<Field> fields;
    Bounds bounds;
    bool empty() const { return triangles.empty() && fields.empty(); }
};

// The static, active, non-trigger colliders of `world` on `layers`. Boxes count as boxes, spheres
// and capsules as the boxes around them, meshes and heightfields as they are.
void gatherStaticGeometry(const World& world, LayerMask layers, Geometry& out);

struct Tile {
    int x = 0, z = 0;
    std::vector<unsigned char> data;  // a Detour tile, owned here until the mesh takes it
};

struct Tiles {
    glm::vec3 origin{0.0f};
    float tileWidth = 0.0f;  // metres
    int tilesX = 0, tilesZ = 0;
    std::vector<Tile> tiles;  // tiles with walkable ground, in row order
};

// Builds every tile. Deterministic whatever the thread count.
Status buildTiles(const Geometry& geometry, const NavMeshBuildSettings& settings, Tiles& out);

// Detour packs tile and polygon numbers into a reference with these: the bit count of v and the
// next power of two at or above it.
inline int ilog2(unsigned v) {
    int r = 0;
    while ((1u << (r + 1)) <= v) ++r;
    return r;
}
inline unsigned nextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace navbuild

}  // namespace engine
