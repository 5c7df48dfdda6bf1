// Vertex data of shapes: primitives fill their unit box with fronts facing out, code-built meshes
// keep their own winding, and heightfield blocks cover the grid at every level of detail.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "frontend/mesh_data.h"

namespace frontend {
namespace {

TEST(MeshDataTest, EveryPrimitiveFillsItsUnitBoxWithFrontsFacingOut) {
    struct Case {
        const char* what;
        engine::PrimitiveType type;
        glm::vec3 extent;  // half size
    };
    const Case cases[] = {
        {"box", engine::PrimitiveType::Box, {0.5f, 0.5f, 0.5f}},
        {"sphere", engine::PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
        {"capsule of 2", engine::PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}},
        {"cylinder", engine::PrimitiveType::Cylinder, {0.5f, 0.5f, 0.5f}},
        {"cone", engine::PrimitiveType::Cone, {0.5f, 0.5f, 0.5f}},
        {"plane", engine::PrimitiveType::Plane, {0.5f, 0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        const MeshData m = primitiveMesh(c.type, 2.0f);
        ASSERT_GT(m.triangleCount(), 0u) << c.what;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const Vertex& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << c.what;
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(hi[axis], c.extent[axis], 1e-3f) << c.what << " axis " << axis;
            EXPECT_NEAR(lo[axis], -c.extent[axis], 1e-3f) << c.what << " axis " << axis;
        }
        // The engine's front is where cross(b - a, c - a) points: away from the centre (up, for
        // the plane). Degenerate triangles at poles and tips have no front to check.
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                            d = m.vertices[m.indices[t + 2]].position;
            const glm::vec3 front = glm::cross(b - a, d - a);
            if (glm::length(front) < 1e-6f) continue;
            const glm::vec3 outward = c.type == engine::PrimitiveType::Plane ? glm::vec3(0, 1, 0) : (a + b + d) / 3.0f;
            EXPECT_GT(glm::dot(front, outward), 0.0f) << c.what << " triangle " << t / 3;
        }
    }
}

TEST(MeshDataTest, ACodeBuiltMeshKeepsItsWindingAndABrokenOneGivesNothing) {
    engine::Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.triangles = {0, 1, 2};
    const MeshData m = triangleMesh(mesh);
    ASSERT_EQ(m.triangleCount(), 1u);
    EXPECT_NEAR(m.vertices[0].normal.z, -1.0f, 1e-6f);  // cross((0,1,0), (1,0,0)) = -z

    mesh.triangles = {0, 1, 7};  // an index past the vertices
    EXPECT_EQ(triangleMesh(mesh).triangleCount(), 0u);
}

TEST(MeshDataTest, HeightfieldBlocksCoverTheGridAtEveryLevelWithUpwardFronts) {
    // 100 x 70 cells: blocks of 64 leave part-sized blocks at two edges.
    engine::Heightfield field;
    std::vector<float> heights(101 * 71);
    for (int z = 0; z <= 70; ++z)
        for (int x = 0; x <= 100; ++x) heights[static_cast<std::size_t>(z) * 101 + x] = std::sin(x * 0.1f) * 3.0f + z * 0.05f;
    ASSERT_TRUE(field.assign(101, 71, 2.0f, heights));
    const std::vector<TerrainBlock> blocks = terrainBlocks(field);
    ASSERT_EQ(blocks.size(), 4u);
    engine::Bounds all = blocks[0].bounds;
    for (const TerrainBlock& b : blocks) all.encapsulate(b.bounds);
    EXPECT_NEAR(all.min().x, 0.0f, 1e-4f);
    EXPECT_NEAR(all.max().x, 200.0f, 1e-4f);
    EXPECT_NEAR(all.max().z, 140.0f, 1e-4f);

    for (const TerrainBlock& b : blocks) {
        std::uint32_t previous = 0;
        for (int level = 0; level < TerrainBlock::kLevels; ++level) {
            ASSERT_GT(b.levelCount[level], 0u) << level;
            ASSERT_LE(b.levelStart[level] + b.levelCount[level], b.mesh.indices.size());
            if (level > 0) {
                EXPECT_LT(b.levelCount[level], previous) << "coarser levels draw less";
            }
            previous = b.levelCount[level];
        }
        // The surface triangles of full detail (the skirts come after them) face up.
        const std::size_t cells = static_cast<std::size_t>(b.bounds.size.x / 2.0f + 0.5f) * static_cast<std::size_t>(b.bounds.size.z / 2.0f + 0.5f);
        for (std::size_t t = 0; t < cells * 6; t += 3) {
            const glm::vec3 a = b.mesh.vertices[b.mesh.indices[t]].position, p = b.mesh.vertices[b.mesh.indices[t + 1]].position,
                            q = b.mesh.vertices[b.mesh.indices[t + 2]].position;
            EXPECT_GT(glm::cross(p - a, q - a).y, 0.0f);
        }
    }
    EXPECT_TRUE(terrainBlocks(engine::Heightfield()).empty());
}

}  // namespace
}  // namespace frontend
