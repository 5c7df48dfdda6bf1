// The mixer. See audio_mixer.h.
#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frontend {

// Plays clips as voices summed into interleaved stereo. start adds a voice with gains such as
// panned gives, and set or stop reach it later by its id. mix clears the buffer, lets render add
// each voice, drops the finished ones and limits the sum. One lock guards the voice list, the id
// counter and the meters, so control calls wait while a buffer is mixed.
VoiceParams panned(float level, float pan) {
    // Maps pan -1..1 to a quarter circle, which keeps the combined power steady. The centre gives
    // both sides exactly `level`, thanks to the factor of root two; hard left gives 1.41 * level
    // and 0.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> * 0.25f;
    VoiceParams p;
    p.left = level * std::cos(angle) * std::numbers::sqrt2_v<float>;
    p.right = level * std::sin(angle) * std::numbers::sqrt2_v<float>;
    return p;
}

std::uint64_t Mixer::start(std::shared_ptr<const ClipSamples> clip, const VoiceParams& params) {
    if (!clip || clip->samples.empty()) return 0;
    std::lock_guard hold(lock_);
    // Voices stand in starting order, so the longest-running one makes room. Its id then matches
    // nothing: set and stop do nothing for it and playing returns false.
    if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
    Voice voice;
    voice.id = nextId_++;
    voice.params = params;
    // The current gains begin at their targets, so the first buffer does not fade in and blunt the
    // attack.
    voice.left = params.left;
    voice.right = params.right;
    // A sound played backwards starts from its end.
    if (params.pitch < 0.0f) voice.cursor = static_cast<double>(clip->samples.size() - 1);
    // Moved last, because the starting cursor is computed from the clip's size.
    voice.clip = std::move(clip);
    voices_.push_back(std::move(voice));
    return voices_.back().id;
}

// Takes effect at the next mix, where the gains glide to the new values. An unknown id is ignored.
void Mixer::set(std::uint64_t id, const VoiceParams& params) {
    std::lock_guard hold(lock_);
    for (Voice& v : voices_)
        if (v.id == id) v.params = params;
}

void Mixer::stop(std::uint64_t id) {
    std::lock_guard hold(lock_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

bool Mixer::playing(std::uint64_t id) const {
    std::lock_guard hold(lock_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::size_t Mixer::voiceCount() const {
    std::lock_guard hold(lock_);
    return voices_.size();
}

std::uint64_t Mixer::framesMixed() const {
    std::lock_guard hold(lock_);
    return framesMixed_;
}

float Mixer::peak() const {
    std::lock_guard hold(lock_);
    return peak_;
}

void Mixer::resetPeak() {
    std::lock_guard hold(lock_);
    peak_ = 0.0f;
}

// Adds one voice to `out`. The caller must hold the lock and pass at least one frame, since the
// glide divides by `frames`.
void Mixer::render(Voice& v, float* out, std::size_t frames) const {
    const std::vector<float>& s = v.clip->samples;
    const double size = static_cast<double>(s.size());
    // Clip samples to advance per output frame: a 24000 Hz clip at pitch 1 in a 48000 Hz mix moves
    // by 0.5. A negative pitch moves backwards.
    const double step = static_cast<double>(v.params.pitch) * v.clip->rate / rate_;

    // Low-pass coefficients (a second-order section), worked out once per buffer.
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    if (v.params.lowPass) {
        const float nyquistSafe = 0.45f * static_cast<float>(rate_);
        // A NaN would pass through clamp and stay in the filter's memory, so a cutoff that is not
        // finite becomes the upper bound, 21600 Hz at 48000.
        const float cutoff = std::isfinite(v.params.cutoff) ? std::clamp(v.params.cutoff, 10.0f, nyquistSafe) : nyquistSafe;
        // A resonance of 1 becomes a q of 0.707, the flattest response without a peak.
        const float q = std::clamp(std::isfinite(v.params.resonance) ? v.params.resonance : 1.0f, 0.5f, 10.0f) *
                        std::numbers::sqrt2_v<float> * 0.5f;
        const float w = 2.0f * std::numbers::pi_v<float> * cutoff / static_cast<float>(rate_);
        const float alpha = std::sin(w) / (2.0f * q);
        const float cw = std::cos(w);
        const float a0 = 1.0f + alpha;
        b0 = (1.0f - cw) * 0.5f / a0;
        b1 = (1.0f - cw) / a0;
        b2 = b0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
    }

    // Spreads a gain change over the buffer to avoid a click: 0.2 to 0.7 over 500 frames adds
    // 0.001 per frame.
    const float glideL = (v.params.left - v.left) / static_cast<float>(frames);
    const float glideR = (v.params.right - v.right) / static_cast<float>(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.cursor < 0.0 || v.cursor >= size) {
            if (!v.params.loop || step == 0.0) {
                v.done = true;
                break;
            }
            // fmod copes with steps longer than the clip but keeps the sign: in 100 samples, 102.5
            // becomes 2.5, while -0.5 stays and needs the size added to reach 99.5.
            v.cursor = std::fmod(v.cursor, size);
            if (v.cursor < 0.0) v.cursor += size;
        }
        const auto at = static_cast<std::size_t>(v.cursor);
        const float frac = static_cast<float>(v.cursor - static_cast<double>(at));
        // The last sample blends into the first when looping, otherwise into itself, so the read
        // stays inside the clip.
        const std::size_t next = at + 1 < s.size() ? at + 1 : (v.params.loop ? 0 : at);
        float sample = s[at] + (s[next] - s[at]) * frac;
        if (v.params.lowPass) {
            const float y = b0 * sample + b1 * v.x1 + b2 * v.x2 - a1 * v.y1 - a2 * v.y2;
            v.x2 = v.x1;
            v.x1 = sample;
            v.y2 = v.y1;
            v.y1 = y;
            sample = y;
        }
        v.left += glideL;
        v.right += glideR;
        out[2 * i] += sample * v.left;
        out[2 * i + 1] += sample * v.right;
        v.cursor += step;
    }
    // Lands exactly on the target, removing the rounding gathered by the repeated additions.
    v.left = v.params.left;
    v.right = v.params.right;
}

void Mixer::mix(float* out, std::size_t frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    if (frames == 0) return;
    std::lock_guard hold(lock_);
    for (Voice& v : voices_) render(v, out, frames);
    // render just marks finished voices; removing them waits until the loop over the list is done.
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
    for (std::size_t i = 0; i < 2 * frames; ++i) {
        // A soft limit: many loud voices at once bend instead of wrapping or clipping hard.
        const float x = out[i];
        // tanh(0.1) is 0.0997 and tanh(1) is 0.76, so quiet sound is barely touched. A value that
        // is not finite turns into silence and stays out of the peak.
        out[i] = std::isfinite(x) ? std::tanh(x) : 0.0f;
        peak_ = std::max(peak_, std::fabs(out[i]));
    }
    framesMixed_ += frames;
}

}  // namespace frontend
