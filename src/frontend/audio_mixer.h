// The mixer: voices of mono clips, each resampled by its pitch, low-pass filtered and panned into
// a stereo float stream. The game's thread sets what plays; the sound device's thread pulls samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "frontend/audio_clips.h"

namespace frontend {

// How one voice sounds now. The game's thread sets it every frame (live volume, a moving source);
// the mixer glides the gains to a new value over one buffer, so changes never click.
struct VoiceParams {
    float left = 1.0f;   // gain per channel
    float right = 1.0f;
    float pitch = 1.0f;  // playback speed; negative plays backwards, 0 holds the sound where it is
    bool loop = false;
    bool lowPass = false;
    float cutoff = 5000.0f;  // Hz
    float resonance = 1.0f;
};

// Gains for a sound at `pan` (-1 left .. 1 right) heard at `level`: equal power, both channels at
// `level` in the middle.
VoiceParams panned(float level, float pan);

// Thread-safe: every call takes the mixer's lock, held only for the length of the call.
class Mixer {
public:
    static constexpr std::size_t kMaxVoices = 64;

    explicit Mixer(int rate) : rate_(rate) {}

    int rate() const { return rate_; }

    // Starts a voice and returns its id (never 0). At kMaxVoices the oldest voice makes room.
    std::uint64_t start(std::shared_ptr<const ClipSamples> clip, const VoiceParams& params);
    void set(std::uint64_t voice, const VoiceParams& params);
    void stop(std::uint64_t voice);
    // False once the voice has stopped, or ended by itself (a clip that does not loop).
    bool playing(std::uint64_t voice) const;
    std::size_t voiceCount() const;

    // Writes `frames` interleaved stereo frames (left, right), replacing what `out` held.
    void mix(float* out, std::size_t frames);

    // Frames written so far, and the loudest sample since the last resetPeak (for tests and the
    // meter of a developer build).
    std::uint64_t framesMixed() const;
    float peak() const;
    void resetPeak();

private:
    struct Voice {
        std::uint64_t id = 0;
        std::shared_ptr<const ClipSamples> clip;
        VoiceParams params;
        float left = 0.0f;  // gains now, gliding towards params
        float right = 0.0f;
        double cursor = 0.0;  // position in the clip, in samples
        // Low-pass filter state (a two-pole section).
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
        bool done = false;
    };
    // Renders one voice into `out`, adding. Marks it done at the end of a clip that does not loop.
    void render(Voice& voice, float* out, std::size_t frames) const;

    int rate_;
    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    std::uint64_t nextId_ = 1;
    std::uint64_t framesMixed_ = 0;
    float peak_ = 0.0f;
};

}  // namespace frontend
