// The event system: what a ray cast at a screen point hits and in which order, presses, clicks and
// drags from the frame's touches, and the selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Feeds touches, mouse, keys and text into the input, steps frames, and checks what the UI makes
// of them. Two paths are covered: raycastUi asked directly for the hits under a screen point, and
// input fed between frames that reaches buttons, scroll lists and text fields when a frame runs.
// Input takes effect with the next step, so touch and lift each feed one change and then run one
// frame. Points go through screen(), which takes an offset from the centre of the canvas. Frame
// numbers in expected results count these steps, so an added step shifts them.
class EventSystemTest : public UiTest {
protected:
    std::vector<std::string> hitNames(glm::vec2 point) {
        std::vector<std::string> names;
        for (const RaycastResult& hit : raycastUi(world(), point)) names.push_back(hit.gameObject->name());
        return names;
    }
    GameObject& image(GameObject& parent, const std::string& name, glm::vec2 center, glm::vec2 size) {
        GameObject& o = makeElement(parent, name, center, size);
        o.addComponent<Image>();
        return o;
    }
    void touch(int finger, glm::vec2 at) {
        input().touchDown(finger, at);
        step();
    }
    void lift(int finger) {
        input().touchUp(finger);
        step();
    }
};

// Sorting order is compared first, then hierarchy. At the centre that gives order 10 (Tooltip), 5
// (PopupPanel), the main canvas with Label over Front over Back, and last order -1 (Backdrop).
TEST_F(EventSystemTest, RaycastFindsTheTopmostFirst) {
    image(*canvas, "Back", {}, {400.0f, 400.0f});
    GameObject& front = image(*canvas, "Front", {}, {100.0f, 100.0f});  // later sibling: drawn over
    image(front, "Label", {}, {50.0f, 50.0f});                           // child: drawn over its parent
    image(*canvas, "Elsewhere", {500.0f, 0.0f}, {100.0f, 100.0f});

    GameObject& popup = makeCanvas("Popup", 5);  // a higher order wins over the hierarchy
    image(popup, "PopupPanel", {0.0f, 0.0f}, {60.0f, 60.0f});
    GameObject& below = makeCanvas("Below", -1);
    image(below, "Backdrop", {}, {1920.0f, 1080.0f});

    GameObject& nested = makeElement(*canvas, "Nested", {}, {10.0f, 10.0f});
    auto& nestedCanvas = nested.addComponent<Canvas>();
    // With overrideSorting the nested canvas sorts by its own order of 10, so Tooltip comes out
    // ahead of the popup's 5 although it sits inside the main canvas.
    nestedCanvas.overrideSorting = true;
    nestedCanvas.sortingOrder = 10;
    image(nested, "Tooltip", {}, {10.0f, 10.0f});

    EXPECT_EQ(hitNames(screen()), (std::vector<std::string>{"Tooltip", "PopupPanel", "Label", "Front", "Back", "Backdrop"}));
    // At (40, 40) the panel reaches only 30 from the centre and Label 25, so both drop out, while
    // Front reaches 50 and Back 200.
    EXPECT_EQ(hitNames(screen({40.0f, 40.0f})), (std::vector<std::string>{"Front", "Back", "Backdrop"}));
    EXPECT_EQ(hitNames(screen({300.0f, 0.0f})), (std::vector<std::string>{"Backdrop"}));
    EXPECT_EQ(hitNames(screen({500.0f, 0.0f})), (std::vector<std::string>{"Elsewhere", "Backdrop"}));
}

// Each element covers the centre, so size never decides the result: one that is missing from the
// list was left out for its own state.
TEST_F(EventSystemTest, HiddenAndPassThroughElementsAreNotHit) {
    GameObject& menu = makeCanvas("Menu", 1);
    image(menu, "Shown", {}, {100.0f, 100.0f});
    GameObject& screenA = makeElement(*canvas, "ScreenA", {}, {100.0f, 100.0f});
    screenA.addComponent<Canvas>().setEnabled(false);  // a switched-off screen hides its children
    image(screenA, "OnHiddenScreen", {}, {100.0f, 100.0f});
    image(*canvas, "Inactive", {}, {100.0f, 100.0f}).setActive(false);
    image(*canvas, "Overlay", {}, {100.0f, 100.0f}).getComponent<Image>()->raycastTarget = false;
    image(*canvas, "Disabled", {}, {100.0f, 100.0f}).getComponent<Image>()->setEnabled(false);
    auto& clear = image(*canvas, "Invisible", {}, {100.0f, 100.0f});
    clear.getComponent<Image>()->color = colors::clear;  // transparent still blocks

    EXPECT_EQ(hitNames(screen()), (std::vector<std::string>{"Shown", "Invisible"}));
    // Switching off the canvas component is enough to take Shown out of the hits; its game object
    // stays active.
    menu.getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(hitNames(screen()), (std::vector<std::string>{"Invisible"}));
}

TEST_F(EventSystemTest, RotatedScaledAndClippedElements) {
    GameObject& bar = image(*canvas, "Bar", {}, {200.0f, 20.0f});
    auto& rect = *bar.getComponent<RectTransform>();
    rect.setLocalEulerAngles({0.0f, 0.0f, 90.0f});  // now tall and thin
    // Turned about z, the 200 by 20 bar reaches 100 up and 10 sideways, so a point 90 up hits and
    // one 90 to the right misses.
    EXPECT_EQ(hitNames(screen({0.0f, 90.0f})), (std::vector<std::string>{"Bar"}));
    EXPECT_TRUE(hitNames(screen({90.0f, 0.0f})).empty());
    rect.setLocalEulerAngles({90.0f, 0.0f, 0.0f});  // edge-on: nothing to hit
    EXPECT_TRUE(hitNames(screen()).empty());

    GameObject& viewport = image(*canvas, "Viewport", {0.0f, -300.0f}, {100.0f, 100.0f});
    viewport.addComponent<RectMask>();
    // The viewport spans y -350 to -250 and the row -290 to -190. At -200 the row is there but
    // outside the mask, so nothing is hit; at -260 the point lies in both, and the child comes
    // first.
    image(viewport, "RowOutOfView", {0.0f, 60.0f}, {100.0f, 100.0f});
    EXPECT_EQ(hitNames(screen({0.0f, -200.0f})), (std::vector<std::string>{}));  // clipped
    EXPECT_EQ(hitNames(screen({0.0f, -260.0f})), (std::vector<std::string>{"RowOutOfView", "Viewport"}));

    canvas->getComponent<Canvas>()->setScaleFactor(2.0f);  // everything twice as large, about the centre
    // At scale 2 the viewport spans -700 to -500 and the row -580 to -380, so -530 lies in both.
    // It is the same spot as -265 before scaling.
    EXPECT_EQ(hitNames(screen({0.0f, -590.0f + 60.0f})), (std::vector<std::string>{"RowOutOfView", "Viewport"}));
}

TEST_F(EventSystemTest, ButtonEventsFollowTheFinger) {
    auto& button = makeControl<Button>(*canvas, "Play");
    std::vector<std::string> calls;
    // The frame number is read when the event fires, so the expected strings check both the order
    // of the events and the frame each came in.
    button.onPress.addListener([&] { calls.push_back("press@" + std::to_string(device.time().frameCount())); });
    button.onRelease.addListener([&] { calls.push_back("release@" + std::to_string(device.time().frameCount())); });
    button.onClick.addListener([&] { calls.push_back("click@" + std::to_string(device.time().frameCount())); });

    touch(0, screen());
    lift(0);
    // Release and click arrive in the same frame, with release first; handlers may count on that
    // order.
    EXPECT_EQ(calls, (std::vector<std::string>{"press@1", "release@2", "click@2"}));

    // Released somewhere else: released, but not clicked.
    calls.clear();
    touch(0, screen());
    input().touchMove(0, screen({300.0f, 0.0f}));
    step();
    lift(0);
    // Frame 4 is the move away from the button. It raises no event by itself, and the release in
    // frame 5 still goes to the button that took the press.
    EXPECT_EQ(calls, (std::vector<std::string>{"press@3", "release@5"}));

    // An uninteractable button still takes the finger (nothing under it is pressed) but does nothing.
    calls.clear();
    button.setInteractable(false);
    touch(0, screen());
    lift(0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventSystemTest, TheMousePressesWhenNoFingerIsDown) {
    auto& button = makeControl<Button>(*canvas, "Play");
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    input().setMousePosition(screen());
    input().mouseButtonDown(0);
    input().mouseButtonUp(0);  // spread over two frames
    // Both button changes are fed before any frame runs. The press is seen in the first frame and
    // the release, with its click, in the second, so one step would not be enough.
    step(2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, DraggingAScrollListTakesThePressFromItsRow) {
    GameObject& list = image(*canvas, "RoomList", {}, {400.0f, 300.0f});
    auto& scroll = list.addComponent<ScrollRect>();
    GameObject& content = makeElement(list, "Content", {}, {400.0f, 1000.0f});
    auto& contentRect = *content.getComponent<RectTransform>();
    // Anchored and pivoted at the top edge, the content stretches to the list's width and hangs
    // down 1000 units. The list shows 300 of them, which leaves 700 to scroll.
    contentRect.anchorMin = {0.0f, 1.0f};
    contentRect.anchorMax = {1.0f, 1.0f};
    contentRect.pivot = {0.5f, 1.0f};
    contentRect.sizeDelta = {0.0f, 1000.0f};
    contentRect.anchoredPosition = {0.0f, 0.0f};
    auto& layout = content.addComponent<VerticalLayoutGroup>();
    // The rows are made with width 0 and get the list's width from the layout; without this no
    // point could hit them.
    layout.controlChildWidth = true;
    scroll.content = &contentRect;
    list.addComponent<RectMask>();
    std::vector<std::string> clicked;
    for (int i = 0; i < 10; ++i) {
        auto& row = makeControl<Button>(content, "Row" + std::to_string(i), {}, {0.0f, 100.0f});
        // The index is captured by value because the loop variable is gone by the time a row is
        // clicked.
        row.onClick.addListener([&clicked, i] { clicked.push_back("Row" + std::to_string(i)); });
    }
    // The rows get their places here, before any frame has run, so the ray cast below can already
    // find them. A normalized position of 1 is the top of the list.
    updateLayouts(world());
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 1.0f);
    ASSERT_EQ(hitNames(screen({0.0f, 120.0f})).front(), "Row0");

    // Drag up by 250 pixels: the list scrolls, the row under the finger is not clicked.
    touch(0, screen({0.0f, 120.0f}));
    // Five moves of 50 go from 120 to 370. The list's top edge is at 150, so the drag goes on
    // after the finger has left the list.
    for (int y = 170; y <= 370; y += 50) {
        input().touchMove(0, screen({0.0f, static_cast<float>(y)}));
        step();
    }
    lift(0);
    EXPECT_TRUE(clicked.empty());
    EXPECT_NEAR(scroll.verticalNormalizedPosition(), 1.0f - 250.0f / 700.0f, 1e-4);
    // The point is 30 below the list's top; with 250 scrolled off it is 280 down the content, and
    // rows are 100 high, so it falls in Row2.
    EXPECT_EQ(hitNames(screen({0.0f, 120.0f})).front(), "Row2");

    // A tap clicks the row now under it; the list cannot scroll past its end.
    touch(0, screen({0.0f, 120.0f}));
    lift(0);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Row2"}));
    scroll.setVerticalNormalizedPosition(-3.0f);
    EXPECT_FLOAT_EQ(scroll.verticalNormalizedPosition(), 0.0f);
    // At the bottom 700 units are scrolled off. The point is 250 below the list's top, so 950 down
    // the content, which is Row9.
    EXPECT_EQ(hitNames(screen({0.0f, -100.0f})).front(), "Row9");
}

TEST_F(EventSystemTest, APressMovesTheSelectionAndTheFieldHearsItGo) {
    auto& field = makeControl<InputField>(*canvas, "Chat", {0.0f, -200.0f});
    auto& send = makeControl<Button>(*canvas, "Send", {300.0f, -200.0f});
    EventSystem& events = *EventSystem::current();
    std::vector<std::string> calls;
    field.onDeselect.addListener([&](const std::string& text) {
        calls.push_back("deselect " + text);
        // A handler that clears the selection while it is being changed does not undo the change.
        EXPECT_FALSE(events.setSelectedGameObject(nullptr));
    });
    field.onEndEdit.addListener([&](const std::string& text) { calls.push_back("end " + text); });

    touch(0, screen({0.0f, -200.0f}));
    lift(0);
    EXPECT_EQ(events.currentSelectedGameObject(), &field.gameObject());
    EXPECT_TRUE(field.isFocused());
    input().typeText("hi");
    step();
    EXPECT_EQ(field.text(), "hi");

    touch(0, screen({300.0f, -200.0f}));
    // Checked before the finger is lifted: the selection moves on the press, not on the click.
    EXPECT_EQ(events.currentSelectedGameObject(), &send.gameObject());
    EXPECT_FALSE(field.isFocused());
    // The field ends its edit first and is deselected second, and both handlers are given the text
    // as typed.
    EXPECT_EQ(calls, (std::vector<std::string>{"end hi", "deselect hi"}));
    lift(0);

    // A press on nothing clears the selection.
    touch(0, screen({-700.0f, 400.0f}));
    EXPECT_EQ(events.currentSelectedGameObject(), nullptr);
    lift(0);
}

TEST_F(EventSystemTest, TypingReplacesTheTextOnFocusAndReturnSubmits) {
    auto& field = makeControl<InputField>(*canvas, "Username");
    field.setText("Player");
    std::vector<std::string> submitted;
    field.onSubmit.addListener([&](const std::string& t) { submitted.push_back(t); });

    touch(0, screen());
    lift(0);
    input().typeText("Änne");  // the first key replaces the selected text
    step();
    EXPECT_EQ(field.text(), "Änne");
    input().typeText("\tx");  // control characters come as keys, not text
    step();
    EXPECT_EQ(field.text(), "Ännex");
    // One frame of Backspace takes the x off again, so Return submits "Änne" and not "Ännex".
    input().keyDown(KeyCode::Backspace);
    step();
    input().keyUp(KeyCode::Backspace);
    // Feeding the release of one key and the press of another before the same step is fine: both
    // are seen in that frame.
    input().keyDown(KeyCode::Return);
    step();
    EXPECT_EQ(submitted, (std::vector<std::string>{"Änne"}));
    EXPECT_FALSE(field.isFocused());
}

}  // namespace
}  // namespace engine::uitest
