// Sound: clips made from their names, the mixer's pitch, panning, filter and loops, and the SDL
// backend following live sources on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "frontend/audio_clips.h"
#include "frontend/audio_mixer.h"
#include "frontend/audio_sdl.h"
#include "support/temp_dir.h"

namespace frontend {
namespace {

constexpr int kRate = 48000;

// A clip at half amplitude, with seconds times kRate samples: 0.1 s makes 4800.
std::shared_ptr<const ClipSamples> sine(float hz, float seconds) {
    auto clip = std::make_shared<ClipSamples>();
    clip->rate = kRate;
    clip->samples.resize(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = 0.5f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / kRate);
    return clip;
}

// The levels are sums of squares, not averages, so they compare only between runs of the same
// number of frames. `lastSound` is a count, not an index: 0 means the whole buffer was silent.
struct Levels {
    double left = 0.0, right = 0.0;
    std::size_t lastSound = 0;  // frames up to the last one that is not silent
};

// Mixes the next `frames` frames, carrying on where the voices stand, so calls in a row hear
// successive stretches. Samples are interleaved: frame i has its left at 2i and its right at 2i +
// 1.
Levels run(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(2 * frames);
    mixer.mix(out.data(), frames);
    Levels l;
    for (std::size_t i = 0; i < frames; ++i) {
        l.left += out[2 * i] * out[2 * i];
        l.right += out[2 * i + 1] * out[2 * i + 1];
        // Compared with exact zero, so even the faintest tail counts as sound. A zero crossing
        // inside a tone does no harm, as a later frame moves the mark on.
        if (out[2 * i] != 0.0f || out[2 * i + 1] != 0.0f) l.lastSound = i + 1;
    }
    return l;
}

TEST(ClipSynthesis, NamesPickTheSoundAndLengthsAreBounded) {
    const struct {
        const char* name;
        ClipKind kind;
    } cases[] = {
        {"pistol_shot", ClipKind::Shot}, {"footsteps_walk", ClipKind::Step}, {"zombie_groan2", ClipKind::Groan},
        {"heartbeat", ClipKind::Heartbeat}, {"ButtonClick", ClipKind::Blip}, {"forest_ambience", ClipKind::Ambience},
        {"radio_song", ClipKind::Radio}, {"punch_hit", ClipKind::Hit}, {"mystery", ClipKind::Tone},
        {"swing_heavy", ClipKind::Whoosh}, {"pan_hit", ClipKind::Hit}, {"eat", ClipKind::Crunch},
        {"drink", ClipKind::Gulp}, {"bandage", ClipKind::Rustle}, {"pills", ClipKind::Rustle},
        {"syringe", ClipKind::Rustle},
    };
    // Endings such as the 2 of zombie_groan2 do not hide the kind, and a name that fits nothing,
    // like mystery, still gets a sound: Tone.
    for (const auto& c : cases) EXPECT_EQ(clipKindOf(c.name), c.kind) << c.name;

    const auto a = synthesizeClip("pistol_shot", 0.5f, kRate);
    EXPECT_EQ(a->samples.size(), static_cast<std::size_t>(0.5f * kRate));
    // Compares samples of two separate syntheses, so any noise in a clip must be repeatable and
    // not drawn from a generator that moves on between calls.
    EXPECT_EQ(a->samples, synthesizeClip("pistol_shot", 0.5f, kRate)->samples) << "the same name sounds the same";
    float loudest = 0.0f;
    for (float s : a->samples) loudest = std::max(loudest, std::fabs(s));
    EXPECT_GT(loudest, 0.1f);
    EXPECT_LE(loudest, 1.0f);
    // The sounds of using items are heard too.
    for (const char* name : {"swing_air", "eat", "drink", "bandage", "punch_1"}) {
        float peak = 0.0f;
        const auto clip = synthesizeClip(name, 1.0f, kRate);
        for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.05f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    // No length, a huge one or one that is not a number cannot make an empty or a huge buffer.
    for (float length : {0.0f, -1.0f, 1e9f, std::nanf("")}) {
        // Not-a-number needs its own case because every comparison with it is false, so a plain
        // clamp lets it through. The huge length would ask for 4.8e13 samples; the bound is 20 s,
        // or 960,000.
        const auto clip = synthesizeClip("x", length, kRate);
        EXPECT_GT(clip->samples.size(), 0u) << length;
        EXPECT_LE(clip->samples.size(), static_cast<std::size_t>(20 * kRate)) << length;
    }
}

TEST(ClipSynthesis, TheCacheMakesAClipOnceAndStaysBounded) {
    ClipCache cache(kRate);
    // These compare pointers, not samples: the same name and length share one clip, and another
    // length makes another clip.
    EXPECT_EQ(cache.get("step", 0.4f), cache.get("step", 0.4f));
    EXPECT_NE(cache.get("step", 0.4f), cache.get("step", 0.6f));
    // With the two "step" clips this asks for 12 clips more than fit, and the cache must end
    // exactly full.
    for (std::size_t i = 0; i < ClipCache::kLimit + 10; ++i) cache.get("clip" + std::to_string(i), 0.01f);
    EXPECT_EQ(cache.size(), ClipCache::kLimit);
}

TEST(Mixer, PansPitchesAndEndsVoices) {
    Mixer mixer(kRate);
    VoiceParams right = panned(1.0f, 1.0f);
    mixer.start(sine(440.0f, 0.5f), right);
    Levels l = run(mixer, 4800);
    // A hundred times the energy is ten times the amplitude.
    EXPECT_GT(l.right, 100.0 * l.left) << "a sound to the right is heard on the right";

    // Twice the pitch plays a clip in half the time; a clip that does not loop then ends.
    Mixer fast(kRate);
    VoiceParams twice;
    twice.pitch = 2.0f;
    const std::uint64_t voice = fast.start(sine(440.0f, 0.1f), twice);
    l = run(fast, 4800);
    // 4800 samples read two at a time last 2400 frames. The tolerance leaves room for the last
    // step at the clip's edge.
    EXPECT_NEAR(static_cast<double>(l.lastSound), 2400.0, 2.0);
    EXPECT_FALSE(fast.playing(voice));
    // A finished voice is removed, not merely silent, so it takes no place from new ones.
    EXPECT_EQ(fast.voiceCount(), 0u);

    // Backwards plays to the clip's start; held (pitch 0) stays put and never ends.
    Mixer back(kRate);
    VoiceParams reversed;
    reversed.pitch = -1.0f;
    back.start(sine(440.0f, 0.05f), reversed);
    // Negative pitch has to start at the clip's end. Started at sample 0 it would be over at once,
    // instead of sounding for the 2400 frames that 0.05 s holds.
    EXPECT_NEAR(static_cast<double>(run(back, 4800).lastSound), 2400.0, 2.0);
    VoiceParams held;
    held.pitch = 0.0f;
    const std::uint64_t still = back.start(sine(440.0f, 0.05f), held);
    run(back, 4800);
    EXPECT_TRUE(back.playing(still));
}

TEST(Mixer, LoopsUntilStoppedAndGlidesToNewVolumes) {
    Mixer mixer(kRate);
    VoiceParams looped;
    looped.loop = true;
    const std::uint64_t voice = mixer.start(sine(440.0f, 0.01f), looped);
    // The clip has 480 samples, so this buffer goes through it ten times; sound in the very last
    // frame shows it never ran dry.
    EXPECT_EQ(run(mixer, 4800).lastSound, 4800u) << "a loop fills every buffer";
    VoiceParams quiet = looped;
    quiet.left = quiet.right = 0.0f;
    mixer.set(voice, quiet);
    // A new volume is approached gradually, so this buffer still has sound and is not measured.
    // The glide must be over within its 1024 frames, about 21 ms, since the next buffer has to be
    // exactly zero.
    run(mixer, 1024);  // the glide down
    EXPECT_EQ(run(mixer, 1024).left, 0.0);
    mixer.stop(voice);
    // The silent loop was still a voice until now; stopping removes it without waiting for another
    // mix.
    EXPECT_EQ(mixer.voiceCount(), 0u);
    // Counts frames, not single samples, and silent ones too: 4800 + 2 × 1024 = 6848.
    EXPECT_EQ(mixer.framesMixed(), 4800u + 2048u);
}

TEST(Mixer, TheLowPassFilterMuffles) {
    // Each call builds a fresh mixer, so no filter state or earlier voice reaches the next
    // measurement.
    auto energy = [](bool filtered, float hz) {
        Mixer mixer(kRate);
        VoiceParams p;
        p.lowPass = filtered;
        p.cutoff = 500.0f;
        mixer.start(sine(hz, 0.2f), p);
        return run(mixer, 4800).left;
    };
    // 6000 Hz is twelve times the cutoff and must lose over 99% of its energy, which is nine
    // tenths of its amplitude. 100 Hz is a fifth of the cutoff and must keep over 80%.
    EXPECT_LT(energy(true, 6000.0f), 0.01 * energy(false, 6000.0f));
    EXPECT_GT(energy(true, 100.0f), 0.8 * energy(false, 100.0f)) << "low sounds pass";
}

TEST(Mixer, MakesRoomForNewVoicesAtTheLimit) {
    Mixer mixer(kRate);
    const std::uint64_t first = mixer.start(sine(440.0f, 1.0f), {});
    // Together with `first` this starts one voice more than the limit. Nothing has been mixed, so
    // none has ended by itself, and the oldest of these equal voices has to give way.
    for (std::size_t i = 0; i < Mixer::kMaxVoices; ++i) mixer.start(sine(440.0f, 1.0f), {});
    EXPECT_EQ(mixer.voiceCount(), Mixer::kMaxVoices);
    EXPECT_FALSE(mixer.playing(first));
    // Many loud voices together stay within the stream's range.
    run(mixer, 256);
    // The voices play the same sine in step, so they add up instead of cancelling: the worst case
    // for the output range.
    EXPECT_LE(mixer.peak(), 1.0f);
}

// A device with a listener facing +z at the origin, on SDL's dummy sound driver.
class SdlAudioTest : public ::testing::Test {
protected:
    SdlAudioTest() : device(engine::DeviceOptions{.dataDir = dir.path(), .name = "audio"}), in(device) {
        device.log().echoToStderr = false;
        // Keeps messages of every level, so the later check for one line counts notices as well as
        // errors.
        device.log().messageReceived.add([this](const std::string& message, const std::string&, engine::LogType) {
            lines.push_back(message);
        });
        device.world().createObject("Ears").addComponent<engine::AudioListener>();
    }

    // Waits in real time because the driver pulls samples by the clock. Each pass steps 1/60 s but
    // sleeps only 5 ms, so the device's time can run well ahead: 300 ms allow up to about 60
    // steps, a full second.
    void runFor(std::chrono::milliseconds wall) {
        const auto until = std::chrono::steady_clock::now() + wall;
        while (std::chrono::steady_clock::now() < until) {
            device.step(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    ::testing_support::TempDir dir;
    engine::Device device;
    engine::Device::Scope in;
    std::vector<std::string> lines;
};

TEST_F(SdlAudioTest, ALoopedPitchedPositionalSourceMixesAndStops) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable must be set before this call, as SDL reads it when audio is opened.
    ASSERT_TRUE(SdlAudioBackend::install(device)) << (lines.empty() ? "" : lines.back());
    // The cast shows that the SDL backend is now the active one, and gives access to its mixer.
    auto* backend = dynamic_cast<SdlAudioBackend*>(&engine::audioBackend());
    ASSERT_NE(backend, nullptr);

    engine::GameObject& zombie = device.world().createObject("Zombie");
    zombie.transform().setPosition({4.0f, 0.0f, 0.0f});
    auto& source = zombie.addComponent<engine::AudioSource>();
    // At pitch 1.3 this clip lasts about 0.54 s.
    source.clip = engine::AudioClip::make("zombie_groan", 0.7f);
    source.loop = true;
    source.setPitch(1.3f);
    source.spatialBlend = 1.0f;
    source.play();
    ASSERT_EQ(backend->voiceCount(), 1u);

    runFor(std::chrono::milliseconds(300));
    EXPECT_GT(backend->mixer().framesMixed(), 0u) << "the device pulled samples";
    EXPECT_GT(backend->mixer().peak(), 0.0f) << "and heard the source";
    EXPECT_EQ(backend->voiceCount(), 1u) << "a loop keeps playing past its clip's length";

    zombie.transform().setPosition({40.0f, 0.0f, 0.0f});  // moving is followed, not restarted
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(backend->voiceCount(), 1u);

    source.stop();
    // Checked with no step in between: stopping takes effect at once, in the backend's own count
    // and in the mixer's.
    EXPECT_EQ(backend->voiceCount(), 0u);
    EXPECT_EQ(backend->mixer().voiceCount(), 0u);

    // A one-shot on a source that is then disabled falls silent with it.
    source.playOneShot(engine::AudioClip::make("pistol_shot", 0.4f));
    EXPECT_EQ(backend->voiceCount(), 1u);
    source.setEnabled(false);
    EXPECT_EQ(backend->mixer().voiceCount(), 0u);
    // Kept last, because `backend` points to the backend being replaced here.
    engine::setAudioBackend(nullptr);
}

TEST_F(SdlAudioTest, NoSoundDeviceMeansSilenceAndOneLine) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(SdlAudioBackend::install(device));
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The variable is set back just above because the environment belongs to the whole process and
    // would reach later tests. A failed install must log exactly one message.
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_NE(engine::nullAudioBackend(), nullptr) << "the game keeps its silent backend";
    engine::GameObject& radio = device.world().createObject("Radio");
    auto& source = radio.addComponent<engine::AudioSource>();
    source.clip = engine::AudioClip::make("radio_song", 2.0f);
    source.play();
    device.step(1.0f / 60.0f);
    // Without a sound device the source still reports that it plays, so game code waiting on a
    // sound works the same. One step of 1/60 s is far short of the 2 s clip.
    EXPECT_TRUE(source.isPlaying());
}

}  // namespace
}  // namespace frontend
