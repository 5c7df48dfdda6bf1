// Shared set-up for the physics and navigation tests: a fresh, quiet device per test and helpers
// that place colliders.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace engine::testing_physics {

class PhysicsTest : public ::testing::Test {
protected:
    PhysicsTest() {
        testing_support::keepMessages(device.log(), errors, {LogType::Error, LogType::Exception});
    }

    World& world() { return device.world(); }
    PhysicsWorld& physicsWorld() { return PhysicsWorld::of(device); }
    // Frames of `dt` seconds; the physics step runs at its fixed 0.02 s.
    void frames(int count, float dt = 0.02f) {
        for (int i = 0; i < count; ++i) device.step(dt);
    }

    GameObject& object(const std::string& name, glm::vec3 position, int layer = 0, GameObject* parent = nullptr) {
        GameObject& o = world().createObject(name, parent);
        o.transform().setPosition(position);
        o.setLayer(layer);
        return o;
    }
    BoxCollider& box(const std::string& name, glm::vec3 position, glm::vec3 size, int layer = 0) {
        return object(name, position, layer).addComponent<BoxCollider>(glm::vec3(0.0f), size);
    }
    // A static box whose top face is at y = top.
    BoxCollider& ground(glm::vec3 center, glm::vec3 size, float top = 0.0f) {
        GameObject& o = object("ground", {center.x, top - size.y * 0.5f, center.z});
        o.setStatic(true);
        return o.addComponent<BoxCollider>(glm::vec3(0.0f), size);
    }

    testing_support::TempDir dir;
    std::vector<std::string> errors;
    Device device{{.dataDir = dir.path(), .name = "test"}};
    Device::Scope in{device};
};

}  // namespace engine::testing_physics
