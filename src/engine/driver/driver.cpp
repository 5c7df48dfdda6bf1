// The headless driver: see driver.h.
#include "engine/driver/driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/time.h"
#include "engine/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Keeps one decimal, so (12.34, 5) reads "(12.3, 5.0)".
std::string pointText(glm::vec2 p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f)", static_cast<double>(p.x), static_cast<double>(p.y));
    return buffer;
}

// %g drops trailing zeros: 10.0 reads "10" and 0.5 reads "0.5".
std::string numberText(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
    return buffer;
}

// On an active object under a canvas that is shown.
bool shownOnScreen(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    const Canvas* canvas = object.getComponentInParent<Canvas>(true);
    return canvas && canvas->shown();
}

}  // namespace

// With the name Play and the parent Menu, messages read "Play" in "Menu", both in quotes; without
// a parent just "Play".
std::string Control::describe() const { return parent.empty() ? inQuotes(name) : inQuotes(name) + " in " + inQuotes(parent); }

// Keeps the device's address, so the device must outlive the driver. This frame function returns
// true each time, so a driver made this way does not report that the game stopped.
Driver::Driver(Device& device) : Driver(device, [stepped = &device] {
    stepped->step(kFrameTime);
    return true;
}) {}

Driver::Driver(Device& device, FrameFunction frame) : device_(device), frame_(std::move(frame)) {}

// A false from the frame function means no further frame can run; the actions hand this failure
// straight up. They close their own Device::Scope before coming here, since the frame function is
// responsible for what is current while it runs.
Status Driver::frame() {
    if (!frame_()) return Status::failure("the game stopped before the step was done");
    return Status::success();
}

// Collects objects by name whether shown or not, leaving that choice to find and isShown. Layouts
// are updated first, so positions read right after this call reflect the latest changes.
Status Driver::candidates(const Control& control, std::vector<GameObject*>& found) const {
    found.clear();
    Device::Scope in(device_);
    World& world = device_.world();
    updateLayouts(world);
    if (control.parent.empty()) {
        for (GameObject* o : world.objects())
            if (o->name() == control.name) found.push_back(o);
    } else {
        // Remembered apart from the matches, so that a wrong parent name and a wrong control name
        // give different messages.
        bool parentFound = false;
        for (GameObject* p : world.objects()) {
            if (p->name() != control.parent) continue;
            parentFound = true;
            for (GameObject* o : p->descendants())
                if (o->name() == control.name && std::find(found.begin(), found.end(), o) == found.end())
                    found.push_back(o);  // parents of the same name may nest
        }
        if (!parentFound) return Status::failure("no object named " + inQuotes(control.parent));
    }
    if (found.empty()) return Status::failure("no control named " + control.describe());
    return Status::success();
}

// Succeeds only when exactly one match is shown. Hidden namesakes do not count: with one "OK" in a
// closed dialog and one in an open dialog, the open one is returned. On failure found stays null.
Status Driver::find(const Control& control, GameObject*& found) const {
    found = nullptr;
    std::vector<GameObject*> named;
    if (Status s = candidates(control, named); !s) return s;
    std::vector<GameObject*> shown;
    for (GameObject* o : named)
        if (shownOnScreen(*o)) shown.push_back(o);
    if (shown.empty()) return Status::failure(control.describe() + " is not shown");
    if (shown.size() > 1)
        return Status::failure(std::to_string(shown.size()) + " controls named " + control.describe() +
                               " are shown; name a parent to say which");
    found = shown.front();
    return Status::success();
}

// Unlike find, several shown matches are no error here; one is enough for true.
Status Driver::isShown(const Control& control, bool& shown) const {
    shown = false;
    std::vector<GameObject*> named;
    // "Not shown" is an answer; an unknown control or parent is a mistake in the caller.
    if (Status s = candidates(control, named); !s) return s;
    for (GameObject* o : named)
        if (shownOnScreen(*o)) shown = true;
    return Status::success();
}

// Checked before pressing, so that a scene unable to react gives this message and not a puzzling
// one about a control that did not change.
Status Driver::needEventSystem() const {
    Device::Scope in(device_);
    if (!EventSystem::current()) return Status::failure("the scene has no event system to take presses");
    return Status::success();
}

// Tests that a press at the point would land on the object, without pressing. The screen's edges
// count as inside: on a screen 800 wide, x = 800 passes and 800.5 fails.
Status Driver::reachable(const GameObject& object, glm::vec2 point, const std::string& what) const {
    Device::Scope in(device_);
    const glm::ivec2 screen = input().screenSize();
    if (point.x < 0.0f || point.y < 0.0f || point.x > static_cast<float>(screen.x) || point.y > static_cast<float>(screen.y))
        return Status::failure(what + " is off screen at " + pointText(point));
    const auto hits = raycastUi(device_.world(), point);
    if (hits.empty()) return Status::failure("nothing can be pressed on " + what + " at " + pointText(point));
    const GameObject* top = hits.front().gameObject;
    // The topmost hit may be a child of the object, such as the label on a button; a hit outside
    // its hierarchy means something else would take the press.
    if (!top->transform().isChildOf(object.transform()))
        return Status::failure(what + " is covered by " + inQuotes(top->name()) + " at " + pointText(point));
    return Status::success();
}

// The shared first half of the press actions: finds the one shown control and checks that its
// centre can be pressed. No frame runs here, so the plain object pointer is still good when the
// caller takes its components.
Status Driver::aim(const Control& control, GameObject*& object, glm::vec2& point) const {
    if (Status s = find(control, object); !s) return s;
    if (Status s = needEventSystem(); !s) return s;
    Device::Scope in(device_);
    const RectTransform* rect = object->getComponent<RectTransform>();
    if (!rect) return Status::failure(control.describe() + " has no place on screen (no RectTransform)");
    point = rect->screenCenter();
    return reachable(*object, point, control.describe());
}

// Returns the lowest finger id not in use, so that a tap does not disturb touches already held.
// With fingers 0, 1 and 3 down, ids 0 and 1 are found taken and 2 is returned.
int Driver::freeFinger() const {
    Device::Scope in(device_);
    int id = 0;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (const Touch& t : input().touches())
            if (t.fingerId == id) taken = true;
        if (!taken) return id;
    }
    return id;
}

// Takes two frames, one that sees the finger down and one that sees it up; with both in the same
// frame there would be no frame with the finger held. Nothing is checked about the point, so
// callers make sure it is reachable first.
Status Driver::tap(glm::vec2 point) {
    const int finger = freeFinger();
    {
        Device::Scope in(device_);
        input().touchDown(finger, point);
    }
    if (Status s = frame(); !s) return s;
    {
        Device::Scope in(device_);
        input().touchUp(finger);
    }
    return frame();
}

Status Driver::press(const Control& control) {
    GameObject* object = nullptr;
    glm::vec2 point;
    if (Status s = aim(control, object, point); !s) return s;
    const Ref<Selectable> selectable(object->getComponent<Selectable>());
    // Read before the tap, because the press may itself disable or destroy the control. An object
    // without a Selectable counts as interactable.
    const bool interactable = !selectable || selectable->isInteractable();
    // The tap is made even when the control is not interactable, so the game sees what a player's
    // press would do; only then is the failure reported.
    if (Status s = tap(point); !s) return s;
    if (!interactable) return Status::failure(control.describe() + " is not interactable");
    return Status::success();
}

Status Driver::type(const Control& control, std::string_view text) {
    GameObject* object = nullptr;
    glm::vec2 point;
    if (Status s = aim(control, object, point); !s) return s;
    // Held as a Ref because the frames run by the tap may destroy the field; it is tested again
    // before its next use.
    const Ref<InputField> field(object->getComponent<InputField>());
    if (!field) return Status::failure(control.describe() + " is not an input field");
    if (!field->isInteractable()) {
        if (Status s = tap(point); !s) return s;
        return Status::failure(control.describe() + " is not interactable");
    }
    if (Status s = tap(point); !s) return s;
    // Text goes to whatever has the focus, so typing stops here if the tap did not give it to this
    // field.
    if (!field || !field->isFocused()) return Status::failure(control.describe() + " did not take the focus");
    {
        Device::Scope in(device_);
        // Typing an empty string would send nothing and leave the old text, hence a key press
        // instead.
        if (text.empty()) {
            input().keyDown(KeyCode::Backspace);  // clears the selected text
        } else {
            input().typeText(text);
        }
    }
    if (Status s = frame(); !s) return s;
    // Released only after the frame above has seen the key down. No further frame is run for the
    // release.
    if (text.empty()) {
        Device::Scope in(device_);
        input().keyUp(KeyCode::Backspace);
    }
    return Status::success();
}

Status Driver::setToggle(const Control& control, bool on) {
    GameObject* object = nullptr;
    glm::vec2 point;
    if (Status s = aim(control, object, point); !s) return s;
    const Ref<Toggle> toggle(object->getComponent<Toggle>());
    if (!toggle) return Status::failure(control.describe() + " is not a toggle");
    // Already as wanted, so no frame runs and no press is made. The checks in aim come first, so a
    // covered toggle still fails here.
    if (toggle->isOn() == on) return Status::success();
    if (Status s = tap(point); !s) return s;
    if (!toggle) return Status::failure(control.describe() + " was destroyed by the press");
    // Judged by the state after the tap; a refusal by the toggle for whatever reason shows up as
    // an unchanged value.
    if (toggle->isOn() != on)
        return Status::failure(control.describe() + " is still " + (on ? "off" : "on") +
                               (toggle->interactable() ? std::string() : " (it is not interactable)"));
    return Status::success();
}

// Does not use aim, since the point to press is the place of the value along the slider and not
// the control's centre.
Status Driver::setSlider(const Control& control, float value) {
    GameObject* object = nullptr;
    if (Status s = find(control, object); !s) return s;
    if (Status s = needEventSystem(); !s) return s;
    const Ref<Slider> slider(object->getComponent<Slider>());
    if (!slider) return Status::failure(control.describe() + " is not a slider");
    // Ordered by size, so a slider set up from 10 down to 0 accepts the same values as one from 0
    // to 10.
    const float lo = std::min(slider->minValue(), slider->maxValue());
    const float hi = std::max(slider->minValue(), slider->maxValue());
    // The isfinite test is needed for NaN, which would slip through both comparisons.
    if (!std::isfinite(value) || value < lo || value > hi)
        return Status::failure(numberText(value) + " is outside the range of " + control.describe() + " (" +
                               numberText(lo) + " to " + numberText(hi) + ")");
    glm::vec2 point;
    float pixels = 1.0f;
    {
        Device::Scope in(device_);
        point = slider->screenPointFor(value);
        // At least 1, so the division for the tolerance below cannot be by zero.
        if (const RectTransform* rect = object->getComponent<RectTransform>()) pixels = std::max(1.0f, rect->screenRect().size.x);
    }
    if (Status s = reachable(*object, point, control.describe()); !s) return s;
    const bool interactable = slider->isInteractable();
    if (Status s = tap(point); !s) return s;
    if (!interactable) return Status::failure(control.describe() + " is not interactable");
    if (!slider) return Status::failure(control.describe() + " was destroyed by the press");
    const float wanted = slider->wholeNumbers() ? roundHalfEven(value) : value;
    // The value one pixel stands for, which is as near as a press can be expected to come. A range
    // of 0 to 1 over 200 pixels allows a difference of 0.005; whole-number sliders must match
    // exactly.
    const float step = (hi - lo) / pixels;
    if (std::fabs(slider->value() - wanted) > (slider->wholeNumbers() ? 0.0f : step))
        return Status::failure(control.describe() + " went to " + numberText(slider->value()) + ", not " +
                               numberText(wanted));
    return Status::success();
}

// Chooses as a player would: a tap opens the list if it is closed, and a second tap takes the
// item.
Status Driver::setDropdown(const Control& control, int index) {
    GameObject* object = nullptr;
    glm::vec2 point;
    if (Status s = aim(control, object, point); !s) return s;
    const Ref<Dropdown> dropdown(object->getComponent<Dropdown>());
    if (!dropdown) return Status::failure(control.describe() + " is not a drop-down");
    const int count = static_cast<int>(dropdown->options().size());
    if (index < 0 || index >= count)
        return Status::failure(control.describe() + " has no option " + std::to_string(index) + " (it has " +
                               std::to_string(count) + ")");
    if (!dropdown->isExpanded()) {
        if (Status s = tap(point); !s) return s;
    }
    if (!dropdown) return Status::failure(control.describe() + " was destroyed by the press");
    if (!dropdown->isExpanded())
        return Status::failure(control.describe() + " did not open" +
                               (dropdown->interactable() ? std::string() : " (it is not interactable)"));
    // Must match the names the drop-down gives its list items. Index 2 with the text "<b>Hard</b>"
    // is looked up as "Item 2: Hard"; the index keeps options with equal text apart.
    const std::string itemName = "Item " + std::to_string(index) + ": " +
                                 stripRichText(dropdown->options()[static_cast<std::size_t>(index)].text);
    GameObject* item = nullptr;
    {
        Device::Scope in(device_);
        for (GameObject* o : dropdown->list()->descendants())
            if (o->name() == itemName) item = o;
    }
    if (!item) return Status::failure("the list of " + control.describe() + " has no " + inQuotes(itemName));
    glm::vec2 itemPoint;
    {
        Device::Scope in(device_);
        itemPoint = item->getComponent<RectTransform>()->screenCenter();
    }
    // The item is checked in its own right: one that is off screen or covered fails here, and the
    // list stays open.
    if (Status s = reachable(*item, itemPoint, inQuotes(itemName)); !s) return s;
    if (Status s = tap(itemPoint); !s) return s;
    // Choosing an option may close the screen that holds the drop-down, so its destruction at this
    // point counts as success, unlike after the opening tap.
    if (!dropdown) return Status::success();
    if (dropdown->value() != index)
        return Status::failure(control.describe() + " shows option " + std::to_string(dropdown->value()) + ", not " +
                               std::to_string(index));
    return Status::success();
}

// Accepts the text with or without its markup and takes the first match; a later option with the
// same text can be reached only by index. The press checks are left to the index version.
Status Driver::setDropdown(const Control& control, std::string_view optionText) {
    GameObject* object = nullptr;
    if (Status s = find(control, object); !s) return s;
    const Dropdown* dropdown = object->getComponent<Dropdown>();
    if (!dropdown) return Status::failure(control.describe() + " is not a drop-down");
    const auto& options = dropdown->options();
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i].text == optionText || stripRichText(options[i].text) == optionText)
            return setDropdown(control, static_cast<int>(i));
    return Status::failure(control.describe() + " has no option " + inQuotes(optionText));
}

// Needs the control to be shown but not reachable, so text under a covering panel can still be
// read.
Status Driver::readText(const Control& control, std::string& text) const {
    GameObject* object = nullptr;
    if (Status s = find(control, object); !s) return s;
    Device::Scope in(device_);
    // Comes before the labels, so that a field yields what was entered and not the text of some
    // label inside it.
    if (const InputField* field = object->getComponent<InputField>()) {
        text = field->text();
        return Status::success();
    }
    const Text* label = object->getComponent<Text>();
    if (!label) label = object->getComponentInChildren<Text>();
    if (!label) return Status::failure(control.describe() + " shows no text");
    text = label->plainText();
    return Status::success();
}

// The key stays down after the frame until releaseKey, so other actions can run while it is held.
// None and Count are refused because they are not keys.
Status Driver::holdKey(KeyCode key) {
    if (key == KeyCode::None || key == KeyCode::Count) return Status::failure("no such key");
    {
        Device::Scope in(device_);
        input().keyDown(key);
    }
    return frame();
}

Status Driver::releaseKey(KeyCode key) {
    if (key == KeyCode::None || key == KeyCode::Count) return Status::failure("no such key");
    {
        Device::Scope in(device_);
        input().keyUp(key);
    }
    return frame();
}

// Two frames: the key is down for the first and up for the second.
Status Driver::pressKey(KeyCode key) {
    if (Status s = holdKey(key); !s) return s;
    return releaseKey(key);
}

// A count of zero or less succeeds without running a frame.
Status Driver::waitFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        if (Status s = frame(); !s) return s;
    return Status::success();
}

Status Driver::waitSeconds(float seconds) {
    // Unscaled time is used, so a paused game does not stall the wait. The small allowance absorbs
    // rounding: 0.5 s at 0.1 s a frame should end after five frames, not run a sixth because the
    // sum fell a hair short.
    const double until = device_.time().unscaledTimeAsDouble() + static_cast<double>(seconds) - 1e-4;
    while (device_.time().unscaledTimeAsDouble() < until) {
        const double before = device_.time().unscaledTimeAsDouble();
        if (Status s = frame(); !s) return s;
        // Without this test, a frame function that leaves the clock still would keep the loop
        // going forever.
        if (device_.time().unscaledTimeAsDouble() <= before)
            return Status::failure("time does not advance: the frames take no time");
    }
    return Status::success();
}

// Checks once before any frame, so a condition already met costs no time and a timeout of 0 still
// gets one check. No device is made current for the check; one that needs it must enter a
// Device::Scope itself.
Status Driver::waitUntil(const std::function<Status()>& check, float timeoutSeconds) {
    const double start = device_.time().unscaledTimeAsDouble();
    Status last = check();
    while (!last) {
        const double before = device_.time().unscaledTimeAsDouble();
        // Tested after the latest check has failed, so a condition met by the last frame still
        // counts. The message carries that check's own error.
        if (before - start >= static_cast<double>(timeoutSeconds) - 1e-4)
            return Status::failure("gave up after " + numberText(timeoutSeconds) + " s: " + last.error());
        if (Status s = frame(); !s) return s;
        if (device_.time().unscaledTimeAsDouble() <= before)
            return Status::failure("time does not advance: the frames take no time");
        last = check();
    }
    return Status::success();
}

// Turns the condition into a Status check. With what as "loaded" and a timeout of 5, giving up
// reads "gave up after 5 s: not yet loaded".
Status Driver::waitUntil(const std::function<bool()>& condition, std::string_view what, float timeoutSeconds) {
    return waitUntil([&]() { return condition() ? Status::success() : Status::failure("not yet " + std::string(what)); },
                     timeoutSeconds);
}

}  // namespace engine
