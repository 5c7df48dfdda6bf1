// Scenes: see scenes.h.
#include "engine/scenes.h"

#include <exception>
#include <utility>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {

// Keeps scene builders by name and runs one at a time to replace the world's current scene.
// Asynchronous requests wait in a queue that advance() counts down, and the final build goes
// through the same synchronous loadScene. The building_ flag guards against a load starting inside
// another, and failures are logged on the device.
Scenes::Scenes(Device& device) : device_(device) {}

bool Scenes::add(const std::string& name, Builder build) {
    if (name.empty() || builders_.contains(name)) {
        device_.log().write(LogType::Error, "Scene \"" + name + "\" not added: " +
                                                (name.empty() ? "it has no name" : "the name is taken"));
        return false;
    }
    builders_.emplace(name, std::move(build));
    return true;
}

bool Scenes::loadScene(const std::string& name) {
    const auto it = builders_.find(name);
    if (it == builders_.end()) {
        device_.log().write(LogType::Error, "Cannot load unknown scene \"" + name + "\"");
        return false;
    }
    // Tested before anything is unloaded, so a refused request leaves the world as it was.
    if (building_) {
        device_.log().write(LogType::Error, "Cannot load scene \"" + name + "\" while a scene is being built");
        return false;
    }
    Device::Scope in(device_);
    World& world = device_.world();
    world.unloadScene();

    building_ = true;
    bool built = true;
    const Builder build = it->second;  // a builder may register scenes; keep our own copy
    world.beginBatch();
    try {
        build(world);
    } catch (const std::exception& e) {
        device_.log().write(LogType::Error, "Scene \"" + name + "\" failed while building: " + e.what());
        built = false;
    }
    // Also reached after a caught exception, so the batch is closed either way. building_ is still
    // set here, so a loadScene call made from within endBatch is refused; handlers of sceneLoaded
    // run after it is cleared and may load.
    world.endBatch();
    building_ = false;

    // Set even when the builder failed, because the previous scene is already unloaded.
    active_ = name;
    sceneLoaded.raise(name);
    return built;
}

std::shared_ptr<SceneLoad> Scenes::loadSceneAsync(const std::string& name) {
    if (!builders_.contains(name)) {
        device_.log().write(LogType::Error, "Cannot load unknown scene \"" + name + "\"");
        return nullptr;
    }
    auto load = std::make_shared<SceneLoad>(name);
    // The queue shares ownership, so the load still runs if the caller drops the returned pointer.
    pending_.push_back(load);
    return load;
}

void Scenes::advance() {
    if (pending_.empty()) return;
    std::shared_ptr<SceneLoad> load = pending_.front();
    // Only the front request counts frames: two queued together finish on the third and sixth
    // calls.
    if (++load->framesRun_ < kAsyncFrames) {
        load->progress_ = static_cast<float>(load->framesRun_) / static_cast<float>(kAsyncFrames);
        return;
    }
    // Removed before building, while the local pointer keeps the request alive for the updates
    // below.
    pending_.pop_front();
    loadScene(load->sceneName_);
    load->progress_ = 1.0f;
    // Marks the attempt as over; loadScene's result is not passed on to the waiter.
    load->done_ = true;
}

}  // namespace engine
