// Navigation: the device's navigation mesh, built in tiles from the scene's static colliders, its
// nearest-point query, and NavMeshSurface, the scene component that builds it when a scene loads.
#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/layers.h"
#include "engine/status.h"

namespace engine {

class Device;
class NavMeshAgent;
class World;

// Areas are numbered 0..15 and masks have bit n for area n. Every walkable polygon of a built mesh
// is in area 0, "Walkable".
inline constexpr int kNavAllAreas = -1;
inline constexpr int kNavWalkableArea = 0;

struct NavMeshBuildSettings {
    // The agent the mesh is made for: it keeps `agentRadius` from walls and edges, needs
    // `agentHeight` of headroom, steps up `agentMaxClimb` and walks slopes up to `agentMaxSlope`
    // degrees.
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    // Voxel size across and up, in metres, and the tile side in voxels. Finer voxels follow the
    // geometry more closely and build more slowly.
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    int tileSize = 64;
    // Islands of walkable ground smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
    // Static, active, non-trigger colliders on these layers make up the geometry.
    LayerMask layers = LayerMask::everything();
    // Ground below this height is never walkable (the sea around an island).
    float walkableFloor = -std::numeric_limits<float>::infinity();
    // Worker threads for the tiles; 0 uses every core. The result does not depend on it.
    int threads = 0;

    // Fails naming the first setting out of range.
    Status validate() const;
};

struct NavMeshHit {
    glm::vec3 position{0.0f};
    float distance = 0.0f;
    int mask = 0;  // the area bit of the polygon
};

enum class NavMeshPathStatus { Complete, Partial, Invalid };

// A way over the mesh: its corners from start to end. Partial paths end at the reachable point
// nearest the target.
struct NavMeshPath {
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    std::vector<glm::vec3> corners;
};

// One per device (NavMesh::of, or navMesh() for the current device).
class NavMesh {
public:
    explicit NavMesh(Device& device);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    static NavMesh& of(Device& device);

    // Replaces the mesh with one built from the static geometry of `world`. On failure the old mesh
    // is gone and the message says why (bad settings, no geometry, a library failure). Agents are
    // placed on the new mesh where they stand.
    Status build(const World& world, const NavMeshBuildSettings& settings);
    void clear();
    bool hasMesh() const;

    // The nearest point of the mesh within maxDistance of `point`, on a polygon whose area is in
    // areaMask; false when there is none (or no mesh).
    bool samplePosition(glm::vec3 point, NavMeshHit& hit, float maxDistance, int areaMask = kNavAllAreas) const;

    // The path from the mesh point nearest `from` to the one nearest `to` (each looked for within
    // `reach` metres): Complete when it reaches `to`'s polygon, Partial when `to` cannot be reached
    // (or the search gave up after kMaxPathPolygons polygons), Invalid when an end is off the mesh.
    // False unless Complete.
    static constexpr int kMaxPathPolygons = 2048;
    bool calculatePath(glm::vec3 from, glm::vec3 to, NavMeshPath& path, float reach = 2.0f,
                       int areaMask = kNavAllAreas) const;

    // Tiles and polygons of the current mesh, for tests and tools.
    int tileCount() const;
    int polygonCount() const;

private:
    friend class NavMeshAgent;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The current device's navigation mesh.
NavMesh& navMesh();

// Builds the device's navigation mesh from the scene when it wakes, which in a scene load is once
// the whole scene exists. Destroying it clears the mesh it built.
class NavMeshSurface final : public Component {
public:
    NavMeshSurface() = default;
    explicit NavMeshSurface(NavMeshBuildSettings settings) : settings(settings) {}

    NavMeshBuildSettings settings;

    // Builds again (after the static geometry changed); failures are logged and returned.
    Status build();

protected:
    void awake() override;
    void onDestroy() override;

private:
    bool built_ = false;
};

}  // namespace engine
