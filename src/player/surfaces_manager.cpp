// SurfacesManager: see surfaces_manager.h.
#include "player/surfaces_manager.h"

#include <string>

#include "engine/game_object.h"
#include "world/effects.h"

// Tests the tag against fixed names and returns at the first match, setting `clip` before the pool
// is asked, so a hit keeps its sound even without a particle manager.
engine::GameObject* SurfacesManager::GetTagEffects(const engine::GameObject& hitObject, Clip& clip) const {
    const std::string& tag = hitObject.tag();
    // May be null, so each return below checks it before requesting an effect.
    ParticleManager* particles = ParticleManager::instance->get();
    if (tag == "Wood" || tag == "Tree") {
        clip = woodHitAudio;
        return particles ? particles->requestWoodHitEffect() : nullptr;
    }
    if (tag == "Ground") {
        clip = dirtHitAudio;
        return particles ? particles->requestDirtHitEffect() : nullptr;
    }
    if (tag == "Stone") {
        clip = rockHitAudio;
        return particles ? particles->requestRockHitEffect() : nullptr;
    }
    if (tag == "Metal") {
        clip = metalHitAudio;
        return particles ? particles->requestMetalHitEffect() : nullptr;
    }
    if (tag == "WaterContainer") {
        clip = waterContainerHitAudio;
        return particles ? particles->requestWaterHitEffect() : nullptr;
    }
    // An empty tag or "wood" in lower case ends up here, so `clip` is overwritten on every path.
    clip = defaultHitAudio;
    return particles ? particles->requestDebrisEffect() : nullptr;
}
