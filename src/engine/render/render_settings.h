// The scene's sky and ambient light, and the device's quality settings.
#pragma once

#include <memory>

#include "engine/render/color.h"

namespace engine {

class Material;

struct RenderSettings {
    std::shared_ptr<Material> skybox;  // the sky material; none draws a plain background
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};  // the flat ambient light colour
    // Fog thickens from the camera to its far clip plane, where the world is wholly fog-coloured.
    bool fog = false;
    Color fogColor{0.7f, 0.75f, 0.8f, 1.0f};
    float fogStart = 0.0f;  // metres from the camera where the fog begins
};

// The current device's sky and ambient light.
RenderSettings& renderSettings();

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class SkinWeights { OneBone = 1, TwoBones = 2, FourBones = 4, Unlimited = 255 };

// Quality choices the renderer follows. Each setter keeps the value in its legal range and says
// whether it took the value as given.
class QualitySettings {
public:
    ShadowQuality shadows() const { return shadows_; }
    void setShadows(ShadowQuality quality) { shadows_ = quality; }
    // From a setting's index: 0 none, 1 hard shadows only, 2 all; clamped.
    bool setShadows(int index);

    int pixelLightCount() const { return pixelLights_; }
    bool setPixelLightCount(int count);  // at least 0

    // Textures are drawn at 1 / 2^limit of their size: 0 full, 1 half, 2 quarter, 3 eighth.
    int masterTextureLimit() const { return textureLimit_; }
    bool setMasterTextureLimit(int limit);  // clamped to 0..3

    float lodBias() const { return lodBias_; }
    bool setLodBias(float bias);  // a positive finite number; anything else is refused

    SkinWeights skinWeights() const { return skinWeights_; }
    void setSkinWeights(SkinWeights weights) { skinWeights_ = weights; }

    int vSyncCount() const { return vSync_; }
    bool setVSyncCount(int count);  // clamped to 0..4; 0 is off

    // Frames per second the frame loop aims for; -1 is the platform's default.
    int targetFrameRate() const { return targetFrameRate_; }
    bool setTargetFrameRate(int fps);  // -1 or a positive number; 0 and below become -1

private:
    ShadowQuality shadows_ = ShadowQuality::All;
    int pixelLights_ = 4;
    int textureLimit_ = 0;
    float lodBias_ = 1.0f;
    SkinWeights skinWeights_ = SkinWeights::TwoBones;
    int vSync_ = 1;
    int targetFrameRate_ = -1;
};

// The current device's quality settings.
QualitySettings& qualitySettings();

}  // namespace engine
