// The sound device on SDL audio. See audio_sdl.h.
#include "frontend/audio_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace frontend {

namespace {

// Connects the engine's audio calls to an SDL device, whose own thread pulls samples from the
// mixer. Installing opens the device, starts it and hooks a per-frame update onto the draw phase.
// A start from the engine becomes a mixer voice, remembered beside its source; the update then
// pushes fresh gains, pitch and filter settings to it, or drops it. The listener has to be looked
// up before gains are worked out, since they read the cached ears. The two threads meet in the
// mixer alone, under its lock.
constexpr int kRate = 48000;
constexpr Uint16 kBufferFrames = 1024;

// Runs on SDL's audio thread. A stereo frame is two floats, 8 bytes, so a buffer of 8192 bytes
// asks for 1024 frames.
void pull(void* mixer, Uint8* stream, int bytes) {
    static_cast<Mixer*>(mixer)->mix(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / (2 * sizeof(float)));
}

}  // namespace

bool SdlAudioBackend::install(engine::Device& device) {
    engine::Device::Scope in(device);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logInfo(std::string("No sound (") + SDL_GetError() + "): the game plays silently");
        return false;
    }
    // Built before the device opens because the callback needs the mixer's address. The mixer sits
    // on the heap, so that address holds when the backend's ownership moves to the engine.
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(0, kRate));
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = pull;
    want.userdata = backend->mixer_.get();
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer's rate holds.
    backend->deviceId_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (backend->deviceId_ == 0) {
        engine::logInfo(std::string("No sound device (") + SDL_GetError() + "): the game plays silently");
        return false;  // the backend's destructor quits the subsystem
    }
    // SDL opens devices paused; the callback does not run until this.
    SDL_PauseAudioDevice(backend->deviceId_, 0);
    engine::logInfo(std::string("Sound on the \"") + SDL_GetCurrentAudioDriver() + "\" driver");
    engine::setAudioBackend(std::move(backend));
    // Looks the backend up on each draw instead of keeping a pointer, so the hook does nothing
    // once another kind of backend is installed.
    device.onDraw.push_back([] {
        if (auto* sdl = dynamic_cast<SdlAudioBackend*>(&engine::audioBackend())) sdl->update();
    });
    return true;
}

SdlAudioBackend::SdlAudioBackend(std::uint32_t deviceId, int rate)
    : deviceId_(deviceId), mixer_(std::make_unique<Mixer>(rate)), clips_(rate) {}

SdlAudioBackend::~SdlAudioBackend() {
    if (deviceId_ != 0) SDL_CloseAudioDevice(deviceId_);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::findListener() {
    ears_ = Ears{};
    for (const engine::AudioListener* listener : engine::Device::current().world().findObjectsOfType<engine::AudioListener>()) {
        ears_.present = true;
        if (!listener->isActiveAndEnabled()) continue;
        const engine::Transform& t = listener->gameObject().transform();
        const glm::vec3 p = t.position();
        const glm::vec3 r = t.right();
        ears_ = Ears{true, true, listener->volume(), {p.x, p.y, p.z}, {r.x, r.y, r.z}};
        return;
    }
}

VoiceParams SdlAudioBackend::paramsFor(const engine::AudioSource& source, const Tracked& tracked) const {
    float level = source.volume() * tracked.scale * ears_.volume;
    if (ears_.present && !ears_.hearing) level = 0.0f;
    VoiceParams flat = panned(level, 0.0f);
    VoiceParams params = flat;
    const float blend = std::isfinite(source.spatialBlend) ? std::clamp(source.spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (blend > 0.0f && ears_.hearing) {
        const glm::vec3 offset = source.gameObject().transform().position() -
                                 glm::vec3(ears_.position[0], ears_.position[1], ears_.position[2]);
        const float distance = glm::length(offset);
        const float nearest = std::max(0.01f, std::isfinite(source.minDistance) ? source.minDistance : 1.0f);
        const float farthest = std::max(nearest, std::isfinite(source.maxDistance) ? source.maxDistance : 500.0f);
        // Full level up to the nearest distance, then falling as its inverse: with nearest 1, a
        // source 4 away plays at 0.25. Past the farthest distance the fade stays at nearest /
        // farthest and does not reach zero.
        const float fade = nearest / std::clamp(distance, nearest, farthest);
        const float pan = distance > 1e-4f ? glm::dot(offset / distance, glm::vec3(ears_.right[0], ears_.right[1], ears_.right[2])) : 0.0f;
        const VoiceParams placed = panned(level * fade, pan);
        // Slides from the flat gains at blend 0 to the placed ones at 1.
        params.left = flat.left + (placed.left - flat.left) * blend;
        params.right = flat.right + (placed.right - flat.right) * blend;
    }
    params.pitch = source.pitch();
    params.loop = !tracked.oneShot && source.loop;
    if (const auto* filter = source.gameObject().getComponent<engine::AudioLowPassFilter>(); filter && filter->isActiveAndEnabled()) {
        params.lowPass = true;
        params.cutoff = filter->cutoffFrequency;
        params.resonance = filter->resonance;
    }
    return params;
}

void SdlAudioBackend::play(const engine::AudioSource& source, const engine::AudioPlay& play) {
    Tracked tracked{&source, 0, play.oneShot, 1.0f};
    // paramsFor multiplies by the source's volume again, so it is divided out here: a one-shot at
    // 0.4 on a source at 0.8 gets scale 0.5. A silent source gives 0, not a division by zero.
    if (play.oneShot) tracked.scale = source.volume() > 0.0f ? std::clamp(play.volume / source.volume(), 0.0f, 1.0f) : 0.0f;
    findListener();
    tracked.voice = mixer_->start(clips_.get(play.clip, play.length), paramsFor(source, tracked));
    if (tracked.voice != 0) voices_.push_back(std::move(tracked));
}

void SdlAudioBackend::stop(const engine::AudioSource& source) {
    std::erase_if(voices_, [&](const Tracked& t) {
        if (t.source.get() != &source) return false;
        mixer_->stop(t.voice);
        return true;
    });
}

void SdlAudioBackend::update() {
    findListener();
    std::erase_if(voices_, [&](const Tracked& t) {
        const engine::AudioSource* source = t.source.get();
        // The source is tested first: the reference is null once it is gone, and the later tests
        // would read through it.
        if (!source || !source->isActiveAndEnabled() || !mixer_->playing(t.voice)) {
            mixer_->stop(t.voice);
            return true;
        }
        mixer_->set(t.voice, paramsFor(*source, t));
        return false;
    });
}

}  // namespace frontend
