// The world drawn offscreen (SDL's offscreen driver on Mesa): the island with a spawned character
// under a sky, cameras composing by depth, clear flags and viewports, a camera's render target
// shown as a texture, and image effects through the temporary targets. Pixels are sampled against
// colours set here, with room for the driver's rounding and the lighting.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <memory>
#include <string>

#include <glm/trigonometric.hpp>

#include "content/body.h"
#include "content/player_prefab.h"
#include "content/terrain/island.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/render/image_effects.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "frontend/frontend.h"
#include "frontend/gl_renderer.h"
#include "frontend/offscreen_checks.h"
#include "support/keep_messages.h"
#include "support/small_island.h"
#include "support/temp_dir.h"

// The GL driver stack (Mesa, LLVM) keeps a few allocations to the end of the process; they are
// not this program's. The driver's libraries are kept loaded (see keepDriverLoaded) so that the
// leak checker can still name them at exit.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker looks this function up by its exact name, hence the C linkage. Each "leak:"
    // line is a pattern, and a leak is left out of the report when a module, function or file in
    // its allocation stack matches it.
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libglapi.so\n"
           "leak:libEGL.so\nleak:libGLdispatch.so\nleak:libdrm\nleak:libgbm.so\n";
}

namespace frontend {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

::testing::AssertionResult near(const Image& image, int x, int y, Rgb want, int tolerance = 12) {
    // Each channel is compared on its own, in steps of 255, and a failure prints both the found
    // and the wanted colour.
    const Rgb c = pixel(image, x, y);
    if (std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance && std::abs(c.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b << ", not "
                                         << want.r << " " << want.g << " " << want.b;
}

// Each test gets its own device, temporary directory and offscreen window. A test builds its scene
// in the device's world, calls frame() to step and draw it, and then reads pixels and the
// renderer's statistics. Warnings logged on the way are gathered in a list, so a test can count
// them.
class RendererTest : public ::testing::Test {
protected:
    RendererTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "renderer-test"}), in(device) {
        testing_support::keepMessages(device.log(), warnings, {engine::LogType::Warning});
    }

    void SetUp() override {
        // This has to be set before the window opens, since SDL reads the variable when it starts
        // its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card needed
        std::string error;
        window = Frontend::open(device, {.title = "renderer-test", .width = kWidth, .height = kHeight, .offscreen = true}, error);
        ASSERT_NE(window, nullptr) << error;
        // The driver's libraries are found by walking what is loaded at this moment, so this must
        // come after the window has brought them in.
        keepDriverLoaded();
    }

    // Runs a frame and gives what it drew.
    const Image& frame() {
        // The capture is asked for before the step because the step is what draws the frame. The
        // result is a reference into the window, so tests take their samples from one picture
        // before they call frame() again.
        window->requestCapture();
        device.step(1.0f / 60.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return window->capture();
    }

    // A camera left unturned looks along +z, which is why the tests put theirs at negative z with
    // the scene around the origin. Cameras of greater depth draw later, over the others.
    engine::Camera& camera(const char* name, glm::vec3 position, float depth = 0.0f) {
        engine::GameObject& object = device.world().createObject(name);
        object.transform().setPosition(position);
        engine::Camera& c = object.addComponent<engine::Camera>();
        c.depth = depth;
        return c;
    }

    // Each call makes a new mesh and a new material, so a test can change one shape without
    // touching another. Shapes made here share neither, so the test of shared draws builds its
    // boxes by hand.
    engine::Renderer& shape(const char* name, engine::Shape s, glm::vec3 position, engine::Color color, const char* shader = "") {
        engine::GameObject& object = device.world().createObject(name);
        object.transform().setPosition(position);
        engine::Renderer& r = object.addComponent<engine::Renderer>();
        r.setMesh(std::make_shared<const engine::RenderMesh>(name, std::move(s)));
        auto material = std::make_shared<engine::Material>(name, shader);
        material->setColor(color);
        r.setSharedMaterial(material);
        return r;
    }

    ::testing_support::TempDir dir;
    engine::Device device;
    engine::Device::Scope in;
    std::unique_ptr<Frontend> window;
    std::vector<std::string> warnings;
};

TEST_F(RendererTest, TheIslandWithASpawnedCharacterShowsSkyGroundAndTheCharacter) {
    // A small island with a town flat 4 m above the sea at (20, -10).
    const content::IslandParameters island = testing_support::smallIsland();
    std::shared_ptr<engine::Heightfield> heights = content::generateIsland(island);
    engine::GameObject& terrain = device.world().createObject("Terrain");
    // This offset centres the 300 m field on the world's origin, so a world position is a field
    // position less 150 on x and z.
    terrain.transform().setPosition({-150.0f, 0.0f, -150.0f});
    auto& ground = terrain.addComponent<engine::Renderer>();
    ground.setMesh(std::make_shared<const engine::RenderMesh>("terrain", engine::Shape::heightfield(heights)));
    auto soil = std::make_shared<engine::Material>("terrain", engine::shaders::kTerrain);
    // Low and high ground get the same green, so the colour check below does not depend on the
    // height of the ground it hits.
    soil->setColor("_GrassColor", {0.15f, 0.75f, 0.1f, 1.0f});
    soil->setColor("_HighColor", {0.15f, 0.75f, 0.1f, 1.0f});
    ground.setSharedMaterial(soil);

    auto sky = std::make_shared<engine::Material>("sky", engine::shaders::kSkyProcedural);
    sky->setColor("_SkyTint", {0.3f, 0.5f, 1.0f, 1.0f});
    engine::renderSettings().skybox = sky;
    engine::GameObject& sun = device.world().createObject("Sun");
    sun.transform().setEulerAngles({50.0f, 30.0f, 0.0f});
    auto& light = sun.addComponent<engine::Light>();
    light.type = engine::Light::Type::Directional;
    light.shadows = engine::Light::Shadows::Hard;

    // The prefabs must be registered before instantiate can find one by its name.
    content::registerPlayerPrefabs(device.prefabs());
    // The flat at (20, -10) in the world is (20 + 150, -10 + 150) = (170, 140) in the field.
    const float floor = heights->height(170.0f, 140.0f);  // the flat, in the heightfield's own space
    engine::GameObject* player = device.prefabs().instantiate("pref_playerGO", {20.0f, floor, -10.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(player, nullptr);
    // The character brings cameras of its own. They are switched off, inactive objects' ones
    // included, so that the picture comes from the eye made below.
    for (engine::Camera* own : player->getComponentsInChildren<engine::Camera>(true)) own->setEnabled(false);
    engine::Renderer* body = player->transform().find("PlayerGFX")->gameObject().getComponent<engine::Renderer>();
    ASSERT_NE(body, nullptr);
    // A strong red on the top's slot sets the character apart from the green ground and the blue
    // sky.
    body->materials()[content::kTopSlot]->setColor({0.9f, 0.1f, 0.1f, 1.0f});

    // The eye stands 4 m in front of the character, 1.3 m above the flat, and looks along +z
    // straight at it.
    engine::Camera& eye = camera("Eye", {20.0f, floor + 1.3f, -14.0f});
    eye.farClipPlane = 500.0f;

    const Image& image = frame();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // Picture rows count from the top, so row 5 is sky and row kHeight - 5 is the ground near the
    // eye. The sky has a smaller margin, as its blue leads by less than the other colours do.
    EXPECT_TRUE(leads(image, kWidth / 2, 5, 'b', 20)) << "sky above";
    EXPECT_TRUE(leads(image, kWidth / 2, kHeight - 5, 'g')) << "grass below";
    EXPECT_TRUE(leads(image, kWidth / 2, kHeight / 2 + 5, 'r')) << "the character's top in the middle";
    EXPECT_GT(window->renderer().stats().instances, 10);
    EXPECT_GT(window->renderer().stats().triangles, 1000);

    // Turned away, the character is culled and ground fills the lower half.
    eye.transform().setEulerAngles({0.0f, 180.0f, 0.0f});
    const Image& behind = frame();
    EXPECT_FALSE(leads(behind, kWidth / 2, kHeight / 2 + 5, 'r'));
}

TEST_F(RendererTest, CamerasComposeByDepthClearFlagsAndViewports) {
    constexpr int kOverlay = 8;  // a layer only the second camera sees
    engine::Camera& world = camera("World", {0.0f, 0.0f, -5.0f}, 0.0f);
    world.clearFlags = engine::CameraClearFlags::SolidColor;
    world.backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
    // The world camera leaves the overlay layer out, so the box can reach the picture through the
    // item camera alone.
    world.cullingMask = ~engine::LayerMask::of(kOverlay);
    engine::Camera& item = camera("Item", {0.0f, 0.0f, -5.0f}, 1.0f);
    // Clearing just the depth keeps the colours the world camera drew, while the box cannot be
    // hidden by anything drawn before it.
    item.clearFlags = engine::CameraClearFlags::Depth;
    item.cullingMask = engine::LayerMask::of(kOverlay);
    engine::Renderer& box = shape("Box", engine::Shape::box({1.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 1.0f},
                                  engine::shaders::kUnlit);
    box.gameObject().setLayer(kOverlay);
    engine::Camera& corner = camera("Corner", {0.0f, 0.0f, -5.0f}, 2.0f);
    corner.clearFlags = engine::CameraClearFlags::SolidColor;
    corner.backgroundColor = {1.0f, 0.0f, 0.0f, 1.0f};
    // The rectangle is in fractions of the window from its lower-left corner: columns 240 to 319
    // and the lowest 45 rows, which are rows 135 to 179 of the picture.
    corner.rect = {0.75f, 0.0f, 0.25f, 0.25f};
    // An empty mask draws no objects, so this camera shows nothing but its background.
    corner.cullingMask = engine::LayerMask();

    const Image& image = frame();
    EXPECT_TRUE(near(image, kWidth / 2, kHeight / 2, {255, 255, 0})) << "the item camera's box over the world";
    EXPECT_TRUE(near(image, 5, 5, {0, 0, 255})) << "the world camera's background kept";
    EXPECT_TRUE(near(image, kWidth - 5, kHeight - 5, {255, 0, 0})) << "the corner camera's viewport (bottom right)";
    EXPECT_TRUE(near(image, kWidth - 5, 5, {0, 0, 255})) << "outside the corner viewport";

    // The item camera clearing to its own colour hides the world; clearing nothing keeps it.
    item.clearFlags = engine::CameraClearFlags::SolidColor;
    item.backgroundColor = {0.0f, 1.0f, 0.0f, 1.0f};
    // The item camera covers the whole window and draws after the world camera, so its green
    // replaces the blue even where it has no object.
    EXPECT_TRUE(near(frame(), 5, 5, {0, 255, 0}));
    item.clearFlags = engine::CameraClearFlags::Nothing;
    // Blue is back because the world camera clears again each frame; the green of the frame before
    // must not stay.
    EXPECT_TRUE(near(frame(), 5, 5, {0, 0, 255}));
}

TEST_F(RendererTest, CopiesOfAShapeShareADrawAndEachStandsWhereItsObjectIs) {
    engine::Camera& eye = camera("Eye", {0.0f, 0.0f, -10.0f});
    eye.clearFlags = engine::CameraClearFlags::SolidColor;
    eye.backgroundColor = {0.0f, 0.0f, 1.0f, 1.0f};
    // A row of boxes, red and green in turn: near to far the materials alternate, so only
    // gathering the copies from all over the frame makes two draws of them.
    std::shared_ptr<engine::Material> colours[2] = {std::make_shared<engine::Material>("red", engine::shaders::kUnlit),
                                                    std::make_shared<engine::Material>("green", engine::shaders::kUnlit)};
    colours[0]->setColor({1.0f, 0.0f, 0.0f, 1.0f});
    colours[1]->setColor({0.0f, 1.0f, 0.0f, 1.0f});
    // All eight boxes hold this one mesh and one of the two materials, which is what lets the
    // renderer gather them into shared draws.
    auto box = std::make_shared<const engine::RenderMesh>("box", engine::Shape::box({0.5f, 0.5f, 0.5f}));
    std::vector<engine::GameObject*> boxes;
    for (int i = 0; i < 8; ++i) {
        engine::GameObject& object = device.world().createObject("Box" + std::to_string(i));
        // The centres run from -3.5 to 3.5, one unit apart. The boxes are half a unit wide, so
        // half a unit of background shows between neighbours.
        object.transform().setPosition({-3.5f + static_cast<float>(i), 0.0f, 0.0f});
        auto& renderer = object.addComponent<engine::Renderer>();
        renderer.setMesh(box);
        renderer.setSharedMaterial(colours[i % 2]);
        boxes.push_back(&object);
    }
    // Where world x at the boxes' depth lands on the picture.
    const float halfWidth = 10.0f * std::tan(glm::radians(eye.fieldOfView) * 0.5f) * static_cast<float>(kWidth) / kHeight;
    // x = 0 lands on column 160 and x = halfWidth on the right edge, 320. The distance used is to
    // the boxes' centres; their front faces are slightly nearer, but the samples still fall well
    // inside each box.
    const auto column = [&](float x) { return static_cast<int>(std::lround((0.5f + 0.5f * x / halfWidth) * kWidth)); };

    const Image& image = frame();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(near(image, column(-3.5f + static_cast<float>(i)), kHeight / 2, i % 2 ? Rgb{0, 255, 0} : Rgb{255, 0, 0})) << "box " << i;
    EXPECT_TRUE(near(image, column(-3.0f), kHeight / 2, {0, 0, 255})) << "between two boxes";
    // Two materials give two draws, while the instances still count each of the eight boxes.
    EXPECT_EQ(window->renderer().stats().drawCalls, 2);
    EXPECT_EQ(window->renderer().stats().instances, 8);

    // Copies follow their objects from frame to frame; a switched-off one is not drawn.
    boxes[0]->transform().setPosition({-3.0f, 0.0f, 0.0f});
    // The other boxes stay as they are, so a renderer that kept last frame's list of copies would
    // fail one of the checks below.
    boxes[7]->setActive(false);
    const Image& next = frame();
    // x = -3 was a gap in the first picture, so red there can only come from the new position.
    EXPECT_TRUE(near(next, column(-3.0f), kHeight / 2, {255, 0, 0})) << "the moved box";
    EXPECT_TRUE(near(next, column(3.5f), kHeight / 2, {0, 0, 255})) << "the switched-off box";
    EXPECT_EQ(window->renderer().stats().instances, 7);
}

TEST_F(RendererTest, ABoxCastsTheSunsShadowOnlyWhenTheLightCastsShadows) {
    // Seen from above: a grey floor and a box on it, the sun falling steeply towards +z.
    engine::Camera& eye = camera("Eye", {0.0f, 12.0f, 0.0f});
    // A pitch of 90 degrees turns the eye from +z to straight down.
    eye.transform().setEulerAngles({90.0f, 0.0f, 0.0f});
    eye.clearFlags = engine::CameraClearFlags::SolidColor;
    // The floor is 0.2 thick and centred at -0.1, so its top lies at y = 0, and the 2 m box
    // centred at y = 1 stands right on it.
    shape("Floor", engine::Shape::box({20.0f, 0.2f, 20.0f}), {0.0f, -0.1f, 0.0f}, {0.6f, 0.6f, 0.6f, 1.0f});
    shape("Box", engine::Shape::box({1.0f, 2.0f, 1.0f}), {0.0f, 1.0f, 0.0f}, {0.6f, 0.6f, 0.6f, 1.0f});
    engine::GameObject& sun = device.world().createObject("Sun");
    sun.transform().setEulerAngles({60.0f, 0.0f, 0.0f});
    auto& light = sun.addComponent<engine::Light>();
    light.type = engine::Light::Type::Directional;
    light.shadows = engine::Light::Shadows::Hard;
    // This holds for both pictures, so the light's own setting is the one thing that changes
    // between them.
    engine::qualitySettings().setShadows(2);

    // Where a point of the floor lands on the picture (rows run down from the top).
    const glm::mat4 viewProjection = eye.projectionMatrix(static_cast<float>(kWidth) / kHeight) * eye.viewMatrix();
    const auto brightness = [&](const Image& image, glm::vec3 at) {
        // Dividing by w gives -1 to 1 across the view. Half of that plus 0.5 is the share of the
        // width; y is subtracted instead, because rows run down.
        const glm::vec4 clip = viewProjection * glm::vec4(at, 1.0f);
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kWidth);
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * kHeight);
        const Rgb c = pixel(image, x, y);
        // The channels are summed, so the differences below are out of 765, not 255.
        return c.r + c.g + c.b;
    };
    // The sun falls at 60 degrees, so a 2 m box throws a shadow 2 / tan(60) = 1.15 m long, from
    // its face at z = 0.5 to about 1.65; 1.2 lies within it. From 12 m up, the box's top hides the
    // floor to about 0.6, so both points can be seen.
    const glm::vec3 behind{0.0f, 0.0f, 1.2f}, before{0.0f, 0.0f, -1.2f};  // in the box's shadow, and in the sun
    const Image& shadowed = frame();
    EXPECT_LT(brightness(shadowed, behind) + 60, brightness(shadowed, before)) << "the floor behind the box lies in its shadow";

    light.shadows = engine::Light::Shadows::None;
    const Image& unshadowed = frame();
    EXPECT_NEAR(brightness(unshadowed, behind), brightness(unshadowed, before), 12) << "without shadows both are lit alike";
}

TEST_F(RendererTest, ARenderTargetCamerasImageReachesATextureShownInTheWorld) {
    constexpr int kMapLayer = 9;
    auto map = std::make_shared<engine::RenderTexture>();
    map->name = "Minimap";
    map->width = 64;
    map->height = 64;
    // Depth -1 puts this camera before the eye, so the texture is already filled when the eye
    // draws the screen, within the same frame.
    engine::Camera& minimap = camera("MinimapCamera", {0.0f, 50.0f, 0.0f}, -1.0f);
    minimap.targetTexture = map;
    minimap.clearFlags = engine::CameraClearFlags::SolidColor;
    minimap.backgroundColor = {0.0f, 0.8f, 0.2f, 1.0f};
    // With no layers to draw, the texture holds the background colour alone: 0.8 * 255 = 204 green
    // and 0.2 * 255 = 51 blue.
    minimap.cullingMask = engine::LayerMask();

    engine::Camera& eye = camera("Eye", {0.0f, 0.0f, -3.0f});
    eye.clearFlags = engine::CameraClearFlags::SolidColor;
    eye.backgroundColor = {0.0f, 0.0f, 0.0f, 1.0f};
    eye.cullingMask = ~engine::LayerMask::of(kMapLayer);
    // A screen facing the eye (a plane turned up), showing the minimap's image.
    engine::Renderer& screen = shape("Screen", engine::Shape::plane({4.0f, 4.0f}), {0.0f, 0.0f, 0.0f}, engine::colors::white,
                                     engine::shaders::kTransparent);
    // A plane faces up. Turning it by -90 degrees about x points its front at -z, where the eye
    // stands.
    screen.transform().setEulerAngles({-90.0f, 0.0f, 0.0f});
    // The screen's own colour is white, so the texture's colours come through unchanged.
    screen.sharedMaterial()->setTexture("_MainTex", map);

    const Image& image = frame();
    EXPECT_TRUE(near(image, kWidth / 2, kHeight / 2, {0, 204, 51})) << "the minimap's colour on the screen";
    EXPECT_TRUE(near(image, 3, 3, {0, 0, 0}));
    // A camera that draws to a texture counts like one that draws to the window.
    EXPECT_EQ(window->renderer().stats().cameras, 2);
}

// Halves the image's brightness through a shader this renderer does not know, then through bloom.
class TestEffect : public engine::ImageEffect {
public:
    std::shared_ptr<engine::Material> material = std::make_shared<engine::Material>("odd", "Hidden/NoSuchShader");
    void renderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override {
        // The material names a shader the renderer cannot find. The blit is then expected to copy
        // the image as it is, and to log a warning that holds the name.
        engine::renderTargets().blit(source, destination, material.get(), 0);
    }
};

TEST_F(RendererTest, AnImageEffectRunsThroughTemporaryTargetsAndAnUnknownShaderIsLoggedOnce) {
    engine::Camera& eye = camera("Eye", {0.0f, 0.0f, -5.0f});
    eye.clearFlags = engine::CameraClearFlags::SolidColor;
    eye.backgroundColor = {0.2f, 0.2f, 0.2f, 1.0f};
    // The box has the background's grey, 0.2 * 255 = 51, so that one value is expected at the
    // centre whichever of the two is sampled there.
    shape("Box", engine::Shape::box({1.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, engine::shaders::kUnlit);
    eye.gameObject().addComponent<TestEffect>();

    EXPECT_TRUE(near(frame(), kWidth / 2, kHeight / 2, {51, 51, 51})) << "the image passes through unchanged";
    // A second frame runs the same blit again; a warning logged per use would then be counted
    // twice below.
    frame();
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.find("Hidden/NoSuchShader") != std::string::npos; }),
              1);
    // Every temporary target taken while drawing must have been given back by the end of the
    // frame.
    EXPECT_EQ(engine::renderTargets().activeCount(), 0u);

    // Bloom: a bright box spreads light into the dark around it.
    eye.gameObject().getComponent<TestEffect>()->setEnabled(false);
    shape("Lamp", engine::Shape::box({0.4f, 0.4f, 0.4f}), {0.0f, 0.0f, -2.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, engine::shaders::kUnlit);
    // The lamp is already in this picture, but bloom is not. The point is 14 pixels to the right
    // of the centre, beside the lamp, and its colour is copied out before the next frame is drawn.
    const Rgb before = pixel(frame(), kWidth / 2 + 14, kHeight / 2);
    class Bloom : public engine::ImageEffect {
    public:
        void renderImage(const engine::RenderTexture& source, engine::RenderTexture& destination) override {
            engine::RenderTargets& targets = engine::renderTargets();
            auto material = std::make_shared<engine::Material>("bloom", engine::shaders::kFastBloom);
            material->setFloat("_Spread", 1.0f);
            material->setVector("_ThresholdParams", {1.0f, -0.25f, 0.0f, 0.0f});
            material->setFloat("_BloomIntensity", 1.0f);
            // A quarter of each side, 80 by 45 for a 320 by 180 image, makes the blur cheap and
            // spreads it over more of the picture.
            auto quarter = targets.getTemporary(source.width / 4, source.height / 4);
            targets.blit(source, *quarter, material.get(), 0);
            auto blurred = targets.getTemporary(quarter->width, quarter->height);
            // The blur goes to a second target, because a blit cannot read from the texture it is
            // writing.
            targets.blit(*quarter, *blurred, material.get(), 1);
            material->setTexture("_BloomTex", blurred);
            // The last pass reads the full-size source again along with the blurred copy set as
            // _BloomTex, so the picture stays sharp under the glow.
            targets.blit(source, destination, material.get(), 3);
            // Both targets are released only after the last pass, which still samples the blurred
            // one. Leaving one out would show in the active count at the end of the test.
            targets.releaseTemporary(quarter);
            targets.releaseTemporary(blurred);
        }
    };
    eye.gameObject().addComponent<Bloom>();
    const Rgb after = pixel(frame(), kWidth / 2 + 14, kHeight / 2);
    EXPECT_GT(after.r, before.r + 5) << "bloom brightens next to the lamp";
    EXPECT_EQ(engine::renderTargets().activeCount(), 0u);
}

TEST_F(RendererTest, AFrameWithoutCamerasIsBlack) {
    const Image& image = frame();
    // The tolerance is 0: with no camera to clear the window, the frame itself has to be exactly
    // black and not hold leftover pixels.
    EXPECT_TRUE(near(image, kWidth / 2, kHeight / 2, {0, 0, 0}, 0));
    EXPECT_EQ(window->renderer().stats().cameras, 0);
}

}  // namespace
}  // namespace frontend
