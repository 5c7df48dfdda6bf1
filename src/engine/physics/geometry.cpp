// Bounds, meshes and heightfields: see geometry.h.
#include "engine/physics/geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

namespace engine {

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Points exactly on a face count as inside; a NaN coordinate fails its comparison and counts as
// outside.
bool Bounds::contains(glm::vec3 point) const {
    const glm::vec3 lo = min();
    const glm::vec3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

// Two boxes are apart as soon as one axis separates them. Touching counts as intersecting: x
// ranges 0 to 1 and 1 to 2 meet.
bool Bounds::intersects(const Bounds& other) const {
    const glm::vec3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

// The current box always takes part, even at zero size: growing a zero-sized box at the origin by
// a point at x = 5 spans 0 to 5, not just the point.
void Bounds::encapsulate(glm::vec3 point) { *this = fromMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::encapsulate(const Bounds& other) {
    *this = fromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// Only vertices that a triangle uses count, so stray vertices do not enlarge the box. Indices out
// of range are skipped, which lets this run on a mesh that validate() would refuse.
Bounds Mesh::bounds() const {
    bool any = false;
    glm::vec3 lo(0.0f), hi(0.0f);
    for (std::uint32_t index : triangles) {
        if (index >= vertices.size()) continue;
        const glm::vec3 v = vertices[index];
        // The first vertex replaces the zero start values; otherwise a mesh spanning x from 5 to 7
        // would get bounds from 0 to 7.
        lo = any ? glm::min(lo, v) : v;
        hi = any ? glm::max(hi, v) : v;
        any = true;
    }
    return Bounds::fromMinMax(lo, hi);
}

// Reports the first problem found. An empty mesh passes, and vertices that no triangle uses must
// be finite too.
Status Mesh::validate() const {
    if (triangles.size() % 3 != 0)
        return Status::failure("mesh has " + std::to_string(triangles.size()) + " triangle indices, not a multiple of 3");
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] >= vertices.size())
            return Status::failure("mesh triangle index " + std::to_string(i) + " is " + std::to_string(triangles[i]) +
                                   " but there are " + std::to_string(vertices.size()) + " vertices");
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!finite(vertices[i])) return Status::failure("mesh vertex " + std::to_string(i) + " is not finite");
    return Status::success();
}

// Every check comes before the first member is written, so a failed call leaves the previous
// heightfield as it was. On success the heights are moved in and the per-chunk height ranges that
// raycast() uses are rebuilt.
Status Heightfield::assign(int samplesX, int samplesZ, float spacing, std::vector<float> heights) {
    if (samplesX < 2 || samplesZ < 2 || samplesX > kMaxSamplesPerSide || samplesZ > kMaxSamplesPerSide)
        return Status::failure("heightfield of " + std::to_string(samplesX) + " x " + std::to_string(samplesZ) +
                               " samples: each side needs 2 to " + std::to_string(kMaxSamplesPerSide));
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return Status::failure("heightfield spacing must be positive, not " + std::to_string(spacing));
    const std::size_t expected = static_cast<std::size_t>(samplesX) * static_cast<std::size_t>(samplesZ);
    if (heights.size() != expected)
        return Status::failure("heightfield has " + std::to_string(heights.size()) + " heights, expected " +
                               std::to_string(expected));
    // heights[0] exists, as the checks above leave at least 2 x 2 samples.
    float lo = heights[0], hi = heights[0];
    for (std::size_t i = 0; i < heights.size(); ++i) {
        if (!std::isfinite(heights[i])) return Status::failure("heightfield height " + std::to_string(i) + " is not finite");
        lo = std::min(lo, heights[i]);
        hi = std::max(hi, heights[i]);
    }
    samplesX_ = samplesX;
    samplesZ_ = samplesZ;
    spacing_ = spacing;
    minHeight_ = lo;
    maxHeight_ = hi;
    heights_ = std::move(heights);
    // n samples make n - 1 cells, the last with index n - 2, and its chunk index plus one is the
    // count. With 16 cells to a chunk, 33 samples give 31 / 16 + 1 = 2 chunks and 34 samples give
    // 32 / 16 + 1 = 3.
    chunksX_ = (samplesX_ - 2) / kChunk + 1;
    chunksZ_ = (samplesZ_ - 2) / kChunk + 1;
    // The infinities make the first sample of each chunk replace them, whatever its height.
    chunkMax_.assign(static_cast<std::size_t>(chunksX_) * static_cast<std::size_t>(chunksZ_), -INFINITY);
    chunkMin_.assign(chunkMax_.size(), INFINITY);
    for (int z = 0; z < samplesZ_; ++z) {
        for (int x = 0; x < samplesX_; ++x) {
            const float h = at(x, z);
            // A sample is a corner of the cells on both sides of it, so of up to four chunks.
            for (int cz = std::max(0, (z - 1) / kChunk); cz <= std::min(chunksZ_ - 1, z / kChunk); ++cz) {
                // With 16 cells to a chunk, sample 16 has cell 15 on its left and cell 16 on its
                // right, so it goes into chunks 0 and 1. The clamps drop the missing neighbour at
                // the first and last sample.
                for (int cx = std::max(0, (x - 1) / kChunk); cx <= std::min(chunksX_ - 1, x / kChunk); ++cx) {
                    const std::size_t i = static_cast<std::size_t>(cz) * static_cast<std::size_t>(chunksX_) + static_cast<std::size_t>(cx);
                    chunkMax_[i] = std::max(chunkMax_[i], h);
                    chunkMin_[i] = std::min(chunkMin_[i], h);
                }
            }
        }
    }
    return Status::success();
}

glm::vec3 Heightfield::size() const {
    if (empty()) return glm::vec3(0.0f);
    // Heights of 3 to 7 give a y size of 4. Along a side it is the gaps that count: 5 samples
    // spaced 2 apart span 8.
    return {static_cast<float>(samplesX_ - 1) * spacing_, maxHeight_ - minHeight_, static_cast<float>(samplesZ_ - 1) * spacing_};
}

Bounds Heightfield::bounds() const {
    const glm::vec3 s = size();
    return Bounds::fromMinMax({0.0f, minHeight_, 0.0f}, {s.x, maxHeight_, s.z});
}

namespace {

// The cell under local (x, z), clamped to the grid, and the position inside it in [0, 1].
struct CellPoint {
    int x, z;
    float fx, fz;
};

// The last sample has no cell of its own, so it is the far end of the last cell: with 5 samples
// spaced 2 apart, x = 8 gives gx = 4, cell 3 and fx = 1. Callers must first rule out an empty
// field and non-finite coordinates, which cannot be converted to a cell index.
CellPoint locate(const Heightfield& field, float x, float z) {
    const float gx = std::clamp(x / field.spacing(), 0.0f, static_cast<float>(field.samplesX() - 1));
    const float gz = std::clamp(z / field.spacing(), 0.0f, static_cast<float>(field.samplesZ() - 1));
    const int cx = std::min(static_cast<int>(gx), field.samplesX() - 2);
    const int cz = std::min(static_cast<int>(gz), field.samplesZ() - 2);
    return {cx, cz, gx - static_cast<float>(cx), gz - static_cast<float>(cz)};
}

}  // namespace

float Heightfield::height(float x, float z) const {
    if (empty()) return 0.0f;
    if (!std::isfinite(x) || !std::isfinite(z)) return at(0, 0);
    const CellPoint c = locate(*this, x, z);
    const float h00 = at(c.x, c.z), h10 = at(c.x + 1, c.z), h01 = at(c.x, c.z + 1), h11 = at(c.x + 1, c.z + 1);
    // Each cell is split along the diagonal from corner 10 to corner 01, where fx + fz = 1. With
    // h00 = 0, h10 = 2, h01 = 4 and h11 = 10, the point (0.25, 0.5) gives 0 + 0.5 + 2 = 2.5, and
    // (0.75, 0.75) gives 10 - 1.5 - 2 = 6.5. Both formulas agree on the diagonal. rayCell() and
    // touchesSphere() use the same split and must change together with this.
    if (c.fx + c.fz <= 1.0f) return h00 + c.fx * (h10 - h00) + c.fz * (h01 - h00);
    return h11 + (1.0f - c.fx) * (h01 - h11) + (1.0f - c.fz) * (h10 - h11);
}

glm::vec3 Heightfield::normal(float x, float z) const {
    if (empty() || !std::isfinite(x) || !std::isfinite(z)) return {0.0f, 1.0f, 0.0f};
    const CellPoint c = locate(*this, x, z);
    const float s = spacing_;
    const float h00 = at(c.x, c.z), h10 = at(c.x + 1, c.z), h01 = at(c.x, c.z + 1), h11 = at(c.x + 1, c.z + 1);
    // Slopes along x and z on the triangle under the point; the normal is (-dh/dx, 1, -dh/dz).
    const bool first = c.fx + c.fz <= 1.0f;
    // The second triangle lacks corner 00, so its slopes come from the two edges that meet at
    // corner 11.
    const float dx = first ? (h10 - h00) / s : (h11 - h01) / s;
    const float dz = first ? (h01 - h00) / s : (h11 - h10) / s;
    return glm::normalize(glm::vec3(-dx, 1.0f, -dz));
}

float Heightfield::cellMax(int x, int z) const {
    return std::max(std::max(at(x, z), at(x + 1, z)), std::max(at(x, z + 1), at(x + 1, z + 1)));
}

namespace {

// Ray against triangle abc, fronts only (cross(b - a, c - a) facing the ray): Moller-Trumbore.
bool rayTriangle(glm::vec3 o, glm::vec3 d, glm::vec3 a, glm::vec3 b, glm::vec3 c, float& t) {
    const glm::vec3 e1 = b - a, e2 = c - a;
    const glm::vec3 p = glm::cross(d, e2);
    const float det = glm::dot(e1, p);
    // A back face gives a negative determinant and a parallel ray one near zero; both are misses,
    // as is NaN. The test also has to precede the division.
    if (!(det > 1e-12f)) return false;
    const float inv = 1.0f / det;
    const glm::vec3 s = o - a;
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f) return false;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f) return false;
    // This t may be negative or beyond the ray's end, so callers check the range. It counts in
    // lengths of d, which need not be a unit vector.
    t = glm::dot(e2, q) * inv;
    return true;
}

// Visits the cells of a grid (cell side `size`, cells [x0, x1] x [z0, z1]) that the ray crosses
// between ta and tb, in order, with the part of the ray in each; stops when `visit` returns true.
template <typename Visit>
bool walkCells(glm::vec3 o, glm::vec3 d, float ta, float tb, float size, int x0, int z0, int x1, int z1, Visit&& visit) {
    const glm::vec3 start = o + d * ta;
    // Rounding can put the entry point just outside the grid, so the cell is clamped before the
    // walk starts.
    int ix = static_cast<int>(std::clamp(std::floor(start.x / size), static_cast<float>(x0), static_cast<float>(x1)));
    int iz = static_cast<int>(std::clamp(std::floor(start.z / size), static_cast<float>(z0), static_cast<float>(z1)));
    const int stepX = d.x > 0.0f ? 1 : (d.x < 0.0f ? -1 : 0);
    const int stepZ = d.z > 0.0f ? 1 : (d.z < 0.0f ? -1 : 0);
    // The ray parameter at the next cell border along x: the right border when moving right, the
    // left one when moving left. With size 2, o.x = 3 and ix = 1, d.x = 1 gives (4 - 3) / 1 = 1,
    // and later borders follow every 2. Without movement along x the border is never reached.
    float tMaxX = stepX ? (static_cast<float>(ix + (stepX > 0)) * size - o.x) / d.x : INFINITY;
    float tMaxZ = stepZ ? (static_cast<float>(iz + (stepZ > 0)) * size - o.z) / d.z : INFINITY;
    const float tDeltaX = stepX ? size / std::fabs(d.x) : INFINITY;
    const float tDeltaZ = stepZ ? size / std::fabs(d.z) : INFINITY;
    float t = ta;
    for (;;) {
        const float next = std::min(std::min(tMaxX, tMaxZ), tb);
        // Rounding can put a border slightly before t; the max keeps the interval from running
        // backwards.
        if (visit(ix, iz, t, std::max(next, t))) return true;
        if (next >= tb) return false;
        // On a tie, where the ray passes through a grid corner, z steps first and x follows after
        // an interval of zero length.
        if (tMaxX < tMaxZ) {
            ix += stepX;
            t = tMaxX;
            tMaxX += tDeltaX;
        } else {
            iz += stepZ;
            t = tMaxZ;
            tMaxZ += tDeltaZ;
        }
        if (ix < x0 || ix > x1 || iz < z0 || iz > z1) return false;
    }
}

}  // namespace

bool Heightfield::rayCell(int x, int z, glm::vec3 o, glm::vec3 d, float maxT, float& t, glm::vec3& normal) const {
    const float s = spacing_;
    const float fx = static_cast<float>(x) * s, fz = static_cast<float>(z) * s;
    const glm::vec3 p00(fx, at(x, z), fz), p10(fx + s, at(x + 1, z), fz);
    const glm::vec3 p01(fx, at(x, z + 1), fz + s), p11(fx + s, at(x + 1, z + 1), fz + s);
    bool found = false;
    float hit = 0.0f;
    // The corner order makes both triangles face up, which is why only rays from above hit. t and
    // normal are written only on a hit within range, and the second triangle replaces the first
    // only if it is nearer.
    if (rayTriangle(o, d, p00, p01, p10, hit) && hit >= 0.0f && hit <= maxT) {
        t = hit;
        normal = glm::cross(p01 - p00, p10 - p00);
        found = true;
    }
    if (rayTriangle(o, d, p10, p01, p11, hit) && hit >= 0.0f && hit <= maxT && (!found || hit < t)) {
        t = hit;
        normal = glm::cross(p01 - p10, p11 - p10);
        found = true;
    }
    return found;
}

bool Heightfield::raycast(glm::vec3 o, glm::vec3 d, float maxT, float& t, glm::vec3& normal) const {
    // The negated comparison also turns away a NaN maxT.
    if (empty() || !(maxT >= 0.0f)) return false;
    const glm::vec3 lo(0.0f, minHeight_, 0.0f);
    const glm::vec3 hi(static_cast<float>(samplesX_ - 1) * spacing_, maxHeight_, static_cast<float>(samplesZ_ - 1) * spacing_);
    // Clips the ray to the field's box, one axis at a time, leaving [t0, t1] as the part inside
    // all three. For x from 0 to 8, o.x = -2 and d.x = 1 leave 2 to 10.
    float t0 = 0.0f, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        // A level field has a box of no height; the padding gives it some thickness so that
        // rounding does not lose the ray.
        const float pad = i == 1 ? 1e-3f : 0.0f;
        // A ray parallel to this pair of planes would divide by almost zero, so it only has to
        // start between them.
        if (std::fabs(d[i]) < 1e-20f) {
            if (o[i] < lo[i] - pad || o[i] > hi[i] + pad) return false;
            continue;
        }
        float ta = (lo[i] - pad - o[i]) / d[i], tb = (hi[i] + pad - o[i]) / d[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    const float chunkSize = spacing_ * static_cast<float>(kChunk);
    const int cellsX = samplesX_ - 1, cellsZ = samplesZ_ - 1;
    return walkCells(o, d, t0, t1, chunkSize, 0, 0, chunksX_ - 1, chunksZ_ - 1, [&](int cx, int cz, float ta, float tb) {
        const std::size_t i = static_cast<std::size_t>(cz) * static_cast<std::size_t>(chunksX_) + static_cast<std::size_t>(cx);
        // Height changes linearly along the ray, so the two ends give its whole range over the
        // chunk.
        const float ya = o.y + d.y * ta, yb = o.y + d.y * tb;
        // Over the chunk the ray is wholly above its highest point or below its lowest (from
        // below only backs are seen): nothing to hit.
        if (std::min(ya, yb) > chunkMax_[i] + 1e-4f || std::max(ya, yb) < chunkMin_[i] - 1e-4f) return false;
        const int x0 = cx * kChunk, z0 = cz * kChunk;
        // The last chunk may be partly filled: with 20 cells and 16 to a chunk, it covers cells 16
        // to 19.
        const int x1 = std::min(x0 + kChunk, cellsX) - 1, z1 = std::min(z0 + kChunk, cellsZ) - 1;
        // Chunks and cells are visited in ray order and a hit stops both walks, so the first cell
        // hit holds the nearest hit.
        return walkCells(o, d, ta, tb, spacing_, x0, z0, x1, z1, [&](int x, int z, float ca, float cb) {
            const float ca_y = o.y + d.y * ca, cb_y = o.y + d.y * cb;
            if (std::min(ca_y, cb_y) > cellMax(x, z) + 1e-4f) return false;
            // The limit is maxT rather than cb, so a hit on the cell's border is not lost to
            // rounding.
            return rayCell(x, z, o, d, maxT, t, normal);
        });
    });
}

// Tests the surface only: a sphere wholly below the terrain, reaching no triangle, does not touch
// it.
bool Heightfield::touchesSphere(glm::vec3 c, float r) const {
    if (empty() || !(r >= 0.0f)) return false;
    if (c.y - r > maxHeight_ || c.y + r < minHeight_) return false;
    const float s = spacing_;
    // Cell indices clamped as floats first: a huge sphere must not overflow the conversion.
    const auto cellX = [&](float v) { return static_cast<int>(std::clamp(std::floor(v / s), -1.0f, static_cast<float>(samplesX_))); };
    const auto cellZ = [&](float v) { return static_cast<int>(std::clamp(std::floor(v / s), -1.0f, static_cast<float>(samplesZ_))); };
    // A sphere beside the field leaves an empty range: left of it, cellX gives -1, so x0 = 0 and
    // x1 = -1 and the loop does not run.
    const int x0 = std::max(0, cellX(c.x - r)), z0 = std::max(0, cellZ(c.z - r));
    const int x1 = std::min(samplesX_ - 2, cellX(c.x + r)), z1 = std::min(samplesZ_ - 2, cellZ(c.z + r));
    const float r2 = r * r;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const float h00 = at(x, z), h10 = at(x + 1, z), h01 = at(x, z + 1), h11 = at(x + 1, z + 1);
            if (c.y - r > std::max(std::max(h00, h10), std::max(h01, h11))) continue;
            if (c.y + r < std::min(std::min(h00, h10), std::min(h01, h11))) continue;
            const float fx = static_cast<float>(x) * s, fz = static_cast<float>(z) * s;
            const glm::vec3 p00(fx, h00, fz), p10(fx + s, h10, fz), p01(fx, h01, fz + s), p11(fx + s, h11, fz + s);
            // Squared distances avoid a root; a distance of exactly r counts as touching.
            for (const glm::vec3 q : {closestPointOnTriangle(c, p00, p01, p10), closestPointOnTriangle(c, p10, p01, p11)})
                if (glm::dot(q - c, q - c) <= r2) return true;
        }
    }
    return false;
}

glm::vec3 closestPointOnTriangle(glm::vec3 p, glm::vec3 a, glm::vec3 b, glm::vec3 c) {
    // Ericson, Real-Time Collision Detection, 5.1.5: by the Voronoi region of p.
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // p lies behind a along both edges, so the corner itself is closest. The same test follows for
    // b and c.
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is the squared length of ab, so the quotient is how far along ab the point projects.
    // With ab 4 long and p projecting 1 past a, d1 = 4 and d3 = -12, giving 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // p projects inside the triangle: va, vb and vc, divided by their sum, are the weights of the
    // corners, and a gets what b and c leave.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace engine
