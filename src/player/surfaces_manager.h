// SurfacesManager: the scene's one table from a surface's tag to the sound and the pooled effect of
// a hit on it.
#pragma once

#include <memory>

#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}

// One per game scene, reached through `instance`; local to each device. The clips are scene data.
class SurfacesManager : public engine::Component {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    static inline engine::DeviceLocal<engine::Ref<SurfacesManager>> instance;

    Clip woodHitAudio;            // "Wood" or "Tree"
    Clip dirtHitAudio;            // "Ground"
    Clip metalHitAudio;           // "Metal"
    Clip rockHitAudio;            // "Stone"
    Clip defaultHitAudio;         // any other tag
    Clip waterContainerHitAudio;  // "WaterContainer"

    // The sound of a hit on `hitObject` by its own tag (exact, with case), written into `clip`, and
    // an effect object from the matching pool: switched off and not yet placed; none when the scene
    // has no pools or the pool hands out nothing.
    engine::GameObject* GetTagEffects(const engine::GameObject& hitObject, Clip& clip) const;

protected:
    void awake() override { instance = engine::Ref<SurfacesManager>(this); }
};
