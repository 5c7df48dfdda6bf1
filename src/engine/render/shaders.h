// The shaders the front end knows, by the names materials carry, and the properties each reads.
// A material with an empty or unknown shader name is drawn as kStandard. Colours are "_Color"
// unless said otherwise; a property never set takes the default given here.
#pragma once

namespace engine::shaders {

// Lit by the ambient light, the sun and the point lights; "_Color" (white). Receives shadows.
inline constexpr const char* kStandard = "Standard";
// "_Color" as it is, without light (markers, the sea floor seen from far).
inline constexpr const char* kUnlit = "Unlit";
// "_MainTex" (with its offset and scale) times "_Color", blended by alpha, without light: the
// scrolling cloud layer.
inline constexpr const char* kTransparent = "Transparent";
// Ground coloured by height above "_SeaLevel" (0) and slope: "_SandColor" up to "_SandHeight"
// (1.5 m), "_GrassColor" above, "_RockColor" where the ground is steeper than "_RockSlope"
// (0.6, as 1 - normal.y), "_HighColor" above "_HighHeight" (45 m). Lit as kStandard.
inline constexpr const char* kTerrain = "Terrain";
// Sea water: "_Color" (shallow) and "_DeepColor", "_WaveScale" (0 is a flat low-quality sea; above
// 0 the high-quality sea moves and shines in the sun).
inline constexpr const char* kWater = "Water";

// Skies (RenderSettings::skybox). The low-quality sky: "_SkyTint" (grey 0.5), "_GroundColor",
// "_Exposure" (1.3), "_AtmosphereThickness" (1, 0..5), lit by the sun's direction and colour.
inline constexpr const char* kSkyProcedural = "Skybox/Procedural";
// The high-quality sky: the same sky with a sun disc and high clouds of its own, "_SunSize"
// (0.04), "_CloudColor" (white).
inline constexpr const char* kSkyHigh = "Skybox/High";

// Image effects ("Hidden/FastBloom"): pass 0 bright parts ("_ThresholdParams", "_Spread"), 1 and 2
// blur down and up ("_Spread"), 3 adds "_BloomTex" times "_BloomIntensity" to the image.
inline constexpr const char* kFastBloom = "Hidden/FastBloom";

}  // namespace engine::shaders
