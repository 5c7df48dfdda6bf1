// The input feed: SDL events as the engine's touches, pointer, keys, text and mouse motion, in
// drawable pixels with y up.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/device.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "frontend/input_sdl.h"
#include "support/temp_dir.h"

namespace frontend {
namespace {

using engine::KeyCode;
using engine::TouchPhase;

TEST(InputMapping, KeysGoByPosition) {
    // The pairs sample letters, digits, function keys, modifiers and arrows. Return is listed
    // twice because the main key and the keypad's Enter both give it, and Caps Lock checks that a
    // position without an engine key gives None.
    const struct {
        SDL_Scancode code;
        KeyCode key;
    } cases[] = {
        {SDL_SCANCODE_A, KeyCode::A},          {SDL_SCANCODE_W, KeyCode::W},
        {SDL_SCANCODE_Z, KeyCode::Z},          {SDL_SCANCODE_0, KeyCode::Alpha0},
        {SDL_SCANCODE_1, KeyCode::Alpha1},     {SDL_SCANCODE_9, KeyCode::Alpha9},
        {SDL_SCANCODE_F1, KeyCode::F1},        {SDL_SCANCODE_F12, KeyCode::F12},
        {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_KP_ENTER, KeyCode::Return},
        {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace}, {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
        {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
        {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RALT, KeyCode::RightAlt},
        {SDL_SCANCODE_UP, KeyCode::UpArrow},   {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},
        {SDL_SCANCODE_SPACE, KeyCode::Space},  {SDL_SCANCODE_TAB, KeyCode::Tab},
        {SDL_SCANCODE_CAPSLOCK, KeyCode::None},
    };
    for (const auto& c : cases) EXPECT_EQ(keyFromScancode(c.code), c.key) << SDL_GetScancodeName(c.code);

    // Every engine key is reached by exactly one position (the keypad's Enter aside).
    std::set<KeyCode> reached;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        if (code == SDL_SCANCODE_KP_ENTER) continue;
        const KeyCode key = keyFromScancode(static_cast<SDL_Scancode>(code));
        if (key == KeyCode::None) continue;
        // insert reports false for a key already in the set, so a second position for the same key
        // fails here with the key's name.
        EXPECT_TRUE(reached.insert(key).second) << "two positions give " << engine::keyName(key);
    }
    // One is taken off for None, which the loop skips. As no key was reached twice, an equal count
    // means no engine key is left without a position.
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(KeyCode::Count) - 1);
}

TEST(InputMapping, HighDpiWindowsReadInDrawablePixels) {
    const ScreenMapping hiDpi{{640, 360}, {1280, 720}};
    // The drawable is twice the window's size and y is turned over: x is 10 * 2 = 20 and y is 720
    // - 20 * 2 = 680.
    EXPECT_EQ(hiDpi.fromWindow(10.0f, 20.0f), glm::vec2(20.0f, 680.0f));
    EXPECT_EQ(hiDpi.fromWindow(0.0f, 360.0f), glm::vec2(0.0f, 0.0f)) << "the window's bottom-left is the origin";
    // Normalized y also runs down from the top: 0.25 * 1280 = 320 and (1 - 0.5) * 720 = 360.
    EXPECT_EQ(hiDpi.fromNormalized(0.25f, 0.5f), glm::vec2(320.0f, 360.0f));
    // Both values are held to the range 0 to 1 first: 2 becomes the right edge (1280) and -1 the
    // top edge (720).
    EXPECT_EQ(hiDpi.fromNormalized(2.0f, -1.0f), glm::vec2(1280.0f, 720.0f)) << "kept on screen";
    // A motion is a difference, so it is scaled and its y changes sign, but the screen height
    // plays no part.
    EXPECT_EQ(hiDpi.motion(3.0f, 4.0f), glm::vec2(6.0f, -8.0f));
    const ScreenMapping plain{{800, 600}, {800, 600}};
    EXPECT_EQ(plain.fromWindow(100.0f, 100.0f), glm::vec2(100.0f, 500.0f));
}

class InputFeedTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, not as listed here: the directory before
    // the device that takes its path, and the device's scope before engine::input() is called for
    // the feed.
    InputFeedTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "input"}), in(device), feed(engine::input()) {
        device.log().echoToStderr = false;
        feed.resize({{640, 360}, {1280, 720}});
    }

    engine::Input& input() { return engine::input(); }
    void frame() {
        // Tests hand events to the feed first and then call frame(), so beginFrame must keep what
        // was fed since the last step. The results are read after the step.
        feed.beginFrame();
        device.step(1.0f / 60.0f);
    }

    static SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        // The event is zeroed and just the scancode is filled in, with no keysym.sym, so the feed
        // has to go by position and not by the layout's character.
        e.key.keysym.scancode = code;
        e.key.repeat = repeat ? 1 : 0;
        return e;
    }
    static SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint32 mouse = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = which;
        e.button.x = x;
        e.button.y = y;
        // SDL marks the mouse events it makes from fingers with SDL_TOUCH_MOUSEID in this field;
        // the default of 0 is an ordinary mouse.
        e.button.which = mouse;
        return e;
    }
    static SDL_Event motion(int x, int y, int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        return e;
    }
    static SDL_Event text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copying at most size - 1 bytes into the zeroed event keeps the last byte as the
        // terminator, even when the text is too long.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }

    ::testing_support::TempDir dir;
    engine::Device device;
    engine::Device::Scope in;
    InputFeed feed;
};

TEST_F(InputFeedTest, TheScreenSizeIsInDrawablePixels) {
    // The size given to resize in the constructor counts at once; no frame has run yet.
    EXPECT_EQ(input().screenSize(), glm::ivec2(1280, 720));
}

TEST_F(InputFeedTest, TheLeftButtonIsATouchAndAMouseButton) {
    feed.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 50));
    frame();
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touches()[0].fingerId, InputFeed::kMouseFinger);
    EXPECT_EQ(input().touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input().touches()[0].position, glm::vec2(200.0f, 620.0f));
    EXPECT_TRUE(input().getMouseButtonDown(0));

    feed.handle(motion(110, 50, 10, 0));
    frame();
    EXPECT_EQ(input().touches()[0].phase, TouchPhase::Moved);
    // The 10 window pixels moved are 20 drawable ones.
    EXPECT_EQ(input().touches()[0].deltaPosition, glm::vec2(20.0f, 0.0f));

    feed.handle(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 50));
    frame();
    // A released touch is still listed for the frame it ends in, and is gone from the count by the
    // next one.
    EXPECT_EQ(input().touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(input().getMouseButtonUp(0));

    // The right button is a mouse button only; the mouse events SDL makes from fingers are skipped.
    feed.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10));
    feed.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10, SDL_TOUCH_MOUSEID));
    frame();
    EXPECT_EQ(input().touchCount(), 0);
    EXPECT_TRUE(input().getMouseButton(1));
    EXPECT_FALSE(input().getMouseButton(0));
}

TEST_F(InputFeedTest, KeysTextAndFingers) {
    feed.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W));
    feed.handle(key(SDL_KEYDOWN, SDL_SCANCODE_W, true));
    feed.handle(text("žluť 😀"));
    // SDL's finger ids can be any number. The feed hands out small ids in order of arrival, so 777
    // becomes 1 and 42 becomes 2.
    feed.handle(finger(SDL_FINGERDOWN, 777, 0.5f, 0.25f));
    feed.handle(finger(SDL_FINGERDOWN, 42, 0.0f, 1.0f));
    frame();
    EXPECT_TRUE(input().getKeyDown(KeyCode::W));
    EXPECT_EQ(input().inputString(), "žluť 😀");
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().touches()[0].fingerId, 1);
    EXPECT_EQ(input().touches()[0].position, glm::vec2(640.0f, 540.0f));
    EXPECT_EQ(input().touches()[1].fingerId, 2);
    EXPECT_EQ(input().touches()[1].position, glm::vec2(0.0f, 0.0f));

    feed.handle(finger(SDL_FINGERUP, 777, 0.5f, 0.25f));
    feed.handle(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));  // takes the lowest free id once 1 is free
    feed.handle(key(SDL_KEYUP, SDL_SCANCODE_W));
    frame();
    EXPECT_TRUE(input().getKeyUp(KeyCode::W));
    // Finger 777's end still holds id 1 in this frame, though finger 9 is already down. Its touch
    // shows under that id one frame later.
    EXPECT_EQ(input().touchOf(1)->phase, TouchPhase::Ended);
    frame();
    EXPECT_NE(input().touchOf(1), nullptr) << "finger 9 reuses id 1";
    EXPECT_EQ(input().touchOf(1)->position, glm::vec2(640.0f, 360.0f));
}

TEST_F(InputFeedTest, LockedCursorMovesWithoutTouching) {
    input().cursorLockState = engine::CursorLockMode::Locked;
    feed.handle(motion(320, 180, 5, -3));
    feed.handle(motion(320, 180, 1, 0));
    feed.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 180));
    frame();
    // Motions within a frame add up: (5 + 1, -3 + 0) = (6, -3), which doubled and with y turned is
    // (12, 6). The pointer's position stays the same throughout, so the sum must come from the
    // relative fields.
    EXPECT_EQ(input().mouseDelta(), glm::vec2(12.0f, 6.0f));
    EXPECT_EQ(input().touchCount(), 0);
    EXPECT_TRUE(input().getMouseButtonDown(0));
    frame();
    EXPECT_EQ(input().mouseDelta(), glm::vec2(0.0f)) << "motion counts in its own frame only";
}

TEST_F(InputFeedTest, TypedTextIsBoundedPerFrameAndNeverSplitsACharacter) {
    // Each text event holds up to 31 bytes; a long paste arrives as many events.
    std::string typed;
    for (std::size_t sent = 0; sent < InputFeed::kTextPerFrame + 200; sent += 30) {
        // 30 bytes fit in one event without cutting a character, so any cut found below was made
        // by the feed's own limit.
        feed.handle(text("ééééééééééééééé"));  // 15 two-byte characters
        typed += "ééééééééééééééé";
    }
    frame();
    const std::string got = input().inputString();
    EXPECT_LE(got.size(), InputFeed::kTextPerFrame);
    // With two-byte characters, stopping at a whole one gives up one byte at most.
    EXPECT_GE(got.size(), InputFeed::kTextPerFrame - 1);
    EXPECT_EQ(got.size() % 2, 0u) << "only whole characters";
    // What is kept is the start of the typed text, with no gap where an event was left out.
    EXPECT_EQ(typed.substr(0, got.size()), got);
    feed.handle(text("ok"));
    frame();
    // Text over the limit is dropped and not carried over, or it would come before this "ok".
    EXPECT_EQ(input().inputString(), "ok") << "the budget is per frame";
}

TEST_F(InputFeedTest, LosingFocusReleasesEverythingHeld) {
    feed.handle(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT));
    feed.handle(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10));
    feed.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f));
    frame();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feed.handle(focus);
    frame();
    // Losing focus acts as a release, so the key goes up in this frame without a KEYUP event.
    EXPECT_TRUE(input().getKeyUp(KeyCode::LeftShift));
    EXPECT_FALSE(input().getMouseButton(0));
    // The mouse's touch and the finger's are canceled, not ended, so that code acting on Ended
    // does not take the loss of focus for a finished tap.
    for (const engine::Touch& t : input().touches()) EXPECT_EQ(t.phase, TouchPhase::Canceled) << t.fingerId;
    // A release that comes after the window is back is not a second release.
    feed.handle(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT));
    frame();
    EXPECT_FALSE(input().getKeyUp(KeyCode::LeftShift));
}

}  // namespace
}  // namespace frontend
