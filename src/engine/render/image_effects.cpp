// Image effects and temporary render targets: see image_effects.h.
#include "engine/render/image_effects.h"

#include <algorithm>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/renderers.h"

namespace engine {

namespace {
// Lends out temporary render targets, logs the blits between them and runs a camera's image
// effects as a chain. A target sits in active_ while lent and moves to free_ when given back,
// where a later request of the same shape finds it. renderImageEffects borrows the first image,
// and applyImageEffects passes it from effect to effect through further borrowed targets. Whoever
// ends up with a borrowed target must release it.
DeviceLocal<RenderTargets> gTargets;
// Released targets kept for reuse; more than this are let go.
constexpr std::size_t kFreeLimit = 32;
}  // namespace

RenderTargets& renderTargets() { return gTargets.get(); }

std::shared_ptr<RenderTexture> RenderTargets::getTemporary(int width, int height, int depthBits,
                                                          RenderTextureFormat format) {
    width = std::max(1, width);
    height = std::max(1, height);
    // All four properties must match exactly. A reused target comes back as it was left, with
    // nothing cleared.
    auto reusable = std::find_if(free_.begin(), free_.end(), [&](const std::shared_ptr<RenderTexture>& t) {
        return t->width == width && t->height == height && t->depthBits == depthBits && t->format == format;
    });
    std::shared_ptr<RenderTexture> target;
    if (reusable != free_.end()) {
        target = *reusable;
        free_.erase(reusable);
    } else {
        target = std::make_shared<RenderTexture>();
        target->name = "TempBuffer";
        target->width = width;
        target->height = height;
        target->depthBits = depthBits;
        target->format = format;
    }
    active_.push_back(target);
    return target;
}

void RenderTargets::releaseTemporary(const std::shared_ptr<RenderTexture>& target) {
    const auto it = std::find(active_.begin(), active_.end(), target);
    // This also catches a second release, which would otherwise put one texture in free_ twice and
    // lend it to two users.
    if (it == active_.end()) {
        logWarning("A render target was given back that was not handed out");
        return;
    }
    active_.erase(it);
    if (free_.size() < kFreeLimit) free_.push_back(target);
}

void RenderTargets::blit(const RenderTexture& source, RenderTexture& destination, const Material* material, int pass) {
    // Sizes and the material name are copied, so a record does not depend on the textures living
    // on. Without a material the pass is recorded as -1.
    blits_.push_back(Blit{source.width, source.height, destination.width, destination.height,
                          material ? material->name() : std::string(), material ? pass : -1});
    while (blits_.size() > kBlitLimit) blits_.pop_front();
    if (drawBlit) drawBlit(source, destination, material, pass);
}

void ImageEffect::renderImage(const RenderTexture& source, RenderTexture& destination) {
    renderTargets().blit(source, destination);
}

std::shared_ptr<RenderTexture> applyImageEffects(Camera& camera, const std::shared_ptr<RenderTexture>& image) {
    RenderTargets& targets = renderTargets();
    std::shared_ptr<RenderTexture> current = image;
    for (ImageEffect* effect : camera.gameObject().getComponents<ImageEffect>()) {
        if (!effect->isActiveAndEnabled()) continue;
        std::shared_ptr<RenderTexture> next = targets.getTemporary(current->width, current->height, 0, current->format);
        effect->renderImage(*current, *next);
        // The caller's image is never released here. With two active effects, image goes into t1
        // and t1 into t2; t1 is then given back and t2 returned.
        if (current != image) targets.releaseTemporary(current);
        current = std::move(next);
    }
    return current;
}

void renderImageEffects(Camera& camera, int width, int height) {
    RenderTargets& targets = renderTargets();
    std::shared_ptr<RenderTexture> image = targets.getTemporary(width, height);
    std::shared_ptr<RenderTexture> last = applyImageEffects(camera, image);
    // With no active effect, last is image itself, and releasing both would give the same target
    // back twice.
    if (last != image) targets.releaseTemporary(last);
    targets.releaseTemporary(image);
}

}  // namespace engine
