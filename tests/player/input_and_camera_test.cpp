// The desktop key mapping through the driver's key steps, the pose, and first and third person on
// one device.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "content/layers.h"
#include "data/game_settings.h"
#include "data/save/player_profile.h"
#include "engine/animation/animator.h"
#include "engine/driver/driver.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "engine/ui/input_field.h"
#include "net/client.h"
#include "player/character_parts.h"
#include "player/desktop_input.h"
#include "player/inventory.h"
#include "player/mobile_input.h"
#include "player/perspective.h"
#include "player/player_fixture.h"

namespace game_test {
namespace {

using engine::KeyCode;

// Drives one solo character through two input paths and checks what reaches it. Key steps go
// through the driver, while on-screen buttons are set straight on MobileInput by button(), where a
// later frame reads them. Engine state is mostly touched inside run(), and the helpers return
// references to live objects, so a test sees changes made by the frames in between.
class CharacterTest : public SoloTest {
protected:
    // The frames run here, after every member is built, so each test body starts with a settled
    // character.
    CharacterTest() { frames(30); }  // stands on the ground
    MobileInput& input() {
        // The lambda hands back an address, so the caller gets the live input and not a copy of
        // it.
        return *run([] { return &MobileInput::current(); });
    }
    // Whether the inventory screen is open; it is closed again for what follows.
    bool inventoryOpened() {
        // The flag is read before the screen is closed, so the answer is the state the key left
        // behind. Asking has a side effect: a second call in a row finds the screen closed.
        return run([] {
            InventoryManager& inventory = *InventoryManager::instance->get();
            const bool open = inventory.inventoryActive;
            inventory.setInventoryActive(false);
            return open;
        });
    }
    // A button of the controls pressed (true) or let go, as the on-screen buttons do it.
    void button(bool MobileInput::*flag, bool value) {
        // The member pointer is resolved on the current input inside run(), so one helper serves
        // any bool flag, such as pose, sprint or perspective.
        run([&] { MobileInput::current().SetButton(MobileInput::current().*flag, value); });
    }
    template <class T>
    T& part() {
        // The player must carry a T, since the result is dereferenced without a check.
        return *player->gameObject().getComponent<T>();
    }
    FirstPersonController& legs() { return *player->fpsControllerComponent; }
    // Initialised after the SoloTest base, whose game it needs, and before the constructor body
    // runs its frames.
    engine::Driver driver{game.device()};
};

TEST_F(CharacterTest, EveryHeldKeyHoldsItsOwnInputAndLettingGoReleasesIt) {
    struct Case {
        KeyCode key;
        // Asked while the key is still down.
        std::function<bool(const MobileInput&)> held;
    };
    // The inner lambda copies v, because the outer call has returned by the time the check runs.
    // Exact comparison works here, as a single key gives whole components.
    auto moving = [](glm::vec2 v) { return [v](const MobileInput& in) { return in.move == v; }; };
    // The two Shift entries also demand a zero move, so a sprint key that moved the character as
    // well would fail.
    const Case cases[] = {
        {KeyCode::W, moving({0.0f, 1.0f})},          {KeyCode::UpArrow, moving({0.0f, 1.0f})},
        {KeyCode::S, moving({0.0f, -1.0f})},         {KeyCode::DownArrow, moving({0.0f, -1.0f})},
        {KeyCode::A, moving({-1.0f, 0.0f})},         {KeyCode::LeftArrow, moving({-1.0f, 0.0f})},
        {KeyCode::D, moving({1.0f, 0.0f})},          {KeyCode::RightArrow, moving({1.0f, 0.0f})},
        {KeyCode::LeftShift, [](const MobileInput& in) { return in.sprint && in.move == glm::vec2(0.0f); }},
        {KeyCode::RightShift, [](const MobileInput& in) { return in.sprint && in.move == glm::vec2(0.0f); }},
    };
    for (const Case& c : cases) {
        const std::string name(engine::keyName(c.key));
        ASSERT_TRUE(driver.holdKey(c.key));
        EXPECT_TRUE(c.held(input())) << name;
        ASSERT_TRUE(driver.releaseKey(c.key));
        // Both inputs are checked after every release, whichever key it was, so nothing left over
        // can make the next case pass.
        EXPECT_EQ(input().move, glm::vec2(0.0f)) << name;
        EXPECT_FALSE(input().sprint) << name;
    }
    // Two keys at once: the joystick's rule, length 1.
    ASSERT_TRUE(driver.holdKey(KeyCode::W));
    ASSERT_TRUE(driver.holdKey(KeyCode::D));
    // W and D add up to (1, 1), whose length is about 1.414; divided by it, each component is
    // 0.7071.
    EXPECT_NEAR(input().move.x, 0.7071f, 1e-4f);
    EXPECT_NEAR(input().move.y, 0.7071f, 1e-4f);
    // With S added, W and S sum to zero and D alone remains. Its length is 1 already, so the
    // result is exactly (1, 0).
    ASSERT_TRUE(driver.holdKey(KeyCode::S));
    EXPECT_EQ(input().move, glm::vec2(1.0f, 0.0f)) << "opposite keys cancel";
    // All three are let go so that the jump below starts from a character without movement input.
    for (KeyCode k : {KeyCode::W, KeyCode::D, KeyCode::S}) ASSERT_TRUE(driver.releaseKey(k));

    // Space jumps: the character leaves the ground.
    const float y = player->transform().position().y;
    ASSERT_TRUE(driver.holdKey(KeyCode::Space));
    ASSERT_TRUE(driver.waitFrames(5));
    EXPECT_GT(player->transform().position().y, y + 0.2f);
    ASSERT_TRUE(driver.releaseKey(KeyCode::Space));
}

TEST_F(CharacterTest, EveryPressedKeyRaisesItsOwnRequest) {
    // Both listeners below count into these by reference, so they must outlive the key presses.
    int chats = 0, menus = 0;
    run([&] {
        DesktopInput& desk = *DesktopInput::instance->get();
        desk.OnChatKey.add([&] { ++chats; });
        desk.OnMenuKey.add([&] { ++menus; });
    });
    struct Case {
        KeyCode key;
        std::function<bool()> done;
    };
    // Each check also rules out its neighbours: E must not raise reload or the inventory, and
    // Return must not count as a menu key. V expects 3 because the character starts in first
    // person. Tab is judged by the open screen, and inventoryOpened() closes it again before
    // Return and Escape are tried.
    const Case cases[] = {
        {KeyCode::C, [&] { return part<PoseManager>().currentPose == PlayerPose::crouch; }},
        {KeyCode::V, [&] { return *run([] { return &*PerspectiveManager::perspective; }) == 3; }},
        {KeyCode::E, [&] { return input().interact && !input().reload && !input().inventory; }},
        {KeyCode::R, [&] { return input().reload && !input().interact && !input().inventory; }},
        {KeyCode::Tab, [&] { return inventoryOpened() && !input().interact && !input().reload; }},
        {KeyCode::Return, [&] { return chats == 1 && menus == 0; }},
        {KeyCode::Escape, [&] { return chats == 0 && menus == 1; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(driver.pressKey(c.key));
        EXPECT_TRUE(c.done()) << engine::keyName(c.key);
        // Requests stay raised until something reads them, so they are lowered by hand between
        // cases.
        input().interact = input().reload = input().inventory = false;
        // Without this reset the Escape case, which wants chats == 0, would still see the 1 from
        // Return.
        chats = menus = 0;
    }
    // The mouse: left held fires, right asks to aim.
    run([] { engine::input().mouseButtonDown(0); });
    ASSERT_TRUE(driver.frame());
    EXPECT_TRUE(input().primaryAction);
    EXPECT_FALSE(input().aim);
    // Both changes fall in the same frame: firing must end with its button while aiming begins.
    run([] {
        engine::input().mouseButtonUp(0);
        engine::input().mouseButtonDown(1);
    });
    ASSERT_TRUE(driver.frame());
    EXPECT_FALSE(input().primaryAction);
    EXPECT_TRUE(input().aim);
    // Firing follows the button, but aim is a request: letting go of the right button does not
    // take it back.
    run([] { engine::input().mouseButtonUp(1); });
    ASSERT_TRUE(driver.frame());
    EXPECT_TRUE(input().aim) << "a request waits for its reader";
}

TEST_F(CharacterTest, TheMouseLooksOnlyWithTheCursorLockedWhilePlaying) {
    auto lock = [&] { return run([] { return engine::input().cursorLockState; }); };
    EXPECT_EQ(lock(), engine::CursorLockMode::Locked);
    // The expected look is ten times the movement with y turned round: 3 becomes 30 and 2 becomes
    // -20.
    run([] { engine::input().moveMouse({3.0f, 2.0f}); });
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(input().look, glm::vec2(30.0f, -20.0f)) << "mouse up looks up";

    // Any name on the list of active screens will do here; no inventory screen is opened. The
    // cursor is released on the next frame, and the look of the earlier movement must not linger.
    run([&] { canvas().AddActiveScreen("inventory"); });
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(lock(), engine::CursorLockMode::None);
    EXPECT_EQ(input().look, glm::vec2(0.0f));
    run([&] { canvas().RemoveActiveScreen("inventory"); });
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(lock(), engine::CursorLockMode::Locked);

    // The game scene going (back to the menu) frees the pointer.
    run([&] { game.device().world().destroy(DesktopInput::instance->get()->gameObject()); });
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(lock(), engine::CursorLockMode::None);
    EXPECT_TRUE(run([] { return engine::input().cursorVisible; }));
}

TEST_F(CharacterTest, ADeadCharacterFreesThePointer) {
    ASSERT_TRUE(driver.frame());
    // Locked is confirmed first, so that the None below can be put down to the lost health.
    EXPECT_EQ(run([] { return engine::input().cursorLockState; }), engine::CursorLockMode::Locked);
    run([&] { player->setHealth(0); });
    ASSERT_TRUE(driver.frame());
    EXPECT_EQ(run([] { return engine::input().cursorLockState; }), engine::CursorLockMode::None);
}

TEST_F(CharacterTest, KeysTypedIntoAFocusedTextFieldNeitherMoveNorPress) {
    run([&] {
        // The field is a child of the canvas object and takes the focus at once, before any key is
        // sent.
        engine::GameObject& o = game.device().world().createObject("ChatLine", &canvas().gameObject());
        o.addComponent<engine::InputField>().activateInputField();
    });
    // The key steps themselves succeed; it is the character that must ignore them. W would
    // otherwise move it and C would make it crouch.
    ASSERT_TRUE(driver.holdKey(KeyCode::W));
    ASSERT_TRUE(driver.pressKey(KeyCode::C));
    EXPECT_EQ(input().move, glm::vec2(0.0f));
    EXPECT_EQ(part<PoseManager>().currentPose, PlayerPose::stand);
    EXPECT_EQ(run([] { return engine::input().cursorLockState; }), engine::CursorLockMode::None);
    ASSERT_TRUE(driver.releaseKey(KeyCode::W));
}

TEST_F(CharacterTest, CrouchingSlowsUntilStandingAndStandingRestoresTheSpeedsExactly) {
    PoseManager& pose = part<PoseManager>();
    // Copies of the speeds before any crouch, to compare with later, as legs() returns the live
    // controller.
    const float walk = legs().MoveSpeed, sprint = legs().SprintSpeed;
    std::vector<PlayerPose> heard;
    run([&] { pose.OnPoseChange.add([&](PlayerPose p) { heard.push_back(p); }); });
    auto animatorPose = [&] { return player->gameObject().getComponent<engine::Animator>()->getInteger("Pose"); };

    button(&MobileInput::pose, true);
    // One frame takes the request: the pose changes and the flag is lowered again, so a held value
    // does not toggle twice.
    frames(1);
    EXPECT_EQ(pose.currentPose, PlayerPose::crouch);
    EXPECT_FALSE(input().pose);
    EXPECT_FLOAT_EQ(legs().MoveSpeed, walk - 2.0f);
    EXPECT_EQ(animatorPose(), 1);
    button(&MobileInput::pose, true);
    frames(1);
    // Compared exactly and not within a tolerance. Taking 2 off and adding it back could leave a
    // rounding error that grows with each crouch.
    EXPECT_EQ(legs().MoveSpeed, walk);
    EXPECT_EQ(legs().SprintSpeed, sprint);
    EXPECT_EQ(animatorPose(), 0);

    // The pose button with sprint held: crouched for the frame, standing on the next.
    button(&MobileInput::sprint, true);
    button(&MobileInput::pose, true);
    frames(1);
    EXPECT_EQ(pose.currentPose, PlayerPose::crouch);
    frames(1);
    EXPECT_EQ(pose.currentPose, PlayerPose::stand);
    button(&MobileInput::sprint, false);
    // The character already stands, so this call must add no fifth entry to the list below. The
    // four entries are two from the pose button and two from the crouch that sprint ended.
    run([&] { pose.SetPose(PlayerPose::stand); });
    EXPECT_EQ(heard, (std::vector<PlayerPose>{PlayerPose::crouch, PlayerPose::stand, PlayerPose::crouch, PlayerPose::stand}))
        << "setting the pose in force raises nothing";

    // Dying crouched stands up without the crouching entry.
    run([&] {
        pose.SetPose(PlayerPose::crouch);
        player->setHealth(0);
    });
    EXPECT_EQ(pose.currentPose, PlayerPose::stand);
    EXPECT_EQ(legs().MoveSpeed, walk);
    // An entry left behind would keep slowing the character even though its pose says stand.
    EXPECT_TRUE(legs().gameObject().getComponent<SpeedMultipliers>()->entries.empty());
}

TEST_F(CharacterTest, ASavedCrouchRestoredAtSpawnReachesAListenerOfThatFrame) {
    // As the spawn does: a character made over the network and its saved pose set at once, before
    // any of its parts has had a frame; a listener subscribes in that same frame.
    std::vector<PlayerPose> heard;
    // Everything happens in one run() call, so no frame can pass between making the character and
    // subscribing to it.
    PoseManager* pose = run([&] {
        engine::GameObject* made = net::Client::current().instantiate("pref_playerGO", player->transform().position(),
                                                                     glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        PoseManager* p = made->getComponent<PoseManager>();
        // The pose is set before the listener is added, so an event raised on the spot would be
        // missed. It has to reach the listener later, and exactly once.
        p->SetPose(PlayerPose::crouch);
        p->OnPoseChange.add([&](PlayerPose to) { heard.push_back(to); });
        return p;
    });
    frames(2);
    EXPECT_EQ(heard, std::vector<PlayerPose>{PlayerPose::crouch});
    // The slower speed must arrive along with the event.
    EXPECT_FLOAT_EQ(pose->fpsControl->MoveSpeed, 2.0f);
}

TEST_F(CharacterTest, SwitchingToThirdPersonAndBackPutsTheBodyBackUnderThePlayer) {
    PerspectiveManager& eyes = part<PerspectiveManager>();
    engine::Transform& gfx = *eyes.playerGfx;
    // The place of the body under the player, copied before it is detached; both values must come
    // back exactly.
    const glm::vec3 local = gfx.localPosition();
    const glm::quat turn = gfx.localRotation();
    std::vector<int> heard;
    run([&] { eyes.OnPerspSwitch.add([&](int p) { heard.push_back(p); }); });

    button(&MobileInput::perspective, true);
    // The player walks during the 20 frames, so a detached body that merely stayed where it was
    // would fall behind.
    input().SetMove({0.0f, 1.0f});
    frames(20);
    EXPECT_FALSE(input().perspective);
    EXPECT_TRUE(eyes.tpsCam->activeSelf());
    EXPECT_FALSE(eyes.fpsCam->activeSelf());
    EXPECT_EQ(gfx.parent(), nullptr) << "the body moves on its own in third person";
    EXPECT_LT(glm::distance(gfx.position(), player->transform().position()), 1.0f) << "and follows the player";
    input().SetMove({0.0f, 0.0f});
    // The results are checked with no frame in between: switching back has to reattach the body
    // and restore its place at once.
    run([&] { eyes.switchPerspective(); });
    EXPECT_EQ(gfx.parent(), &player->transform());
    EXPECT_EQ(gfx.localPosition(), local);
    EXPECT_EQ(gfx.localRotation(), turn);
    // Listeners get the number of the perspective: 3 for third person and 1 for first.
    EXPECT_EQ(heard, (std::vector<int>{3, 1}));
    EXPECT_EQ(*run([] { return &*PerspectiveManager::perspective; }), 1);

    // A character that goes while in third person takes its detached body with it.
    run([&] { eyes.switchPerspective(); });
    ASSERT_EQ(gfx.parent(), nullptr);
    // The body is no longer a child of the player here, so destroying the player's object does not
    // reach it through the hierarchy. It is looked up by name afterwards, because gfx refers to an
    // object that should be gone.
    run([&] { game.device().world().destroy(player->gameObject()); });
    frames(1);
    EXPECT_EQ(game.object("PlayerGFX"), nullptr);
}

TEST_F(CharacterTest, TheThirdPersonCameraStandsInFrontOfAWallButNotTooCloseToThePlayer) {
    PerspectiveManager& eyes = part<PerspectiveManager>();
    run([&] { eyes.switchPerspective(); });
    // Time for the camera to settle, as its resting place is the reference for every distance
    // below.
    frames(30);
    TPSCameraScript& camera = *eyes.tpsCameraScript;
    const glm::vec3 free = camera.transform().position();
    const glm::vec3 pivot = camera.pivot->position();
    // Unit vector from the pivot to the camera, so that a distance along it is in world units.
    const glm::vec3 back = glm::normalize(free - pivot);
    struct Case {
        float wallAt;    // along the pivot-to-camera line
        bool byFrames;   // the test as the frames run it (followed: the player's feet), or at once
                         // with the pivot itself as the followed position
        float expected;  // the camera's distance from the pivot
    };
    // 0.25 in front of the wall; but 0.15 from the followed position is too close, so 0.5 from it.
    for (const Case& c : {Case{2.0f, true, 1.75f}, Case{0.4f, false, 0.5f}}) {
        engine::GameObject* wall = run([&] {
            engine::GameObject& w = game.device().world().createObject("Wall");
            w.setLayer(content::kLayerStatic);
            // The box is 0.1 thick, so its centre lies half of that further out. For wallAt 2.0
            // the centre is at 2.05 and the face towards the pivot at 2.0.
            w.transform().setPosition(pivot + back * (c.wallAt + 0.05f));
            // Turns the box's thin z axis along the camera line, so that its 10 by 10 side blocks
            // the view.
            w.transform().setRotation(glm::quatLookAt(back, {0.0f, 1.0f, 0.0f}));
            w.addComponent<engine::BoxCollider>().setSize({10.0f, 10.0f, 0.1f});
            // The second case tests the wall without running a frame, so the new placement is
            // handed to physics here.
            engine::physics().syncTransforms();
            return &w;
        });
        if (c.byFrames) {
            // Four frames in a row contain a multiple of three wherever the frame count stands.
            frames(4);  // the test runs every third frame
        } else {
            run([&] { camera.wallTest(pivot); });
        }
        EXPECT_NEAR(glm::distance(camera.transform().position(), pivot), c.expected, 0.02f) << c.wallAt;
        // Each case removes its wall and waits for the camera to return, which is why pivot and
        // back can be computed once for both.
        run([&] { game.device().world().destroy(*wall); });
        frames(4);
        EXPECT_LT(glm::distance(camera.transform().position(), free), 0.05f) << "back without the wall";
    }
}

TEST_F(CharacterTest, TheWallTestRunsEverySeventhFrameInLowEndModeAndAZeroPeriodEveryFrame) {
    PerspectiveManager& eyes = part<PerspectiveManager>();
    // Set before the switch, so that the camera takes its period with the mode already on. The
    // setting is static and is put back at the end of the test.
    run([] { *GameSettings::potatoMode = true; });
    run([&] { eyes.switchPerspective(); });
    frames(1);
    EXPECT_EQ(eyes.tpsCameraScript->collisionCheckPeriod, 7);
    // The period divides the frame count, so zero needs its own handling; passing means getting
    // through these frames.
    eyes.tpsCameraScript->collisionCheckPeriod = 0;
    frames(3);  // no division by zero
    run([] { *GameSettings::potatoMode = false; });
}

}  // namespace
}  // namespace game_test
