// LowHealthSFX: see low_health_sfx.h.
#include "player/low_health_sfx.h"

#include "data/shared_statics.h"
#include "engine/game_object.h"

// The scene's volume becomes the level reached at health 10, where the formula gives 1.0: a scene
// volume of 0.8 makes the offset 0.2 and the target there 0.8.
void LowHealthSFX::awake() {
    heartbeatSource = gameObject().getComponent<engine::AudioSource>();
    if (heartbeatSource) volumeOffset = 1.0f - heartbeatSource->volume();
}

void LowHealthSFX::start() {
    // Set to true so that the next call sees a change and really switches the source and the
    // filter off.
    effectOn = true;
    EnableEffect(false, 100);
}

void LowHealthSFX::EnableEffect(bool enable, int health) {
    engine::AudioSource* source = heartbeatSource.get();
    if (enable != effectOn) {
        effectOn = enable;
        if (source) source->setEnabled(enable);
        if (muffleEffect) muffleEffect->setEnabled(enable);
    }
    if (source && source->isPlaying() != enable) {
        if (!enable) {
            source->stop();
            return;
        }
        source->play();
    } else if (!enable) {
        // Already silent: the target stays as it was, since update does nothing while the effect
        // is off.
        return;
    }
    targetVolume = (147.5f - 4.75f * static_cast<float>(health)) / 100.0f - volumeOffset;
}

void LowHealthSFX::update() {
    if (!effectOn) return;
    GameUtils::SmoothTowards(currentVolume, targetVolume, 0.03f);
    if (heartbeatSource) heartbeatSource->setVolume(currentVolume);
}
