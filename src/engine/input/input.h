// Input: the device's touches, pointer, keyboard, typed text, cursor and screen size, as game code
// reads them frame by frame, and the feed the front end or the headless driver writes them through.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

// One finger in one frame. Positions are screen pixels, origin at the lower-left corner, y up.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame; 0 in the frame it began
};

enum class KeyCode : std::uint16_t {
    None,
    Backspace, Tab, Return, Escape, Space, Delete,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// "Return", "A", "Alpha1", "F5"...: the enumerator's name. None for an unknown name.
KeyCode keyCodeFromName(std::string_view name);
std::string_view keyName(KeyCode key);

enum class CursorLockMode : std::uint8_t { None, Locked, Confined };

// Reading: everything a frame reads is fixed for the whole frame, so every component of frame N sees
// the same touches, keys and text.
//
// Feeding: the front end (or the driver, or a test) reports what happened as it happens — a finger
// down, a key up, typed text — between frames or during one. Each report shows from the next
// frame on. A press and its release reported before the same frame are spread over two frames (down
// in one, up in the next), so a quick tap is never lost.
//
// With simulateMouseWithTouches (on by default, as on a phone) the first touch also drives the
// pointer: its position, and button 0 held while the finger is down.
class Input {
public:
    static constexpr int kMouseButtons = 3;

    // --- reading -------------------------------------------------------------------------------
    const std::vector<Touch>& touches();
    int touchCount() { return static_cast<int>(touches().size()); }
    // The touch of a finger this frame, or null. Valid until the next frame.
    const Touch* touchOf(int fingerId);

    glm::vec2 mousePosition();
    // How far the mouse moved this frame, in pixels (x right, y up). While the cursor is locked the
    // pointer stays put and this is the only sign of the mouse moving.
    glm::vec2 mouseDelta();
    bool getMouseButton(int button);
    bool getMouseButtonDown(int button);  // went down this frame
    bool getMouseButtonUp(int button);    // went up this frame

    bool getKey(KeyCode key);      // held
    bool getKeyDown(KeyCode key);  // went down this frame
    bool getKeyUp(KeyCode key);    // went up this frame

    // Text typed this frame, UTF-8. Keys such as Return and Backspace come as keys, not as text.
    std::string inputString();

    // --- feeding -------------------------------------------------------------------------------
    // A finger already down ignores touchDown; unknown fingers ignore touchMove and touchUp.
    void touchDown(int fingerId, glm::vec2 position);
    void touchMove(int fingerId, glm::vec2 position);
    void touchUp(int fingerId);
    void touchCancel(int fingerId);
    void setMousePosition(glm::vec2 position);
    void moveMouse(glm::vec2 delta);
    void mouseButtonDown(int button);
    void mouseButtonUp(int button);
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    void typeText(std::string_view utf8);

    bool simulateMouseWithTouches = true;

    // --- screen and cursor (take effect at once) -----------------------------------------------
    glm::ivec2 screenSize() const { return screen_; }
    int screenWidth() const { return screen_.x; }
    int screenHeight() const { return screen_.y; }
    // Sizes below 1 pixel are refused.
    bool setScreenSize(int width, int height);

    CursorLockMode cursorLockState = CursorLockMode::None;
    bool cursorVisible = true;

private:
    enum class EventKind : std::uint8_t { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDelta, ButtonDown, ButtonUp, KeyDown, KeyUp, Text };
    struct FeedEvent {
        int frame;  // the first frame that sees it
        EventKind kind;
        int id = 0;  // finger, button or key
        glm::vec2 position{0.0f};
        std::string text;
    };
    struct Finger {
        Touch touch;
        glm::vec2 framePosition{0.0f};  // where it was at the start of the frame
    };

    int nowFrame() const;
    void feed(FeedEvent event);
    // Brings the frame view up to the device's current frame, applying what was fed for it.
    void sync();
    void beginFrame();
    // False when the event must wait for the next frame (a release of a press made in this one).
    bool apply(const FeedEvent& event);
    Finger* finger(int id);

    int frame_ = -1;  // the frame the view below shows
    std::vector<FeedEvent> pending_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touchView_;
    glm::vec2 mouse_{0.0f};
    glm::vec2 mouseDelta_{0.0f};
    std::array<bool, kMouseButtons> buttonHeld_{};
    std::array<bool, kMouseButtons> buttonDown_{};
    std::array<bool, kMouseButtons> buttonUp_{};
    static constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
    std::array<bool, kKeys> keyHeld_{};
    std::array<bool, kKeys> keyDown_{};
    std::array<bool, kKeys> keyUp_{};
    std::string text_;
    glm::ivec2 screen_{1920, 1080};
};

// The current device's input.
Input& input();

}  // namespace engine
