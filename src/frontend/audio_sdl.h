// The sound device: the engine's audio backend on SDL audio, mixing synthesized clips.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/object.h"
#include "frontend/audio_clips.h"
#include "frontend/audio_mixer.h"

namespace engine {
class Device;
}

namespace frontend {

// Each start the engine reports becomes a mixer voice. Once a frame (the device's draw hook)
// every voice follows its source as it is now: volume, pitch, loop, the low-pass filter on its
// object, and for positional sources where it stands against the listener. A source destroyed,
// disabled or on an inactive object falls silent.
//
// Without a listener in the scene everything plays as a 2D sound; with listeners that are all
// disabled nothing is heard.
class SdlAudioBackend final : public engine::AudioBackend {
public:
    // Opens the default sound device and installs the backend on `device`, with its per-frame
    // update. With no device to open it logs one line and leaves the device with the null backend
    // (the game plays silently); false then.
    static bool install(engine::Device& device);

    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void play(const engine::AudioSource& source, const engine::AudioPlay& play) override;
    void stop(const engine::AudioSource& source) override;
    // Follows every voice's source; drops voices that ended. Runs with the device current.
    void update();

    const Mixer& mixer() const { return *mixer_; }
    std::size_t voiceCount() const { return voices_.size(); }

private:
    SdlAudioBackend(std::uint32_t deviceId, int rate);

    struct Tracked {
        engine::Ref<const engine::AudioSource> source;
        std::uint64_t voice = 0;
        bool oneShot = false;
        float scale = 1.0f;  // a one-shot's volume scale over the source's volume
    };
    // The voice's sound for its source as things stand.
    VoiceParams paramsFor(const engine::AudioSource& source, const Tracked& tracked) const;

    std::uint32_t deviceId_;
    std::unique_ptr<Mixer> mixer_;
    ClipCache clips_;
    std::vector<Tracked> voices_;
    // The listener found at the last update: its pose and level.
    struct Ears {
        bool present = false;  // some listener exists
        bool hearing = false;  // one of them is enabled
        float volume = 1.0f;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float right[3] = {1.0f, 0.0f, 0.0f};
    } ears_;
    void findListener();
};

}  // namespace frontend
