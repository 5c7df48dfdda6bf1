// Sounds made in code from a clip's name. See audio_clips.h.
#include "frontend/audio_clips.h"

#include "frontend/asset_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string_view>

namespace frontend {

namespace {

// Turns a clip's name and length into mono samples. ClipCache::get answers from its map or calls
// synthesizeClip, which brings rate and length into bounds, seeds a Noise from the name, lets
// clipKindOf choose one generator, then clamps and fades what it wrote. The generators share one
// scheme: time is the sample index over the rate, and sines, a saw or noise are shaped by a gain
// that varies with time. They divide by the rate and some by the length, so both must be corrected
// before they run.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kMaxLength = 20.0f;     // seconds; a longer clip is cut to this
constexpr float kDefaultLength = 0.3f;  // for a clip that says it lasts no time at all

// A small deterministic noise source, seeded from the clip's name.
class Noise {
public:
    // The shifts and xors in next() map zero to zero, so a zero seed would repeat one value for
    // ever; a fixed nonzero state takes its place.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // Scales the 32-bit state to -1..1: a state of 2^30 gives 0.5 - 1 = -0.5. Adding or
        // removing a draw in a generator shifts the sequence and so changes the noise that
        // follows.
        return static_cast<float>(state_) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t state_;
};

// A one-pole low-pass: each call moves the state a fraction towards the input.
struct Smooth {
    // Share of the remaining gap covered per call: with 0.25, a steady input of 1 moves y from 0
    // to 0.25, then to 0.4375.
    float k;
    float y = 0.0f;
    float operator()(float x) { return y += k * (x - y); }
};
// Derives k from a cutoff in hertz, so that a filter keeps its character when the rate changes:
// 1800 Hz at 48000 gives 1 - exp(-0.236), about 0.21.
float smoothFactor(float cutoff, int rate) { return 1.0f - std::exp(-kTwoPi * cutoff / static_cast<float>(rate)); }

// Climbs in a straight line from 0 to 1 over `attack` seconds, then falls to about 37 percent with
// each further `decay` seconds. With 0.002 and 0.08, t = 0.001 gives 0.5 and t = 0.082 gives 0.37.
// Starting at 0 avoids a click.
float envelope(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Three layers with separate decays: raw noise dies first, a 60 Hz sine next, and low-passed noise
// rings longest.
void shot(std::vector<float>& out, int rate, Noise& noise) {
    Smooth body{smoothFactor(1800.0f, rate)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float crack = noise.next() * envelope(t, 0.001f, 0.02f);
        // The low-pass takes away much of the noise's strength, so its output is tripled before
        // shaping.
        const float boom = body(noise.next()) * 3.0f * envelope(t, 0.002f, 0.12f);
        const float thump = std::sin(kTwoPi * 60.0f * t) * envelope(t, 0.002f, 0.08f);
        out[i] = 0.5f * crack + 0.4f * boom + 0.4f * thump;
    }
}

void hit(std::vector<float>& out, int rate, Noise& noise) {
    Smooth body{smoothFactor(900.0f, rate)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Starts at 140 + 50 = 190 and is about 92 after 0.1 seconds, nearing 50 as the
        // exponential dies out.
        const float pitch = 140.0f * std::exp(-t * 12.0f) + 50.0f;
        out[i] = (0.7f * std::sin(kTwoPi * pitch * t) + 0.6f * body(noise.next()) * 2.0f) * envelope(t, 0.001f, 0.06f);
    }
}

// Footsteps: two soft scuffs per clip, so a looping clip walks at a steady pace.
void steps(std::vector<float>& out, int rate, Noise& noise) {
    Smooth scuff{smoothFactor(700.0f, rate)};
    // At least 1, because a one-sample clip would otherwise give a modulo by zero below.
    const std::size_t half = std::max<std::size_t>(1, out.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Time restarts at the half, which triggers the envelope again. With 5 samples half is 2,
        // so index 4 restarts once more, but at t = 0, where the envelope is silent.
        const float t = static_cast<float>(i % half) / static_cast<float>(rate);
        out[i] = scuff(noise.next()) * 2.5f * envelope(t, 0.004f, 0.045f);
    }
}

// A falling, wobbling saw wave with rough noise on top. `length` must be the corrected length the
// buffer was sized from, since both the pitch drop and the overall shape are spread over it.
void groan(std::vector<float>& out, int rate, Noise& noise, float length) {
    Smooth rasp{smoothFactor(500.0f, rate)};
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float pitch = 85.0f + 12.0f * std::sin(kTwoPi * 3.0f * t) - 20.0f * t / length;
        // The pitch changes from sample to sample, so the phase is summed step by step; this keeps
        // the wave continuous. Dropping the whole part holds it in 0..1, where a float stays
        // precise.
        phase += pitch / static_cast<float>(rate);
        phase -= std::floor(phase);
        const float saw = 2.0f * phase - 1.0f;
        // Half a sine over the clip: 0 at the start, 1 in the middle and back to about 0 at the
        // end.
        const float shape = std::sin(std::numbers::pi_v<float> * t / length);
        out[i] = (0.5f * saw + 0.4f * rasp(noise.next()) * 2.0f) * shape;
    }
}

// Two beats, lub-dub, at the start of the clip.
void heartbeat(std::vector<float>& out, int rate) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        auto beat = [&](float at, float level) {
            // A beat is silent before its moment. Its sine and envelope both count from `at`, so
            // it enters from zero; a clip shorter than 0.18 seconds holds just the first beat.
            if (t < at) return 0.0f;
            return level * std::sin(kTwoPi * 55.0f * (t - at)) * envelope(t - at, 0.01f, 0.06f);
        };
        out[i] = beat(0.0f, 0.9f) + beat(0.18f, 0.6f);
    }
}

void blip(std::vector<float>& out, int rate, std::uint32_t seed) {
    // One of five pitches from 660 to 1100 Hz, fixed by the name: a seed of 7 gives 7 % 5 = 2, so
    // 880 Hz.
    const float pitch = 660.0f + static_cast<float>(seed % 5) * 110.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        out[i] = 0.5f * std::sin(kTwoPi * pitch * t) * envelope(t, 0.003f, 0.05f);
    }
}

// Low-passed noise whose gain moves between 0.2 and 1.0. A 10 second clip gets round(10 / 3) = 3
// swells; a 1 second clip would round to 0 and is raised to one.
void ambience(std::vector<float>& out, int rate, Noise& noise, float length) {
    Smooth wind{smoothFactor(350.0f, rate)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Whole cycles over the clip, so the loop's seam is quiet.
        const float swell = 0.6f + 0.4f * std::sin(kTwoPi * std::max(1.0f, std::round(length / 3.0f)) * t / length);
        out[i] = wind(noise.next()) * 2.0f * swell;
    }
}

// A little tune over a crackle, as heard from a radio: notes of a minor scale, one per beat.
void radio(std::vector<float>& out, int rate, Noise& noise, std::uint32_t seed) {
    static constexpr std::array<float, 8> kScale = {220.0f, 246.9f, 261.6f, 293.7f, 329.6f, 349.2f, 392.0f, 440.0f};
    const float beat = 0.25f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const auto n = static_cast<std::uint32_t>(t / beat);
        // Takes three bits of the seed, starting one bit higher on each beat: a seed of 13 picks
        // notes 5, 6 and 3 first. The modulo keeps the shift below the 32 bits of the seed, and
        // the tune repeats after 24 beats, or 6 seconds.
        const float pitch = kScale[(seed >> (n % 24)) % kScale.size()];
        // Time since this beat began. The envelope is back at 0 there, which hides the jump to the
        // next pitch.
        const float inNote = t - static_cast<float>(n) * beat;
        const float note = std::sin(kTwoPi * pitch * t) * envelope(inNote, 0.01f, 0.12f);
        out[i] = 0.45f * note + 0.05f * noise.next();
    }
}

// A swing through the air: noise swelling and fading over the clip, its pitch rising then falling.
void whoosh(std::vector<float>& out, int rate, Noise& noise, float length) {
    Smooth low{smoothFactor(300.0f, rate)};
    Smooth band{smoothFactor(300.0f, rate)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float shape = std::sin(std::numbers::pi_v<float> * t / length);
        // The cutoff is worked out again per sample, going from 300 Hz at the ends to 1800 Hz
        // mid-clip. Changing k leaves the filter's y alone, so the sweep has no steps.
        band.k = smoothFactor(300.0f + 1500.0f * shape, rate);
        const float n = band(noise.next()) - low(noise.next()) * 0.5f;
        out[i] = 2.5f * n * shape * shape;
    }
}

// Bites: three short crunches, each a burst of bright noise.
void crunch(std::vector<float>& out, int rate, Noise& noise, float length) {
    Smooth body{smoothFactor(2500.0f, rate)};
    const float gap = length / 3.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        // Time since the current bite began, wrapping at each third of the clip.
        const float inBite = t - std::floor(t / gap) * gap;
        // About one draw in five exceeds 0.6 and passes at full strength; the others drop to 0.3,
        // which makes the noise grainy.
        const float grit = noise.next() > 0.6f ? 1.0f : 0.3f;
        out[i] = body(noise.next()) * 2.0f * grit * envelope(inBite, 0.004f, 0.05f);
    }
}

// Swallows: low pops whose pitch falls, one after another.
void gulp(std::vector<float>& out, int rate, float length) {
    // Up to four gulps, at least 0.2 seconds apart: 2 seconds gives one every 0.5, while 0.3
    // seconds gives a second one at 0.2 that is cut off.
    const float gap = std::max(0.2f, length / 4.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        const float inGulp = t - std::floor(t / gap) * gap;
        const float pitch = 320.0f * std::exp(-inGulp * 18.0f) + 110.0f;
        out[i] = 0.6f * std::sin(kTwoPi * pitch * inGulp) * envelope(inGulp, 0.005f, 0.07f);
    }
}

// Paper, cloth or a blister pack handled: soft bright noise in uneven puffs.
void rustle(std::vector<float>& out, int rate, Noise& noise) {
    Smooth low{smoothFactor(1200.0f, rate)};
    Smooth puffs{smoothFactor(12.0f, rate)};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float n = noise.next();
        // Noise smoothed at 12 Hz is very faint, so it is boosted by 8 on the way in. Its absolute
        // value then serves as a slowly wandering loudness, capped at 1 below.
        const float level = std::abs(puffs(noise.next() * 8.0f));
        // Subtracting the low-passed copy of the same sample leaves the bright part of the noise.
        out[i] = (n - low(n)) * 1.2f * std::min(level, 1.0f);
    }
}

void tone(std::vector<float>& out, int rate) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(rate);
        out[i] = 0.3f * std::sin(kTwoPi * 440.0f * t) * envelope(t, 0.01f, 0.1f);
    }
}

// Fades the last few milliseconds to silence, so a clip never ends (or loops) on a click.
void fadeEnds(std::vector<float>& out, int rate) {
    // Five milliseconds, or 240 samples at 48000, but no more than half the clip. A one-sample
    // clip gives 0, so the loop and its division are skipped.
    const std::size_t fade = std::min(out.size() / 2, static_cast<std::size_t>(rate / 200));
    for (std::size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(fade);
        // Walks back from the end: the last sample is multiplied by 0 and earlier ones by growing
        // factors.
        out[out.size() - 1 - i] *= k;
    }
}

}  // namespace

ClipKind clipKindOf(const std::string& name) {
    // Order matters, as a word matches anywhere in the name: "heartbeat" also contains "eat", so
    // "heart" must stand before it, and "rifle_reload" is a shot because "rifle" precedes
    // "reload". Words must be lower case, since the name is lowered before the search.
    static constexpr std::pair<std::string_view, ClipKind> kKeywords[] = {
        {"heart", ClipKind::Heartbeat}, {"shot", ClipKind::Shot},     {"gun", ClipKind::Shot},
        {"fire", ClipKind::Shot},       {"rifle", ClipKind::Shot},    {"pistol", ClipKind::Shot},
        {"step", ClipKind::Step},       {"foot", ClipKind::Step},     {"walk", ClipKind::Step},
        {"run", ClipKind::Step},        {"groan", ClipKind::Groan},   {"zombie", ClipKind::Groan},
        {"growl", ClipKind::Groan},     {"scream", ClipKind::Groan},  {"hit", ClipKind::Hit},
        {"punch", ClipKind::Hit},       {"swing", ClipKind::Whoosh},  {"whoosh", ClipKind::Whoosh},
        {"impact", ClipKind::Hit},      {"eat", ClipKind::Crunch},    {"crunch", ClipKind::Crunch},
        {"drink", ClipKind::Gulp},      {"gulp", ClipKind::Gulp},     {"bandage", ClipKind::Rustle},
        {"pill", ClipKind::Rustle},     {"syringe", ClipKind::Rustle}, {"rustle", ClipKind::Rustle},
        {"break", ClipKind::Hit},       {"hurt", ClipKind::Hit},      {"radio", ClipKind::Radio},
        {"music", ClipKind::Radio},     {"song", ClipKind::Radio},    {"ambien", ClipKind::Ambience},
        {"wind", ClipKind::Ambience},   {"forest", ClipKind::Ambience}, {"ocean", ClipKind::Ambience},
        {"rain", ClipKind::Ambience},   {"click", ClipKind::Blip},    {"button", ClipKind::Blip},
        {"ui", ClipKind::Blip},         {"blip", ClipKind::Blip},     {"notif", ClipKind::Blip},
        {"pick", ClipKind::Blip},       {"equip", ClipKind::Blip},    {"reload", ClipKind::Blip},
    };
    return kindByKeyword(name, kKeywords, ClipKind::Tone);
}

std::shared_ptr<const ClipSamples> synthesizeClip(const std::string& name, float length, int rate) {
    auto clip = std::make_shared<ClipSamples>();
    // The clip records the rate really used, which may differ from the one asked for; the mixer
    // makes up for the difference when it plays the clip.
    clip->rate = std::clamp(rate, 8000, 192000);
    // Catches NaN and infinity as well as zero and negatives, before the length sizes the buffer
    // or divides anything.
    if (!std::isfinite(length) || length <= 0.0f) length = kDefaultLength;
    length = std::min(length, kMaxLength);
    // At least one sample, because Mixer::start refuses an empty clip. The bounds cap the buffer
    // at 20 * 192000 = 3,840,000 samples. The zero fill means a kind without a case below would
    // come out silent.
    clip->samples.assign(std::max<std::size_t>(1, static_cast<std::size_t>(length * static_cast<float>(clip->rate))), 0.0f);
    const std::uint32_t seed = nameSeed(name);
    Noise noise(seed);
    std::vector<float>& out = clip->samples;
    switch (clipKindOf(name)) {
        case ClipKind::Shot: shot(out, clip->rate, noise); break;
        case ClipKind::Hit: hit(out, clip->rate, noise); break;
        case ClipKind::Step: steps(out, clip->rate, noise); break;
        case ClipKind::Groan: groan(out, clip->rate, noise, length); break;
        case ClipKind::Heartbeat: heartbeat(out, clip->rate); break;
        case ClipKind::Blip: blip(out, clip->rate, seed); break;
        case ClipKind::Ambience: ambience(out, clip->rate, noise, length); break;
        case ClipKind::Radio: radio(out, clip->rate, noise, seed); break;
        case ClipKind::Whoosh: whoosh(out, clip->rate, noise, length); break;
        case ClipKind::Crunch: crunch(out, clip->rate, noise, length); break;
        case ClipKind::Gulp: gulp(out, clip->rate, length); break;
        case ClipKind::Rustle: rustle(out, clip->rate, noise); break;
        case ClipKind::Tone: tone(out, clip->rate); break;
    }
    // Layers can add up beyond 1. Clamping comes before the fade, or a sample of 3 faded by half
    // would still be cut to 1 and spoil the ramp.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    fadeEnds(out, clip->rate);
    return clip;
}

std::shared_ptr<const ClipSamples> ClipCache::get(const std::string& name, float length) {
    // The key holds the length as asked, so 25 and 30 seconds become two entries although both are
    // cut to 20.
    auto key = std::pair{name, length};
    if (auto found = clips_.find(key); found != clips_.end()) return found->second;
    auto clip = synthesizeClip(name, length, rate_);
    if (order_.size() >= kLimit) {
        // A hit does not touch order_, so what goes is the oldest made, not the least used. The
        // map entry is erased first, while order_ still holds its key; the two must keep the same
        // keys.
        clips_.erase(order_.front());
        order_.erase(order_.begin());
    }
    clips_.emplace(key, clip);
    order_.push_back(std::move(key));
    return clip;
}

}  // namespace frontend
