// Vertex data for shapes: see mesh_data.h.
#include "frontend/mesh_data.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace frontend {

namespace {

// Turns every triangle whose front faces away from its vertices' normals, so fronts face outwards
// however a generator below happened to order them.
void faceOutwards(MeshData& m) {
    // Adding two to t, not subtracting it from the unsigned size, keeps an empty index list from
    // wrapping round to a huge bound.
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vertex& a = m.vertices[m.indices[t]];
        const Vertex& b = m.vertices[m.indices[t + 1]];
        const Vertex& c = m.vertices[m.indices[t + 2]];
        const glm::vec3 front = glm::cross(b.position - a.position, c.position - a.position);
        // Swapping the last two corners reverses the winding and keeps the same triangle. One with
        // no area has a zero cross product, so the dot product is 0 and it stays as it is; the
        // collapsed cells at disc centres and cone tips rely on this.
        if (glm::dot(front, a.normal + b.normal + c.normal) < 0.0f) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

// A (rows + 1) x (columns + 1) grid of vertices from `at(u, v)`, u and v in 0..1, two triangles a cell.
void grid(MeshData& m, int columns, int rows, const std::function<Vertex(float u, float v)>& at) {
    // Taken before any vertex is added, so a grid appended to a mesh that already holds parts,
    // such as a cylinder's cap after its side, indexes its own vertices.
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    // Both ends are included, so a ring's last column repeats the position of its first with u = 1
    // where the first has u = 0, which lets a texture wrap without running backwards. Columns and
    // rows must be at least 1, since both are divided by.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= columns; ++c)
            m.vertices.push_back(at(static_cast<float>(c) / static_cast<float>(columns), static_cast<float>(r) / static_cast<float>(rows)));
    const auto stride = static_cast<std::uint32_t>(columns + 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The cell's first corner; i + 1 is the next along u and i + stride the next along v.
            // A 1 x 1 grid at base 0 has stride 2 and gives the triangles 0, 2, 1 and 1, 2, 3.
            const std::uint32_t i = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
            m.indices.insert(m.indices.end(), {i, i + stride, i + 1, i + 1, i + stride, i + stride + 1});
        }
}

// A grid per face makes 24 vertices, not 8: a corner needs a separate normal for each of the three
// faces meeting there, or the edges would shade as if rounded.
void boxMesh(MeshData& m) {
    // Each face: its normal and two axes across it.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces)
        grid(m, 1, 1, [&](float u, float v) {
            // Half the normal moves the face out to the box's side, and u and v less 0.5 spread it
            // from -0.5 to 0.5 along its two axes.
            return Vertex{f[0] * 0.5f + f[1] * (u - 0.5f) + f[2] * (v - 0.5f), f[0], {u, v}};
        });
}

constexpr float kPi = glm::pi<float>();

void sphereMesh(MeshData& m, int kRound) {
    // Latitude covers half the angle longitude does, so half as many rows keep the cells near
    // square at the equator: 24 columns go with 12 rows of 15 degrees each way.
    grid(m, kRound, kRound / 2, [](float u, float v) {
        const float theta = u * 2.0f * kPi, phi = v * kPi;
        // v = 0 is the bottom pole and v = 1 the top. A unit vector from the centre serves as the
        // normal and, halved, as the position.
        const glm::vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
        return Vertex{n * 0.5f, n, {u, v}};
    });
}

// A ring's point at angle u (0..1) around y.
glm::vec3 around(float u) { return {std::cos(u * 2.0f * kPi), 0.0f, std::sin(u * 2.0f * kPi)}; }

// The row at v = 0 is the rim and the one at v = 1 falls together on the centre, so one triangle
// of each cell has no area. The normal alone decides which way the disc faces, as faceOutwards
// later turns the triangles to match it.
void disc(MeshData& m, int kRound, float y, float radius, glm::vec3 normal) {
    grid(m, kRound, 1, [&](float u, float v) {
        return Vertex{around(u) * radius * (1.0f - v) + glm::vec3(0, y, 0), normal, {u, v}};
    });
}

void cylinderMesh(MeshData& m, int kRound) {
    // The side's rims have normals pointing outwards, while the caps below add their own rim
    // vertices with vertical normals; sharing them would blur the sharp edge.
    grid(m, kRound, 1, [](float u, float v) { return Vertex{around(u) * 0.5f + glm::vec3(0, v - 0.5f, 0), around(u), {u, v}}; });
    disc(m, kRound, 0.5f, 0.5f, {0, 1, 0});
    disc(m, kRound, -0.5f, 0.5f, {0, -1, 0});
}

void coneMesh(MeshData& m, int kRound) {
    grid(m, kRound, 1, [&](float u, float v) {
        // The side leans in by its radius (0.5) over its height (1), so its normal leans up as much.
        const glm::vec3 n = glm::normalize(around(u) + glm::vec3(0, 0.5f, 0));
        // The radius shrinks to 0 at v = 1, so the tip is a ring of vertices at one point, each
        // keeping its own column's normal for smooth shading around the side.
        return Vertex{around(u) * 0.5f * (1.0f - v) + glm::vec3(0, v - 0.5f, 0), n, {u, v}};
    });
    disc(m, kRound, -0.5f, 0.5f, {0, -1, 0});
}

void capsuleMesh(MeshData& m, int kRound, float height) {
    // Half the length between the two caps, whose radius is 0.5. Height 2 gives 0.5: the middle
    // runs from -0.5 to 0.5 and the caps reach -1 and 1. Height 1 gives 0, which leaves a sphere.
    const float half = std::max(0.0f, height * 0.5f - 0.5f);  // of the straight middle
    grid(m, kRound, 1, [&](float u, float v) {
        return Vertex{around(u) * 0.5f + glm::vec3(0, (v * 2.0f - 1.0f) * half, 0), around(u), {u, v}};
    });
    // The two caps differ just in the sign of y. Mirroring reverses the winding of one of them,
    // which faceOutwards puts right.
    for (const float side : {1.0f, -1.0f})
        grid(m, kRound, std::max(2, kRound / 4), [&](float u, float v) {
            const float phi = v * kPi * 0.5f;
            // At phi = 0 this equals the normal of the straight middle's rim, so no crease shows
            // where the cap joins it; at a quarter turn it points straight up or down.
            const glm::vec3 n = around(u) * std::cos(phi) + glm::vec3(0, side * std::sin(phi), 0);
            return Vertex{n * 0.5f + glm::vec3(0, side * half, 0), n, {u, v}};
        });
}

void planeMesh(MeshData& m) {
    // Faces up and has no underside: a renderer that culls back faces shows nothing of it from
    // below.
    grid(m, 1, 1, [](float u, float v) { return Vertex{{u - 0.5f, 0.0f, v - 0.5f}, {0, 1, 0}, {u, v}}; });
}

}  // namespace

MeshData primitiveMesh(engine::PrimitiveType type, float capsuleHeight, int segments) {
    MeshData m;
    // Integer division drops an odd count to the even one below: 25 gives 24, while 3 is raised to
    // 4 and 100 lowered to 64. Boxes and planes ignore it.
    const int round = std::clamp(segments, 4, 64) / 2 * 2;  // even, so a sphere has an equator
    switch (type) {
    case engine::PrimitiveType::Box: boxMesh(m); break;
    case engine::PrimitiveType::Sphere: sphereMesh(m, round); break;
    case engine::PrimitiveType::Capsule: capsuleMesh(m, round, std::max(1.0f, capsuleHeight)); break;
    case engine::PrimitiveType::Cylinder: cylinderMesh(m, round); break;
    case engine::PrimitiveType::Cone: coneMesh(m, round); break;
    case engine::PrimitiveType::Plane: planeMesh(m); break;
    }
    // Runs once over the finished mesh, so the generators need to get their normals right but not
    // their winding.
    faceOutwards(m);
    return m;
}

// Gives an empty mesh when validation fails, so the indices below are used just after they have
// passed it. The normals come from the winding itself, which is why faceOutwards has no part here.
MeshData triangleMesh(const engine::Mesh& mesh) {
    MeshData m;
    if (!mesh.validate()) return m;
    for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        const glm::vec3 a = mesh.vertices[mesh.triangles[t]];
        const glm::vec3 b = mesh.vertices[mesh.triangles[t + 1]];
        const glm::vec3 c = mesh.vertices[mesh.triangles[t + 2]];
        const glm::vec3 cross = glm::cross(b - a, c - a);
        const float length = glm::length(cross);
        // A triangle without area has a cross product of length 0; dividing by it would put NaN in
        // the normal, so up stands in.
        const glm::vec3 n = length > 0.0f ? cross / length : glm::vec3(0, 1, 0);
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({a, n, {0, 0}});
        m.vertices.push_back({b, n, {1, 0}});
        m.vertices.push_back({c, n, {0, 1}});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
    }
    return m;
}

std::vector<TerrainBlock> terrainBlocks(const engine::Heightfield& field) {
    std::vector<TerrainBlock> blocks;
    if (field.empty()) return blocks;
    // Cells lie between samples, so there is one fewer per side: 129 samples make 128 cells, which
    // is two blocks across.
    const int cellsX = field.samplesX() - 1, cellsZ = field.samplesZ() - 1;
    const float spacing = field.spacing();
    constexpr int n = TerrainBlock::kCells;
    constexpr float kSkirt = 4.0f;  // metres the skirts hang below the edge
    for (int bz = 0; bz < cellsZ; bz += n)
        for (int bx = 0; bx < cellsX; bx += n) {
            TerrainBlock block;
            MeshData& m = block.mesh;
            // Blocks at the far edges take what is left: 100 cells split into 64 and 36.
            const int w = std::min(n, cellsX - bx), h = std::min(n, cellsZ - bz);
            const auto vertexAt = [&](int x, int z) {
                const float px = static_cast<float>(bx + x) * spacing, pz = static_cast<float>(bz + z) * spacing;
                // Position, normal and uv depend on the sample's place in the whole field, not in
                // the block. Neighbours therefore build identical vertices along a shared edge,
                // and a texture runs on across blocks.
                return Vertex{{px, field.at(bx + x, bz + z), pz}, field.normal(px + spacing * 0.25f, pz + spacing * 0.25f),
                              {static_cast<float>(bx + x) / static_cast<float>(cellsX), static_cast<float>(bz + z) / static_cast<float>(cellsZ)}};
            };
            const auto stride = static_cast<std::uint32_t>(w + 1);
            // Row by row with x fastest, the layout index() assumes. These must come before the
            // lowered copies, which are read from them.
            for (int z = 0; z <= h; ++z)
                for (int x = 0; x <= w; ++x) m.vertices.push_back(vertexAt(x, z));
            // The edge's lowered copies, in the order the edge walks: z = 0, z = h, x = 0, x = w.
            const auto lowered = [&](int x, int z) {
                // Copied by value, because the push_back below may move the vector's storage and
                // leave a reference dangling. The copy keeps the edge's normal and uv, so the
                // skirt is shaded like the ground above it.
                Vertex v = m.vertices[static_cast<std::size_t>(z) * stride + static_cast<std::size_t>(x)];
                v.position.y -= kSkirt;
                m.vertices.push_back(v);
                return static_cast<std::uint32_t>(m.vertices.size() - 1);
            };
            // One entry per full-detail edge sample, so a coarser level can look up its corners by
            // the same x or z. Corner samples are lowered once for each edge they lie on.
            std::vector<std::uint32_t> skirt[4];
            for (int x = 0; x <= w; ++x) skirt[0].push_back(lowered(x, 0));
            for (int x = 0; x <= w; ++x) skirt[1].push_back(lowered(x, h));
            for (int z = 0; z <= h; ++z) skirt[2].push_back(lowered(0, z));
            for (int z = 0; z <= h; ++z) skirt[3].push_back(lowered(w, z));
            const auto index = [&](int x, int z) { return static_cast<std::uint32_t>(z) * stride + static_cast<std::uint32_t>(x); };
            for (int level = 0; level < TerrainBlock::kLevels; ++level) {
                const int step = 1 << level;
                // The levels lie one after another in a single index list and share the vertices,
                // so changing detail means drawing another range.
                block.levelStart[level] = static_cast<std::uint32_t>(m.indices.size());
                // Keeps the last coarse cell inside a block that the step does not divide: with w
                // = 36 and step 8 it runs from 32 to 36, not to 40.
                const auto clampX = [&](int x) { return std::min(x, w); };
                const auto clampZ = [&](int z) { return std::min(z, h); };
                for (int z = 0; z < h; z += step)
                    for (int x = 0; x < w; x += step) {
                        const int x1 = clampX(x + step), z1 = clampZ(z + step);
                        // Split along the diagonal from (x + 1, z) to (x, z + 1), fronts up.
                        m.indices.insert(m.indices.end(), {index(x, z), index(x, z1), index(x1, z), index(x1, z), index(x, z1), index(x1, z1)});
                    }
                // Skirts, both sides drawn so that either winding shows.
                const auto hang = [&](std::uint32_t top0, std::uint32_t top1, std::uint32_t low0, std::uint32_t low1) {
                    // The second pair of triangles repeats the first with reversed winding, making
                    // 12 indices per stretch of edge.
                    m.indices.insert(m.indices.end(), {top0, low0, top1, top1, low0, low1, top0, top1, low0, top1, low1, low0});
                };
                for (int x = 0; x < w; x += step) {
                    const int x1 = clampX(x + step);
                    hang(index(x, 0), index(x1, 0), skirt[0][static_cast<std::size_t>(x)], skirt[0][static_cast<std::size_t>(x1)]);
                    hang(index(x, h), index(x1, h), skirt[1][static_cast<std::size_t>(x)], skirt[1][static_cast<std::size_t>(x1)]);
                }
                for (int z = 0; z < h; z += step) {
                    const int z1 = clampZ(z + step);
                    hang(index(0, z), index(0, z1), skirt[2][static_cast<std::size_t>(z)], skirt[2][static_cast<std::size_t>(z1)]);
                    hang(index(w, z), index(w, z1), skirt[3][static_cast<std::size_t>(z)], skirt[3][static_cast<std::size_t>(z1)]);
                }
                // A full block has 64 * 64 * 6 + 4 * 64 * 12 = 27648 indices at level 0 and 8 * 8
                // * 6 + 4 * 8 * 12 = 768 at level 3.
                block.levelCount[level] = static_cast<std::uint32_t>(m.indices.size()) - block.levelStart[level];
            }
            // Starting inside out lets the first vertex set both corners. The skirts are counted
            // in, and one box holds for every level since they share the vertices.
            glm::vec3 lo{1e30f}, hi{-1e30f};
            for (const Vertex& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            block.bounds = engine::Bounds::fromMinMax(lo, hi);
            blocks.push_back(std::move(block));
        }
    return blocks;
}

}  // namespace frontend
