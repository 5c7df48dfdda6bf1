// SpawnPoints: see spawn_points.h.
#include "world/spawn_points.h"

#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/transform.h"

void SpawnPoints::awake() {
    std::vector<glm::vec3>& points = spawnPoints.get();
    // The list is static and outlives this component, so points from an earlier SpawnPoints on
    // this device are dropped before the children are read.
    points.clear();
    for (const engine::Transform* child : transform().children()) points.push_back(child->position());
    if (points.empty()) points.push_back(glm::vec3(0.0f));
}

glm::vec3 SpawnPoints::GetSpawnPoint() {
    const std::vector<glm::vec3>& points = spawnPoints.get();
    // Covers a call made before any awake has run; awake itself leaves at least one point.
    if (points.empty()) return glm::vec3(0.0f);
    return points[static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(points.size())))];
}
