// Road ribbons: see roads.h.
#include "content/island/roads.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace content {

namespace {

// Vectors of 1e-6 or shorter give zero instead of a division by almost nothing, so two coincident
// points yield no direction rather than NaN. Callers then simply add nothing along it.
glm::vec2 unit(glm::vec2 v) {
    const float l = glm::length(v);
    return l > 1e-6f ? v / l : glm::vec2(0.0f);
}

// Swaps b and c when the triangle's normal points against `facing`, so callers may pass corners in
// either winding and need only a rough outward direction.
void pushTriangle(engine::Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 facing) {
    const glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::dot(n, facing) < 0.0f) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Two triangles over the quad a b c d (a to b along one edge, d to c along the other).
void pushQuad(engine::Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, glm::vec3 facing) {
    pushTriangle(m, a, b, c, facing);
    pushTriangle(m, a, c, d, facing);
}

}  // namespace

std::vector<glm::vec2> roundedLine(const std::vector<glm::vec2>& points, float radius, float step) {
    std::vector<glm::vec2> curve;
    if (points.empty()) return curve;
    curve.push_back(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const glm::vec2 p = points[i - 1], c = points[i], n = points[i + 1];
        // Each cut takes at most 45% of either adjoining segment, so the curves at a segment's two
        // ends cannot overlap. A 10 m segment loses at most 4.5 m at each end and keeps at least 1
        // m straight.
        const float cut = std::min({radius, glm::length(c - p) * 0.45f, glm::length(n - c) * 0.45f});
        const glm::vec2 a = c + unit(p - c) * cut, b = c + unit(n - c) * cut;
        // A quadratic curve from a to b through the corner's pull.
        constexpr int kSegments = 8;
        for (int k = 0; k <= kSegments; ++k) {
            const float t = static_cast<float>(k) / kSegments;
            // t = 0 gives a and t = 1 gives b. Halfway, the weights are 0.25, 0.5 and 0.25, so the
            // curve bends towards the corner c without reaching it.
            curve.push_back(a * (1 - t) * (1 - t) + c * 2.0f * t * (1 - t) + b * t * t);
        }
    }
    if (points.size() > 1) curve.push_back(points.back());

    // However long the line, it gets at most kMaxSamples samples.
    constexpr float kMaxSamples = 20000.0f;
    float length = 0.0f;
    for (std::size_t i = 1; i < curve.size(); ++i) length += glm::length(curve[i] - curve[i - 1]);
    // A 100 km line asked for at 1 m gets a step of 5 m. The 1e-3 floor keeps the step positive,
    // without which the sampling loop below might not advance.
    step = std::max({step, length / kMaxSamples, 1e-3f});

    std::vector<glm::vec2> out{curve.front()};
    float carried = 0.0f;  // distance since the last sample
    for (std::size_t i = 1; i < curve.size(); ++i) {
        const glm::vec2 a = curve[i - 1], b = curve[i];
        const float length = glm::length(b - a);
        float along = step - carried;
        while (along < length) {
            out.push_back(a + (b - a) * (along / length));
            along += step;
        }
        // Carries the leftover distance over the joint so that spacing ignores where segments
        // meet. With step 2 and a 5 m segment, samples fall at 2 and 4, `along` ends at 6 and 1 m
        // is carried, so the next sample lies 1 m into the following segment.
        carried = length - (along - step);
    }
    // An end closer than a quarter step to the last sample replaces it, which avoids a sliver of
    // road at the end.
    if (glm::length(out.back() - curve.back()) > step * 0.25f) out.push_back(curve.back());
    else out.back() = curve.back();
    return out;
}

std::shared_ptr<engine::Mesh> roadMesh(const std::vector<glm::vec2>& line, float width, const RoadSettings& s,
                                       const GroundHeight& ground) {
    auto mesh = std::make_shared<engine::Mesh>();
    const std::size_t n = line.size();
    // A line with fewer than two points has no direction, so the result is an empty mesh, not
    // null.
    if (n < 2) return mesh;
    const float half = width * 0.5f;
    std::vector<glm::vec2> sides(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The direction runs from the previous point to the next, so the edges turn gradually
        // through a bend; the first and last points use their single neighbour. A road heading
        // along +z gets the side (1, 0), which is +x.
        const glm::vec2 along = unit(line[std::min(i + 1, n - 1)] - line[i > 0 ? i - 1 : 0]);
        sides[i] = {along.y, -along.x};
    }
    // Surface vertices 2i (left) and 2i + 1 (right), both at the highest ground under that strip.
    for (std::size_t i = 0; i < n; ++i) {
        float top = -INFINITY;
        const glm::vec2 prev = line[i > 0 ? i - 1 : 0], next = line[std::min(i + 1, n - 1)];
        // Takes the highest of 15 ground heights: five across the width at the point and at the
        // midpoint towards each neighbour. Neighbouring points both look at their shared midpoint,
        // so a bump between them lifts both.
        for (const glm::vec2 centre : {line[i], (line[i] + prev) * 0.5f, (line[i] + next) * 0.5f})
            for (float across = -1.0f; across <= 1.0f; across += 0.5f) {
                const glm::vec2 p = centre + sides[i] * (across * half);
                top = std::max(top, ground(p.x, p.y));
            }
        const float y = top + s.groundOffset;
        const glm::vec2 l = line[i] - sides[i] * half, r = line[i] + sides[i] * half;
        mesh->vertices.push_back({l.x, y, l.y});
        mesh->vertices.push_back({r.x, y, r.y});
    }
    // Skirt vertices 2n + 2i (left) and 2n + 2i + 1 (right): below and beyond the edges; the end
    // ones reach out along the road as well.
    for (std::size_t i = 0; i < n; ++i) {
        glm::vec2 out = sides[i] * s.skirtOut;
        glm::vec2 end(0.0f);
        if (i == 0) end = unit(line[0] - line[1]) * s.skirtOut;
        if (i == n - 1) end = unit(line[n - 1] - line[n - 2]) * s.skirtOut;
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 edge = mesh->vertices[2 * i + (side > 0 ? 1 : 0)];
            const glm::vec2 p = glm::vec2(edge.x, edge.z) + out * side + end;
            const float low = std::min(ground(p.x, p.y), ground(edge.x, edge.z));
            // Starts from the lower of the ground at the edge and at the skirt's foot, then goes
            // `skirtDepth` further down. With ground at 9.5 and 9 and a depth of 0.5, the foot
            // lies at 8.5.
            mesh->vertices.push_back({p.x, std::min(low, edge.y - s.groundOffset) - s.skirtDepth, p.y});
        }
    }
    const auto sv = [](std::size_t i) { return static_cast<std::uint32_t>(i); };
    const std::size_t skirt = 2 * n;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::uint32_t l0 = sv(2 * i), r0 = sv(2 * i + 1), l1 = sv(2 * i + 2), r1 = sv(2 * i + 3);
        pushQuad(*mesh, l0, l1, r1, r0, {0, 1, 0});
        // The sum of both points' sides serves as the outward direction; the left skirt uses it
        // negated. The 0.5 upwards suits a skirt that slopes out and down.
        const glm::vec2 side = sides[i] + sides[i + 1];
        pushQuad(*mesh, l0, l1, sv(skirt + 2 * i + 2), sv(skirt + 2 * i), glm::vec3(-side.x, 0.5f, -side.y));
        pushQuad(*mesh, r0, r1, sv(skirt + 2 * i + 3), sv(skirt + 2 * i + 1), glm::vec3(side.x, 0.5f, side.y));
    }
    const glm::vec2 back = unit(line[0] - line[1]), front = unit(line[n - 1] - line[n - 2]);
    pushQuad(*mesh, 0, 1, sv(skirt + 1), sv(skirt), {back.x, 0.5f, back.y});
    // The last surface pair and the last skirt pair close the far end. For n = 3 these are
    // vertices 4, 5, 11 and 10.
    pushQuad(*mesh, sv(2 * n - 2), sv(2 * n - 1), sv(4 * n - 1), sv(4 * n - 2), {front.x, 0.5f, front.y});
    return mesh;
}

float distanceToLine(const std::vector<glm::vec2>& points, glm::vec2 p) {
    float best = INFINITY;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const glm::vec2 a = points[i], ab = points[i + 1] - a;
        const float len2 = glm::dot(ab, ab);
        // Clamping keeps the nearest point on the segment: from (0, 0) to (10, 0), the point (13,
        // 4) gives t = 1.3, clamped to 1, and a distance of 5. Repeated points use t = 0. An empty
        // line leaves the distance infinite.
        const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    if (points.size() == 1) best = glm::length(p - points.front());
    return best;
}

}  // namespace content
