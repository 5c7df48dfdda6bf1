// GameSettings: the current game settings. Tuning values fixed in code, and the player's choices
// loaded from the stored preferences, where each is a float under its settName key.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/device.h"

// The stored-preference keys of the player's choices; a value's name is its key, letter for letter
// ("sensivity" is spelt so in players' stores).
enum class settName : std::int32_t {
    sensivity = 0,
    currentRegion = 1,
    displayFps = 2,
    playerDeath = 3,
    zombieDeath = 4,
    drawDistance = 5,
    grassDrawDistance = 6,
    grassDensity = 7,
    skySmoothness = 8,
    shadows = 9,
    textureResolution = 10,
    bloom = 11,
    waterQuality = 12,
    skyQuality = 13,
    lodBias = 14,
    potatoMode = 15,
    lightningQuality = 16,
    framerateCap = 17,
    resolution = 18,
};

// The key under which a setting is stored.
std::string_view settKey(settName key);

// How a dead player or zombie is shown.
enum class DeathEffectType : std::int32_t { none = 0, explode = 1, ragdoll = 2 };

// Target frame rates 30, 60 and 120.
enum class FramerateCap : std::int32_t { thirty = 0, sixty = 1, uncapped = 2 };

// Per device, like every static of the game. Consumers read the fields directly; only load() writes
// the loaded ones, and the zone tuning values and itemCullDistance are never written.
class GameSettings {
public:
    template <typename T>
    using Field = engine::DeviceLocal<T>;

    static inline Field<float> zombieRespawnMinutes{15.0f};
    static inline Field<bool> displayFps{false};
    static inline Field<float> lootRespawnMinutes{15.0f};
    static inline Field<float> lootMultiplier{1.0f};
    static inline Field<float> zombieMultiplier{0.8f};
    static inline Field<bool> potatoMode{false};
    static inline Field<float> sensitivity{0.0f};
    static inline Field<DeathEffectType> zombieDeath{DeathEffectType::ragdoll};
    static inline Field<DeathEffectType> playerDeath{DeathEffectType::ragdoll};
    static inline Field<std::int32_t> drawDistance{350};
    static inline Field<std::int32_t> itemCullDistance{40};
    static inline Field<float> grassDrawDistance{0.0f};
    static inline Field<float> grassDensity{0.0f};
    static inline Field<float> skySmoothness{0.0f};
    static inline Field<float> lodBias{0.0f};
    static inline Field<float> shadows{0.0f};
    static inline Field<float> textureResolution{0.0f};
    static inline Field<bool> bloom{false};
    static inline Field<std::int32_t> waterQuality{0};
    static inline Field<std::int32_t> skyQuality{0};
    static inline Field<std::int32_t> lightningQuality{0};
    static inline Field<FramerateCap> framerateCap{FramerateCap::thirty};
    static inline Field<std::int32_t> resolution{0};

    // The float stored under the key's name; a missing key reads as 0.
    static float readPref(settName key);

    // Reads the stored choices into the fields. Never writes the store. A death effect or frame-rate
    // cap with no meaning (a damaged or hand-edited store) takes the field's initial value.
    static void load();

    // The value the settings screen gives a setting that the store lacks.
    static float defaultValue(settName key);
    // Stores defaultValue under every key the store lacks, as the settings screen does when it
    // first starts; what is stored stays. Done at the first start, before anything loads.
    static void storeMissingDefaults();
};
