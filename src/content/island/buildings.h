// Buildings: the solids of a building kind (floor, walls with their doors and windows, inner walls,
// roof) and the building built into a scene with its furniture.
#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/island/layout.h"
#include "content/island/solids.h"

namespace engine {
class GameObject;
}

namespace content {

// The floor's top above the ground the building stands on (a small step at every door).
inline constexpr float kFloorRise = 0.15f;

struct BuildingSolids {
    std::vector<Solid> floor;
    std::vector<Solid> walls;
    std::vector<Solid> roof;
};

// The solids of a building in its own frame (origin on the ground at the footprint's middle, front
// facing +z). Walls are split around their openings; a gable roof rises over z with its ridge
// along x and filled gable ends.
BuildingSolids buildingSolids(const BuildingKind& kind);

// A building of the layout placed in the world: its kind, where its origin stands and its yaw.
struct BuildingPlacement {
    std::string name;  // "<town>.<kind><n>"
    std::string kindName;
    const BuildingKind* kind = nullptr;
    glm::vec3 origin{0.0f};
    float yaw = 0.0f;

    // World point of a point in the building's frame.
    glm::vec3 toWorld(glm::vec3 local) const;
    // Whether world (x, z) lies within the footprint grown by `margin` metres.
    bool covers(glm::vec2 point, float margin = 0.0f) const;
};

// Builds the building under `parent` (which stands at the world origin): a group object drawing
// its shell, with "Floor", "Wall" and "Roof" children colliding and its furniture.
engine::GameObject& buildBuilding(SolidMaker& maker, const BuildingPlacement& placement, engine::GameObject* parent);

}  // namespace content
