// One device showing the main menu, with no room service it can reach (so it is soon offline).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/save/serialization_manager.h"
#include "engine/device.h"
#include "engine/scenes.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/menu_manager.h"
#include "multiplayer/worlds_manager.h"
#include "net/client.h"
#include "scenarios/game_device.h"

namespace game_test {

// Puts one device on the main menu and gives the tests short ways to change it, step it and read
// it. State is touched through device.run, which makes that device the current one, and time
// passes only when a test steps frames. A test therefore acts, steps, then compares what is shown.
class MenuTest : public ::testing::Test {
protected:
    MenuTest() {
        device.run([] { net::Client::current().setRegions({{"local", kNoService}}); });
        openMenu();
    }

public:
    // An address refused at once, without a name lookup.
    static constexpr const char* kNoService = "no-service:0";

protected:

    void openMenu() {
        device.run([] { engine::Device::current().scenes().loadScene("MainMenu"); });
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) device.step();
    }
    void seconds(float s) {
        // The small slack absorbs rounding in the summed float, which could otherwise add a frame:
        // 0.5 s gives exactly 30 steps.
        for (float t = 0.0f; t < s - 1e-4f; t += 1.0f / 60.0f) device.step();
    }
    template <class F>
    decltype(auto) run(F&& f) {
        return device.run(std::forward<F>(f));
    }
    menuManager& menu() { return *run([] { return menuManager::instance->get(); }); }
    GameLauncher& launcher() { return *run([] { return GameLauncher::instance->get(); }); }
    WorldsManager& worlds() { return *run([] { return WorldsManager::instance->get(); }); }
    // The name of the screen shown now, or "" when none is.
    std::string shownScreen() {
        // The current index alone is not enough: its canvas must also be enabled, or the result is
        // "".
        menuManager& m = menu();
        for (const auto& [name, index] : m.menuIndices)
            if (index == m.currentMenu && m.menus[index] && m.menus[index]->enabled()) return name;
        return {};
    }
    void createWorldFiles(const std::vector<std::string>& names, bool multiplayer = true) {
        run([&] {
            for (const std::string& name : names) {
                SaveData world;
                world.saveName = name;
                world.serverData.multiplayer = multiplayer;
                // Inside the lambda a failed ASSERT leaves only the lambda: later names are not
                // written, but the test goes on.
                ASSERT_TRUE(SerializationManager::save(name, world));
            }
        });
    }
    std::string feedback() { return device.label("FeedbackText"); }
    std::string scene() { return run([] { return engine::Device::current().scenes().activeSceneName(); }); }

    // Must stay declared before device, whose initializer calls files.file(); members are built in
    // declaration order.
    SceneFiles files;
    GameDevice device{"menu", files.file()};
};

}  // namespace game_test
