// A character moved by its owner's keys in a room: the other devices' copies walk and crouch too.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/driver/driver.h"
#include "engine/transform.h"
#include "player/character_parts.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

// Follows one walk from three sides: alice's own character under pressed and held keys, its copy
// on bob's device and, at the end, its copy on the host. The driver presses keys on alice's device
// alone, while its frame callback pumps the room so that the copies receive what she does.
TEST_F(RoomTest, AClientWalksAndCrouchesUnderItsKeysAndAnotherClientSeesItsCopyDoSo) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    pump(30);  // both stand on the ground
    PlayerController* alice = a.own();
    PlayerController* seen = b.copyOf(alice);
    ASSERT_NE(seen, nullptr);
    const glm::vec3 start = alice->transform().position();

    engine::Driver keys(a.device(), [this] {
        pump(1);
        return true;
    });
    // C works as a toggle: this press makes her crouch, and the same press further down stands her
    // up again.
    ASSERT_TRUE(keys.pressKey(engine::KeyCode::C));
    ASSERT_TRUE(keys.holdKey(engine::KeyCode::W));
    ASSERT_TRUE(keys.waitFrames(60));
    EXPECT_EQ(alice->gameObject().getComponent<PoseManager>()->currentPose, PlayerPose::crouch);
    EXPECT_FLOAT_EQ(alice->fpsControllerComponent->currentSpeed, 2.0f) << "the crouching speed";
    // At speed 2, 60 frames (one second at 60 frames a second) cover about 2 units; 1.8 leaves
    // room for getting under way.
    EXPECT_GT(glm::distance(alice->transform().position(), start), 1.8f);
    EXPECT_EQ(seen->walkingState, WalkingState::walking);
    EXPECT_EQ(seen->gameObject().getComponent<engine::Animator>()->getInteger("Pose"), 1);
    EXPECT_LT(glm::distance(seen->transform().position(), alice->transform().position()), 0.5f) << "the copy walks too";

    ASSERT_TRUE(keys.releaseKey(engine::KeyCode::W));
    ASSERT_TRUE(keys.pressKey(engine::KeyCode::C));
    ASSERT_TRUE(keys.waitFrames(30));
    EXPECT_EQ(seen->walkingState, WalkingState::standing);
    EXPECT_EQ(seen->gameObject().getComponent<engine::Animator>()->getInteger("Pose"), 0);
    // Much tighter than the 0.5 allowed in mid-walk, because a copy may trail a moving character
    // but must catch up once she stands still.
    EXPECT_LT(glm::distance(seen->transform().position(), alice->transform().position()), 0.01f);
    EXPECT_EQ(h.copyOf(alice)->gameObject().getComponent<engine::Animator>()->getInteger("Pose"), 0);
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
