// Geometry that colliders and the navigation mesh share: axis-aligned bounds, triangle meshes and
// heightfields, all in the engine's axes (x right, y up, z forward).
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/status.h"

namespace engine {

// An axis-aligned box by its centre and full size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 size{0.0f};

    static Bounds fromMinMax(glm::vec3 min, glm::vec3 max) { return {(min + max) * 0.5f, max - min}; }

    glm::vec3 extents() const { return size * 0.5f; }
    glm::vec3 min() const { return center - extents(); }
    glm::vec3 max() const { return center + extents(); }
    bool contains(glm::vec3 point) const;
    bool intersects(const Bounds& other) const;
    // Grows the box to hold `point` (or `other`).
    void encapsulate(glm::vec3 point);
    void encapsulate(const Bounds& other);
};

// A triangle mesh in its own local space: vertex positions and three vertex indices per triangle.
// A triangle's front is the side that cross(b - a, c - a) points to, so a triangle is wound
// clockwise as seen from its front. Rays hit fronts only.
//
// Colliders read the mesh (and a heightfield, below) in place, sharing it: change one only before
// giving it to a collider, or give the collider a new one.
struct Mesh {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;

    std::size_t triangleCount() const { return triangles.size() / 3; }
    // The bounds of the vertices that triangles use; zero-sized at the origin for an empty mesh.
    Bounds bounds() const;
    // Fails for a triangle list that is not a multiple of three, an index past the vertices and a
    // vertex that is not finite.
    Status validate() const;
};

// A grid of heights over the x-z plane, in the local space of the object that carries it: sample
// (x, z) sits at (x * spacing, height, z * spacing), so the grid starts at the local origin and
// covers [0, (samplesX - 1) * spacing] along x and [0, (samplesZ - 1) * spacing] along z.
// Heights are stored row by row along z: index = z * samplesX + x.
//
// Each cell is two triangles split along the diagonal from sample (x + 1, z) to (x, z + 1); height()
// interpolates on those same triangles, so it agrees with ray casts against the collider.
class Heightfield {
public:
    static constexpr int kMaxSamplesPerSide = 4097;

    Heightfield() = default;

    // Takes the samples. Fails, leaving the heightfield as it was, for fewer than 2 or more than
    // kMaxSamplesPerSide samples per side, a spacing that is not positive and finite, a height count
    // that does not match, and a height that is not finite.
    Status assign(int samplesX, int samplesZ, float spacing, std::vector<float> heights);

    bool empty() const { return heights_.empty(); }
    int samplesX() const { return samplesX_; }
    int samplesZ() const { return samplesZ_; }
    float spacing() const { return spacing_; }
    const std::vector<float>& heights() const { return heights_; }
    float at(int x, int z) const { return heights_[static_cast<std::size_t>(z) * samplesX_ + x]; }
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }
    // Local-space size of the grid: (width, max - min height, length).
    glm::vec3 size() const;
    Bounds bounds() const;

    // The surface height at local (x, z); points off the grid read the nearest edge.
    float height(float x, float z) const;
    // The upward unit normal of the triangle under local (x, z).
    glm::vec3 normal(float x, float z) const;

    // The first triangle front along origin + direction * t, t in [0, maxT] (local space; the
    // direction need not be unit). Walks only the cells under the ray and skips those wholly below
    // it, so long rays over the grid stay cheap.
    bool raycast(glm::vec3 origin, glm::vec3 direction, float maxT, float& t, glm::vec3& normal) const;
    // Whether any triangle comes within `radius` of `center` (local space).
    bool touchesSphere(glm::vec3 center, float radius) const;

private:
    static constexpr int kChunk = 16;  // cells per side of a chunk of the height summary

    float cellMax(int x, int z) const;
    bool rayCell(int x, int z, glm::vec3 origin, glm::vec3 direction, float maxT, float& t, glm::vec3& normal) const;

    int samplesX_ = 0;
    int samplesZ_ = 0;
    float spacing_ = 1.0f;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    std::vector<float> heights_;
    // Highest and lowest height of each kChunk x kChunk block of cells, row by row along z.
    int chunksX_ = 0;
    int chunksZ_ = 0;
    std::vector<float> chunkMax_;
    std::vector<float> chunkMin_;
};

// A box as 8 corners and 12 triangles: corner i of a box `half` across each way from its centre
// has x, y, z at +half where bit 0, 1, 2 of i is set and at -half elsewhere; the faces are wound
// so their fronts face out of the box.
inline constexpr int kBoxFaces[12][3] = {
    {0, 1, 4}, {1, 5, 4},  // -y
    {2, 6, 3}, {3, 6, 7},  // +y
    {0, 2, 1}, {1, 2, 3},  // -z
    {4, 5, 6}, {5, 7, 6},  // +z
    {0, 4, 2}, {2, 4, 6},  // -x
    {1, 3, 5}, {3, 7, 5},  // +x
};
inline glm::vec3 boxCorner(int i, glm::vec3 half) {
    return {i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
}

// The point of triangle abc nearest to p.
glm::vec3 closestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c);

}  // namespace engine
