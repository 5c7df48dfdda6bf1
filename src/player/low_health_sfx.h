// LowHealthSFX: the heartbeat and the muffling filter that grow as the character's health falls.
#pragma once

#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/object.h"

// Sits on the object of the looped heartbeat source, beside a low-pass filter. The character's
// health switches it on at 30 and below and sets the volume it creeps toward.
class LowHealthSFX : public engine::Component {
public:
    engine::Ref<engine::AudioSource> heartbeatSource;  // the source on this object, found at creation
    engine::Ref<engine::AudioLowPassFilter> muffleEffect;
    bool effectOn = false;
    float targetVolume = 0.0f;
    float volumeOffset = 0.0f;  // 1 minus the source's volume as set in the scene
    float currentVolume = 0.0f;

    // Switches the heartbeat and the filter on or off and sets the volume it moves toward for
    // `health`: (147.5 - 4.75 * health) / 100 - volumeOffset.
    void EnableEffect(bool enable, int health);

protected:
    void awake() override;
    // Starts with everything off.
    void start() override;
    // While on, the volume creeps toward its target at 0.03 per second.
    void update() override;
};
