// A single-player game for the character's own rules: one device in the networking service's
// offline mode, a world named "solo" (with the options given) in a room of that name unless another
// is given, the game scene loaded and the character spawned.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/offline_mode.h"
#include "data/save/save_data.h"
#include "engine/world.h"
#include "net/client.h"
#include "player/hud.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"
#include "scenarios/game_device.h"

namespace game_test {

class SoloTest : public ::testing::Test {
protected:
    explicit SoloTest(ServerSaveData options = {}, std::string room = "solo") {
        game.run([&] {
            auto world = std::make_shared<SaveData>();
            world->saveName = "solo";
            world->serverData = options;
            SaveData::current(world);
            OfflineMode::offline = true;  // the player's choice, as the launcher records it
            net::Client& client = net::Client::current();
            client.setOfflineMode(true);
            client.createRoom(room, gameRoom());
        });
        frames(2);
        EXPECT_TRUE(game.loadGameScene());
        frames(2);
        game.run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
        frames(2);
        player = game.own();
    }

    // Frames of `dt` seconds.
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) game.step(dt);
    }
    // Runs `f` with the device current.
    template <class F>
    decltype(auto) run(F&& f) {
        return game.run(std::forward<F>(f));
    }
    PlayerCanvas& canvas() { return *run([] { return PlayerCanvas::instance->get(); }); }

    SceneFiles scene;
    GameDevice game{"solo", scene.file()};
    PlayerController* player = nullptr;
};

}  // namespace game_test
