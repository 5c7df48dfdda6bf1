// The main menu of a device played through its driver, the way a player does, and a room test
// whose devices each have such a menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/driver/driver.h"
#include "scenarios/room_fixture.h"

namespace game_test {

// The menu of one device, played through its driver.
class Menu {
public:
    Menu(GameDevice& device, std::function<void()> frame)
        : device_(device), drive_(device.device(), [frame] {
              frame();
              return true;
          }) {
        device.run([] { engine::Device::current().scenes().loadScene("MainMenu"); });
    }

    engine::Driver& drive() { return drive_; }
    engine::Status press(const engine::Control& c) { return drive_.press(c); }
    engine::Status type(const engine::Control& c, std::string_view text) { return drive_.type(c, text); }
    engine::Status waitShown(const engine::Control& c, float timeout = 10.0f) {
        return drive_.waitUntil(
            [this, c]() -> engine::Status {
                bool shown = false;
                if (engine::Status s = drive_.isShown(c, shown); !s) return s;
                return shown ? engine::Status::success() : engine::Status::failure(c.describe() + " is not shown");
            },
            timeout);
    }
    engine::Status waitScene(const std::string& name, float timeout = 10.0f) {
        return drive_.waitUntil([this, name] { return device_.run([] { return engine::Device::current().scenes().activeSceneName(); }) == name; },
                                "scene " + name, timeout);
    }
    engine::Status waitText(const engine::Control& c, const std::string& part, float timeout = 10.0f) {
        return drive_.waitUntil(
            [this, c, part]() -> engine::Status {
                std::string text;
                if (engine::Status s = drive_.readText(c, text); !s) return s;
                return text.find(part) != std::string::npos
                           ? engine::Status::success()
                           : engine::Status::failure("the text of " + c.describe() + " is \"" + text + "\"");
            },
            timeout);
    }
    std::string text(const engine::Control& c) {
        std::string t;
        engine::Status s = drive_.readText(c, t);
        return s ? t : "<" + s.error() + ">";
    }

    // Names the player, then creates a single-player world and plays it.
    engine::Status createSinglePlayerWorld(const std::string& world) {
        if (engine::Status s = press("SinglePlayer"); !s) return s;
        if (engine::Status s = waitShown("NewSingleWorld"); !s) return s;
        if (engine::Status s = press("NewSingleWorld"); !s) return s;
        if (engine::Status s = type("SingleNewWorldName", world); !s) return s;
        return press("CreateSingleWorld");
    }
    // Opens the single-player list and presses a button of the world's row.
    engine::Status onSinglePlayerRow(const std::string& world, const std::string& buttonName) {
        if (engine::Status s = waitShown("MainScreen"); !s) return s;
        if (engine::Status s = press("SinglePlayer"); !s) return s;
        const engine::Control row(buttonName, "World " + world);
        if (engine::Status s = waitShown(row); !s) return s;
        return press(row);
    }
    // Waits for the room service, names the player and opens the online screen.
    engine::Status goOnline(const std::string& username) {
        if (engine::Status s = waitText("ConnectionStatusText", "Online"); !s) return s;
        if (engine::Status s = type("Username", username); !s) return s;
        return press("PlayOnline");
    }
    // On the host screen: names the room and takes five players.
    engine::Status nameRoom(const std::string& room) {
        if (engine::Status s = press("Host"); !s) return s;
        if (engine::Status s = type("ServerName", room); !s) return s;
        return press("Players5");
    }
    // Then makes a new world and hosts the room in it.
    engine::Status hostNewWorld(const std::string& world) {
        for (const char* step : {"ChooseWorld", "NewWorld"})
            if (engine::Status s = press(step); !s) return s;
        if (engine::Status s = type("NewWorldName", world); !s) return s;
        if (engine::Status s = press("CreateWorld"); !s) return s;
        return press("Create");
    }
    engine::Status joinByName(const std::string& room) {
        if (engine::Status s = press("Join"); !s) return s;
        if (engine::Status s = type("JoinServerName", room); !s) return s;
        return press("JoinButton");
    }
    engine::Status spawn() {
        if (engine::Status s = waitText("SpawnButtonText", "Spawn"); !s) return s;
        return press("SpawnButton");
    }

private:
    GameDevice& device_;
    engine::Driver drive_;
};

// A host and a client on the in-process room service, each through its own menu.
class MainMenuRoomTest : public RoomTest {
protected:
    Menu& menuOf(GameDevice& d) {
        menus_.push_back(std::make_unique<Menu>(d, [this] { pump(1); }));
        return *menus_.back();
    }
    std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace game_test
