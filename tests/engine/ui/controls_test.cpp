// Controls' values and their events: changes from code raise the events, silent sets do not,
// run-time listeners are kept apart from scene-bound handlers, and parts follow copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

using ControlsTest = UiTest;

TEST(UiEventTest, ListenersAreKeptApartFromBoundHandlers) {
    UiEvent<int> changed;
    std::vector<std::string> calls;
    changed.addListener([&](int v) { calls.push_back("listener " + std::to_string(v)); });
    changed.addBound([&](int v) { calls.push_back("bound " + std::to_string(v)); });
    changed.invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound 1", "listener 1"}));  // bound ones first

    // Re-binding code clears its own listeners and cannot remove what the scene wired.
    changed.removeAllListeners();
    changed.invoke(2);
    EXPECT_EQ(calls.back(), "bound 2");
    EXPECT_EQ(calls.size(), 3u);

    // A copy (a prefab instance) keeps the wiring, not the listeners of the running code.
    changed.addListener([&](int v) { calls.push_back("listener " + std::to_string(v)); });
    UiEvent<int> copy(changed);
    calls.clear();
    copy.invoke(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"bound 3"}));
}

TEST_F(ControlsTest, SliderRaisesOnChangesFromCodeAndStaysSilentWhenAsked) {
    auto& slider = makeControl<Slider>(*canvas, "Volume");
    std::vector<float> seen;
    slider.onValueChanged.addListener([&](float v) { seen.push_back(v); });

    slider.setMaxValue(10.0f);
    slider.setValue(4.0f);
    slider.setValue(4.0f);                 // no change, no event
    slider.setValueWithoutNotify(6.0f);    // silent
    slider.setValue(25.0f);                // clamped to the maximum
    slider.setMaxValue(8.0f);              // clamps the value again, and says so
    slider.setWholeNumbers(true);
    slider.setValue(2.5f);                 // halves round to even
    EXPECT_EQ(seen, (std::vector<float>{4.0f, 10.0f, 8.0f, 2.0f}));
    EXPECT_EQ(slider.value(), 2.0f);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.25f);
}

TEST_F(ControlsTest, ToggleShowsItsMarkWhileOn) {
    auto& toggle = makeControl<Toggle>(*canvas, "Fps");
    GameObject& mark = makeElement(toggle.gameObject(), "Checkmark", {}, {20.0f, 20.0f});
    toggle.graphic = &mark.addComponent<Image>();
    std::vector<bool> seen;
    toggle.onValueChanged.addBound([&](bool on) { seen.push_back(on); });

    toggle.setIsOn(true);
    toggle.setIsOn(true);
    EXPECT_TRUE(mark.getComponent<Image>()->enabled());
    toggle.setIsOnWithoutNotify(false);
    EXPECT_FALSE(mark.getComponent<Image>()->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{true}));
}

TEST_F(ControlsTest, DropdownKeepsItsValueWithinItsOptions) {
    auto& dropdown = makeControl<Dropdown>(*canvas, "Shadows");
    GameObject& label = makeElement(dropdown.gameObject(), "Label", {}, {180.0f, 60.0f});
    dropdown.captionText = &label.addComponent<Text>();
    std::vector<int> seen;
    dropdown.onValueChanged.addListener([&](int v) { seen.push_back(v); });

    dropdown.setValue(2);  // no options yet: nothing happens
    EXPECT_EQ(dropdown.value(), 0);
    dropdown.addOptions(std::vector<std::string>{"<b>Off</b>", "Hard", "All"});
    EXPECT_EQ(label.getComponent<Text>()->plainText(), "Off");
    dropdown.setValue(7);  // a stored index past the list: the last option
    dropdown.setValueWithoutNotify(1);
    EXPECT_EQ(label.getComponent<Text>()->text(), "Hard");
    dropdown.clearOptions();  // silent, back to 0
    EXPECT_EQ(dropdown.value(), 0);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST_F(ControlsTest, InputFieldReportsTextChangesFromCode) {
    auto& field = makeControl<InputField>(*canvas, "Username");
    std::vector<std::string> seen;
    field.onValueChanged.addListener([&](const std::string& t) { seen.push_back(t); });
    field.setText("Ann");
    field.setText("Ann");
    field.setTextWithoutNotify("Bob");
    EXPECT_EQ(field.text(), "Bob");
    EXPECT_EQ(seen, (std::vector<std::string>{"Ann"}));
}

TEST_F(ControlsTest, ACopyOfAControlUsesItsOwnParts) {
    // A settings row used as a template in the scene: a toggle with its check mark and a drop-down
    // with its caption, copied twice.
    GameObject& row = makeElement(*canvas, "Row", {}, {400.0f, 80.0f});
    auto& toggle = makeControl<Toggle>(row, "Toggle", {-100.0f, 0.0f});
    toggle.graphic = &makeElement(toggle.gameObject(), "Checkmark", {}, {20.0f, 20.0f}).addComponent<Image>();
    auto& dropdown = makeControl<Dropdown>(row, "Dropdown", {100.0f, 0.0f});
    dropdown.captionText = &makeElement(dropdown.gameObject(), "Label", {}, {20.0f, 20.0f}).addComponent<Text>();
    dropdown.addOptions(std::vector<std::string>{"a", "b"});
    toggle.setIsOnWithoutNotify(false);

    GameObject* copy = world().copyHierarchy(row, canvas);
    ASSERT_NE(copy, nullptr);
    auto* copiedToggle = copy->transform().find("Toggle")->gameObject().getComponent<Toggle>();
    auto* copiedDropdown = copy->transform().find("Dropdown")->gameObject().getComponent<Dropdown>();
    copiedToggle->setIsOn(true);
    copiedDropdown->setValue(1);

    EXPECT_EQ(copiedToggle->graphic.get(), copy->transform().find("Toggle/Checkmark")->gameObject().getComponent<Image>());
    EXPECT_TRUE(copiedToggle->graphic->enabled());
    EXPECT_FALSE(toggle.graphic->enabled());  // the template's mark is untouched
    EXPECT_EQ(copy->transform().find("Dropdown/Label")->gameObject().getComponent<Text>()->text(), "b");
    EXPECT_EQ(dropdown.captionText->text(), "a");
}

TEST_F(ControlsTest, ASlidersFillRunsFromTheLeftToTheValueAsTheValueAndTheRangeChange) {
    auto& slider = makeControl<Slider>(*canvas, "Bar", {}, {400.0f, 40.0f});
    GameObject& fill = makeElement(slider.gameObject(), "Fill", {}, {});
    auto& rect = *fill.getComponent<RectTransform>();
    rect.anchorMax = {1.0f, 1.0f};
    rect.anchorMin = {0.0f, 0.0f};
    slider.fillRect = &rect;
    struct Step {
        float max;
        float value;
        float filled;  // of the bar's width
    };
    for (const Step& s : {Step{100.0f, 75.0f, 0.75f}, Step{100.0f, 0.0f, 0.0f}, Step{50.0f, 20.0f, 0.4f},
                          Step{20.0f, 20.0f, 1.0f}, Step{40.0f, 20.0f, 0.5f}}) {
        slider.setMaxValue(s.max);
        slider.setValue(s.value);
        EXPECT_EQ(rect.anchorMin.x, 0.0f);
        EXPECT_NEAR(rect.anchorMax.x, s.filled, 1e-6f) << s.value << " of " << s.max;
        EXPECT_NEAR(rect.size().x, 400.0f * s.filled, 1e-3f);
    }
}

}  // namespace
}  // namespace engine::uitest
