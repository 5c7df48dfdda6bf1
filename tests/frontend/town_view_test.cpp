// Each town of the island seen from its street, drawn offscreen: a building's walls fill the middle
// of the picture under the sky. Its walls are painted a colour set here, so the pixels tell.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/island/buildings.h"
#include "content/island/places.h"
#include "content/island/solids.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "frontend/frontend.h"
#include "frontend/gl_renderer.h"
#include "frontend/offscreen_checks.h"
#include "support/temp_dir.h"

namespace frontend {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 180;

// A place along the front wall a metre or more from any door or window in it.
float solidPartOfTheFront(const content::BuildingKind& kind) {
    const float half = kind.size.x * 0.5f - 1.0f;
    for (float x = 0.0f; x <= half; x += 0.25f)
        for (const float at : {x, -x}) {
            bool clear = true;
            for (const content::ExteriorOpening& e : kind.openings)
                if (e.side == content::WallSide::Front && std::fabs(at - e.opening.at) < e.opening.width * 0.5f + 1.0f) clear = false;
            if (clear) return at;
        }
    return 0.0f;
}

TEST(TownView, EachTownShowsItsBuildingsFromTheStreet) {
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path(), .name = "town-view"}};
    engine::Device::Scope in{device};
    device.log().echoToStderr = false;
    content::IslandPlaces places;
    ASSERT_TRUE(content::buildIslandPlaces(device.world(), content::islandSceneFile(), places));

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    std::unique_ptr<Frontend> window = Frontend::open(device, {.title = "town-view", .width = kWidth, .height = kHeight, .offscreen = true}, error);
    ASSERT_NE(window, nullptr) << error;
    keepDriverLoaded();

    auto sky = std::make_shared<engine::Material>("sky", engine::shaders::kSkyProcedural);
    sky->setColor("_SkyTint", {0.3f, 0.5f, 1.0f, 1.0f});
    engine::renderSettings().skybox = sky;
    engine::renderSettings().fog = false;
    engine::GameObject& sun = device.world().createObject("Sun");
    sun.transform().setEulerAngles({50.0f, 30.0f, 0.0f});
    auto& light = sun.addComponent<engine::Light>();
    light.type = engine::Light::Type::Directional;
    engine::GameObject& eye = device.world().createObject("Eye");
    auto& camera = eye.addComponent<engine::Camera>();
    camera.farClipPlane = 300.0f;

    std::size_t first = 0;  // the town's first building
    for (std::size_t t = 0; t < places.layout.towns.size(); ++t) {
        const content::Town& town = places.layout.towns[t];
        SCOPED_TRACE(town.name);
        ASSERT_FALSE(town.buildings.empty());
        const content::BuildingPlacement& b = places.buildings[first];
        first += town.buildings.size();
        engine::Renderer* shell = nullptr;
        for (engine::GameObject* o : device.world().objects())
            if (o->name() == b.name) shell = o->getComponent<engine::Renderer>();
        ASSERT_NE(shell, nullptr);
        // Every wall of its surface turns red (what shares it too); the rest keep their colours.
        std::shared_ptr<engine::Material> walls;
        for (const auto& m : shell->sharedMaterials())
            if (m->name() == b.kind->walls) walls = m;
        ASSERT_NE(walls, nullptr);
        const engine::Color before = walls->color();
        walls->setColor({0.9f, 0.1f, 0.1f, 1.0f});

        // Standing in the street 12 m in front of it, looking at its front wall.
        const float front = b.kind->size.y * 0.5f;
        eye.transform().setPosition(b.toWorld({solidPartOfTheFront(*b.kind), 1.7f, front + 12.0f}));
        eye.transform().setRotation(content::yawRotation(b.yaw + 180.0f));
        window->requestCapture();
        device.step(1.0f / 60.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        const Image& image = window->capture();
        ASSERT_EQ(image.width, kWidth);
        EXPECT_TRUE(leads(image, kWidth / 2, kHeight / 2, 'r')) << b.name << "'s wall in the middle";
        EXPECT_TRUE(leads(image, kWidth / 2, 3, 'b', 20)) << "sky above " << b.name;
        EXPECT_GT(window->renderer().stats().instances, 50);
        if (const char* shots = std::getenv("KORVALIS_TOWN_SHOTS"))  // a folder to keep the pictures in
            writePng(image, std::filesystem::path(shots) / (town.name + ".png"), error);
        walls->setColor(before);
    }
}

}  // namespace
}  // namespace frontend
