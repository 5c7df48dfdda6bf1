// The navigation mesh build on Recast: the scene's static geometry, cut into tiles, voxelised and
// turned into Detour tile data, tiles in parallel. See nav_build.h.
#include "engine/navigation/nav_build.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <glm/common.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/character_controller.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

// Checks the settings, flattens colliders into one soup of world-space triangles plus references
// to heightfields, and builds each tile from its share of both. gatherStaticGeometry has to run
// first, since buildTiles lays out its grid from the bounds gathered there. The layout and the
// per-tile triangle lists are fixed before the workers start and only read by them. Each worker
// takes tile numbers from a shared counter and writes only to that tile's result and error slots.
// Errors travel back as text, and the first in row order becomes the returned Status.
Status NavMeshBuildSettings::validate() const {
    // NaN fails every comparison, so this test and the negated ones below refuse it along with the
    // values out of range.
    const auto positive = [](float v) { return v > 0.0f && std::isfinite(v); };
    if (!positive(agentRadius)) return Status::failure("agentRadius must be positive");
    if (!positive(agentHeight)) return Status::failure("agentHeight must be positive");
    if (!(agentMaxClimb >= 0.0f) || !std::isfinite(agentMaxClimb)) return Status::failure("agentMaxClimb must not be negative");
    if (!(agentMaxSlope >= 0.0f && agentMaxSlope < 90.0f)) return Status::failure("agentMaxSlope must be in [0, 90)");
    if (!positive(cellSize)) return Status::failure("cellSize must be positive");
    if (!positive(cellHeight)) return Status::failure("cellHeight must be positive");
    if (tileSize < 16 || tileSize > 1024) return Status::failure("tileSize must be 16 to 1024 cells");
    if (!(minRegionArea >= 0.0f) || !std::isfinite(minRegionArea)) return Status::failure("minRegionArea must not be negative");
    // Only NaN is refused, so minus infinity is a valid floor: no vertex lies under it and nothing
    // is cut away.
    if (std::isnan(walkableFloor)) return Status::failure("walkableFloor must be a number");
    if (threads < 0) return Status::failure("threads must not be negative");
    return Status::success();
}

namespace navbuild {

namespace {

// Transforms the eight corners as points, so the box follows the object's rotation and scale. The
// face indices count from this box's first corner, hence the base.
void addBox(Geometry& g, const Transform& t, glm::vec3 center, glm::vec3 half) {
    const int base = static_cast<int>(g.vertices.size());
    for (int i = 0; i < 8; ++i) g.vertices.push_back(t.transformPoint(center + boxCorner(i, half)));
    // Fronts out of the box for an unmirrored transform.
    for (const auto& f : kBoxFaces)
        for (int k = 0; k < 3; ++k) g.triangles.push_back(base + f[k]);
}

void addCollider(Geometry& g, const Collider& collider) {
    const Transform& t = collider.transform();
    const ColliderShape s = collider.shape();
    switch (s.kind) {
        case ShapeKind::Box:
            // The size may be negative; without abs the corners would swap sides and the faces
            // would point inwards.
            addBox(g, t, s.center, glm::abs(s.size) * 0.5f);
            break;
        case ShapeKind::Sphere:
            addBox(g, t, s.center, glm::vec3(std::fabs(s.radius)));
            break;
        case ShapeKind::Capsule: {
            glm::vec3 half(std::fabs(s.radius));
            // The height includes the round ends, so half of it never counts for less than the
            // radius. Height 2 and radius 0.5 along axis 1 give half extents (0.5, 1, 0.5); height
            // 0.6 gives 0.5 on every axis.
            half[std::clamp(s.axis, 0, 2)] = std::max(std::fabs(s.height) * 0.5f, std::fabs(s.radius));
            addBox(g, t, s.center, half);
            break;
        }
        case ShapeKind::Mesh: {
            if (!s.mesh || !s.mesh->validate()) break;
            // Mesh indices start at 0 for each mesh, so they are shifted past the vertices already
            // in the soup.
            const int base = static_cast<int>(g.vertices.size());
            for (glm::vec3 v : s.mesh->vertices) g.vertices.push_back(t.transformPoint(v));
            for (std::uint32_t i : s.mesh->triangles) g.triangles.push_back(base + static_cast<int>(i));
            break;
        }
        case ShapeKind::Heightfield: {
            const glm::vec3 scale = glm::abs(t.lossyScale());
            // addFieldCells divides by this scale, so a field flattened to almost nothing on some
            // axis is left out.
            if (s.heightfield && !s.heightfield->empty() && std::min(scale.x, std::min(scale.y, scale.z)) > 1e-6f)
                g.fields.push_back({s.heightfield, t.position(), t.rotation(), scale});
            break;
        }
    }
}

// Scales, rotates, then moves a point from the field's own space into the world. addFieldCells
// undoes these steps in the opposite order, so the two must change together.
glm::vec3 fieldPoint(const Geometry::Field& f, glm::vec3 local) { return f.position + f.rotation * (local * f.scale); }

}  // namespace

// Replaces whatever `out` held, collects the colliders, then measures the bounds over what was
// collected. The fields keep plain pointers to their heightfields, which must therefore outlive
// the build.
void gatherStaticGeometry(const World& world, LayerMask layers, Geometry& out) {
    out = Geometry{};
    for (const GameObject* object : world.objects()) {
        if (!object || !object->activeInHierarchy() || !object->isStatic() || !layers.contains(object->layer())) continue;
        for (const Collider* collider : object->getComponents<Collider>()) {
            if (!collider->enabled() || collider->isTrigger()) continue;
            // A character controller is a Collider too, so it has to be recognised by type, or a
            // character would be built into the mesh as an obstacle.
            if (dynamic_cast<const CharacterController*>(collider)) continue;
            addCollider(out, *collider);
        }
    }
    bool any = false;
    const auto grow = [&](glm::vec3 p) {
        // The first point starts the box at zero size. Growing a default box instead could pull in
        // the world origin.
        if (!any) out.bounds = {p, glm::vec3(0.0f)};
        else out.bounds.encapsulate(p);
        any = true;
    };
    // Goes through the indices rather than the vertices, so a vertex no triangle uses does not
    // widen the bounds.
    for (int i : out.triangles) grow(out.vertices[static_cast<std::size_t>(i)]);
    for (const Geometry::Field& f : out.fields) {
        const Bounds local = f.heightfield->bounds();
        for (int c = 0; c < 8; ++c) {
            const glm::vec3 lo = local.min(), hi = local.max();
            // Each bit of c picks the low or high side of one axis: c = 5 is high x, low y, high
            // z.
            grow(fieldPoint(f, {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z}));
        }
    }
}

namespace {

// Worked out once by buildTiles and shared by the workers, so buildTile must treat it as
// read-only.
struct Config {
    rcConfig rc{};
    float tileWidth = 0.0f;
    glm::vec3 bmin{0.0f}, bmax{0.0f};
    int tilesX = 0, tilesZ = 0;
    int maxPolysPerTile = 0;
    float walkableFloor = 0.0f;
};

// Triangles of one tile, gathered from the soup and the heightfields.
struct TileInput {
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;

    // Adds three new vertices for each triangle, without sharing, in the flat float and index
    // arrays that Recast takes.
    void add(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const int base = static_cast<int>(verts.size() / 3);
        for (glm::vec3 v : {a, b, c}) {
            verts.push_back(v.x);
            verts.push_back(v.y);
            verts.push_back(v.z);
        }
        tris.push_back(base);
        tris.push_back(base + 1);
        tris.push_back(base + 2);
    }
};

// The cells of a heightfield under a world-space box, in the field's grid.
void addFieldCells(const Geometry::Field& f, glm::vec3 boxMin, glm::vec3 boxMax, float floor, TileInput& in) {
    const Heightfield& hf = *f.heightfield;
    // For a unit quaternion the conjugate is the inverse.
    const glm::quat inv = glm::conjugate(f.rotation);
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (int c = 0; c < 8; ++c) {
        const glm::vec3 corner(c & 1 ? boxMax.x : boxMin.x, c & 2 ? boxMax.y : boxMin.y, c & 4 ? boxMax.z : boxMin.z);
        // The box's corners are taken into the field's space and boxed again there. Under a
        // rotated field this covers more cells than strictly needed, but misses none.
        const glm::vec3 local = (inv * (corner - f.position)) / f.scale;
        lo = glm::min(lo, local);
        hi = glm::max(hi, local);
    }
    const float sp = hf.spacing();
    // Clamps before the conversion to int, since a far-off float would not fit. The range runs one
    // past the grid at both ends so that a box beside the field selects nothing: with 5 samples, a
    // box before the field ends at cell -1 and one after it starts at 5, past the last cell 3.
    const auto cell = [sp](float v, int count) {
        return static_cast<int>(std::clamp(std::floor(v / sp), -1.0f, static_cast<float>(count)));
    };
    const int x0 = std::max(0, cell(lo.x, hf.samplesX())), z0 = std::max(0, cell(lo.z, hf.samplesZ()));
    // A cell reads the samples at x + 1 and z + 1, so the last one starts at the second to last
    // sample.
    const int x1 = std::min(hf.samplesX() - 2, cell(hi.x, hf.samplesX()));
    const int z1 = std::min(hf.samplesZ() - 2, cell(hi.z, hf.samplesZ()));
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const glm::vec3 p00 = fieldPoint(f, {x * sp, hf.at(x, z), z * sp});
            const glm::vec3 p10 = fieldPoint(f, {(x + 1) * sp, hf.at(x + 1, z), z * sp});
            const glm::vec3 p01 = fieldPoint(f, {x * sp, hf.at(x, z + 1), (z + 1) * sp});
            const glm::vec3 p11 = fieldPoint(f, {(x + 1) * sp, hf.at(x + 1, z + 1), (z + 1) * sp});
            // A cell wholly under the floor is neither ground nor an obstacle anyone walks into.
            if (p00.y < floor && p10.y < floor && p01.y < floor && p11.y < floor) continue;
            // The collider's split: (x, z) (x, z+1) (x+1, z) and (x+1, z) (x, z+1) (x+1, z+1).
            in.add(p00, p01, p10);
            in.add(p10, p01, p11);
        }
    }
}

// Gives each Recast type its own free function, so that every early return in buildTile releases
// what was allocated up to then.
struct Freer {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <typename T>
using Owned = std::unique_ptr<T, Freer>;

// One tile: false with `error` set on a failure; true with empty data when the tile has no
// walkable ground.
bool buildTile(rcContext& ctx, const Config& cfg, const Geometry& g, const std::vector<int>& soup, int tx, int tz,
               Tile& out, std::string& error) {
    rcConfig rc = cfg.rc;
    const float border = static_cast<float>(rc.borderSize) * rc.cs;
    // The box reaches a border into the neighbouring tiles, so erosion and regions at the seam see
    // the same ground from both sides. With 0.3 m cells, 64-cell tiles and a border of 5, tile 1
    // starts at 19.2 - 1.5 = 17.7 m and ends at 38.4 + 1.5 = 39.9 m: 74 cells, which matches
    // rc.width.
    rc.bmin[0] = cfg.bmin.x + static_cast<float>(tx) * cfg.tileWidth - border;
    rc.bmin[1] = cfg.bmin.y;
    rc.bmin[2] = cfg.bmin.z + static_cast<float>(tz) * cfg.tileWidth - border;
    rc.bmax[0] = cfg.bmin.x + static_cast<float>(tx + 1) * cfg.tileWidth + border;
    rc.bmax[1] = cfg.bmax.y;
    rc.bmax[2] = cfg.bmin.z + static_cast<float>(tz + 1) * cfg.tileWidth + border;

    TileInput in;
    for (int t : soup) {
        const glm::vec3 a = g.vertices[static_cast<std::size_t>(g.triangles[static_cast<std::size_t>(t) * 3])];
        const glm::vec3 b = g.vertices[static_cast<std::size_t>(g.triangles[static_cast<std::size_t>(t) * 3 + 1])];
        const glm::vec3 c = g.vertices[static_cast<std::size_t>(g.triangles[static_cast<std::size_t>(t) * 3 + 2])];
        in.add(a, b, c);
    }
    const glm::vec3 boxMin(rc.bmin[0], rc.bmin[1], rc.bmin[2]), boxMax(rc.bmax[0], rc.bmax[1], rc.bmax[2]);
    for (const Geometry::Field& f : g.fields) addFieldCells(f, boxMin, boxMax, cfg.walkableFloor, in);
    const int nt = static_cast<int>(in.tris.size() / 3);
    const int nv = static_cast<int>(in.verts.size() / 3);
    // An empty tile is a success; buildTiles drops it because its data is empty.
    if (nt == 0) return true;

    in.areas.assign(static_cast<std::size_t>(nt), RC_NULL_AREA);
    // Marks only the triangles within the slope limit. The steep ones stay in the input as
    // RC_NULL_AREA, since they still have to block the way when voxelised.
    rcMarkWalkableTriangles(&ctx, rc.walkableSlopeAngle, in.verts.data(), nv, in.tris.data(), nt, in.areas.data());
    // One vertex under the floor is enough to make a triangle unwalkable. It is voxelised all the
    // same and remains an obstacle.
    for (int t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k)
            if (in.verts[static_cast<std::size_t>(in.tris[static_cast<std::size_t>(t * 3 + k)]) * 3 + 1] < cfg.walkableFloor)
                in.areas[static_cast<std::size_t>(t)] = RC_NULL_AREA;

    Owned<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, rc.width, rc.height, rc.bmin, rc.bmax, rc.cs, rc.ch)) {
        error = "out of memory for the voxels";
        return false;
    }
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), nv, in.tris.data(), in.areas.data(), nt, *solid, rc.walkableClimb)) {
        error = "could not voxelise the geometry";
        return false;
    }
    // This filter makes low steps walkable, so it has to come before the other two, which then
    // take away ledges and places without headroom. In another order it could bring back spans
    // they had removed.
    rcFilterLowHangingWalkableObstacles(&ctx, rc.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, rc.walkableHeight, rc.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, rc.walkableHeight, *solid);

    Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&ctx, rc.walkableHeight, rc.walkableClimb, *solid, *compact)) {
        error = "could not compact the voxels";
        return false;
    }
    // The compact form no longer needs the voxels. Freeing them here lowers the peak memory while
    // several tiles are built at once.
    solid.reset();
    // Shrinks the walkable area by the agent's radius before it is cut into regions, so that a
    // path, which is followed by the agent's centre, keeps its body clear of walls.
    if (!rcErodeWalkableArea(&ctx, rc.walkableRadius, *compact) ||
        !rcBuildLayerRegions(&ctx, *compact, rc.borderSize, rc.minRegionArea)) {
        error = "could not build regions";
        return false;
    }
    Owned<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *compact, rc.maxSimplificationError, rc.maxEdgeLen, *contours)) {
        error = "could not build contours";
        return false;
    }
    // Nothing walkable is left, which again counts as an empty tile and not as an error.
    if (contours->nconts == 0) return true;
    Owned<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, rc.maxVertsPerPoly, *polys)) {
        error = "could not build polygons";
        return false;
    }
    Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *compact, rc.detailSampleDist, rc.detailSampleMaxError, *detail)) {
        error = "could not build the detail mesh";
        return false;
    }
    if (polys->npolys == 0) return true;
    // A tile with more polygons could not be addressed by the polygon bits of a Detour reference.
    if (polys->npolys > cfg.maxPolysPerTile) {
        error = std::to_string(polys->npolys) + " polygons, more than the " + std::to_string(cfg.maxPolysPerTile) +
                " a tile can hold at this tile count; use a smaller tileSize";
        return false;
    }
    // Detour's filters test flags, not areas, so each polygon gets the flag bit numbered by its
    // area. The area masks given to queries rely on this pairing.
    for (int i = 0; i < polys->npolys; ++i) {
        const bool walkable = polys->areas[i] == RC_WALKABLE_AREA;
        polys->areas[i] = walkable ? kNavWalkableArea : 0;
        polys->flags[i] = walkable ? static_cast<unsigned short>(1u << kNavWalkableArea) : 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour calls the second grid axis y; here it is the row along world z.
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    // The contour step has already taken the border off these bounds, so they cover the tile
    // itself and not the wider box in rc.
    std::copy(polys->bmin, polys->bmin + 3, params.bmin);
    std::copy(polys->bmax, polys->bmax + 3, params.bmax);
    // Converted back from whole voxels, so the tile records the rounded sizes it was really built
    // with: a height of 1.9 at 0.2 per voxel becomes 10 voxels, or 2.0.
    params.walkableHeight = static_cast<float>(rc.walkableHeight) * rc.ch;
    params.walkableRadius = static_cast<float>(rc.walkableRadius) * rc.cs;
    params.walkableClimb = static_cast<float>(rc.walkableClimb) * rc.ch;
    params.cs = rc.cs;
    params.ch = rc.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "could not make the tile data";
        return false;
    }
    out.x = tx;
    out.z = tz;
    // The data comes from Detour's allocator, so it is copied into the tile and the original
    // released with dtFree.
    out.data.assign(data, data + size);
    dtFree(data);
    return true;
}


}  // namespace

Status buildTiles(const Geometry& g, const NavMeshBuildSettings& s, Tiles& out) {
    out = Tiles{};
    if (Status valid = s.validate(); !valid) return Status::failure("navigation settings: " + valid.error());
    if (g.empty()) return Status::failure("no static geometry to build a navigation mesh on");

    Config cfg;
    rcConfig& rc = cfg.rc;
    rc.cs = s.cellSize;
    rc.ch = s.cellHeight;
    rc.walkableSlopeAngle = s.agentMaxSlope;
    // Rounds towards caution: height and radius up, climb down. A radius of 0.5 on 0.3 m cells
    // takes 2 cells, and a climb of 0.5 on 0.2 m voxels allows 2, or 0.4 m.
    rc.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / rc.ch));
    rc.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / rc.ch));
    rc.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / rc.cs));
    rc.maxEdgeLen = static_cast<int>(12.0f / rc.cs);
    rc.maxSimplificationError = 1.3f;
    // Recast counts areas in cells: 2 square metres at a cell size of 0.5 are 8 cells.
    rc.minRegionArea = static_cast<int>(s.minRegionArea / (rc.cs * rc.cs));
    rc.mergeRegionArea = static_cast<int>(20.0f / (rc.cs * rc.cs));
    rc.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    rc.tileSize = s.tileSize;
    // Erosion eats walkableRadius cells inwards from the edge of the voxelised box, so the border
    // must be wider than that to keep its effect out of the tile proper.
    rc.borderSize = rc.walkableRadius + 3;
    rc.width = rc.tileSize + rc.borderSize * 2;
    rc.height = rc.tileSize + rc.borderSize * 2;
    // Zero turns height sampling inside polygons off, which happens for fine cells: 0.1 gives 0.6
    // and so 0, while 0.3 gives 1.8.
    rc.detailSampleDist = rc.cs * 6.0f < 0.9f ? 0.0f : rc.cs * 6.0f;
    rc.detailSampleMaxError = rc.ch;

    cfg.walkableFloor = s.walkableFloor;
    // Leaves a metre below the lowest point, and above the highest one room for an agent to stand.
    cfg.bmin = g.bounds.min() - glm::vec3(0.0f, 1.0f, 0.0f);
    cfg.bmax = g.bounds.max() + glm::vec3(0.0f, s.agentHeight + 1.0f, 0.0f);
    // A voxel span stores its heights in a limited number of bits, so the column may not hold more
    // steps than that.
    if ((cfg.bmax.y - cfg.bmin.y) / rc.ch > static_cast<float>(RC_SPAN_MAX_HEIGHT))
        return Status::failure("the geometry is too tall for cellHeight " + std::to_string(rc.ch));
    cfg.tileWidth = static_cast<float>(rc.tileSize) * rc.cs;
    const double tilesX = std::ceil((cfg.bmax.x - cfg.bmin.x) / cfg.tileWidth);
    const double tilesZ = std::ceil((cfg.bmax.z - cfg.bmin.z) / cfg.tileWidth);
    // Compared as doubles, before the conversion to int, so a huge scene cannot overflow the
    // count.
    if (tilesX * tilesZ > static_cast<double>(1 << 16))
        return Status::failure("the geometry needs more than 65536 tiles; raise tileSize or cellSize");
    // Geometry without any width along an axis still needs one tile.
    cfg.tilesX = std::max(1, static_cast<int>(tilesX));
    cfg.tilesZ = std::max(1, static_cast<int>(tilesZ));
    // Detour's 32-bit polygon references: tile bits + polygon bits + at least 10 salt bits.
    const int tileBits = ilog2(nextPow2(static_cast<unsigned>(cfg.tilesX * cfg.tilesZ)));
    // With 10 tiles, the next power of two is 16, which takes 4 bits and leaves 18 for polygons:
    // 262144 per tile. At 65536 tiles only 64 remain. NavMesh::build works out the same number for
    // the mesh, so both must change together.
    cfg.maxPolysPerTile = 1 << (22 - tileBits);

    // Which soup triangles touch which tile (with the border).
    const int tileCount = cfg.tilesX * cfg.tilesZ;
    std::vector<std::vector<int>> soup(static_cast<std::size_t>(tileCount));
    const float border = static_cast<float>(rc.borderSize) * rc.cs;
    // Lists a triangle under every tile its bounding box touches once widened by the border. With
    // 19.2 m tiles and a 1.5 m border, one spanning 18 to 19 m goes to tile 0 (16.5 / 19.2) and
    // tile 1 (20.5 / 19.2). Triangles are added in index order, which keeps a tile's input the
    // same on every run.
    for (std::size_t t = 0; t * 3 < g.triangles.size(); ++t) {
        glm::vec3 lo(INFINITY), hi(-INFINITY);
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 v = g.vertices[static_cast<std::size_t>(g.triangles[t * 3 + static_cast<std::size_t>(k)])];
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        const int x0 = std::clamp(static_cast<int>(std::floor((lo.x - border - cfg.bmin.x) / cfg.tileWidth)), 0, cfg.tilesX - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi.x + border - cfg.bmin.x) / cfg.tileWidth)), 0, cfg.tilesX - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo.z - border - cfg.bmin.z) / cfg.tileWidth)), 0, cfg.tilesZ - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi.z + border - cfg.bmin.z) / cfg.tileWidth)), 0, cfg.tilesZ - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) soup[static_cast<std::size_t>(z * cfg.tilesX + x)].push_back(static_cast<int>(t));
    }

    // Sized before the threads start and never resized, so the workers can fill separate slots
    // without a lock.
    std::vector<Tile> built(static_cast<std::size_t>(tileCount));
    std::vector<std::string> errors(static_cast<std::size_t>(tileCount));
    std::atomic<int> next{0};
    const auto work = [&] {
        rcContext ctx(false);
        for (int i = next.fetch_add(1); i < tileCount; i = next.fetch_add(1)) {
            const std::size_t at = static_cast<std::size_t>(i);
            // An exception leaving a thread's function would end the program, so it becomes that
            // tile's error.
            try {
                // An empty error means success further down, so a failure must never be left
                // without text.
                if (!buildTile(ctx, cfg, g, soup[at], i % cfg.tilesX, i / cfg.tilesX, built[at], errors[at]) &&
                    errors[at].empty())
                    errors[at] = "failed";
            } catch (const std::exception& e) {
                errors[at] = e.what();
            }
        }
    };
    // hardware_concurrency may return 0 when the number is unknown.
    unsigned workers = s.threads > 0 ? static_cast<unsigned>(s.threads) : std::max(1u, std::thread::hardware_concurrency());
    workers = std::min(workers, static_cast<unsigned>(tileCount));
    std::vector<std::thread> pool;
    // Starts from 1 because the calling thread does a worker's share itself.
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
    work();
    // The workers use this function's locals by reference, so all must finish before the results
    // are read or the function returns.
    for (std::thread& t : pool) t.join();

    // Looks in tile order, not in order of completion, so the reported error does not depend on
    // thread timing.
    for (int i = 0; i < tileCount; ++i)
        if (!errors[static_cast<std::size_t>(i)].empty())
            return Status::failure("navigation tile (" + std::to_string(i % cfg.tilesX) + ", " +
                                   std::to_string(i / cfg.tilesX) + "): " + errors[static_cast<std::size_t>(i)]);
    out.origin = cfg.bmin;
    out.tileWidth = cfg.tileWidth;
    out.tilesX = cfg.tilesX;
    out.tilesZ = cfg.tilesZ;
    for (Tile& t : built)
        if (!t.data.empty()) out.tiles.push_back(std::move(t));
    return Status::success();
}

}  // namespace navbuild

}  // namespace engine
