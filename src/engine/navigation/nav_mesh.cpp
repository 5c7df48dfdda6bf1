// The navigation mesh and its agents on Detour: the tiled mesh, the nearest-point query, and one
// crowd that moves every agent of the device once per frame. Detour appears in this file only.
#include "engine/navigation/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_build.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace engine {

namespace {

// Positions Detour can take: finite and within 10,000 km (its tile arithmetic converts to int).
bool usable(glm::vec3 v) {
    // NaN and infinity fail these comparisons too, so no separate test is needed.
    constexpr float kFar = 1.0e7f;
    return std::fabs(v.x) < kFar && std::fabs(v.y) < kFar && std::fabs(v.z) < kFar;
}
// Search extents past this add nothing on any map and would overflow Detour's tile arithmetic.
constexpr float kMaxReach = 1.0e5f;
glm::vec3 gl(const float* v) { return {v[0], v[1], v[2]}; }

// Where setDestination looks for the mesh around a target off it (a player on a roof, in a tree).
constexpr float kDestinationReach[3] = {5.0f, 10.0f, 5.0f};
// An agent stops this close to its destination even with no stopping distance.
constexpr float kArrived = 0.05f;


// Polygon flags are 16 bits wide, one bit per area number, so the higher bits of the mask are
// dropped: -1 becomes 0xffff and accepts every flagged polygon. One with no flags set matches no
// mask.
dtQueryFilter filterFor(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(static_cast<unsigned>(areaMask) & 0xffffu));
    f.setExcludeFlags(0);
    return f;
}

}  // namespace

namespace detail {

// One enabled agent's state. Impl::agents owns it and the component keeps a plain pointer to it,
// so the two links must be set and cleared together.
struct AgentBinding {
    std::size_t index = 0;  // in Impl::agents
    NavMeshAgent* agent = nullptr;
    int crowd = -1;  // index in the crowd; -1 while off the mesh
    // NaN differs from every position, itself included, so a binding not yet placed counts as
    // moved.
    glm::vec3 written{NAN};  // the object's position as the agent last left it
    bool hasDestination = false;
    // Set when the journey ends while hasDestination stays true, so the destination can still be
    // read afterwards.
    bool arrived = false;
    glm::vec3 destination{0.0f};  // as asked
    glm::vec3 target{0.0f};       // its point on the mesh
    dtPolyRef targetRef = 0;
};

}  // namespace detail

using detail::AgentBinding;

// Holds the Detour objects and the agents' bindings. The bindings outlast the mesh: freeing it
// only takes the agents off it, and a later build places them again. The crowd is made lazily,
// when the first agent finds ground.
struct NavMesh::Impl {
    explicit Impl(Device& d) : device(d) {}
    ~Impl() {
        // Components may outlive this object. With the pointer cleared their methods take the
        // unbound path instead of reaching into freed memory.
        for (auto& a : agents) a->agent->binding_ = nullptr;
        freeMesh();
    }

    Device& device;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    int crowdCapacity = 0;
    // The widest agent the crowd was made for. It is kept when the crowd is freed, so the next one
    // is at least as wide.
    float crowdRadius = 0.0f;
    // The mask behind each crowd filter slot. It outlives the crowd, whose filters ensureCrowd
    // fills again from here.
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> filterMasks{};
    int filterCount = 0;
    std::vector<std::unique_ptr<AgentBinding>> agents;
    int steppedFrame = -1;

    // Crowd indices mean nothing once the crowd is gone, so they are cleared first. The crowd and
    // the query both point into the mesh, which therefore goes last. The free functions accept
    // null, so this may run with nothing built.
    void freeMesh() {
        for (auto& a : agents) a->crowd = -1;
        dtFreeCrowd(crowd);
        crowd = nullptr;
        crowdCapacity = 0;
        dtFreeNavMeshQuery(query);
        query = nullptr;
        dtFreeNavMesh(mesh);
        mesh = nullptr;
    }

    // -- the crowd ----------------------------------------------------------------------------

    int filterSlot(int areaMask) {
        // Agents with the same mask share a slot, because the crowd has only a fixed number of
        // filters.
        for (int i = 0; i < filterCount; ++i)
            if (filterMasks[static_cast<std::size_t>(i)] == areaMask) return i;
        if (filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) return 0;
        const int slot = filterCount++;
        filterMasks[static_cast<std::size_t>(slot)] = areaMask;
        // Without a crowd the mask is only recorded; ensureCrowd sets the filter when it makes
        // one.
        if (crowd) *crowd->getEditableFilter(slot) = filterFor(areaMask);
        return slot;
    }

    // Translates a component's settings for the crowd. The ranges scale with the radius: 0.5 looks
    // for neighbours within 4 m and shortens the path within 15 m.
    dtCrowdAgentParams paramsFor(const NavMeshAgent& a) {
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = a.radius();
        p.height = a.height();
        p.maxAcceleration = a.acceleration();
        p.maxSpeed = a.speed();
        p.collisionQueryRange = a.radius() * 8.0f;
        p.pathOptimizationRange = a.radius() * 30.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        // Refers to the avoidance set that ensureCrowd tunes at index 0.
        p.obstacleAvoidanceType = 0;
        p.separationWeight = 2.0f;
        p.queryFilterType = static_cast<unsigned char>(filterSlot(a.areaMask()));
        return p;
    }

    // A crowd with room for every agent and the widest one; made anew (agents re-added where they
    // stand) when it has to grow.
    bool ensureCrowd(float radius) {
        if (!mesh) return false;
        const int needed = static_cast<int>(agents.size());
        if (crowd && crowdCapacity >= needed && crowdRadius >= radius) return true;
        std::vector<AgentBinding*> placed;
        // Remembers who was on the mesh before the old crowd, and the indices into it, go away.
        for (auto& a : agents)
            if (a->crowd >= 0) placed.push_back(a.get());
        dtFreeCrowd(crowd);
        crowd = dtAllocCrowd();
        // Grows by half as much again so that not every new agent causes a rebuild: 100 agents
        // make room for 150, and few agents get 64.
        crowdCapacity = std::max(64, needed + needed / 2);
        crowdRadius = std::max({1.0f, radius, crowdRadius});
        // On failure every agent is marked off the mesh, since the crowd their indices referred to
        // has been freed.
        if (!crowd || !crowd->init(crowdCapacity, crowdRadius, mesh)) {
            dtFreeCrowd(crowd);
            crowd = nullptr;
            crowdCapacity = 0;
            for (auto& a : agents) a->crowd = -1;
            device.log().write(LogType::Error, "Navigation: could not make the agents' crowd");
            return false;
        }
        // Cheap avoidance: many agents, each sampling few velocities.
        dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 4;
        avoid.adaptiveRings = 1;
        avoid.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoid);
        for (int i = 0; i < filterCount; ++i)
            *crowd->getEditableFilter(i) = filterFor(filterMasks[static_cast<std::size_t>(i)]);
        for (AgentBinding* a : placed) {
            // The old index belongs to the freed crowd. Left in place, it would make `place`
            // remove whichever agent now has that number in the new one.
            a->crowd = -1;
            // `place` calls ensureCrowd again, but the crowd is now large and wide enough, so that
            // call returns at once.
            place(*a, a->agent->transform().position());
        }
        return true;
    }

    void leaveCrowd(AgentBinding& a) {
        if (a.crowd >= 0 && crowd) crowd->removeAgent(a.crowd);
        a.crowd = -1;
    }

    // Puts the agent on the mesh point near `position`; off the mesh when there is none.
    bool place(AgentBinding& a, glm::vec3 position) {
        // Recorded even when no ground is found, so followTransform does not repeat a failed
        // search each frame until the object moves. A new mesh therefore has to place the agents
        // explicitly, as `build` does.
        a.written = position;
        if (!query || !usable(position)) {
            leaveCrowd(a);
            return false;
        }
        const NavMeshAgent& agent = *a.agent;
        // The search box follows the agent's size: radius 0.5 and height 2 find ground up to 0.5
        // to the side and 2 above or below.
        const float across = std::clamp(agent.radius(), 0.1f, kMaxReach), up = std::clamp(agent.height(), 0.1f, kMaxReach);
        const float reach[3] = {across, up, across};
        const dtQueryFilter filter = filterFor(agent.areaMask());
        dtPolyRef ref = 0;
        float point[3];
        // Hands the vector over as three consecutive floats, as the other Detour calls here do.
        query->findNearestPoly(&position.x, reach, &filter, &ref, point);
        if (!ref) {
            leaveCrowd(a);
            return false;
        }
        // Must come before ensureCrowd: an agent still on the crowd would be re-added by a
        // rebuild, and then a second time below.
        leaveCrowd(a);
        if (!ensureCrowd(agent.radius())) return false;
        const dtCrowdAgentParams params = paramsFor(agent);
        a.crowd = crowd->addAgent(point, &params);
        if (a.crowd < 0) return false;
        // A newly added crowd agent has no target, so an unfinished journey is requested again.
        if (a.hasDestination && !a.arrived) crowd->requestMoveTarget(a.crowd, a.targetRef, &a.target.x);
        return true;
    }

    // Re-places an agent whose object something else moved since the agent last left it.
    void followTransform(AgentBinding& a) {
        // Compares exactly, which works because `step` and `warp` store the position as read back
        // from the transform after setting it.
        const glm::vec3 p = a.agent->transform().position();
        if (p != a.written) place(a, p);
    }

    // Clears the velocities as well as the target, otherwise the agent would glide on while it
    // slows down.
    static void stopAgent(dtCrowd& crowd, int index) {
        crowd.resetMoveTarget(index);
        dtCrowdAgent* ag = crowd.getEditableAgent(index);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
    }

    // The path length still ahead, through the corners in view; and whether they reach the end.
    static float pathAhead(const dtCrowdAgent& ag, bool& reachesEnd) {
        float total = 0.0f;
        glm::vec3 from = gl(ag.npos);
        for (int i = 0; i < ag.ncorners; ++i) {
            const glm::vec3 c = gl(&ag.cornerVerts[i * 3]);
            total += glm::distance(from, c);
            from = c;
        }
        // The crowd keeps only the next few corners, so the last one is the end of the path only
        // when it is flagged so. No corners at all counts as there.
        reachesEnd = ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
        // Past the visible corners the rest is taken as a straight line, so the sum can be too
        // short but not too long. Corners 3 and 4 m apart with the target 10 m beyond give 17.
        if (!reachesEnd && ag.ncorners > 0) total += glm::distance(from, gl(ag.targetPos));
        return total;
    }

    // Moves every agent in three passes: take in outside moves, let the crowd advance, then copy
    // the results to the objects. The first must precede the update, or the crowd would overwrite
    // a position that other code has just set.
    void step(float dt) {
        if (!crowd) return;
        for (auto& a : agents) followTransform(*a);
        // Tested again because following a transform can rebuild the crowd, and that can fail.
        if (!crowd) return;
        crowd->update(std::max(dt, 0.0f), nullptr);
        for (auto& holder : agents) {
            AgentBinding& a = *holder;
            if (a.crowd < 0) continue;
            const dtCrowdAgent* ag = crowd->getAgent(a.crowd);
            if (!ag || !ag->active) continue;
            // Until the path request has been answered, the corners do not describe the way to
            // this target, so arrival is not judged.
            if (a.hasDestination && !a.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                bool reachesEnd = false;
                const float ahead = pathAhead(*ag, reachesEnd);
                if (reachesEnd && ahead <= std::max(a.agent->stoppingDistance(), kArrived)) {
                    a.arrived = true;
                    stopAgent(*crowd, a.crowd);
                }
            }
            Transform& t = a.agent->transform();
            t.setPosition(gl(ag->npos));
            turn(t, gl(ag->vel), a.agent->angularSpeed() * dt);
            // Read back rather than taken from npos, since a transform under a parent may return a
            // slightly different value, which would look like an outside move.
            a.written = t.position();
        }
    }

    // Turns an agent's object about the vertical towards where it walks, at most `maxDegrees`.
    static void turn(Transform& t, glm::vec3 velocity, float maxDegrees) {
        // The limit is on the squared speed, so below 0.1 m/s the heading is kept: the direction
        // of a nearly standing agent is mostly noise. The negated test also stops a NaN step.
        if (velocity.x * velocity.x + velocity.z * velocity.z < 0.01f || !(maxDegrees > 0.0f)) return;
        const glm::vec3 f = t.forward();
        // Angles are measured from +z towards +x, which is how a turn about the y axis acts on a
        // forward of +z.
        const float current = glm::degrees(std::atan2(f.x, f.z));
        const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
        // Takes the short way round: from 170 to -170 the difference is -340, which becomes 20.
        float delta = std::remainder(wanted - current, 360.0f);
        delta = std::clamp(delta, -maxDegrees, maxDegrees);
        // Replaces the whole rotation with one about the vertical, so any tilt the object had is
        // lost while it walks.
        t.setRotation(glm::angleAxis(glm::radians(current + delta), glm::vec3(0.0f, 1.0f, 0.0f)));
    }

    // Every enabled agent calls this in its update. The first call in a frame moves the whole
    // crowd, and the frame number turns the rest into no-ops.
    void stepOnce() {
        Time& time = device.time();
        if (steppedFrame == time.frameCount()) return;
        steppedFrame = time.frameCount();
        step(time.deltaTime());
    }
};

namespace {

DeviceLocal<NavMesh> tNavMesh{std::function<std::unique_ptr<NavMesh>()>(
    [] { return std::make_unique<NavMesh>(Device::current()); })};

}  // namespace

NavMesh::NavMesh(Device& device) : impl_(std::make_unique<Impl>(device)) {}
NavMesh::~NavMesh() = default;

NavMesh& NavMesh::of(Device& device) {
    // tNavMesh resolves against the current device, so the requested one is made current for the
    // lookup.
    Device::Scope in(device);
    return tNavMesh.get();
}

NavMesh& navMesh() { return tNavMesh.get(); }

Status NavMesh::build(const World& world, const NavMeshBuildSettings& settings) {
    navbuild::Geometry geometry;
    navbuild::gatherStaticGeometry(world, settings.layers, geometry);
    navbuild::Tiles tiles;
    const Status built = navbuild::buildTiles(geometry, settings, tiles);
    // The old mesh goes whether or not the tiles were built, so a failed build leaves none. Doing
    // this after the geometry and tiles are ready keeps it intact during the long part.
    impl_->freeMesh();
    if (!built) return built;

    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh) return Status::failure("out of memory for the navigation mesh");
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    params.orig[0] = tiles.origin.x;
    params.orig[1] = tiles.origin.y;
    params.orig[2] = tiles.origin.z;
    params.tileWidth = tiles.tileWidth;
    // Tiles are square; Detour's tile height is their length along z.
    params.tileHeight = tiles.tileWidth;
    params.maxTiles = tiles.tilesX * tiles.tilesZ;
    // The same split of reference bits as in buildTiles, which has already refused tiles with more
    // polygons than this.
    params.maxPolys = 1 << (22 - navbuild::ilog2(navbuild::nextPow2(static_cast<unsigned>(params.maxTiles))));
    if (dtStatusFailed(mesh->init(&params))) {
        dtFreeNavMesh(mesh);
        return Status::failure("the navigation mesh refused its layout");
    }
    for (navbuild::Tile& tile : tiles.tiles) {
        const int size = static_cast<int>(tile.data.size());
        // The mesh will release the tile with dtFree, so the bytes have to come from Detour's
        // allocator and not from the vector.
        auto* data = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
        if (!data) {
            dtFreeNavMesh(mesh);
            return Status::failure("out of memory for the navigation tiles");
        }
        std::memcpy(data, tile.data.data(), tile.data.size());
        // Gives the vector's memory back at once, so the tiles are not all held twice while the
        // mesh is filled. The size was read before this.
        std::vector<unsigned char>().swap(tile.data);
        if (dtStatusFailed(mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            // Ownership passes to the mesh only when addTile succeeds, so a refused tile is still
            // freed here.
            dtFree(data);
            dtFreeNavMesh(mesh);
            return Status::failure("navigation tile (" + std::to_string(tile.x) + ", " + std::to_string(tile.z) +
                                   ") was refused");
        }
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        return Status::failure("out of memory for the navigation query");
    }
    // The members are set only once everything has succeeded; the failures above free their own
    // local objects.
    impl_->mesh = mesh;
    impl_->query = query;
    // Freeing the old mesh took every agent off it, so each is looked up on the new one from where
    // its object stands.
    for (auto& a : impl_->agents) impl_->place(*a, a->agent->transform().position());
    return Status::success();
}

void NavMesh::clear() { impl_->freeMesh(); }

bool NavMesh::hasMesh() const { return impl_->mesh != nullptr; }

bool NavMesh::samplePosition(glm::vec3 point, NavMeshHit& hit, float maxDistance, int areaMask) const {
    if (!impl_->query || !usable(point) || !(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return false;
    // A distance of 0 still searches a millimetre, because a box without size could miss ground at
    // the very point; the test on the result stays exact.
    const float reach = std::clamp(maxDistance, 1e-3f, kMaxReach);
    const float extents[3] = {reach, reach, reach};
    const dtQueryFilter filter = filterFor(areaMask);
    dtPolyRef ref = 0;
    float nearest[3];
    impl_->query->findNearestPoly(&point.x, extents, &filter, &ref, nearest);
    if (!ref) return false;
    const float distance = glm::distance(point, gl(nearest));
    // The search covers a box, whose corners lie further away than its sides: with a limit of 1, a
    // point offset by 0.9 on each axis is 1.56 away and is rejected.
    if (distance > maxDistance) return false;
    unsigned char area = 0;
    impl_->mesh->getPolyArea(ref, &area);
    hit.position = gl(nearest);
    hit.distance = distance;
    hit.mask = 1 << area;
    return true;
}

// Finds the polygons at both ends, a corridor of polygons between them, then the corners of the
// shortest line through it. Returns true only for a complete path; a partial one returns false but
// still fills in the corners and the status.
bool NavMesh::calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float reach, int areaMask) const {
    path = NavMeshPath{};
    if (!impl_->query || !usable(from) || !usable(to) || !(reach >= 0.0f)) return false;
    const float r = std::clamp(reach, 1e-3f, kMaxReach);
    const float extents[3] = {r, r, r};
    const dtQueryFilter filter = filterFor(areaMask);
    dtPolyRef start = 0, end = 0;
    float a[3], b[3];
    impl_->query->findNearestPoly(&from.x, extents, &filter, &start, a);
    impl_->query->findNearestPoly(&to.x, extents, &filter, &end, b);
    if (!start || !end) return false;
    std::vector<dtPolyRef> polys(kMaxPathPolygons);
    int count = 0;
    const dtStatus found = impl_->query->findPath(start, end, a, b, &filter, polys.data(), &count, kMaxPathPolygons);
    if (dtStatusFailed(found) || count == 0) return false;
    // Detour also succeeds when it only gets closer to the goal, so both the last polygon and the
    // status detail are checked.
    const bool complete = polys[static_cast<std::size_t>(count - 1)] == end && !dtStatusDetail(found, DT_PARTIAL_RESULT);
    // A partial path ends at the point of its last polygon nearest the target.
    float last[3] = {b[0], b[1], b[2]};
    if (!complete) impl_->query->closestPointOnPoly(polys[static_cast<std::size_t>(count - 1)], b, last, nullptr);
    std::vector<float> corners(static_cast<std::size_t>(kMaxPathPolygons) * 3);
    int cornerCount = 0;
    if (dtStatusFailed(impl_->query->findStraightPath(a, last, polys.data(), count, corners.data(), nullptr, nullptr,
                                                      &cornerCount, kMaxPathPolygons)))
        return false;
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(gl(&corners[static_cast<std::size_t>(i) * 3]));
    path.status = complete ? NavMeshPathStatus::Complete : NavMeshPathStatus::Partial;
    return complete;
}

int NavMesh::tileCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // The mesh has a slot for each place in the grid, and those without walkable ground were
        // never filled, so they have no header.
        if (tile && tile->header) ++n;
    }
    return n;
}

int NavMesh::polygonCount() const {
    if (!impl_->mesh) return 0;
    int n = 0;
    const dtNavMesh& mesh = *impl_->mesh;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        if (tile && tile->header) n += tile->header->polyCount;
    }
    return n;
}

// --- NavMeshSurface ------------------------------------------------------------------------------

Status NavMeshSurface::build() {
    Device& device = gameObject().world().device();
    const Status built = NavMesh::of(device).build(gameObject().world(), settings);
    // Remembers whether the mesh came from this surface, so that destroying one whose build failed
    // does not clear another's.
    built_ = built.ok();
    if (!built) device.log().write(LogType::Error, "Navigation mesh not built: " + built.error());
    return built;
}

// The status can be dropped here because `build` has already logged a failure.
void NavMeshSurface::awake() { build(); }

void NavMeshSurface::onDestroy() {
    if (built_) NavMesh::of(gameObject().world().device()).clear();
}

// --- NavMeshAgent --------------------------------------------------------------------------------

namespace {

NavMesh& meshOf(const Component& c) { return NavMesh::of(c.gameObject().world().device()); }

// Refuses negative, infinite and NaN values; the setters then keep the old one.
bool settable(float v) { return v >= 0.0f && std::isfinite(v); }

}  // namespace

// Copies the settings but not the binding, which refers back to one particular agent. The copy
// gets its own, without a destination, when it is enabled.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : Component(other),
      speed_(other.speed_),
      acceleration_(other.acceleration_),
      angularSpeed_(other.angularSpeed_),
      stoppingDistance_(other.stoppingDistance_),
      radius_(other.radius_),
      height_(other.height_),
      areaMask_(other.areaMask_) {}

NavMeshAgent::~NavMeshAgent() {
    // An agent destroyed while still bound has to leave, or the list would keep a pointer to it.
    if (binding_) onDisable();
}

void NavMeshAgent::setSpeed(float speed) {
    if (!settable(speed)) return;
    speed_ = speed;
    settingsChanged();
}

void NavMeshAgent::setAcceleration(float acceleration) {
    if (!settable(acceleration)) return;
    acceleration_ = acceleration;
    settingsChanged();
}

void NavMeshAgent::setAngularSpeed(float degreesPerSecond) {
    // Needs no settingsChanged, as `step` reads this value and the stopping distance from the
    // component each time.
    if (settable(degreesPerSecond)) angularSpeed_ = degreesPerSecond;
}

void NavMeshAgent::setStoppingDistance(float distance) {
    if (settable(distance)) stoppingDistance_ = distance;
}

void NavMeshAgent::setRadius(float radius) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return;
    radius_ = radius;
    settingsChanged();
}

void NavMeshAgent::setHeight(float height) {
    if (!(height > 0.0f) || !std::isfinite(height)) return;
    height_ = height;
    settingsChanged();
}

void NavMeshAgent::setAreaMask(int mask) {
    areaMask_ = mask;
    settingsChanged();
}

// Passes new settings to the crowd without placing the agent again, so it keeps its path. An agent
// off the mesh needs nothing, since `place` reads the settings afresh.
void NavMeshAgent::settingsChanged() {
    if (!binding_) return;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    if (binding_->crowd < 0 || !nav.crowd) return;
    // The crowd was made for a limited radius, so a wider agent goes through `place`, which makes
    // a wider crowd.
    if (radius_ > nav.crowdRadius) {
        nav.place(*binding_, transform().position());
        return;
    }
    const dtCrowdAgentParams params = nav.paramsFor(*this);
    nav.crowd->updateAgentParameters(binding_->crowd, &params);
}

bool NavMeshAgent::setDestination(glm::vec3 target) {
    if (!binding_ || !usable(target)) return false;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    // An object moved this frame must be on the right spot, or back on the mesh, before the
    // request is made from there.
    nav.followTransform(*binding_);
    if (binding_->crowd < 0 || !nav.crowd) return false;
    const dtQueryFilter filter = filterFor(areaMask_);
    dtPolyRef ref = 0;
    float point[3];
    nav.query->findNearestPoly(&target.x, kDestinationReach, &filter, &ref, point);
    // Nothing has been changed yet, so a refused target leaves the earlier journey running.
    if (!ref) return false;
    binding_->hasDestination = true;
    binding_->arrived = false;
    binding_->destination = target;
    // Keeps both points: `destination` returns the one asked for, while the crowd walks to its
    // place on the mesh.
    binding_->target = gl(point);
    binding_->targetRef = ref;
    nav.crowd->requestMoveTarget(binding_->crowd, ref, point);
    return true;
}

glm::vec3 NavMeshAgent::destination() const {
    if (binding_ && binding_->hasDestination) return binding_->destination;
    return transform().position();
}

void NavMeshAgent::resetPath() {
    if (!binding_) return;
    binding_->hasDestination = false;
    // Cleared together with hasDestination, and even when off the mesh, so a later placement does
    // not resume the old journey.
    binding_->arrived = false;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    if (binding_->crowd >= 0 && nav.crowd) NavMesh::Impl::stopAgent(*nav.crowd, binding_->crowd);
}

bool NavMeshAgent::hasPath() const { return binding_ && binding_->hasDestination && !binding_->arrived; }

float NavMeshAgent::remainingDistance() const {
    if (!binding_ || !binding_->hasDestination) return 0.0f;
    const NavMesh::Impl& nav = *meshOf(*this).impl_;
    if (binding_->crowd < 0 || !nav.crowd) return 0.0f;
    const dtCrowdAgent* ag = nav.crowd->getAgent(binding_->crowd);
    // With the journey over or its path not yet found there are no corners to add up, so the
    // straight distance to the target stands in.
    if (binding_->arrived || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return glm::distance(gl(ag->npos), binding_->target);
    bool reachesEnd = false;
    return NavMesh::Impl::pathAhead(*ag, reachesEnd);
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!binding_) return glm::vec3(0.0f);
    const NavMesh::Impl& nav = *meshOf(*this).impl_;
    if (binding_->crowd < 0 || !nav.crowd) return glm::vec3(0.0f);
    return gl(nav.crowd->getAgent(binding_->crowd)->vel);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!binding_) return false;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    // Takes in a pending move first, so this query can itself place the agent or take it off the
    // mesh.
    nav.followTransform(*binding_);
    return binding_->crowd >= 0 && nav.crowd;
}

bool NavMeshAgent::warp(glm::vec3 position) {
    if (!binding_ || !usable(position)) return false;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    AgentBinding& a = *binding_;
    const glm::vec3 before = transform().position();
    // Read before `place`, which resets the index when it fails.
    const int wasOn = a.crowd;
    if (!nav.place(a, position)) {
        // Nothing there: stay where the agent was.
        if (wasOn >= 0) nav.place(a, before);
        // The failed attempt recorded the rejected position; without this the next step would see
        // the object as moved and search again.
        a.written = before;
        return false;
    }
    // Sets the object to the point on the mesh, which can differ slightly from the position asked
    // for.
    transform().setPosition(gl(nav.crowd->getAgent(a.crowd)->npos));
    a.written = transform().position();
    return true;
}

void NavMeshAgent::onEnable() {
    // Objects that serve as templates never walk, and a second call must not bind the agent twice.
    if (gameObject().world().holdsTemplates() || binding_) return;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    auto made = std::make_unique<AgentBinding>();
    made->index = nav.agents.size();
    made->agent = this;
    // The plain pointer stays valid when the list grows, because only the owning pointers move.
    binding_ = made.get();
    // Added before `place`, because ensureCrowd takes its size from the length of this list.
    nav.agents.push_back(std::move(made));
    nav.place(*binding_, transform().position());
}

void NavMeshAgent::onDisable() {
    if (!binding_) return;
    NavMesh::Impl& nav = *meshOf(*this).impl_;
    nav.leaveCrowd(*binding_);
    // The index is read before the binding is destroyed. The last binding then fills the gap and
    // takes over its index, which makes removal quick but does not keep the list in order.
    const std::size_t i = binding_->index;
    binding_ = nullptr;
    if (i + 1 != nav.agents.size()) {
        nav.agents[i] = std::move(nav.agents.back());
        nav.agents[i]->index = i;
    }
    nav.agents.pop_back();
}

void NavMeshAgent::update() {
    // Agents are moved only from here, so without an enabled agent being updated the crowd stands
    // still.
    if (binding_) meshOf(*this).impl_->stepOnce();
}

}  // namespace engine
