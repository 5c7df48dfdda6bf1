// Render and quality settings of a device: see render_settings.h.
#include "engine/render/render_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/device.h"
#include "engine/render/material.h"

namespace engine {

namespace {
// Holds the settings per device and reaches them through the two accessors. The integer range
// setters share clampInto, which stores the nearest legal value even when it returns false, so
// false there means adjusted, not refused.
DeviceLocal<RenderSettings> gRenderSettings;
DeviceLocal<QualitySettings> gQuality;

// Clamps into [lo, hi]; true when the value was already inside.
bool clampInto(int value, int lo, int hi, int& out) {
    out = std::clamp(value, lo, hi);
    return out == value;
}
}  // namespace

RenderSettings& renderSettings() { return gRenderSettings.get(); }
QualitySettings& qualitySettings() { return gQuality.get(); }

bool QualitySettings::setShadows(int index) {
    int clamped = 0;
    const bool exact = clampInto(index, 0, 2, clamped);
    // Clamping first keeps the cast within the enum: index 5 stores All and returns false.
    shadows_ = static_cast<ShadowQuality>(clamped);
    return exact;
}

bool QualitySettings::setPixelLightCount(int count) { return clampInto(count, 0, 1 << 20, pixelLights_); }

bool QualitySettings::setMasterTextureLimit(int limit) { return clampInto(limit, 0, 3, textureLimit_); }

bool QualitySettings::setLodBias(float bias) {
    // NaN compares false with <= 0, so it needs the isfinite test. A refused bias leaves the old
    // one in place.
    if (!std::isfinite(bias) || bias <= 0.0f) return false;
    lodBias_ = bias;
    return true;
}

bool QualitySettings::setVSyncCount(int count) { return clampInto(count, 0, 4, vSync_); }

bool QualitySettings::setTargetFrameRate(int fps) {
    // Both 0 and -30 store -1 and return false; -1 itself counts as taken.
    targetFrameRate_ = fps > 0 ? fps : -1;
    return fps > 0 || fps == -1;
}

}  // namespace engine
