// Vertex data for the shapes the engine's renderers draw, made on the CPU: position, normal and
// texture coordinate per vertex, three indices per triangle, fronts wound as the engine's meshes
// are (clockwise seen from the front). Primitives come at unit size; the draw scales them.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/geometry.h"
#include "engine/render/mesh.h"

namespace frontend {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;

    std::size_t triangleCount() const { return indices.size() / 3; }
};

// A primitive filling the unit box around the origin (a capsule: diameter 1, `height` >= 1 high),
// round ones with `segments` around (4 to 64).
MeshData primitiveMesh(engine::PrimitiveType type, float capsuleHeight = 2.0f, int segments = 24);
// The mesh's triangles with one flat normal each (vertices are not shared).
MeshData triangleMesh(const engine::Mesh& mesh);

// A square block of heightfield cells drawn at one of a few levels of detail, each level an index
// range over the block's full-detail vertices, with skirts hanging from its edges so that blocks
// at different levels meet without gaps.
struct TerrainBlock {
    static constexpr int kCells = 64;  // per side, at full detail
    static constexpr int kLevels = 4;  // every 1st, 2nd, 4th and 8th sample

    MeshData mesh;
    engine::Bounds bounds;  // in the heightfield's space
    std::uint32_t levelStart[kLevels] = {};
    std::uint32_t levelCount[kLevels] = {};
};
std::vector<TerrainBlock> terrainBlocks(const engine::Heightfield& field);

}  // namespace frontend
