// The character under the controls on one device: the touch-input state, walking, sprinting,
// jumping, falling, the speed entries and the look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "data/shared_statics.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "player/character_parts.h"
#include "player/mobile_input.h"
#include "player/perspective.h"
#include "player/player_fixture.h"

namespace game_test {
namespace {

// Fixture for a character standing on the ground under test-driven controls. frames() without a
// step advances 1/60 s each, so 60 frames are one second in the sums below.
class MovementTest : public SoloTest {
protected:
    MovementTest() {
        fpc = player->fpsControllerComponent.get();
        // The sensitivity is a shared value that scales the look. It is pinned to 5 because the
        // look test works out its degrees from it.
        run([] { *SensitivityHandler::sensitivity = 5.0f; });
        // The character may still be dropping onto its spawn point. Without this a test could
        // begin in the air, with a fall already being measured.
        settle();
    }
    // Fetches the device's own state inside run() but hands out a reference, so tests can read and
    // set it outside.
    MobileInput& input() {
        return *run([] { return &MobileInput::current(); });
    }
    // A button of the controls pressed (true) or let go, as the on-screen buttons do it.
    void button(bool MobileInput::*flag, bool value) {
        // Takes a pointer to the member so that one helper serves every button. SetButton drops a
        // press while a screen is open or input is disabled, but lets a release through.
        run([&] { MobileInput::current().SetButton(MobileInput::current().*flag, value); });
    }
    glm::vec3 at() { return player->transform().position(); }
    // Frames until the character stands on the ground again (at most `limit`).
    int settle(int limit = 600) {
        // Runs at least one frame, so a character just moved into the air is not taken as landed
        // on the old Grounded value. Grounded alone is not enough either: the fall must also have
        // been settled, which resets fallStartHeight. A result equal to the limit can mean it
        // never landed.
        int n = 0;
        do {
            frames(1);
        } while (++n < limit && !(fpc->Grounded && fpc->fallStartHeight == FirstPersonController::kNoFall));
        return n;
    }
    // Counts every landing sound so far, so callers compare the numbers before and after a
    // landing.
    int landings() {
        int n = 0;
        for (const engine::AudioPlay& p : run([] { return engine::nullAudioBackend(); })->played())
            if (p.clip == "jumpEnd") ++n;
        return n;
    }
    // Casts from 50 m above the point down to 50 m below it. The static mask keeps the character's
    // own body out of the way.
    float groundUnder(glm::vec3 p) {
        return run([&] {
            engine::RaycastHit hit;
            engine::physics().raycast(p + glm::vec3(0.0f, 50.0f, 0.0f), {0.0f, -1.0f, 0.0f}, hit, 100.0f,
                                      *LayerMasks::staticStuffMask);
            return hit.point.y;
        });
    }

    FirstPersonController* fpc = nullptr;
};

// There is no speeding up or slowing down: the first frame already has full speed, and the first
// frame after the release has none.
TEST_F(MovementTest, TheJoystickSetsTheSpeedInOneFrameAndItsReleaseStandsAtOnce) {
    const glm::vec3 start = at();
    input().SetMove({0.0f, 1.0f});
    frames(1);
    EXPECT_FLOAT_EQ(fpc->currentSpeed, fpc->MoveSpeed);
    EXPECT_EQ(fpc->walkingState, WalkingState::walking);
    frames(59);
    EXPECT_FLOAT_EQ(fpc->currentSpeed, fpc->MoveSpeed);
    const glm::vec3 forward = player->transform().forward();
    EXPECT_NEAR(glm::dot(at() - start, forward), 4.0f, 0.1f) << "a second at 4 m/s along the body's forward";
    input().SetMove({0.0f, 0.0f});
    frames(1);
    EXPECT_EQ(fpc->walkingState, WalkingState::standing);
    EXPECT_FLOAT_EQ(fpc->currentSpeed, 0.0f);
}

// The walking state follows the button, the speed follows the permission. With sprint pressed but
// not allowed, the character moves at 4 m/s and still counts as running.
TEST_F(MovementTest, SprintTakesTheSprintSpeedOnlyWhenAllowedButAlwaysReadsAsRunning) {
    struct Case {
        bool canSprint;
        bool sprint;
        float speed;
        WalkingState state;
    };
    for (const Case& c : {Case{true, true, 6.0f, WalkingState::running}, Case{false, true, 4.0f, WalkingState::running},
                          Case{true, false, 4.0f, WalkingState::walking}}) {
        fpc->canSprint = c.canSprint;
        button(&MobileInput::sprint, c.sprint);
        input().SetMove({0.0f, 1.0f});
        frames(2);
        EXPECT_FLOAT_EQ(fpc->currentSpeed, c.speed) << c.canSprint << c.sprint;
        EXPECT_EQ(fpc->walkingState, c.state) << c.canSprint << c.sprint;
        // Back to standing before the next case, so its speed and state come from its own input.
        input().SetMove({0.0f, 0.0f});
        button(&MobileInput::sprint, false);
        frames(2);
    }
}

TEST_F(MovementTest, WalkingUpTheSlopeOffAFlatKeepsTheCharacterOnTheGround) {
    // Turn to walk away from the flat's centre at (10, -5) or (-20, 15), into its sloping rim.
    const glm::vec3 start = at();
    // The start may be on either of two flats, told apart by the sign of x.
    const glm::vec3 centre = start.x > 0.0f ? glm::vec3(10.0f, 0.0f, -5.0f) : glm::vec3(-20.0f, 0.0f, 15.0f);
    run([&] { player->transform().setRotation(glm::quatLookAt(glm::vec3(0.0f, 0.0f, -1.0f), {0.0f, 1.0f, 0.0f})); });
    input().SetMove({0.0f, 1.0f});
    float lowest = 1e9f, highest = -1e9f;
    // Four seconds at 4 m/s are about 16 m, enough to pass the 12 m demanded below.
    for (int i = 0; i < 240; ++i) {
        frames(1);
        const glm::vec3 p = at();
        // Checked in every frame, because a character that hops down the slope could be back on
        // the ground by the end of the walk.
        EXPECT_LT(std::abs(p.y - groundUnder(p)), 0.35f) << "frame " << i;
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    }
    input().SetMove({0.0f, 0.0f});
    EXPECT_GT(glm::distance(glm::vec2(at().x, at().z), glm::vec2(centre.x, centre.z)), 12.0f);
    EXPECT_GT(highest - lowest, 0.2f) << "the walk left the level flat";
    EXPECT_EQ(player->health, 100) << "walking down a slope is no fall";
}

TEST_F(MovementTest, AHeldJumpJumpsOnceAndTheNextWaitsForTheTimeoutOnTheGround) {
    frames(10);  // past the landing's timeout
    button(&MobileInput::jump, true);
    frames(1);
    // The launch speed is sqrt(1.2 × 2 × 15) = 6 m/s. The same frame already applies gravity for
    // 1/60 s, which takes off 0.25 and leaves 5.75.
    EXPECT_NEAR(fpc->verticalVelocity, std::sqrt(1.2f * 2.0f * 15.0f) - 15.0f / 60.0f, 1e-4f);
    frames(8);  // clear of the ground sphere
    EXPECT_FALSE(fpc->Grounded);
    EXPECT_FALSE(input().jump) << "the flag is dropped while airborne";
    settle();
    // Held again on the landing frame: the jump waits for JumpTimeout on the ground.
    button(&MobileInput::jump, true);
    int waited = 0;
    // On the ground the vertical speed is not above zero, so the first positive value marks the
    // jump. The limit of 60 ends the loop if none comes.
    while (fpc->verticalVelocity <= 0.0f && waited < 60) {
        frames(1);
        ++waited;
    }
    // Six to eight frames are 0.1 to 0.13 s, which leaves a frame or so of play around the
    // timeout.
    EXPECT_GE(waited, 6);
    EXPECT_LE(waited, 8);
    button(&MobileInput::jump, false);
    settle();
    EXPECT_EQ(player->health, 100);
}

// Damage is three per metre, cut to a whole number, but short falls are free: 3.9 m only makes the
// sound, 5 m costs 15 and 8 m costs 24 and breaks a bone.
TEST_F(MovementTest, LandingsHurtByTheHeightFallenCappedAtAByteAndBreakBonesFromTheirThreshold) {
    struct Case {
        float above;  // the fall's start above the landing
        int health;
        bool sound;
        bool broken;
    };
    const Case cases[] = {
        {0.15f, 100, false, false}, {-3.0f, 100, false, false},  // landing above the start is no fall
        {3.9f, 100, true, false},   {5.0f, 85, true, false},      // 15 damage, armour ignored
        {8.0f, 76, true, true},
    };
    int broken = 0;
    run([&] { fpc->OnBrokenBone.add([&] { ++broken; }); });
    for (const Case& c : cases) {
        run([&] {
            player->setHealth(100);
            player->SetArmor(80);
            player->gameObject().getComponent<EffectManager>()->ClearAllEffects();
            // Sets the start of the fall and calls OnLanded directly, so the height is exact and
            // no frame of real falling blurs it.
            fpc->fallStartHeight = at().y + c.above;
            const int before = landings();
            const int brokenBefore = broken;
            fpc->OnLanded();
            EXPECT_EQ(player->health, c.health) << c.above;
            EXPECT_EQ(landings() > before, c.sound) << c.above;
            EXPECT_EQ(broken > brokenBefore, c.broken) << c.above;
            const engine::IntArray& effects = player->gameObject().getComponent<EffectManager>()->activeEffects;
            // The list is tested for being empty first, since back() on an empty one is undefined.
            EXPECT_EQ(!effects.empty() && effects.back() == 6, c.broken) << c.above;
            EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
        });
    }
    // 300 damage is capped at 255 (as a byte it would have been 44): the fall kills.
    run([&] {
        player->setHealth(100);
        // 100 m give 300. The difference matters here: 255 kills a character with 100 health,
        // while a wrapped 44 would leave it alive with 56.
        fpc->fallStartHeight = at().y + 100.0f;
        fpc->OnLanded();
    });
    EXPECT_FALSE(player->alive);
    // 85.5 × 3 = 256.5 is over the cap, while 84.9 × 3 = 254.7 lies just under it and is cut to
    // 254, not rounded up.
    EXPECT_EQ(FirstPersonController::fallDamage(85.5f), 255);
    EXPECT_EQ(FirstPersonController::fallDamage(84.9f), 254);
}

TEST_F(MovementTest, ARealFallFromTenMetresHurtsAndTheFallSpeedIsCapped) {
    run([&] { player->transform().setPosition(at() + glm::vec3(0.0f, 10.0f, 0.0f)); });
    settle();
    // Ten metres should cost 30. The bounds allow 28 to 30, as the measured height can fall
    // slightly short of the full drop.
    EXPECT_LT(player->health, 100 - 27);
    EXPECT_GT(player->health, 100 - 31);

    // From high up the fall stops accelerating at 53 m/s downwards (and gravity stays downwards).
    run([&] {
        player->setHealth(100);
        player->transform().setPosition(at() + glm::vec3(0.0f, 400.0f, 0.0f));
    });
    // Five seconds at 15 m/s² would give 75 m/s, well over the cap of 53. The drop by then is
    // under 200 m, so the character is still falling when the speed is read.
    frames(300);
    EXPECT_FLOAT_EQ(fpc->verticalVelocity, -fpc->maxVerticalVelocity);
}

// The start height belongs to the life that began the fall. If it were kept, landing at a lower
// spawn point would be charged as a fall from up there.
TEST_F(MovementTest, DyingInMidAirAndRespawningLowerCountsNoFall) {
    run([&] { player->transform().setPosition(at() + glm::vec3(0.0f, 30.0f, 0.0f)); });
    frames(20);
    // Makes sure a fall is really being measured; otherwise the reset checked below would prove
    // nothing.
    ASSERT_NE(fpc->fallStartHeight, FirstPersonController::kNoFall);
    run([&] { player->setHealth(0); });  // dies and is put at a spawn point
    EXPECT_EQ(fpc->fallStartHeight, FirstPersonController::kNoFall);
    EXPECT_EQ(fpc->verticalVelocity, 0.0f);
    run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
    settle();
    EXPECT_EQ(player->health, 100);
}

// Each change works out the speeds again from the scene's values plus all entries, and only then
// applies the lower limit of 2. Undoing an entry on the clamped result would drift: 2 + 2 would
// give 4 where the scene says 3.
TEST_F(MovementTest, SpeedEntriesAddOnceAndComeOffInAnyOrderToTheSceneSpeeds) {
    run([&] {
        engine::GameObject& o = game.device().world().createObject("Legs");
        auto& legs = o.addComponent<FirstPersonController>();
        // The scene speeds are set before SpeedMultipliers joins the object, since they are the
        // base that removing the entries must lead back to.
        legs.MoveSpeed = 3.0f;
        legs.SprintSpeed = 5.0f;
        auto& speeds = o.addComponent<SpeedMultipliers>();
        speeds.AddMultiplier("fever", -2.0f);
        // The same name a second time changes nothing: walking is 3 - 2 = 1, raised to 2, and
        // sprinting 5 - 2 = 3, not 1.
        speeds.AddMultiplier("fever", -2.0f);
        EXPECT_FLOAT_EQ(legs.MoveSpeed, 2.0f);
        EXPECT_FLOAT_EQ(legs.SprintSpeed, 3.0f);
        // Removing a name that was never added leaves the other entry alone.
        speeds.RemoveMultiplier("speed_boost");
        EXPECT_EQ(speeds.entries.size(), 1u);
        speeds.AddMultiplier("broken_bone", -2.0f);
        EXPECT_FLOAT_EQ(legs.MoveSpeed, 2.0f) << "clamped";
        EXPECT_FLOAT_EQ(legs.SprintSpeed, 2.0f) << "1 clamped";
        speeds.RemoveMultiplier("fever");
        EXPECT_FLOAT_EQ(legs.MoveSpeed, 2.0f) << "3 - 2 - 0 clamped";
        EXPECT_FLOAT_EQ(legs.SprintSpeed, 3.0f);
        speeds.RemoveMultiplier("broken_bone");
        EXPECT_FLOAT_EQ(legs.MoveSpeed, 3.0f);
        EXPECT_FLOAT_EQ(legs.SprintSpeed, 5.0f);
        speeds.SetSprintAbility(false);
        EXPECT_FALSE(legs.canSprint);
    });
}

// The jump speed is the root of height × -2 × gravity, so that product must not be negative or
// NaN. 1.2 with +15 gives -36 and is refused; 2 with -10 gives 40 and is kept, as is a height of
// 0, which simply means no jump.
TEST_F(MovementTest, AJumpHeightOrGravityWithNoJumpSpeedIsRefusedWhenTheSceneLoads) {
    struct Case {
        float height, gravity;
        bool refused;
    };
    for (const Case& c : {Case{1.2f, 15.0f, true}, Case{-1.0f, -15.0f, true}, Case{1.0f, NAN, true},
                          Case{2.0f, -10.0f, false}, Case{0.0f, -15.0f, false}}) {
        // Throws away errors from earlier cases, so the check at the end sees only this one's.
        game.takeErrors();
        run([&] {
            engine::GameObject& o = game.device().world().createObject("Legs");
            o.setActive(false);  // set up as a scene sets it, woken afterwards
            auto& legs = o.addComponent<FirstPersonController>();
            legs.JumpHeight = c.height;
            legs.Gravity = c.gravity;
            o.setActive(true);
            // Both values fall back together, even if only one was wrong, so the pair is known to
            // give a jump speed.
            EXPECT_EQ(legs.JumpHeight, c.refused ? 1.2f : c.height) << c.height << " " << c.gravity;
            EXPECT_EQ(legs.Gravity, c.refused ? -15.0f : c.gravity) << c.height << " " << c.gravity;
            EXPECT_TRUE(std::isfinite(std::sqrt(legs.JumpHeight * -2.0f * legs.Gravity)));
            game.device().world().destroy(o);
        });
        EXPECT_EQ(anyContains(game.takeErrors(), "no jump speed"), c.refused) << c.height << " " << c.gravity;
    }
}

TEST_F(MovementTest, TheLookTurnsTheBodyAndPitchesTheCameraWithinItsLimits) {
    const glm::quat body = player->transform().rotation();
    // The squared length is 0.05² + 0.05² = 0.005, under the threshold, so such a small movement
    // is ignored entirely.
    input().look = {0.05f, 0.05f};  // squared length below 0.01
    frames(1);
    EXPECT_EQ(player->transform().rotation(), body);
    EXPECT_EQ(fpc->rotationX, 0.0f);

    input().look = {60.0f, 0.0f};  // 60 × 5 × 0.2 / 60 = 1 degree a frame
    frames(1);
    EXPECT_NEAR(glm::degrees(glm::angle(glm::inverse(body) * player->transform().rotation())), 1.0f, 1e-3f);

    struct Case {
        float look;
        float limit;
    };
    for (const Case& c : {Case{100000.0f, 90.0f}, Case{-100000.0f, -90.0f}}) {
        // Far beyond the limit in a single frame, over 1600 degrees, so the pitch has to be
        // clamped and cannot merely be wrapped round.
        input().look = {0.0f, c.look};
        frames(3);
        EXPECT_FLOAT_EQ(fpc->rotationX, c.limit);
        // Turns the camera's forward axis by its local rotation: at +90 degrees its y is -1, at
        // -90 it is +1.
        const glm::vec3 down = fpc->_mainCamera->localRotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        EXPECT_NEAR(down.y, -c.limit / 90.0f, 1e-4f) << "positive pitch looks down";
    }
    // While a screen is open the look does nothing.
    run([&] { canvas().AddActiveScreen("inventory"); });
    // The pitch stands at -90 from the last case, and the look below would move it away from that
    // limit, so an unchanged value shows the look was really ignored.
    const float pitch = fpc->rotationX;
    input().look = {60.0f, 60.0f};
    frames(2);
    EXPECT_EQ(fpc->rotationX, pitch);
    input().look = {0.0f, 0.0f};
}

// Releases must pass, or a button held while a screen opens would stay pressed after it closes.
TEST_F(MovementTest, AnOpenScreenStopsASprintLockedCharacterAndBlocksPressesButNotReleases) {
    button(&MobileInput::sprint, true);
    input().SetMove({0.0f, 1.0f});
    frames(2);
    ASSERT_EQ(fpc->walkingState, WalkingState::running);
    run([&] { canvas().AddActiveScreen("inventory"); });
    frames(2);
    EXPECT_EQ(fpc->walkingState, WalkingState::standing);
    EXPECT_FLOAT_EQ(fpc->currentSpeed, 0.0f);

    button(&MobileInput::jump, true);
    EXPECT_FALSE(input().jump) << "a press while a screen is open";
    button(&MobileInput::sprint, false);
    EXPECT_FALSE(input().sprint) << "a release always gets through";
    // The joystick value is stored even now; it is the controller that keeps the character
    // standing while the screen is open.
    input().SetMove({1.0f, 0.0f});
    EXPECT_EQ(input().move, glm::vec2(1.0f, 0.0f)) << "the joystick is not a button";
    run([&] { canvas().RemoveActiveScreen("inventory"); });

    // A second gate next to the open screens, with the same effect on presses. The same press goes
    // through once it is lifted.
    input().enabled = false;  // the chat is typed in
    button(&MobileInput::reload, true);
    EXPECT_FALSE(input().reload);
    input().enabled = true;
    button(&MobileInput::reload, true);
    EXPECT_TRUE(input().reload);
}

// ResetInput leaves two things alone: the aim request and the enabled switch. Only the character's
// departure clears the aim as well.
TEST_F(MovementTest, ResettingTheInputClearsAllButTheAimRequestAndLeavingClearsThatToo) {
    MobileInput& in = input();
    in.move = {0.0f, 1.0f};
    in.look = {3.0f, 4.0f};
    for (bool* flag : {&in.jump, &in.sprint, &in.inventory, &in.interact, &in.perspective, &in.reload, &in.pose, &in.aim,
                       &in.primaryAction, &in.secondaryAction})
        *flag = true;
    in.ResetInput();
    EXPECT_EQ(in.move, glm::vec2(0.0f));
    EXPECT_EQ(in.look, glm::vec2(0.0f));
    const std::vector<bool> flags{in.jump, in.sprint, in.inventory, in.interact, in.perspective,
                                  in.reload, in.pose, in.primaryAction, in.secondaryAction};
    // The aim flag is left out of these nine on purpose and checked by itself.
    EXPECT_EQ(flags, std::vector<bool>(9, false));
    EXPECT_TRUE(in.aim);
    EXPECT_TRUE(in.enabled);

    // Set again because the reset has just cleared it; otherwise the check after the character
    // leaves could not fail.
    in.sprint = true;
    run([&] { game.device().world().destroy(player->gameObject()); });  // the character leaves
    frames(1);
    EXPECT_FALSE(in.aim);
    EXPECT_FALSE(in.sprint);
}

}  // namespace
}  // namespace game_test
