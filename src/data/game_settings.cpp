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

}  // namespace

void GameSettings::load() {
    sensitivity = readPref(settName::sensivity);
    displayFps = readFlag(settName::displayFps);
    playerDeath = static_cast<DeathEffectType>(readTruncated(settName::playerDeath));
    zombieDeath = static_cast<DeathEffectType>(readTruncated(settName::zombieDeath));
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
    framerateCap = static_cast<FramerateCap>(readTruncated(settName::framerateCap));
    resolution = readTruncated(settName::resolution);
    // The sky's quality follows its own control on the settings screen, never the store.
    skyQuality = 0;
}
