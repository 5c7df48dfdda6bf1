// Devices of the game in one process for tests: each with its own data folder, the game's scenes
// and prefabs (the island of "BigMap1" kept small so a scene loads in a blink), a room-service
// client, and the errors its log reported; and the lookups tests make on a device.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "content/scenes.h"
#include "engine/application.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"
#include "net/client.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace game_test {

// "BigMap1" with an island of 200 m and two town flats at known heights, each with a spawn point.
inline constexpr const char* kSmallBigMap = R"({
  "island": {
    "seed": 11, "size": 200, "spacing": 2, "radius": 70, "coastScale": 60, "beachWidth": 10,
    "inlandRamp": 30, "hillHeight": 8, "hillScale": 50,
    "flats": [
      { "x": 10, "z": -5, "radius": 12, "blend": 8, "height": 4 },
      { "x": -20, "z": 15, "radius": 10, "blend": 8, "height": 5 }
    ],
    "navMesh": { "cellSize": 1.0, "cellHeight": 0.5 }
  }
})";

// The spawn points of kSmallBigMap: 0.2 above each flat.
inline const glm::vec3 kSpawnA{10.0f, 4.2f, -5.0f};
inline const glm::vec3 kSpawnB{-20.0f, 5.2f, 15.0f};

// The options of a room the game makes: of this build's version, as the game scene checks.
inline net::RoomOptions gameRoom() { return gameRoomOptions(); }

// A folder with the small scene file in it, for every device of a test.
class SceneFiles {
public:
    SceneFiles() { std::ofstream(file()) << kSmallBigMap; }
    std::filesystem::path file() const { return dir_.path() / "BigMap1.json"; }

private:
    testing_support::TempDir dir_;
};

class GameDevice {
public:
    GameDevice(const std::string& name, const std::filesystem::path& sceneFile, net::Connector connector = {})
        : device_({.dataDir = dir_.path(), .name = name}) {
        testing_support::keepMessages(device_.log(), errors, {engine::LogType::Error, engine::LogType::Exception});
        engine::Device::Scope in(device_);
        {
            // Repeatable runs: a test's random rolls (blood splats, spawn spots) are the same every time.
            engine::random().seed(std::hash<std::string>{}(name));
            content::registerScenes(device_, {.bigMapFile = sceneFile});
            net::Client& client = net::Client::current();
            if (connector) client.setConnector(std::move(connector));
            client.setRegions({{"local", "memory"}});
            client.setGameVersion("1.0");
            client.setNickName(name);
            client.automaticallySyncScene = true;
            device_.prefs().setString("username", name);
        }
    }

    // Runs `f` with this device current.
    template <class F>
    decltype(auto) run(F&& f) {
        engine::Device::Scope in(device_);
        return f();
    }
    engine::Device& device() { return device_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }
    void step(float dt = 1.0f / 60.0f) { device_.step(dt); }

    net::Client& client() {
        engine::Device::Scope in(device_);
        return net::Client::current();
    }
    SaveLoadManager* keeper() { return run([] { return SaveLoadManager::instance->get(); }); }
    // The character this device owns, or null.
    PlayerController* own() {
        return run([&]() -> PlayerController* {
            for (PlayerController* p : device_.world().findObjectsOfType<PlayerController>(true))
                if (p->pv && p->pv->isMine()) return p;
            return nullptr;
        });
    }
    // This device's copy of another device's character (found by its view id), or null.
    PlayerController* copyOf(const PlayerController* original) {
        if (!original || !original->pv) return nullptr;
        const std::int32_t id = original->pv->viewId();
        return run([&]() -> PlayerController* {
            net::NetworkView* view = net::Client::current().view(id);
            return view ? view->gameObject().getComponent<PlayerController>() : nullptr;
        });
    }
    std::size_t characterCount() {
        return run([&] { return device_.world().findObjectsOfType<PlayerController>(true).size(); });
    }
    // The object of that name, shown or not.
    engine::GameObject* object(const std::string& name) {
        for (engine::GameObject* o : device_.world().objects())
            if (o->name() == name) return o;
        return nullptr;
    }
    // The text of a control's label, by the label's object name.
    std::string label(const std::string& name) {
        return run([&] {
            engine::GameObject* o = object(name);
            auto* text = o ? o->getComponent<engine::Text>() : nullptr;
            return text ? text->text() : std::string("<no " + name + ">");
        });
    }
    bool interactable(const std::string& name) {
        return run([&] {
            engine::GameObject* o = object(name);
            auto* button = o ? o->getComponent<engine::Button>() : nullptr;
            return button && button->interactable();
        });
    }
    bool loadGameScene() { return run([&] { return device_.scenes().loadScene("BigMap1"); }); }
    std::vector<std::string> takeErrors() { return std::exchange(errors, {}); }

    std::vector<std::string> errors;

private:
    testing_support::TempDir dir_;
    engine::Device device_;
};

inline bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace game_test
