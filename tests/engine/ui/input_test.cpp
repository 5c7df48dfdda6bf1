// Input: what each frame sees of the touches, keys, pointer and text fed between frames.
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include "engine/device.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Feeds touches, keys and text to a device's input and checks what the following frames report.
// Nothing fed is visible until step() runs a frame, and a press and release fed together are shown
// in two successive frames. State that lasts, such as a held key, stays from frame to frame, while
// down and up flags, movement and typed text belong to a single frame.
class InputTest : public ::testing::Test {
protected:
    InputTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "input-test"}), in(device) {
        device.log().echoToStderr = false;
    }
    void step() { device.step(1.0f / 60.0f); }

    ::testing_support::TempDir dir;
    // The order of the members matters: the device is given the path of dir, so dir must be built
    // before it and, as destruction runs backwards, outlive it. The scope in is built from the
    // device and goes first.
    Device device;
    Device::Scope in;
};

TEST_F(InputTest, AFingerGoesThroughItsPhasesOneFrameAtATime) {
    Input& input = engine::input();
    input.touchDown(3, {100.0f, 200.0f});
    EXPECT_TRUE(input.touches().empty());  // fed now, seen from the next frame
    step();
    ASSERT_EQ(input.touchCount(), 1);
    // touches() is indexed by position in the list, not by finger, so finger 3 is found at index
    // 0; touchOf looks up by finger number.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].deltaPosition, glm::vec2(0.0f));

    input.touchMove(3, {110.0f, 190.0f});
    input.touchMove(3, {130.0f, 180.0f});  // several moves in one frame add up
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // The delta runs from where the last frame left the finger to the latest point: (130, 180)
    // minus (100, 200).
    EXPECT_EQ(input.touches()[0].deltaPosition, glm::vec2(30.0f, -20.0f));
    EXPECT_EQ(input.mousePosition(), glm::vec2(130.0f, 180.0f));  // the first finger is the pointer
    EXPECT_TRUE(input.getMouseButton(0));

    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches()[0].deltaPosition, glm::vec2(0.0f));

    input.touchUp(3);
    step();
    // A lifted finger is still listed for one frame, as Ended, so that code reading touches can
    // see it go; the next frame drops it.
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(input.getMouseButtonUp(0));
    step();
    EXPECT_TRUE(input.touches().empty());
    EXPECT_EQ(input.touchOf(3), nullptr);
}

TEST_F(InputTest, AQuickTapIsSpreadOverTwoFrames) {
    Input& input = engine::input();
    input.touchDown(0, {5.0f, 5.0f});
    input.touchUp(0);
    input.keyDown(KeyCode::Return);
    input.keyUp(KeyCode::Return);
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_TRUE(input.getKeyDown(KeyCode::Return));
    // In the first frame the key counts as held although its release has already been fed; the
    // release shows in the second.
    EXPECT_TRUE(input.getKey(KeyCode::Return));
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_FALSE(input.getKeyDown(KeyCode::Return));
    EXPECT_TRUE(input.getKeyUp(KeyCode::Return));
    EXPECT_FALSE(input.getKey(KeyCode::Return));
}

TEST_F(InputTest, KeysWentDownOnlyInTheirFrameAndTextIsPerFrame) {
    Input& input = engine::input();
    input.keyDown(KeyCode::T);
    input.typeText("ab");
    input.typeText("c");
    step();
    EXPECT_TRUE(input.getKeyDown(KeyCode::T));
    // Text fed in several calls before a frame is joined in the order it came.
    EXPECT_EQ(input.inputString(), "abc");
    step();
    EXPECT_FALSE(input.getKeyDown(KeyCode::T));
    EXPECT_TRUE(input.getKey(KeyCode::T));  // still held
    EXPECT_EQ(input.inputString(), "");
    // Frames with nothing fed in between change nothing.
    step();
    step();
    EXPECT_TRUE(input.getKey(KeyCode::T));
    EXPECT_EQ(keyCodeFromName("Return"), KeyCode::Return);
    // An unknown name gives KeyCode::None rather than an error, so callers must check for it.
    EXPECT_EQ(keyCodeFromName("Enter"), KeyCode::None);
    EXPECT_EQ(keyName(KeyCode::F5), "F5");
}

TEST_F(InputTest, ScreenAndCursor) {
    Input& input = engine::input();
    EXPECT_EQ(input.screenSize(), glm::ivec2(1920, 1080));
    // A size with a zero side is refused, and the return value is how the caller learns of it.
    EXPECT_FALSE(input.setScreenSize(0, 100));
    EXPECT_TRUE(input.setScreenSize(800, 600));
    EXPECT_EQ(input.screenWidth(), 800);
    input.cursorLockState = CursorLockMode::Locked;
    input.cursorVisible = false;
    EXPECT_EQ(input.cursorLockState, CursorLockMode::Locked);
}

}  // namespace
}  // namespace engine
