// Buildings: see buildings.h.
#include "content/island/buildings.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace content {

namespace {

constexpr float kFloorThickness = 0.5f;  // the slab reaches below the ground, so no gap shows
constexpr float kRoofThickness = 0.25f;
constexpr int kGableSteps = 4;

// A box along one horizontal axis of the building (0 = x, 2 = z): from u0 to u1 along it, at
// `across` on the other axis, from y0 to y1.
Solid wallBox(int axis, float u0, float u1, float across, float y0, float y1, float thickness, const std::string& surface) {
    Solid s;
    s.surface = surface;
    const float mid = (u0 + u1) * 0.5f;
    s.center = axis == 0 ? glm::vec3(mid, (y0 + y1) * 0.5f, across) : glm::vec3(across, (y0 + y1) * 0.5f, mid);
    s.size = axis == 0 ? glm::vec3(u1 - u0, y1 - y0, thickness) : glm::vec3(thickness, y1 - y0, u1 - u0);
    return s;
}

// A straight wall from u = -length / 2 to length / 2 along `axis`, split around its openings.
void addWall(std::vector<Solid>& out, int axis, float centre, float across, float length, float thickness, float height,
             std::vector<Opening> openings, const std::string& surface) {
    constexpr float kMin = 0.01f;  // slivers thinner than this are left out
    std::sort(openings.begin(), openings.end(), [](const Opening& a, const Opening& b) { return a.at < b.at; });
    const float y0 = kFloorRise, y1 = kFloorRise + height;
    float u = -length * 0.5f;
    for (const Opening& o : openings) {
        const float left = std::max(u, o.at - o.width * 0.5f), right = std::min(length * 0.5f, o.at + o.width * 0.5f);
        if (right - left < kMin) continue;
        if (left - u > kMin) out.push_back(wallBox(axis, centre + u, centre + left, across, y0, y1, thickness, surface));
        if (o.bottom > kMin)
            out.push_back(wallBox(axis, centre + left, centre + right, across, y0, y0 + o.bottom, thickness, surface));
        if (height - o.top > kMin)
            out.push_back(wallBox(axis, centre + left, centre + right, across, y0 + o.top, y1, thickness, surface));
        u = right;
    }
    if (length * 0.5f - u > kMin) out.push_back(wallBox(axis, centre + u, centre + length * 0.5f, across, y0, y1, thickness, surface));
}

std::vector<Opening> openingsOn(const BuildingKind& kind, WallSide side) {
    std::vector<Opening> out;
    for (const ExteriorOpening& e : kind.openings)
        if (e.side == side) out.push_back(e.opening);
    return out;
}

}  // namespace

BuildingSolids buildingSolids(const BuildingKind& kind) {
    BuildingSolids b;
    const float w = kind.size.x, d = kind.size.y, t = kind.wall, h = kind.height;

    Solid floor;
    floor.surface = kind.floor;
    floor.center = {0.0f, kFloorRise - kFloorThickness * 0.5f, 0.0f};
    floor.size = {w, kFloorThickness, d};
    b.floor.push_back(floor);

    // Front and back run the whole width; the side walls fit between them.
    addWall(b.walls, 0, 0.0f, d * 0.5f - t * 0.5f, w, t, h, openingsOn(kind, WallSide::Front), kind.walls);
    addWall(b.walls, 0, 0.0f, -(d * 0.5f - t * 0.5f), w, t, h, openingsOn(kind, WallSide::Back), kind.walls);
    addWall(b.walls, 2, 0.0f, -(w * 0.5f - t * 0.5f), d - 2.0f * t, t, h, openingsOn(kind, WallSide::Left), kind.walls);
    addWall(b.walls, 2, 0.0f, w * 0.5f - t * 0.5f, d - 2.0f * t, t, h, openingsOn(kind, WallSide::Right), kind.walls);
    for (const Partition& p : kind.partitions) {
        const int axis = p.from.x != p.to.x ? 0 : 2;
        const float a = axis == 0 ? p.from.x : p.from.y, z = axis == 0 ? p.to.x : p.to.y;
        const float across = axis == 0 ? p.from.y : p.from.x;
        // Openings are measured from the middle towards `to`; a partition drawn backwards mirrors them.
        std::vector<Opening> openings = p.openings;
        if (z < a)
            for (Opening& o : openings) o.at = -o.at;
        addWall(b.walls, axis, (a + z) * 0.5f, across, std::fabs(z - a), t * 0.8f, h, openings, kind.walls);
    }

    const float top = kFloorRise + h;
    const float o = kind.overhang;
    if (kind.roofShape == RoofShape::Flat || kind.roofRise <= 0.0f) {
        Solid roof;
        roof.surface = kind.roof;
        roof.center = {0.0f, top + kRoofThickness * 0.5f, 0.0f};
        roof.size = {w + 2.0f * o, kRoofThickness, d + 2.0f * o};
        b.roof.push_back(roof);
        return b;
    }
    // Two slabs from the ridge (z = 0) down past the eaves, their undersides on the wall tops.
    const float half = d * 0.5f, rise = kind.roofRise;
    const float slope = std::atan2(rise, half);
    const float run = (half + o) / std::cos(slope);
    for (const float side : {1.0f, -1.0f}) {
        Solid slab;
        slab.surface = kind.roof;
        slab.size = {w + 2.0f * o, kRoofThickness, run};
        // The underside's middle lies on the line from the ridge (0, top + rise) to the wall top.
        const float midZ = (half + o) * 0.5f * side;
        const float midY = top + rise - rise * ((half + o) * 0.5f) / half;
        const glm::vec3 normal(0.0f, std::cos(slope), std::sin(slope) * side);
        slab.center = glm::vec3(0.0f, midY, midZ) + normal * (kRoofThickness * 0.5f);
        slab.rotation = glm::angleAxis(slope * side, glm::vec3(1.0f, 0.0f, 0.0f));
        b.roof.push_back(slab);
    }
    // Gable ends: steps filling the triangle above each side wall.
    for (int k = 0; k < kGableSteps; ++k) {
        const float y0 = top + rise * static_cast<float>(k) / kGableSteps;
        const float y1 = top + rise * static_cast<float>(k + 1) / kGableSteps;
        // Reaching out until the step's top corner would come through the roof slab.
        const float reach = half * (1.0f - static_cast<float>(k + 1) / kGableSteps) + 0.8f * kRoofThickness * half / rise;
        for (const float side : {-1.0f, 1.0f})
            b.walls.push_back(wallBox(2, -reach, reach, side * (w * 0.5f - t * 0.5f), y0, y1, t, kind.walls));
    }
    return b;
}

glm::vec3 BuildingPlacement::toWorld(glm::vec3 local) const { return origin + yawRotation(yaw) * local; }

bool BuildingPlacement::covers(glm::vec2 point, float margin) const {
    const glm::vec3 local = glm::conjugate(yawRotation(yaw)) * (glm::vec3(point.x, origin.y, point.y) - origin);
    return std::fabs(local.x) <= kind->size.x * 0.5f + margin && std::fabs(local.z) <= kind->size.y * 0.5f + margin;
}

engine::GameObject& buildBuilding(SolidMaker& maker, const BuildingPlacement& placement, engine::GameObject* parent) {
    const BuildingKind& kind = *placement.kind;
    engine::GameObject& root = maker.group(placement.name, parent, placement.origin, placement.yaw);
    const BuildingSolids solids = buildingSolids(kind);
    for (const Solid& s : solids.floor) maker.solid("Floor", root, s);
    for (const Solid& s : solids.walls) maker.solid("Wall", root, s);
    for (const Solid& s : solids.roof) maker.solid("Roof", root, s);
    // The whole shell drawn as one mesh per surface, shared by every building of its kind.
    std::vector<Solid> shell = solids.floor;
    shell.insert(shell.end(), solids.walls.begin(), solids.walls.end());
    shell.insert(shell.end(), solids.roof.begin(), solids.roof.end());
    maker.draw(root, "building:" + placement.kindName, shell, true);
    for (const PlacedProp& p : kind.props) maker.prop(p.prop, &root, {p.at.x, kFloorRise, p.at.y}, p.yaw);
    return root;
}

}  // namespace content
