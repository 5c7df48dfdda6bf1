// SpawnPoints: where a character is placed for the first time and after each death.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/device.h"

// The scene's spawn points are the children of this component's object: their world positions in
// child order, taken when the component is created. An object without children gives one point,
// the world origin.
class SpawnPoints : public engine::Component {
public:
    static inline engine::DeviceLocal<std::vector<glm::vec3>> spawnPoints;

    // One of the points, chosen uniformly at random (the origin while no point is known).
    static glm::vec3 GetSpawnPoint();

protected:
    void awake() override;
};
