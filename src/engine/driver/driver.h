// The headless driver: plays a device through its user interface the way a player does — finds
// controls by object name, taps them, types, waits — for tests and for scripted runs.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/input.h"
#include "engine/status.h"

namespace engine {

class Device;
class GameObject;

// A control by object name, optionally under a parent object of a given name (anywhere below it),
// for screens that share control names.
struct Control {
    Control() = default;
    Control(std::string objectName, std::string parentName = {})  // NOLINT: a name reads as a control
        : name(std::move(objectName)), parent(std::move(parentName)) {}
    Control(const char* objectName) : name(objectName) {}  // NOLINT

    std::string name;
    std::string parent;

    std::string describe() const;
};

// Every action goes through the device's input and event system: a press is a finger put down on
// the control's centre in one frame and lifted in the next, so the event system's ray cast decides
// what is hit, an uninteractable button ignores it, and a covered control cannot be pressed. The
// driver runs frames itself, through the frame function it was given.
//
// A control must be shown to be used: active, on a canvas that is shown, and the only shown object
// with that name (under the parent, when one is named). Failures say which control and why.
class Driver {
public:
    // Runs one frame; false when the run has to stop (the program is quitting).
    using FrameFunction = std::function<bool()>;
    static constexpr float kFrameTime = 1.0f / 60.0f;
    static constexpr float kDefaultTimeout = 10.0f;

    // Steps the device by kFrameTime per frame.
    explicit Driver(Device& device);
    Driver(Device& device, FrameFunction frame);

    Device& device() const { return device_; }

    // The shown object of that name.
    Status find(const Control& control, GameObject*& found) const;
    // Whether a control of that name is shown; an unknown control or parent is an error, not
    // "hidden".
    Status isShown(const Control& control, bool& shown) const;

    Status press(const Control& control);
    // Taps the input field and types `text` into it, replacing what it held (the field selects its
    // text when it takes the focus). The field stays active; press Return to submit.
    Status type(const Control& control, std::string_view text);
    Status setToggle(const Control& control, bool on);
    // Taps the slider where `value` lies; the value lands within one pixel's step of it (exactly,
    // for a slider of whole numbers).
    Status setSlider(const Control& control, float value);
    // Opens the drop-down and taps the option (by index, or by its text without markup).
    Status setDropdown(const Control& control, int index);
    Status setDropdown(const Control& control, std::string_view optionText);
    // The text the player reads on the control: an input field's text, the control's label, or the
    // first label inside it.
    Status readText(const Control& control, std::string& text) const;

    Status pressKey(KeyCode key);
    // A key put down (and kept down) or let go, then one frame.
    Status holdKey(KeyCode key);
    Status releaseKey(KeyCode key);
    // A finger put down at a screen point (pixels, origin lower-left) and lifted a frame later.
    Status tap(glm::vec2 point);

    Status frame();
    Status waitFrames(int frames);
    // Runs frames until `seconds` of frame time have passed.
    Status waitSeconds(float seconds);
    // Runs frames until `check` succeeds (checked first before any frame); on timeout the failure
    // carries the last reason `check` gave.
    Status waitUntil(const std::function<Status()>& check, float timeoutSeconds = kDefaultTimeout);
    Status waitUntil(const std::function<bool()>& condition, std::string_view what,
                     float timeoutSeconds = kDefaultTimeout);

private:
    // Every object of the control's name (under the parent); fails when there is none.
    Status candidates(const Control& control, std::vector<GameObject*>& found) const;
    // The control's object and the screen point a finger must land on, checked to be on screen and
    // not covered by anything.
    Status aim(const Control& control, GameObject*& object, glm::vec2& point) const;
    Status reachable(const GameObject& object, glm::vec2 point, const std::string& what) const;
    Status needEventSystem() const;
    int freeFinger() const;

    Device& device_;
    FrameFunction frame_;
};

}  // namespace engine
