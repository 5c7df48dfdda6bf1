// Audio: sources, the listener, the filter and the backends. See audio.h.
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {

// Tracks what each source plays and passes its starts and stops to the backend held here, a
// NullAudioBackend until another is set. The source keeps its own clock: update counts seconds
// against the clip's length, and `isPlaying` reads just that, so a backend never has to report
// that a sound has ended. The main clip and one-shots are timed separately, but `stop` ends both.
DeviceLocal<std::unique_ptr<AudioBackend>> gBackend(
    std::function<std::unique_ptr<std::unique_ptr<AudioBackend>>()>([] {
        return std::make_unique<std::unique_ptr<AudioBackend>>(std::make_unique<NullAudioBackend>());
    }));

// The setters pass their present value as the fallback, so NaN or infinity leaves the setting
// unchanged.
float clampFinite(float value, float lo, float hi, float fallback) {
    return std::isfinite(value) ? std::clamp(value, lo, hi) : fallback;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::make(std::string name, float length) {
    return std::make_shared<const AudioClip>(AudioClip{std::move(name), std::isfinite(length) ? std::max(0.0f, length) : 0.0f});
}

void NullAudioBackend::play(const AudioSource&, const AudioPlay& play) {
    played_.push_back(play);
    while (played_.size() > kLimit) played_.pop_front();
}

void NullAudioBackend::stop(const AudioSource&) { ++stops_; }

AudioBackend& audioBackend() { return *gBackend.get(); }

void setAudioBackend(std::unique_ptr<AudioBackend> backend) {
    // Null puts the silent backend back, so `audioBackend()` has an object to refer to.
    gBackend.get() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

// Null while a backend of another kind is installed.
NullAudioBackend* nullAudioBackend() { return dynamic_cast<NullAudioBackend*>(&audioBackend()); }

void AudioSource::setVolume(float volume) { volume_ = clampFinite(volume, 0.0f, 1.0f, volume_); }
void AudioSource::setPitch(float pitch) { pitch_ = clampFinite(pitch, -3.0f, 3.0f, pitch_); }

AudioPlay AudioSource::describe(const AudioClip& what, bool oneShot, float volume) const {
    AudioPlay play;
    play.frame = frameCount();
    play.object = gameObject().name();
    play.clip = what.name;
    play.length = what.length;
    play.oneShot = oneShot;
    play.loop = !oneShot && loop;
    play.volume = volume;
    play.pitch = pitch_;
    // Read once, as the sound starts: a later change to the filter does not alter a description
    // already handed over.
    if (const auto* filter = gameObject().getComponent<AudioLowPassFilter>(); filter && filter->enabled()) {
        play.lowPass = true;
        play.lowPassCutoff = filter->cutoffFrequency;
    }
    return play;
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        logWarning("Cannot play a disabled audio source on \"" + gameObject().name() + "\"");
        return;
    }
    if (!clip) return;
    if (playing_) audioBackend().stop(*this);
    playing_ = true;
    time_ = 0.0f;
    audioBackend().play(*this, describe(*clip, false, volume_));
}

void AudioSource::stop() {
    // A silent source returns here, so disabling it sends the backend no stop.
    if (!playing_ && oneShotsLeft_.empty()) return;
    playing_ = false;
    time_ = 0.0f;
    oneShotsLeft_.clear();
    audioBackend().stop(*this);
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        logWarning("Cannot play a disabled audio source on \"" + gameObject().name() + "\"");
        return;
    }
    if (!oneShot) return;
    const float scale = clampFinite(volumeScale, 0.0f, 1.0f, 1.0f);
    // The pitch is worked in once, at the start: a 3 second clip at pitch -1.5 gets 2 seconds. At
    // pitch 0 the plain length is kept, avoiding a division by zero.
    oneShotsLeft_.push_back(pitch_ == 0.0f ? oneShot->length : oneShot->length / std::fabs(pitch_));
    audioBackend().play(*this, describe(*oneShot, true, volume_ * scale));
}

bool AudioSource::isPlaying() const { return playing_ || !oneShotsLeft_.empty(); }

void AudioSource::update() {
    const float dt = unscaledDeltaTime();
    const float rate = std::fabs(pitch_);
    // Must come before the code below, which reads the clip's length.
    if (playing_ && !clip) playing_ = false;  // the clip was taken away
    if (playing_) {
        time_ += dt * rate;
        if (time_ >= clip->length) {
            // The remainder is kept to hold the loop in step: 2.3 seconds into a 2 second clip
            // becomes 0.3. A clip of no length ends even when looping, as `fmod` by 0 gives NaN.
            if (loop && clip->length > 0.0f) {
                time_ = std::fmod(time_, clip->length);
            } else {
                playing_ = false;
                time_ = 0.0f;
            }
        }
    }
    // One-shots wait while the pitch is 0. Otherwise they lose plain seconds, since the stored
    // time already allows for pitch.
    if (rate > 0.0f)
        for (float& left : oneShotsLeft_) left -= dt;
    std::erase_if(oneShotsLeft_, [](float left) { return left <= 0.0f; });
}

void AudioSource::onDisable() { stop(); }

void AudioListener::setVolume(float volume) { volume_ = clampFinite(volume, 0.0f, 1.0f, volume_); }

}  // namespace engine
