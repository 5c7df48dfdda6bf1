// The headless driver: finding controls by name, pressing, typing, setting values and waiting, all
// through the event system as a player would.
#include "engine/driver/driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/time.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Two screens of a menu, as sibling canvases under one parent, with a button of the same name on
// each.
class DriverTest : public UiTest {
protected:
    // The host screen is hidden by disabling its Canvas while its object stays in place, so its
    // controls exist but are not shown. That is what lets the tests tell a hidden control from an
    // unknown one.
    DriverTest() {
        mainScreen = &makeElement(*canvas, "MainScreen", {}, {1920.0f, 1080.0f});
        mainScreen->addComponent<Canvas>();
        hostScreen = &makeElement(*canvas, "HostScreen", {}, {1920.0f, 1080.0f});
        hostScreen->addComponent<Canvas>().setEnabled(false);

        play = &makeControl<Button>(*mainScreen, "Play", {0.0f, 200.0f});
        label(play->gameObject(), "<b>Play</b>");
        host = &makeControl<Button>(*mainScreen, "Host", {0.0f, 100.0f});
        makeControl<Button>(*mainScreen, "Back", {-700.0f, -400.0f});
        makeControl<Button>(*hostScreen, "Back", {-700.0f, -400.0f});
        name = &makeControl<InputField>(*hostScreen, "ServerName", {0.0f, 200.0f});
        // The field needs a text to display what is typed; it starts out empty.
        name->textComponent = &label(name->gameObject(), "");
        // The colour tag is left open on purpose of the reading test, which expects the plain
        // word.
        status = &label(*mainScreen, "<color=red>Offline", "Status");
        // Pressing Host swaps the two screens by their canvases, so a test reaches the host screen
        // as a player would.
        host->onClick.addBound([this] {
            mainScreen->getComponent<Canvas>()->setEnabled(false);
            hostScreen->getComponent<Canvas>()->setEnabled(true);
        });
    }

    Text& label(GameObject& parent, const std::string& text, const std::string& objectName = {}) {
        // Without a name of its own, a label is called after its parent, as in "PlayLabel", so it
        // does not answer to the button's name.
        GameObject& o = makeElement(parent, objectName.empty() ? parent.name() + "Label" : objectName, {}, {100.0f, 40.0f});
        auto& t = o.addComponent<Text>();
        t.setText(text);
        // The text takes no pointer hits, so a press in the middle of a button lands on the button
        // and not on its label.
        t.raycastTarget = false;
        return t;
    }

    // The device belongs to the base fixture, which is complete before this member is built.
    Driver driver{device};
    GameObject* mainScreen = nullptr;
    GameObject* hostScreen = nullptr;
    Button* play = nullptr;
    Button* host = nullptr;
    InputField* name = nullptr;
    Text* status = nullptr;
};

TEST_F(DriverTest, APressedButtonRunsItsHandlerAndAnUninteractableOneDoesNot) {
    int clicks = 0;
    play->onClick.addListener([&] { ++clicks; });
    ASSERT_TRUE(driver.press({"Play"}));
    EXPECT_EQ(clicks, 1);

    play->setInteractable(false);
    const Status refused = driver.press({"Play"});
    EXPECT_FALSE(refused);
    // The refusal comes back as a Status with a reason, and the click count stays at 1.
    EXPECT_EQ(refused.error(), "\"Play\" is not interactable");
    EXPECT_EQ(clicks, 1);
}

TEST_F(DriverTest, ControlsAreFoundByNameAmongWhatIsShown) {
    struct Case {
        Control control;
        const char* error;  // empty: found
    };
    // A control is a name with an optional parent. The errors differ for a control that exists but
    // is hidden, a name that nothing has, and a parent that does not exist.
    const Case cases[] = {
        {{"Play"}, ""},
        {{"Back"}, ""},                       // the host screen's Back is hidden
        {{"Back", "MainScreen"}, ""},
        {{"Back", "HostScreen"}, "\"Back\" in \"HostScreen\" is not shown"},
        {{"ServerName"}, "\"ServerName\" is not shown"},
        {{"Quit"}, "no control named \"Quit\""},
        {{"Play", "Nowhere"}, "no object named \"Nowhere\""},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a pointer left from the previous one cannot pass for a
        // result.
        GameObject* found = nullptr;
        const Status s = driver.find(c.control, found);
        EXPECT_EQ(s.ok() ? std::string() : s.error(), c.error) << c.control.describe();
        EXPECT_EQ(found != nullptr, s.ok());
    }
    // With both screens shown the bare name fits two buttons, and the driver reports this instead
    // of picking one.
    hostScreen->getComponent<Canvas>()->setEnabled(true);
    GameObject* found = nullptr;
    EXPECT_EQ(driver.find({"Back"}, found).error(), "2 controls named \"Back\" are shown; name a parent to say which");
}

TEST_F(DriverTest, ACoveredControlCannotBePressed) {
    // The popup sorts above the main canvas, and its larger button has the same centre as Play.
    auto& popup = makeCanvas("Popup", 1);
    makeControl<Button>(popup, "Blocker", {0.0f, 200.0f}, {400.0f, 200.0f});
    int clicks = 0;
    play->onClick.addListener([&] { ++clicks; });
    const Status s = driver.press({"Play"});
    // The canvas centre is (960, 540) on a 1920x1080 screen, and Play sits 200 above it, hence
    // (960, 740) with y counted upwards.
    EXPECT_EQ(s.error(), "\"Play\" is covered by \"Blocker\" at (960.0, 740.0)");
    EXPECT_EQ(clicks, 0);
}

TEST_F(DriverTest, TypingReadingAndKeys) {
    // The name field is on the host screen, so typing into it would be refused until this press
    // has shown that screen.
    ASSERT_TRUE(driver.press({"Host"}));
    std::vector<std::string> submitted;
    name->onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });
    // Text already in the field shows that typing replaces the content and does not append to it.
    name->setText("my new server 1234");
    ASSERT_TRUE(driver.type({"ServerName"}, "Ann's <b>place</b>"));
    std::string text;
    ASSERT_TRUE(driver.readText({"ServerName"}, text));
    EXPECT_EQ(text, "Ann's <b>place</b>");  // the field's own text, markup and all
    // The key is given without a target: it reaches the field that still has the focus from
    // typing.
    ASSERT_TRUE(driver.pressKey(KeyCode::Return));
    EXPECT_EQ(submitted, (std::vector<std::string>{"Ann's <b>place</b>"}));

    ASSERT_TRUE(driver.press({"Back", "HostScreen"}));  // no handler: nothing happens
    // Back has no handler here, so the test swaps the screens itself before reading from the main
    // one.
    hostScreen->getComponent<Canvas>()->setEnabled(false);
    mainScreen->getComponent<Canvas>()->setEnabled(true);
    ASSERT_TRUE(driver.readText({"Status"}, text));
    EXPECT_EQ(text, "Offline");
    ASSERT_TRUE(driver.readText({"Play"}, text));  // a button reads as its label
    EXPECT_EQ(text, "Play");
}

TEST_F(DriverTest, TogglesSlidersAndDropdownsAreSetByPressingThem) {
    auto& fps = makeControl<Toggle>(*mainScreen, "ShowFps", {400.0f, 0.0f});
    auto& lod = makeControl<Slider>(*mainScreen, "LodBias", {0.0f, -100.0f}, {500.0f, 40.0f});
    // The range and whole numbers are set before the listener is added, so the setup leaves
    // nothing in the events.
    lod.setMaxValue(15.0f);
    lod.setWholeNumbers(true);
    auto& volume = makeControl<Slider>(*mainScreen, "Volume", {0.0f, -200.0f}, {500.0f, 40.0f});
    auto& shadows = makeControl<Dropdown>(*mainScreen, "Shadows", {-400.0f, 0.0f});
    shadows.addOptions(std::vector<std::string>{"Off", "<i>Hard</i>", "All"});
    std::vector<std::string> events;
    fps.onValueChanged.addListener([&](bool on) { events.push_back(on ? "fps on" : "fps off"); });
    lod.onValueChanged.addListener([&](float v) { events.push_back("lod " + std::to_string(static_cast<int>(v))); });
    shadows.onValueChanged.addListener([&](int i) { events.push_back("shadows " + std::to_string(i)); });

    ASSERT_TRUE(driver.setToggle({"ShowFps"}, true));
    ASSERT_TRUE(driver.setToggle({"ShowFps"}, true));  // already on: no press
    ASSERT_TRUE(driver.setSlider({"LodBias"}, 12.0f));
    ASSERT_TRUE(driver.setSlider({"Volume"}, 0.8f));
    // The slider is 500 units wide for a range of 1, so one unit of pointer travel is 1/500, which
    // is the tolerance allowed.
    EXPECT_NEAR(volume.value(), 0.8f, 1.0f / 500.0f);
    ASSERT_TRUE(driver.setDropdown({"Shadows"}, 2));
    EXPECT_FALSE(shadows.isExpanded());
    // The option is stored as "<i>Hard</i>" and is matched by its text without the markup.
    ASSERT_TRUE(driver.setDropdown({"Shadows"}, "Hard"));
    // One event per real change: the second setToggle finds the toggle already on and adds none.
    // Volume has no listener, so it is missing from the list.
    EXPECT_EQ(events, (std::vector<std::string>{"fps on", "lod 12", "shadows 2", "shadows 1"}));

    EXPECT_EQ(driver.setSlider({"LodBias"}, 20.0f).error(), "20 is outside the range of \"LodBias\" (0 to 15)");
    // Indexes start at 0, so three options end at index 2.
    EXPECT_EQ(driver.setDropdown({"Shadows"}, 3).error(), "\"Shadows\" has no option 3 (it has 3)");
    EXPECT_EQ(driver.setDropdown({"Shadows"}, "Ultra").error(), "\"Shadows\" has no option \"Ultra\"");
    EXPECT_EQ(driver.setToggle({"Play"}, true).error(), "\"Play\" is not a toggle");
}

TEST_F(DriverTest, WaitingRunsFramesUntilTheGameCatchesUp) {
    const int start = device.time().frameCount();
    ASSERT_TRUE(driver.waitFrames(3));
    EXPECT_EQ(device.time().frameCount(), start + 3);
    ASSERT_TRUE(driver.waitSeconds(0.5f));
    // Half a second takes 30 frames, so the driver's frames last 1/60 s.
    EXPECT_EQ(device.time().frameCount(), start + 3 + 30);

    // The count stands at start + 33 here, so the wait runs seven more frames and stops as soon as
    // the condition holds.
    ASSERT_TRUE(driver.waitUntil([&] { return device.time().frameCount() >= start + 40; }, "frame 40"));
    EXPECT_EQ(device.time().frameCount(), start + 40);
    // The last argument is the limit in seconds; the text before it names the awaited thing in the
    // error.
    const Status late = driver.waitUntil([] { return false; }, "never", 0.1f);
    EXPECT_EQ(late.error(), "gave up after 0.1 s: not yet never");

    // A frame function that says stop ends the wait with a reason.
    int frames = 0;
    // The first call steps the device and returns true through the comma. The second finds frames
    // at 2 and returns false without stepping, so the wait for five frames ends after one.
    Driver stopping(device, [&] { return ++frames < 2 && (device.step(Driver::kFrameTime), true); });
    EXPECT_EQ(stopping.waitFrames(5).error(), "the game stopped before the step was done");
}

}  // namespace
}  // namespace engine::uitest
