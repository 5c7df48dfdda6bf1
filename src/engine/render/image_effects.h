// Image effects on a camera, the device's pool of temporary render targets, and the record of
// what was drawn into which target.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/render/material.h"

namespace engine {

class Camera;

// One draw of a whole image into a target (with a material's pass, or a plain copy).
struct Blit {
    int sourceWidth = 0;
    int sourceHeight = 0;
    int destinationWidth = 0;
    int destinationHeight = 0;
    std::string material;  // empty for a plain copy
    int pass = -1;         // -1: every pass / a plain copy
};

// Temporary targets are handed out by size and format and must be given back in the same frame.
// Without a front end the draws are only recorded (the last kBlitLimit of them), which is what
// tests look at.
class RenderTargets {
public:
    static constexpr std::size_t kBlitLimit = 1000;

    // Sizes below 1 pixel are made 1.
    std::shared_ptr<RenderTexture> getTemporary(int width, int height, int depthBits = 0,
                                                RenderTextureFormat format = RenderTextureFormat::Default);
    // Giving back a target that is not out (twice, or never handed out) is ignored with a warning.
    void releaseTemporary(const std::shared_ptr<RenderTexture>& target);
    std::size_t activeCount() const { return active_.size(); }

    void blit(const RenderTexture& source, RenderTexture& destination, const Material* material = nullptr,
              int pass = -1);
    // The front end's drawing of a blit, when there is one: called by every blit after recording it.
    std::function<void(const RenderTexture& source, RenderTexture& destination, const Material* material, int pass)> drawBlit;
    const std::deque<Blit>& blits() const { return blits_; }
    void clearBlits() { blits_.clear(); }

private:
    std::vector<std::shared_ptr<RenderTexture>> active_;
    std::vector<std::shared_ptr<RenderTexture>> free_;
    std::deque<Blit> blits_;
};

// The current device's targets.
RenderTargets& renderTargets();

// A post-processing step on the camera of its object, switched by its enabled flag. Game effects
// derive from it and draw `source` into `destination` with their materials.
class ImageEffect : public Component {
public:
    // The default copies the image through.
    virtual void renderImage(const RenderTexture& source, RenderTexture& destination);
};

// Runs the enabled image effects on the camera's object, in component order, over one camera image
// of the given size, each writing into a fresh temporary target that the next one reads. Every
// target is given back before it returns.
void renderImageEffects(Camera& camera, int width, int height);
// The same over a camera image the caller drew: gives the last effect's output (`image` itself
// when no effect is enabled), still handed out; the caller gives it back unless it is `image`.
// `image` stays the caller's and is never given back here.
std::shared_ptr<RenderTexture> applyImageEffects(Camera& camera, const std::shared_ptr<RenderTexture>& image);

}  // namespace engine
