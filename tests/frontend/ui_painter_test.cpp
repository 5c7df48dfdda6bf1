// The UI painter on SDL's offscreen video driver (Mesa's EGL): what a canvas draws where, and that
// a click and typing at the drawn controls reach the UI model through the input feed.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/input/input.h"
#include "engine/log.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "frontend/frontend.h"
#include "frontend/offscreen_checks.h"
#include "frontend/ui_painter.h"
#include "frontend/ui_sprites.h"
#include "support/temp_dir.h"

namespace frontend {
namespace {

TEST(Sprites, NamesPickThePictureAndSizesAreBounded) {
    const struct {
        const char* name;
        SpriteKind kind;
    } cases[] = {
        {"island_map", SpriteKind::Map}, {"CompassRing", SpriteKind::Compass}, {"crosshair_dot", SpriteKind::Crosshair},
        {"map_pointer", SpriteKind::Pointer}, {"blood_overlay", SpriteKind::Blood}, {"icon_bandage", SpriteKind::Icon},
        {"hitmarker", SpriteKind::Crosshair}, {"hotbar_slot", SpriteKind::Panel}, {"icon_map", SpriteKind::Icon},
    };
    for (const auto& c : cases) EXPECT_EQ(spriteKindOf(c.name), c.kind) << c.name;

    const SpritePixels a = generateSprite("icon_bandage", 64);
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.rgba, generateSprite("icon_bandage", 64).rgba) << "the same name draws the same";
    EXPECT_NE(a.at(32, 20), generateSprite("icon_rope", 64).at(32, 20)) << "icons differ by colour";
    EXPECT_EQ(generateSprite("x", 1).width, 16);
    EXPECT_EQ(generateSprite("x", 100000).width, 512);
}

// A device on an offscreen 640×360 window of the front end (SDL's offscreen driver on Mesa), with
// an event system and a canvas. The world's camera, when a test makes one, clears to black. Pixels
// are read in screen coordinates (origin bottom-left).
class UiPainterTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    UiPainterTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "ui-paint"}), in(device) {
        device.log().echoToStderr = false;
    }
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        window = Frontend::open(device, {.title = "ui-test", .width = kWidth, .height = kHeight, .offscreen = true}, error);
        ASSERT_NE(window, nullptr) << error;
        keepDriverLoaded();
        ASSERT_EQ(window->window().drawableSize(), glm::ivec2(kWidth, kHeight));
        world().createObject("EventSystem").addComponent<engine::EventSystem>();
        canvas = &world().createObject("Canvas");
        canvas->addComponent<engine::RectTransform>();
        canvas->addComponent<engine::Canvas>();
    }

    engine::World& world() { return device.world(); }

    // Handles the events waiting, runs a frame and reads back what it drew.
    void frame() {
        window->pollEvents();
        window->requestCapture();
        device.step(1.0f / 60.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_TRUE(window->captured());
    }
    Rgb at(int x, int y) const { return pixel(window->capture(), x, kHeight - 1 - y); }
    // Pixels in [x0, x1) × [y0, y1) whose colour passes `test`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    static bool near(Rgb c, Rgb want, int tolerance = 40) {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance;
    }
    // The centre of the pixels of one colour, in screen coordinates.
    glm::vec2 centreOf(Rgb want) const {
        glm::vec2 sum(0.0f);
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (near(at(x, y), want, 10)) {
                    sum += glm::vec2(static_cast<float>(x), static_cast<float>(y));
                    ++n;
                }
        return n ? sum / static_cast<float>(n) : glm::vec2(-1.0f);
    }

    // An element of `size` centred `center` pixels from its parent's centre.
    engine::GameObject& element(engine::GameObject& parent, const std::string& name, glm::vec2 center, glm::vec2 size) {
        engine::GameObject& o = world().createObject(name, &parent);
        auto& rect = o.addComponent<engine::RectTransform>();
        rect.anchoredPosition = center;
        rect.sizeDelta = size;
        return o;
    }
    engine::Image& image(engine::GameObject& parent, const std::string& name, glm::vec2 center, glm::vec2 size, engine::Color color) {
        auto& i = element(parent, name, center, size).addComponent<engine::Image>();
        i.color = color;
        return i;
    }

    // A press and release of the left button at a screen point, as SDL reports them to the window.
    void click(glm::vec2 screenPoint) {
        SDL_Event e{};
        e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        e.button.x = static_cast<int>(screenPoint.x);
        e.button.y = static_cast<int>(static_cast<float>(kHeight) - screenPoint.y);
        e.button.button = SDL_BUTTON_LEFT;
        e.type = SDL_MOUSEBUTTONDOWN;
        SDL_PushEvent(&e);
        frame();
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
        frame();
        frame();
    }
    static void type(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }

    ::testing_support::TempDir dir;
    engine::Device device;
    engine::Device::Scope in;
    std::unique_ptr<Frontend> window;
    engine::GameObject* canvas = nullptr;
};

TEST_F(UiPainterTest, MarkupRotationClippingAndNameTagsDraw) {
    // Markup text in the upper-left quarter: white with a red word, bold and a larger size.
    auto& label = element(*canvas, "Label", {-160.0f, 90.0f}, {300.0f, 120.0f}).addComponent<engine::Text>();
    label.fontSize = 28.0f;
    label.setText("<b>Bold</b> <color=#FF0000>red</color> <size=40>big</size> Łukasz Жук Ա");

    // A green bar 200×30 turned a quarter: it stands upright on screen.
    auto& bar = image(*canvas, "Bar", {160.0f, 90.0f}, {200.0f, 30.0f}, {0.0f, 1.0f, 0.0f, 1.0f});
    bar.rectTransform()->setLocalEulerAngles({0.0f, 0.0f, 90.0f});

    // A scroll list: a 200×80 viewport holding a 200×300 blue content; only the viewport shows it.
    engine::GameObject& view = element(*canvas, "Viewport", {-160.0f, -100.0f}, {200.0f, 80.0f});
    view.addComponent<engine::RectMask>();
    image(view, "Content", {0.0f, 0.0f}, {200.0f, 300.0f}, {0.0f, 0.0f, 1.0f, 1.0f});

    // A name tag over a character 5 m in front of the main camera.
    engine::GameObject& eye = world().createObject("Camera");
    eye.setTag("MainCamera");
    auto& camera = eye.addComponent<engine::Camera>();
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = engine::colors::black;
    engine::GameObject& character = world().createObject("Character");
    character.transform().setPosition({0.0f, 0.0f, 5.0f});
    auto& tag = world().createObject("NameTag", &character).addComponent<engine::Text>();
    tag.color = {1.0f, 1.0f, 0.0f, 1.0f};
    tag.setText(engine::escapeRichText("<Nick>"));

    frame();
    auto white = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    auto red = [](Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; };
    // Text: the label's rectangle is x 10..310, y 210..330 on screen.
    EXPECT_GT(count(10, 210, 310, 330, white), 100) << "white glyphs";
    EXPECT_GT(count(10, 210, 310, 330, red), 30) << "the red word";
    EXPECT_EQ(count(0, 0, kWidth, 200, red), 0) << "nothing red outside the label";

    // The bar: centre (480, 270); upright it spans y 170..370 and x 465..495.
    EXPECT_TRUE(near(at(480, 330), {0, 255, 0}));
    EXPECT_TRUE(near(at(480, 210), {0, 255, 0}));
    EXPECT_FALSE(near(at(420, 270), {0, 255, 0})) << "not lying flat";

    // The list: the viewport is x 60..260, y 40..120; the content reaches beyond it but is cut.
    EXPECT_TRUE(near(at(160, 80), {0, 0, 255}));
    EXPECT_EQ(count(60, 125, 260, 180, [](Rgb c) { return c.b > 100; }), 0) << "clipped above the viewport";
    EXPECT_EQ(count(60, 0, 260, 35, [](Rgb c) { return c.b > 100; }), 0) << "clipped below the viewport";

    // The name tag: yellow, centred over the screen's middle, its bottom at the character.
    auto yellow = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 80; };
    EXPECT_GT(count(280, 180, 360, 220, yellow), 10);
    EXPECT_EQ(count(0, 0, kWidth, 170, yellow), 0);
    // Behind the camera it is not drawn.
    character.transform().setPosition({0.0f, 0.0f, -5.0f});
    frame();
    EXPECT_EQ(count(0, 0, kWidth, kHeight, yellow), 0);

    // A glyph outside the scripts baked at start is added to the atlas a few frames later.
    EXPECT_GE(window->ui().extraGlyphCount(), 1u);
    for (int i = 0; i < 31; ++i) frame();
    EXPECT_GT(count(10, 210, 310, 330, white), 100) << "still drawn after the atlas is rebuilt";
}

TEST_F(UiPainterTest, SpritesAreGeneratedAndAnimationsPlay) {
    auto& compass = image(*canvas, "Compass", {-150.0f, 0.0f}, {100.0f, 100.0f}, engine::colors::white);
    compass.sprite = "compass";
    auto& notice = image(*canvas, "Notice", {150.0f, 0.0f}, {100.0f, 100.0f}, {1.0f, 0.0f, 1.0f, 1.0f});
    auto controller = std::make_shared<engine::AnimatorController>("notice");
    engine::AnimatorLayer& layer = controller->addLayer("Base Layer");
    layer.states.push_back({"Hidden", {"hidden", 1.0f, true}});
    layer.states.push_back({"Show", {"show", 2.0f, false}});
    auto& animator = notice.gameObject().addComponent<engine::Animator>();
    animator.setRuntimeAnimatorController(controller);

    animator.play("Show", 0, 0.5f);
    frame();
    EXPECT_GT(count(120, 130, 220, 230, [](Rgb c) { return c.r > 100 || c.g > 100; }), 500) << "the compass picture";
    EXPECT_EQ(window->ui().spriteCount(), 1u);
    EXPECT_TRUE(near(at(470, 180), {255, 0, 255})) << "a notice in the middle of its show is fully shown";

    animator.play("Show", 0, 0.95f);
    frame();
    const Rgb fading = at(470, 180);
    EXPECT_GT(fading.r, 20);
    EXPECT_LT(fading.r, 200) << "fading out";
    animator.play("Show", 0, 1.5f);
    frame();
    EXPECT_TRUE(near(at(470, 180), {0, 0, 0})) << "gone once the show is over";
}

TEST_F(UiPainterTest, TextWidthsAreMeasuredOnceAndBothCachesStayBounded) {
    auto& label = element(*canvas, "Label", {0.0f, 100.0f}, {600.0f, 100.0f}).addComponent<engine::Text>();
    label.setText("one two three <b>four</b>");
    frame();
    const std::size_t first = window->ui().measurements();
    EXPECT_GT(first, 0u);
    frame();
    EXPECT_EQ(window->ui().measurements(), first) << "the next frame measures nothing again";

    // A piece too long to keep is measured every frame; thousands of words keep the bound.
    label.setText(std::string(UiPainter::kMaxMeasuredBytes + 1, 'w'));
    frame();
    const std::size_t kept = window->ui().measuredTextCount();
    const std::size_t measured = window->ui().measurements();
    frame();
    EXPECT_EQ(window->ui().measurements(), measured + 1);
    EXPECT_EQ(window->ui().measuredTextCount(), kept);
    std::string words;
    for (std::size_t i = 0; i < UiPainter::kMaxMeasuredTexts + 100; ++i) words += std::to_string(i) + "\n";
    label.setText(words);
    frame();
    EXPECT_EQ(window->ui().measuredTextCount(), UiPainter::kMaxMeasuredTexts);

    // Sprites: one drawn alone first, then last after 256 others; the one then given up is the
    // first of those, which was drawn longer ago.
    label.gameObject().setActive(false);
    std::vector<engine::GameObject*> others;
    for (std::size_t i = 0; i < UiPainter::kMaxSprites; ++i) {
        auto& icon = image(*canvas, "Icon " + std::to_string(i), {0.0f, 0.0f}, {4.0f, 4.0f}, engine::colors::white);
        icon.sprite = "icon_" + std::to_string(i);
        icon.gameObject().setActive(false);
        others.push_back(&icon.gameObject());
    }
    image(*canvas, "Kept", {0.0f, 0.0f}, {4.0f, 4.0f}, engine::colors::white).sprite = "icon_kept";
    frame();
    for (engine::GameObject* o : others) o->setActive(true);
    frame();
    EXPECT_EQ(window->ui().spriteCount(), UiPainter::kMaxSprites + 1) << "none is given up while drawn";
    for (engine::GameObject* o : others) o->setActive(false);
    frame();
    EXPECT_EQ(window->ui().spriteCount(), UiPainter::kMaxSprites);
    EXPECT_TRUE(window->ui().holdsSprite("icon_kept"));
    EXPECT_FALSE(window->ui().holdsSprite("icon_0"));
    EXPECT_TRUE(window->ui().holdsSprite("icon_1"));
}

TEST_F(UiPainterTest, TextAlignsAndSlidersFillToTheirValue) {
    // A centred label in a 400×100 box at the screen's centre; a right-bottom one in the same box.
    auto& centred = element(*canvas, "Centred", {0.0f, 80.0f}, {400.0f, 100.0f}).addComponent<engine::Text>();
    centred.setText("<color=#FF00FF>Middle</color>");
    centred.alignment = engine::TextAnchor::MiddleCenter;
    auto& corner = element(*canvas, "Corner", {0.0f, 80.0f}, {400.0f, 100.0f}).addComponent<engine::Text>();
    corner.setText("<color=#00FF00>Corner</color>");
    corner.alignment = engine::TextAnchor::LowerRight;

    // A stat bar at a quarter: the left quarter in its colour, the rest dim; no knob on a bar
    // that only shows a value.
    auto& bar = image(*canvas, "HealthBar", {0.0f, -100.0f}, {400.0f, 40.0f}, {1.0f, 0.0f, 0.0f, 1.0f});
    auto& slider = bar.gameObject().addComponent<engine::Slider>();
    slider.setInteractable(false);
    slider.setMaxValue(100.0f);
    slider.setValue(25.0f);
    frame();

    auto magenta = [](Rgb c) { return c.r > 200 && c.g < 60 && c.b > 200; };
    auto green = [](Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; };
    const glm::vec2 middle = centreOf({255, 0, 255});
    EXPECT_NEAR(middle.x, 320.0f, 12.0f) << "centred across";
    EXPECT_NEAR(middle.y, 260.0f, 12.0f) << "and in the middle of its height";
    EXPECT_EQ(count(120, 210, 200, 310, magenta), 0) << "nothing at the left edge";
    EXPECT_GT(count(400, 210, 520, 250, green), 20) << "the other label in the lower-right corner";
    EXPECT_EQ(count(120, 260, 320, 310, green), 0);

    // The bar spans x 120..520, y 60..100; its value reaches x 220.
    EXPECT_TRUE(near(at(170, 80), {255, 0, 0}));
    EXPECT_TRUE(near(at(400, 80), {77, 0, 0}, 15)) << "the track beyond the value is dim";
    EXPECT_TRUE(near(at(230, 80), {77, 0, 0}, 15)) << "no knob";
    slider.setValue(75.0f);
    frame();
    EXPECT_TRUE(near(at(400, 80), {255, 0, 0})) << "the fill follows the value";

    // With a fill part of its own the slider's image is drawn whole, under the part.
    auto& part = image(bar.gameObject(), "Fill", {}, {}, {0.0f, 1.0f, 0.0f, 1.0f});
    part.rectTransform()->anchorMin = {0.0f, 0.0f};
    part.rectTransform()->anchorMax = {1.0f, 1.0f};
    slider.fillRect = part.rectTransform();
    slider.setValue(25.0f);
    frame();
    EXPECT_TRUE(near(at(170, 80), {0, 255, 0})) << "the part up to the value";
    EXPECT_TRUE(near(at(400, 80), {255, 0, 0})) << "the slider's own image beyond it";
}

TEST_F(UiPainterTest, ADropDownOpensItsDrawnListAndAClickChooses) {
    auto& back = image(*canvas, "Quality", {0.0f, 100.0f}, {300.0f, 50.0f}, {0.3f, 0.3f, 0.3f, 1.0f});
    auto& dropdown = back.gameObject().addComponent<engine::Dropdown>();
    dropdown.itemHeight = 40.0f;
    dropdown.addOptions(std::vector<std::string>{"Low", "Medium", "High"});
    frame();
    click(back.rectTransform()->screenCenter());
    ASSERT_TRUE(dropdown.isExpanded());
    frame();
    // The rows hang below the drop-down (x 170..470, below y 255), light with dark words.
    engine::GameObject* high = nullptr;
    for (engine::Transform* row : dropdown.list()->transform().children())
        if (row->gameObject().name().starts_with("Item 2")) high = &row->gameObject();
    ASSERT_NE(high, nullptr);
    const engine::Rect row = high->getComponent<engine::RectTransform>()->screenRect();
    const int x0 = static_cast<int>(row.min.x), y0 = static_cast<int>(row.min.y);
    const int x1 = static_cast<int>(row.max().x), y1 = static_cast<int>(row.max().y);
    EXPECT_GT(count(x0, y0, x1, y1, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }), (x1 - x0) * (y1 - y0) / 2);
    EXPECT_GT(count(x0 + 40, y0, x1, y1, [](Rgb c) { return c.r < 90 && c.g < 90 && c.b < 90; }), 20) << "the option's word";
    click(row.center());
    EXPECT_EQ(dropdown.value(), 2);
    EXPECT_FALSE(dropdown.isExpanded());
}

TEST_F(UiPainterTest, AClickAtAButtonPressesIt) {
    auto& look = image(*canvas, "Play", {100.0f, -60.0f}, {160.0f, 60.0f}, {1.0f, 0.0f, 1.0f, 1.0f});
    auto& button = look.gameObject().addComponent<engine::Button>();
    int clicks = 0;
    button.onClick.addListener([&] { ++clicks; });
    frame();
    const glm::vec2 drawn = centreOf({255, 0, 255});
    ASSERT_GE(drawn.x, 0.0f) << "the button was drawn";
    EXPECT_NEAR(drawn.x, 420.0f, 2.0f);
    EXPECT_NEAR(drawn.y, 120.0f, 2.0f);
    click(drawn);
    EXPECT_EQ(clicks, 1);
    click({20.0f, 20.0f});
    EXPECT_EQ(clicks, 1) << "a click elsewhere misses it";
}

TEST_F(UiPainterTest, TypedTextReachesAnInputField) {
    auto& back = image(*canvas, "NameField", {0.0f, 0.0f}, {400.0f, 60.0f}, {0.2f, 0.2f, 0.2f, 1.0f});
    auto& field = back.gameObject().addComponent<engine::InputField>();
    auto& shown = element(back.gameObject(), "Text", {0.0f, 0.0f}, {380.0f, 50.0f}).addComponent<engine::Text>();
    shown.fontSize = 30.0f;
    field.textComponent = &shown;
    frame();
    click(centreOf({51, 51, 51}));
    ASSERT_TRUE(field.isFocused());

    type("Łukasz Ωμέγα");
    frame();
    frame();
    EXPECT_EQ(field.text(), "Łukasz Ωμέγα");
    EXPECT_GT(count(130, 150, 510, 210, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 100) << "the typed name is drawn";
}

}  // namespace
}  // namespace frontend
