// GameSettings: see game_settings.h.
#include "data/game_settings.h"

#include <cmath>
#include <limits>

#include "engine/prefs.h"

std::string_view settKey(settName key) {
    static constexpr std::string_view kKeys[] = {
        "sensivity",   "currentRegion", "displayFps",        "playerDeath", "zombieDeath",
        "drawDistance", "grassDrawDistance", "grassDensity", "skySmoothness", "shadows",
        "textureResolution", "bloom", "waterQuality", "skyQuality", "lodBias",
        "potatoMode", "lightningQuality", "framerateCap", "resolution",
    };
    const auto index = static_cast<std::size_t>(key);
    return index < std::size(kKeys) ? kKeys[index] : std::string_view();
}

float GameSettings::readPref(settName key) {
    return engine::Device::current().prefs().getFloat(std::string(settKey(key)), 0.0f);
}

namespace {

// Truncates toward zero. A stored value beyond the int range (a damaged or hand-edited store)
// saturates and NaN reads as 0, instead of being undefined.
std::int32_t truncated(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

std::int32_t readTruncated(settName key) { return truncated(GameSettings::readPref(key)); }
bool readFlag(settName key) { return GameSettings::readPref(key) == 1.0f; }

// An enumeration whose values run from 0 to `last`; anything else gives `fallback`.
template <typename Enum>
Enum readEnum(settName key, Enum last, Enum fallback) {
    const std::int32_t value = readTruncated(key);
    return value >= 0 && value <= static_cast<std::int32_t>(last) ? static_cast<Enum>(value) : fallback;
}

constexpr std::int32_t kSettingCount = static_cast<std::int32_t>(settName::resolution) + 1;

// What the settings screen shows at first: the look a new player starts with.
constexpr float kDefaults[kSettingCount] = {
    5.0f,    // sensivity
    0.0f,    // currentRegion: the first region
    0.0f,    // displayFps
    2.0f,    // playerDeath: ragdoll
    2.0f,    // zombieDeath: ragdoll
    350.0f,  // drawDistance
    80.0f,   // grassDrawDistance
    0.8f,    // grassDensity
    5.0f,    // skySmoothness
    2.0f,    // shadows
    0.0f,    // textureResolution: full size
    1.0f,    // bloom
    1.0f,    // waterQuality: high
    1.0f,    // skyQuality: high
    10.0f,   // lodBias: a bias of 1
    0.0f,    // potatoMode
    2.0f,    // lightningQuality
    1.0f,    // framerateCap: sixty
    0.0f,    // resolution
};

}  // namespace

void GameSettings::load() {
    sensitivity = readPref(settName::sensivity);
    displayFps = readFlag(settName::displayFps);
    playerDeath = readEnum(settName::playerDeath, DeathEffectType::ragdoll, DeathEffectType::ragdoll);
    zombieDeath = readEnum(settName::zombieDeath, DeathEffectType::ragdoll, DeathEffectType::ragdoll);
    drawDistance = readTruncated(settName::drawDistance);
    grassDrawDistance = static_cast<float>(readTruncated(settName::grassDrawDistance));
    grassDensity = readPref(settName::grassDensity);
    skySmoothness = static_cast<float>(readTruncated(settName::skySmoothness));
    shadows = static_cast<float>(readTruncated(settName::shadows));
    textureResolution = static_cast<float>(readTruncated(settName::textureResolution));
    bloom = readFlag(settName::bloom);
    waterQuality = readTruncated(settName::waterQuality);
    lodBias = readPref(settName::lodBias);
    potatoMode = readFlag(settName::potatoMode);
    lightningQuality = readTruncated(settName::lightningQuality);
    framerateCap = readEnum(settName::framerateCap, FramerateCap::uncapped, FramerateCap::thirty);
    resolution = readTruncated(settName::resolution);
    // The sky's quality follows its own control on the settings screen, never the store.
    skyQuality = 0;
}

float GameSettings::defaultValue(settName key) {
    const auto index = static_cast<std::int32_t>(key);
    return index >= 0 && index < kSettingCount ? kDefaults[index] : 0.0f;
}

void GameSettings::storeMissingDefaults() {
    engine::Prefs& prefs = engine::Device::current().prefs();
    for (std::int32_t k = 0; k < kSettingCount; ++k) {
        const std::string key(settKey(static_cast<settName>(k)));
        if (!prefs.hasKey(key)) prefs.setFloat(key, kDefaults[k]);
    }
}
