// Audio: clips, sources, the listener and the low-pass filter as state, and the backend that plays
// them — the null backend records what played; the desktop front end plays through its sound device.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

class AudioSource;

// A named sound asset and its length in seconds. Shared and never changed once made.
struct AudioClip {
    std::string name;
    float length = 0.0f;

    static std::shared_ptr<const AudioClip> make(std::string name, float length);
};

// One start of a sound, as the backend hears of it.
struct AudioPlay {
    int frame = 0;
    std::string object;  // the source's object name
    std::string clip;
    float length = 0.0f;  // the clip's length in seconds
    bool oneShot = false;
    bool loop = false;
    float volume = 1.0f;  // the source's volume times the one-shot's scale
    float pitch = 1.0f;
    bool lowPass = false;  // an enabled low-pass filter sits on the source's object
    float lowPassCutoff = 0.0f;
};

// Where sound goes. The engine tells the backend about starts and stops; the backend owns nothing
// of the game's state.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const AudioSource& source, const AudioPlay& play) = 0;
    // Everything the source plays stops (its clip and its one-shots).
    virtual void stop(const AudioSource& source) = 0;
};

// Plays nothing and remembers the last kLimit starts, for tests and for machines without sound.
class NullAudioBackend final : public AudioBackend {
public:
    static constexpr std::size_t kLimit = 1000;

    void play(const AudioSource& source, const AudioPlay& play) override;
    void stop(const AudioSource& source) override;

    const std::deque<AudioPlay>& played() const { return played_; }
    int stops() const { return stops_; }
    void clear() {
        played_.clear();
        stops_ = 0;
    }

private:
    std::deque<AudioPlay> played_;
    int stops_ = 0;
};

// The current device's backend: a NullAudioBackend until the front end installs its own.
AudioBackend& audioBackend();
void setAudioBackend(std::unique_ptr<AudioBackend> backend);
// The current device's null backend, or null when another one is installed.
NullAudioBackend* nullAudioBackend();

// Plays its clip (play, stop, loop) and one-shots of any clip over it. A source plays while it is
// enabled and its object active: disabling it stops everything, and play on a disabled source is
// refused with a warning. Playback runs on unscaled time, so pausing the game does not cut sounds;
// a clip that is not looping stops by itself at its end (its length divided by |pitch|).
class AudioSource final : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    // 0: heard the same wherever it is (interface sounds, ambience); 1: placed in the scene, panned
    // and fading with distance from the listener; values between blend the two.
    float spatialBlend = 0.0f;
    // A positional sound is at full volume within minDistance and fades as minDistance / distance
    // beyond it, down to its level at maxDistance, where it stops fading.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1
    float pitch() const { return pitch_; }
    void setPitch(float pitch);  // clamped to -3..3; 0 holds the sound where it is

    void play();
    void stop();
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    // The clip, or any one-shot, is playing.
    bool isPlaying() const;
    // Seconds into the clip.
    float time() const { return time_; }

protected:
    void update() override;
    void onDisable() override;

private:
    AudioPlay describe(const AudioClip& what, bool oneShot, float volume) const;

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    float time_ = 0.0f;
    std::vector<float> oneShotsLeft_;  // seconds left of each one-shot
};

// The ears of the scene: one per scene, usually on the camera. volume scales everything heard.
class AudioListener final : public Component {
public:
    float volume() const { return volume_; }
    void setVolume(float volume);  // clamped to 0..1

private:
    float volume_ = 1.0f;
};

// Muffles the sources on its object while enabled.
class AudioLowPassFilter final : public Component {
public:
    float cutoffFrequency = 5000.0f;  // Hz
    float resonance = 1.0f;
};

}  // namespace engine
