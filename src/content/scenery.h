// What the island looks like: the ground's colours, the sea at sea level (a low- and a
// high-quality water object), the sun, the sky, fog and the cloud layer, made in code.
#pragma once

#include <memory>

namespace engine {
class GameObject;
class World;
struct Texture;
}  // namespace engine

namespace content {

struct IslandParameters;

// Adds the scenery around the island's `terrain` object (its HeightfieldCollider's heights): a
// renderer on the terrain coloured by height and slope; "water_low" (shown) and "water_high"
// (hidden) at sea level; the "Sun" (a directional light with shadows); the low-quality sky as the
// scene's sky, with fog towards the far clip; "LowQualClouds", a scrolling cloud layer with the
// two cloud sprites "Clouds1" and "Clouds2".
void addScenery(engine::World& world, const IslandParameters& island, engine::GameObject& terrain);

// A tileable picture of clouds (white, their thickness in alpha), made once.
std::shared_ptr<const engine::Texture> cloudTexture();

}  // namespace content
