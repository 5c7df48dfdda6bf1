// Scenes: the device's scene builders by name, synchronous and asynchronous loading.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/event.h"

namespace engine {

class Device;
class World;

// The progress of one asynchronous load, shared between Scenes and whoever waits for it.
class SceneLoad {
public:
    explicit SceneLoad(std::string sceneName) : sceneName_(std::move(sceneName)) {}

    const std::string& sceneName() const { return sceneName_; }
    // 0 when asked for, rising once per frame, 1 when the scene has been built.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

private:
    friend class Scenes;
    std::string sceneName_;
    int framesRun_ = 0;
    float progress_ = 0.0f;
    bool done_ = false;
};

// A scene is a builder that fills the world with the scene's objects, in a fixed order so that
// every device numbers them alike. Loading destroys every object that is not kept on load (see
// World::dontDestroyOnLoad), then builds the scene; awake and onEnable of the new objects run once
// the whole scene exists, then sceneLoaded is raised with the scene's name.
//
// An asynchronous load advances once per frame, between the incoming network and the routines:
// its progress goes 1/3, 2/3, and in the third frame the scene is loaded and the load is done.
// Several loads asked for at once complete one after another, in the order asked.
class Scenes {
public:
    static constexpr int kAsyncFrames = 3;
    using Builder = std::function<void(World& world)>;

    explicit Scenes(Device& device);
    Scenes(const Scenes&) = delete;
    Scenes& operator=(const Scenes&) = delete;

    // Refused (false, logged) for an empty or taken name.
    bool add(const std::string& name, Builder build);
    bool has(const std::string& name) const { return builders_.contains(name); }

    // Loads now. False, with a logged error, for an unknown scene, for a load asked for while a
    // scene is being built, and for a builder that throws (the scene then holds what was built).
    bool loadScene(const std::string& name);
    // Null, with a logged error, for an unknown scene.
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);

    // The scene loaded last; empty before the first load.
    const std::string& activeSceneName() const { return active_; }

    Event<const std::string&> sceneLoaded;

    // The frame's scene phase, run by Device::step.
    void advance();

private:
    Device& device_;
    std::map<std::string, Builder> builders_;
    std::deque<std::shared_ptr<SceneLoad>> pending_;
    std::string active_;
    bool building_ = false;
};

}  // namespace engine
