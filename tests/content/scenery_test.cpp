// The island's scenery in "BigMap1": the ground drawn with its heights in the terrain colours, the
// sea at sea level in two qualities, the sun with shadows, the sky and the cloud layer.
#include <gtest/gtest.h>

#include <string_view>

#include "content/scenery.h"
#include "content/terrain/island.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "support/small_island.h"
#include "support/temp_dir.h"

namespace content {
namespace {

// Finds active and inactive objects alike.
engine::GameObject* named(const engine::World& world, std::string_view name) {
    // A linear scan in the order world.objects() gives, so the first of several objects with the
    // same name wins and later ones are never looked at.
    for (engine::GameObject* o : world.objects())
        if (o->name() == name) return o;
    // A missing object comes back as null. The test therefore asserts on each result before using
    // it, which stops at the name that is missing instead of dereferencing null.
    return nullptr;
}

TEST(SceneryTest, TheIslandIsDrawnWithSeaSunSkyAndClouds) {
    ::testing_support::TempDir dir;
    // The device keeps its data under dir. Locals are destroyed in reverse order, so with dir
    // declared first the directory outlives the device.
    engine::Device device(engine::DeviceOptions{.dataDir = dir.path(), .name = "scenery-test"});
    engine::Device::Scope in(device);
    device.log().echoToStderr = false;
    IslandParameters island = testing_support::smallIsland();
    // The same 1.5 is expected further down in the ground material and as the height of both water
    // objects. It is exact in binary, so plain float equality works.
    island.seaLevel = 1.5f;
    engine::World& world = device.world();
    engine::GameObject& terrain = buildIsland(world, island);
    // The scenery is added to the terrain object that buildIsland returned, so the island has to
    // be built first.
    addScenery(world, island, terrain);

    const engine::Renderer* ground = terrain.getComponent<engine::Renderer>();
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(ground->mesh(), nullptr);
    // The drawn mesh and the collider must give equal heightfield data, otherwise players would
    // see one ground and walk on another.
    EXPECT_EQ(ground->mesh()->parts().at(0).shape.heightfieldData(), terrain.getComponent<engine::HeightfieldCollider>()->heightfield());
    EXPECT_EQ(ground->sharedMaterial()->shader(), engine::shaders::kTerrain);
    EXPECT_EQ(ground->sharedMaterial()->getFloat("_SeaLevel"), 1.5f);

    struct Water {
        const char* name;
        bool shown;
        float waves;
    };
    // Both waters exist at the same time and just one is active. The expected rows also tie
    // quality to waves: the shown sea is flat at 0, the hidden one has scale 1.
    for (const Water& w : {Water{"water_low", true, 0.0f}, Water{"water_high", false, 1.0f}}) {
        engine::GameObject* water = named(world, w.name);
        ASSERT_NE(water, nullptr) << w.name;
        EXPECT_EQ(water->activeSelf(), w.shown) << w.name;
        EXPECT_EQ(water->transform().position().y, 1.5f) << w.name;
        const auto* r = water->getComponent<engine::Renderer>();
        ASSERT_NE(r, nullptr) << w.name;
        EXPECT_EQ(r->sharedMaterial()->shader(), engine::shaders::kWater) << w.name;
        EXPECT_EQ(r->sharedMaterial()->getFloat("_WaveScale"), w.waves) << w.name;
        EXPECT_GT(r->worldBounds().size.x, island.size) << "the sea reaches past the island";
    }

    const engine::GameObject* sun = named(world, "Sun");
    ASSERT_NE(sun, nullptr);
    const auto* light = sun->getComponent<engine::Light>();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, engine::Light::Type::Directional);
    EXPECT_NE(light->shadows, engine::Light::Shadows::None);
    // For a forward vector of length one, y is minus the sine of the angle below the horizon.
    // Below -0.5 thus means steeper than 30 degrees: a sun at 20 degrees gives about -0.34 and
    // fails.
    EXPECT_LT(sun->transform().forward().y, -0.5f) << "the sun shines down";

    const engine::RenderSettings& settings = engine::renderSettings();
    ASSERT_NE(settings.skybox, nullptr);
    EXPECT_EQ(settings.skybox->shader(), engine::shaders::kSkyProcedural);
    // This asks whether the material carries each property at all; the values are left open.
    for (const char* property : {"_SkyTint", "_Exposure", "_AtmosphereThickness"}) EXPECT_TRUE(settings.skybox->hasProperty(property)) << property;

    for (const char* name : {"Clouds1", "Clouds2"}) {
        const engine::GameObject* puff = named(world, name);
        ASSERT_NE(puff, nullptr) << name;
        const auto* sprite = puff->getComponent<engine::SpriteRenderer>();
        ASSERT_NE(sprite, nullptr) << name;
        // cloudTexture() is called again for each cloud, so this holds only if repeated calls give
        // back the same texture.
        EXPECT_EQ(sprite->sprite, cloudTexture());
    }
    const auto texture = cloudTexture();
    // Four entries for each pixel: a texture of 64 by 32 would need 8192.
    EXPECT_EQ(texture->pixels.size(), static_cast<std::size_t>(texture->width * texture->height * 4));
}

}  // namespace
}  // namespace content
