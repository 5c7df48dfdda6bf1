// The human body on the player and the ragdoll: a skeleton of named bones the renderer's parts
// follow, standing 1.8 m tall, with the top slot on the torso and arms and the bottom on the legs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/body.h"
#include "content/player_prefab.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace content {
namespace {

struct BodyCase {
    const char* prefab;
    const char* body;  // the object holding the body renderer
};

class BodyTest : public ::testing::TestWithParam<BodyCase> {
protected:
    BodyTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "body-test"}), in(device) {
        device.log().echoToStderr = false;
        registerPlayerPrefabs(device.prefabs());
    }

    ::testing_support::TempDir dir;
    engine::Device device;
    engine::Device::Scope in;
};

TEST_P(BodyTest, ACopyStandsOnItsOwnSkeletonWithTopAndBottomSlotsOnTorsoAndLegs) {
    engine::GameObject* copy = device.prefabs().instantiate(GetParam().prefab, {3.0f, 10.0f, -2.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(copy, nullptr);
    engine::Transform* body = copy->transform().find(GetParam().body);
    ASSERT_NE(body, nullptr);
    engine::Renderer* renderer = body->gameObject().getComponent<engine::Renderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh(), nullptr);

    // Every bone is the copy's own, found by its name.
    ASSERT_EQ(renderer->bones.size(), kBoneCount);
    for (std::size_t i = 0; i < kBoneCount; ++i) {
        ASSERT_TRUE(renderer->bones[i]) << i;
        EXPECT_EQ(renderer->bones[i]->name(), boneName(static_cast<Bone>(i)));
        EXPECT_TRUE(renderer->bones[i]->transform().isChildOf(body->gameObject().transform())) << i;
    }
    EXPECT_EQ(&renderer->bones[static_cast<std::size_t>(Bone::Head)]->transform().parent()->gameObject(),
              renderer->bones[static_cast<std::size_t>(Bone::Spine)].get());

    // Standing at the copy's feet, as tall as the character's capsule.
    const engine::Bounds bounds = renderer->worldBounds();
    EXPECT_NEAR(bounds.min().y, 10.0f, 0.03f);
    EXPECT_NEAR(bounds.max().y, 11.8f, 0.05f);
    EXPECT_NEAR(bounds.center.x, 3.0f, 0.05f);

    std::map<int, std::set<std::string>> bonesBySlot;
    for (const engine::MeshPart& part : renderer->mesh()->parts())
        bonesBySlot[part.materialSlot].insert(boneName(static_cast<Bone>(part.bone)));
    EXPECT_EQ(bonesBySlot[kTopSlot], (std::set<std::string>{"Spine", "LeftArm", "RightArm"}));
    EXPECT_EQ(bonesBySlot[kBottomSlot], (std::set<std::string>{"Hips", "LeftUpLeg", "LeftLeg", "RightUpLeg", "RightLeg"}));
    EXPECT_EQ(bonesBySlot[kSkinSlot], (std::set<std::string>{"Head", "LeftForeArm", "RightForeArm"}));

    const auto& materials = renderer->sharedMaterials();
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_NE(materials[kTopSlot]->color(), materials[kBottomSlot]->color());
    EXPECT_NE(materials[kSkinSlot]->color(), materials[kTopSlot]->color());
}

INSTANTIATE_TEST_SUITE_P(PlayerAndRagdoll, BodyTest, ::testing::Values(BodyCase{"pref_playerGO", "PlayerGFX"},
                                                                    BodyCase{"pref_humanRagdoll", "RagdollGFX"}));

}  // namespace
}  // namespace content
