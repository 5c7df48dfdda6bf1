// Input: the frame view of touches, pointer, keys and text, built from what was fed. See input.h.
#include "engine/input/input.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/device.h"
#include "engine/time.h"

namespace engine {

namespace {

// Turns events reported at any moment into a view that holds still for a whole frame. The feed
// methods only queue events, stamped with the frame after the current one. The first read in a
// frame goes through sync, which steps the view forward, clears the previous frame's edges and
// applies the due events in order. An event that would hide an earlier edge stays queued, with its
// successors on the same finger, button or key. The readers then answer from the arrays and touch
// list that sync left behind.
constexpr std::string_view kKeyNames[] = {
    "None",
    "Backspace", "Tab", "Return", "Escape", "Space", "Delete",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
};
// This checks the count only. The order must also follow KeyCode, because an enumerator's value is
// its index here: Alpha0 is 17 and A is 27.
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(KeyCode::Count), "one name per key");

DeviceLocal<Input> gInput;

bool ended(const Touch& touch) { return touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled; }

}  // namespace

KeyCode keyCodeFromName(std::string_view name) {
    // Starts past "None", since that name and an unknown one give the same result.
    for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view keyName(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    // KeyCode::Count equals the table size, so it falls outside and reads as "None".
    return i < std::size(kKeyNames) ? kKeyNames[i] : kKeyNames[0];
}

Input& input() { return gInput.get(); }

int Input::nowFrame() const { return Device::current().time().frameCount(); }

void Input::feed(FeedEvent event) {
    // Overwrites the 0 the callers pass. An event fed during frame 5 is due in frame 6, so code
    // that has already read frame 5 is not contradicted.
    event.frame = nowFrame() + 1;
    pending_.push_back(std::move(event));
}

void Input::touchDown(int fingerId, glm::vec2 position) { feed({0, EventKind::TouchDown, fingerId, position, {}}); }
void Input::touchMove(int fingerId, glm::vec2 position) { feed({0, EventKind::TouchMove, fingerId, position, {}}); }
void Input::touchUp(int fingerId) { feed({0, EventKind::TouchUp, fingerId, {}, {}}); }
void Input::touchCancel(int fingerId) { feed({0, EventKind::TouchCancel, fingerId, {}, {}}); }
void Input::setMousePosition(glm::vec2 position) { feed({0, EventKind::MouseMove, 0, position, {}}); }
// The event's position field carries an offset here, which apply adds up instead of storing.
void Input::moveMouse(glm::vec2 delta) { feed({0, EventKind::MouseDelta, 0, delta, {}}); }
void Input::mouseButtonDown(int button) {
    // The button number later indexes the button arrays with no further check, so it has to be
    // refused here.
    if (button >= 0 && button < kMouseButtons) feed({0, EventKind::ButtonDown, button, {}, {}});
}
void Input::mouseButtonUp(int button) {
    if (button >= 0 && button < kMouseButtons) feed({0, EventKind::ButtonUp, button, {}, {}});
}
void Input::keyDown(KeyCode key) {
    if (key != KeyCode::None && key != KeyCode::Count) feed({0, EventKind::KeyDown, static_cast<int>(key), {}, {}});
}
void Input::keyUp(KeyCode key) {
    if (key != KeyCode::None && key != KeyCode::Count) feed({0, EventKind::KeyUp, static_cast<int>(key), {}, {}});
}
void Input::typeText(std::string_view utf8) {
    if (!utf8.empty()) feed({0, EventKind::Text, 0, {}, std::string(utf8)});
}

bool Input::setScreenSize(int width, int height) {
    if (width < 1 || height < 1) return false;
    screen_ = {width, height};
    return true;
}

// The pointer goes into fingers_, so adding or erasing a finger invalidates it. A finger lifted in
// this frame is still found.
Input::Finger* Input::finger(int id) {
    for (Finger& f : fingers_)
        if (f.touch.fingerId == id) return &f;
    return nullptr;
}

void Input::beginFrame() {
    // Must come before the loop, which resets phases: an ended touch is shown for one frame and is
    // recognised here by its phase. Held flags and the mouse position carry over.
    std::erase_if(fingers_, [](const Finger& f) { return ended(f.touch); });
    for (Finger& f : fingers_) {
        f.framePosition = f.touch.position;
        f.touch.phase = TouchPhase::Stationary;
        f.touch.deltaPosition = glm::vec2(0.0f);
    }
    buttonDown_.fill(false);
    buttonUp_.fill(false);
    keyDown_.fill(false);
    keyUp_.fill(false);
    text_.clear();
    mouseDelta_ = glm::vec2(0.0f);
}

bool Input::apply(const FeedEvent& e) {
    // A press and a release seen in one frame: the state flag and its "went down" flag.
    auto press = [](bool& held, bool& down, bool& up) {
        // A repeated press is consumed without a second "went down" edge.
        if (held) return true;
        if (up) return false;  // released earlier in this frame: press again next frame
        held = down = true;
        return true;
    };
    auto release = [](bool& held, bool& down, bool& up) {
        if (!held) return true;
        if (down) return false;  // pressed in this frame: release next frame
        held = false;
        up = true;
        return true;
    };
    const auto key = static_cast<std::size_t>(e.id);
    switch (e.kind) {
        case EventKind::TouchDown: {
            // A finger still down swallows the event. One lifted in this frame keeps its entry
            // until the next beginFrame, so the new touch waits for the id to be free.
            if (Finger* f = finger(e.id)) return !ended(f->touch);  // lifted in this frame: wait
            fingers_.push_back(Finger{Touch{e.id, TouchPhase::Began, e.position, glm::vec2(0.0f)}, e.position});
            return true;
        }
        case EventKind::TouchMove: {
            Finger* f = finger(e.id);
            if (!f || ended(f->touch)) return true;
            f->touch.position = e.position;
            // A touch that began in this frame keeps Began and a zero delta; only its position
            // follows the move.
            if (f->touch.phase != TouchPhase::Began) {
                // Measured from the start of the frame, so several moves add up: from x 10 to 12
                // and then 15 gives 5, and a return to 10 reads as Stationary.
                f->touch.deltaPosition = e.position - f->framePosition;
                f->touch.phase = f->touch.deltaPosition == glm::vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
            return true;
        }
        case EventKind::TouchUp:
        case EventKind::TouchCancel: {
            Finger* f = finger(e.id);
            if (!f || ended(f->touch)) return true;
            // Lifting now would overwrite Began before anyone saw it, so the lift waits one frame.
            if (f->touch.phase == TouchPhase::Began) return false;
            f->touch.deltaPosition = f->touch.position - f->framePosition;
            f->touch.phase = e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
        }
        case EventKind::MouseMove: mouse_ = e.position; return true;
        case EventKind::MouseDelta: mouseDelta_ += e.position; return true;
        case EventKind::ButtonDown: return press(buttonHeld_[key], buttonDown_[key], buttonUp_[key]);
        case EventKind::ButtonUp: return release(buttonHeld_[key], buttonDown_[key], buttonUp_[key]);
        case EventKind::KeyDown: return press(keyHeld_[key], keyDown_[key], keyUp_[key]);
        case EventKind::KeyUp: return release(keyHeld_[key], keyDown_[key], keyUp_[key]);
        case EventKind::Text: text_ += e.text; return true;
    }
    return true;
}

void Input::sync() {
    const int now = nowFrame();
    // The first read in a frame does the work; later reads in that frame find the view current.
    if (now <= frame_) return;
    while (frame_ < now) {
        // Frames in which nothing was fed look alike: go straight to the next one that has news.
        const int firstDue = pending_.empty() ? now : pending_.front().frame;
        // With the view at 3, the next event due in 6 and now at 10, this goes to 6, then on to 10
        // if nothing was put off. The lower bound guarantees progress.
        frame_ = std::clamp(firstDue, frame_ + 1, now);
        beginFrame();
        // Once one event of a finger, button or key waits, the later ones of the same wait behind it.
        std::set<std::pair<int, int>> waiting;
        // The first number keeps finger 1, button 1 and key 1 from blocking one another. Pointer
        // moves and text share a channel that apply never refuses.
        auto channel = [](const FeedEvent& e) {
            switch (e.kind) {
                case EventKind::TouchDown: case EventKind::TouchMove: case EventKind::TouchUp: case EventKind::TouchCancel:
                    return std::pair{0, e.id};
                case EventKind::ButtonDown: case EventKind::ButtonUp: return std::pair{1, e.id};
                case EventKind::KeyDown: case EventKind::KeyUp: return std::pair{2, e.id};
                default: return std::pair{3, 0};
            }
        };
        std::vector<FeedEvent> later;
        for (FeedEvent& e : pending_) {
            if (e.frame <= frame_) {
                const auto c = channel(e);
                // Down, up, down of a key, all due in frame 6, show as down in 6, up in 7 and down
                // in 8. Without the waiting check, the second down would meet a held key in frame
                // 6 and be swallowed.
                if (!waiting.contains(c) && apply(e)) continue;
                if (c.first != 3) waiting.insert(c);
                // Redating keeps pending_ sorted by frame, which reading the due frame from its
                // front relies on.
                e.frame = frame_ + 1;
            }
            later.push_back(std::move(e));
        }
        pending_ = std::move(later);
    }
    touchView_.clear();
    for (const Finger& f : fingers_) touchView_.push_back(f.touch);
    // Runs after all events, so a touch overrides a fed mouse position. Once the last finger is
    // gone, the pointer stays where it was.
    if (simulateMouseWithTouches && !fingers_.empty()) mouse_ = fingers_.front().touch.position;
}

const std::vector<Touch>& Input::touches() {
    sync();
    return touchView_;
}

const Touch* Input::touchOf(int fingerId) {
    for (const Touch& t : touches())
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

glm::vec2 Input::mousePosition() {
    sync();
    return mouse_;
}

glm::vec2 Input::mouseDelta() {
    sync();
    return mouseDelta_;
}

bool Input::getMouseButton(int button) {
    if (button < 0 || button >= kMouseButtons) return false;
    sync();
    // While a touch is in view it replaces the fed state of button 0. In the frame the finger
    // lifts, this is false and getMouseButtonUp is true.
    if (button == 0 && simulateMouseWithTouches && !touchView_.empty()) return !ended(touchView_.front());
    return buttonHeld_[static_cast<std::size_t>(button)];
}

bool Input::getMouseButtonDown(int button) {
    if (button < 0 || button >= kMouseButtons) return false;
    sync();
    if (button == 0 && simulateMouseWithTouches && !touchView_.empty())
        return touchView_.front().phase == TouchPhase::Began;
    return buttonDown_[static_cast<std::size_t>(button)];
}

bool Input::getMouseButtonUp(int button) {
    if (button < 0 || button >= kMouseButtons) return false;
    sync();
    if (button == 0 && simulateMouseWithTouches && !touchView_.empty()) return ended(touchView_.front());
    return buttonUp_[static_cast<std::size_t>(button)];
}

bool Input::getKey(KeyCode key) {
    sync();
    // The range test must precede the indexing. None reads as not held, since keyDown refuses it.
    return key < KeyCode::Count && keyHeld_[static_cast<std::size_t>(key)];
}

bool Input::getKeyDown(KeyCode key) {
    sync();
    return key < KeyCode::Count && keyDown_[static_cast<std::size_t>(key)];
}

bool Input::getKeyUp(KeyCode key) {
    sync();
    return key < KeyCode::Count && keyUp_[static_cast<std::size_t>(key)];
}

std::string Input::inputString() {
    sync();
    return text_;
}

}  // namespace engine
