// The island's scenery: see scenery.h.
#include "content/scenery.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "content/terrain/island.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

namespace {

// Fills a world with the visible surroundings of an island, sized and placed from the island's
// parameters. Each surface gets its own material and a mesh named after its object, through two
// small helpers. The clouds use a picture computed from layered noise on first use and then shared
// by the flat layer and both sprites. Sky, ambient light and fog belong to no object: they are
// written into the engine's render settings.
constexpr engine::Color kHorizon{0.72f, 0.8f, 0.88f, 1.0f};

// Makes a new material on each call, so a float set on one water surface does not affect the
// other.
std::shared_ptr<engine::Material> material(const char* name, const char* shader, engine::Color color) {
    auto m = std::make_shared<engine::Material>(name, shader);
    m->setColor(color);
    return m;
}

// Consumes `shape` and returns the renderer, so that callers can adjust it in the same expression,
// as they do to turn shadow casting off.
engine::Renderer& drawn(engine::GameObject& object, engine::Shape shape, std::shared_ptr<engine::Material> look) {
    auto& renderer = object.addComponent<engine::Renderer>();
    renderer.setMesh(std::make_shared<const engine::RenderMesh>(object.name(), std::move(shape)));
    renderer.setSharedMaterial(std::move(look));
    return renderer;
}

// Value noise on a grid that wraps every `period` cells, so the picture tiles.
float wrappedNoise(float x, float y, int period) {
    const auto hash = [period](int i, int j) {
        // The double modulo brings negative cells into range as well: with a period of 4, cell -1
        // becomes 3 and cell 4 becomes 0. The arithmetic is unsigned, so overflow in the products
        // wraps and is well defined.
        std::uint32_t h = static_cast<std::uint32_t>(((i % period) + period) % period) * 73856093u ^
                          static_cast<std::uint32_t>(((j % period) + period) % period) * 19349663u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return static_cast<float>(h & 0xffffu) / 65535.0f;
    };
    // Floor is needed because a plain cast rounds towards zero, which would put -0.5 in cell 0 and
    // make the fraction negative.
    const int i = static_cast<int>(std::floor(x)), j = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(i), fy = y - static_cast<float>(j);
    // Smoothing makes the slope zero at cell borders, so no creases show along the grid. A
    // fraction of 0.25 becomes 0.15625, while 0, 0.5 and 1 stay as they are.
    const float u = fx * fx * (3.0f - 2.0f * fx), v = fy * fy * (3.0f - 2.0f * fy);
    const float a = hash(i, j) + (hash(i + 1, j) - hash(i, j)) * u;
    const float b = hash(i, j + 1) + (hash(i + 1, j + 1) - hash(i, j + 1)) * u;
    return a + (b - a) * v;
}

}  // namespace

std::shared_ptr<const engine::Texture> cloudTexture() {
    // The lambda runs on the first call only. Every caller then shares the same constant texture,
    // which the static pointer keeps alive until the program ends.
    static const std::shared_ptr<const engine::Texture> made = [] {
        constexpr int kSize = 128;
        auto texture = std::make_shared<engine::Texture>();
        texture->name = "clouds";
        texture->width = kSize;
        texture->height = kSize;
        texture->pixels.resize(static_cast<std::size_t>(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float sum = 0.0f, amplitude = 0.5f;
                for (int octave = 0; octave < 4; ++octave) {
                    // The periods are 4, 8, 16 and 32 cells, each stretched over the 128 pixels.
                    // Pixel 128 would land exactly on cell `period`, which wraps to 0, so opposite
                    // edges meet in every octave.
                    const int period = 4 << octave;
                    const float scale = static_cast<float>(period) / kSize;
                    sum += amplitude * wrappedNoise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, period);
                    amplitude *= 0.5f;
                }
                // The amplitudes add up to at most 0.9375. Sums up to 0.45 leave clear sky, a sum
                // of 0.6 gives a cover of about 0.45, and from about 0.783 the cover is full,
                // which is an alpha of 230.
                const float cover = std::clamp((sum - 0.45f) * 3.0f, 0.0f, 1.0f);
                std::uint8_t* p = texture->pixels.data() + (static_cast<std::size_t>(y) * kSize + x) * 4;
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<std::uint8_t>(cover * 230.0f);
            }
        return std::shared_ptr<const engine::Texture>(std::move(texture));
    }();
    return made;
}

void addScenery(engine::World& world, const IslandParameters& island, engine::GameObject& terrain) {
    // Without a collider that has heights, the terrain gets no renderer and the rest of the
    // scenery is still added. The mesh comes from the collider's own heightfield, so what is seen
    // matches what is collided with.
    if (const auto* collider = terrain.getComponent<engine::HeightfieldCollider>(); collider && collider->heightfield()) {
        auto ground = material("Terrain", engine::shaders::kTerrain, engine::colors::white);
        ground->setFloat("_SeaLevel", island.seaLevel);
        ground->setFloat("_SandHeight", island.beachHeight);
        ground->setFloat("_HighHeight", island.beachHeight + island.inlandHeight + island.hillHeight * 0.8f);
        auto& renderer = drawn(terrain, engine::Shape::heightfield(collider->heightfield()), ground);
        renderer.castShadows = false;
    }

    // The sea reaches well past the island, so the horizon is water.
    const float seaSide = island.size * 4.0f;
    for (const char* name : {"water_low", "water_high"}) {
        engine::GameObject& water = world.createObject(name);
        water.transform().setPosition({0.0f, island.seaLevel, 0.0f});
        auto look = material(name, engine::shaders::kWater, {0.12f, 0.42f, 0.5f, 1.0f});
        // `name` is a plain character pointer, so it is wrapped in a string_view to compare the
        // text and not the addresses.
        look->setFloat("_WaveScale", std::string_view(name) == "water_high" ? 1.0f : 0.0f);
        drawn(water, engine::Shape::plane({seaSide, seaSide}), look).castShadows = false;
        if (std::string_view(name) == "water_high") water.setActive(false);
    }

    engine::GameObject& sunObject = world.createObject("Sun");
    sunObject.transform().setEulerAngles({50.0f, -30.0f, 0.0f});
    auto& sun = sunObject.addComponent<engine::Light>();
    sun.type = engine::Light::Type::Directional;
    sun.color = {1.0f, 0.96f, 0.88f, 1.0f};
    sun.shadows = engine::Light::Shadows::Soft;

    // This is a reference to the engine's settings, so the assignments take effect directly and
    // fields not named here keep the values they had.
    engine::RenderSettings& settings = engine::renderSettings();
    auto sky = std::make_shared<engine::Material>("LowQualSkybox", engine::shaders::kSkyProcedural);
    sky->setColor("_SkyTint", {0.5f, 0.55f, 0.62f, 1.0f});
    sky->setFloat("_Exposure", 1.3f);
    sky->setFloat("_AtmosphereThickness", 1.0f);
    settings.skybox = sky;
    settings.ambientLight = {0.42f, 0.45f, 0.5f, 1.0f};
    settings.fog = true;
    settings.fogColor = kHorizon;
    settings.fogStart = 120.0f;

    engine::GameObject& clouds = world.createObject("LowQualClouds");
    clouds.transform().setPosition({0.0f, 350.0f, 0.0f});
    engine::GameObject& layer = world.createObject("CloudLayer", &clouds);
    layer.transform().setEulerAngles({180.0f, 0.0f, 0.0f});  // seen from below
    auto cloudy = material("Clouds", engine::shaders::kTransparent, {1.0f, 1.0f, 1.0f, 0.85f});
    cloudy->setTexture("_MainTex", cloudTexture());
    // Repeating the picture six times each way relies on its edges matching, which the wrapped
    // noise provides.
    cloudy->setTextureScale("_MainTex", {6.0f, 6.0f});
    drawn(layer, engine::Shape::plane({island.size * 3.0f, island.size * 3.0f}), cloudy).castShadows = false;
    for (const auto& [name, x, z] : {std::tuple{"Clouds1", -300.0f, 500.0f}, std::tuple{"Clouds2", 450.0f, -200.0f}}) {
        engine::GameObject& puff = world.createObject(name, &clouds);
        // The position is relative to the cloud parent at height 350, so both sprites hang at 290,
        // below the layer. Moving the parent moves all three together.
        puff.transform().setLocalPosition({x, -60.0f, z});
        puff.transform().setEulerAngles({-70.0f, 0.0f, 0.0f});
        auto& sprite = puff.addComponent<engine::SpriteRenderer>();
        sprite.sprite = cloudTexture();
        sprite.size = {400.0f, 250.0f};
    }
}

}  // namespace content
