// A room for scenario tests: the in-memory room service, a host playing the world "north", and the
// clients that join it, all stepped in turn, deterministically.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/save/save_data.h"
#include "data/save/serialization_manager.h"
#include "engine/driver/driver.h"
#include "net/client.h"
#include "net/memory_transport.h"
#include "scenarios/game_device.h"

namespace game_test {

// A stored profile at a place.
inline PlayerProfile storedProfile(const std::string& id, glm::vec3 position) {
    PlayerProfile p;
    p.playerId = id;
    p.position = position;
    p.spawned = true;
    return p;
}

class RoomTest : public ::testing::Test {
protected:
    // Every device, then the service, `frames` times.
    void pump(int frames = 8) {
        for (int i = 0; i < frames; ++i) {
            for (auto& d : devices) d->step();
            service.step(1.0 / 60.0);
        }
    }

    GameDevice& add(const std::string& name) {
        devices.push_back(std::make_unique<GameDevice>(name, scene.file(), service.connector()));
        return *devices.back();
    }

    // The host, with the world "north" (an online world with `options`) holding `profiles`, in the
    // room "room" with the game scene.
    GameDevice& host(std::vector<PlayerProfile> profiles = {}, const std::string& worldName = "north",
                     const ServerSaveData& options = {}) {
        GameDevice& h = add("host");
        h.run([&] {
            auto world = std::make_shared<SaveData>();
            world->saveName = worldName;
            world->serverData = options;
            world->serverData.multiplayer = true;
            world->AllPlayerData = std::move(profiles);
            SaveData::current(world);
        });
        EXPECT_TRUE(h.client().connectUsingSettings());
        pump();
        EXPECT_TRUE(h.run([this] { return net::Client::current().createRoom("room", roomOptions); }));
        pump();
        EXPECT_TRUE(h.loadGameScene());
        pump();
        return h;
    }

    // A client in the room with the game scene loaded; `username` is its stored user name, and
    // `before` runs on the new device before it connects.
    GameDevice& join(const std::string& name, const std::string& username = {},
                     const std::function<void()>& before = {}) {
        GameDevice& c = enter(name, username, before);
        pump();
        return c;
    }
    // The same, ending right after the game scene has loaded: before the host has heard of it.
    GameDevice& enter(const std::string& name, const std::string& username = {},
                      const std::function<void()>& before = {}) {
        GameDevice& c = add(name);
        if (!username.empty()) c.run([&] { engine::Device::current().prefs().setString("username", username); });
        if (before) c.run(before);
        EXPECT_TRUE(c.client().connectUsingSettings());
        pump();
        EXPECT_TRUE(c.run([] { return net::Client::current().joinRoom("room"); }));
        pump();
        EXPECT_TRUE(c.loadGameScene());
        return c;
    }

    // Presses a control of `d` through its user interface, the whole room stepping meanwhile.
    engine::Status press(GameDevice& d, const std::string& control) {
        engine::Driver driver(d.device(), [this] {
            pump(1);
            return true;
        });
        return driver.press(control);
    }

    // Presses the spawn button and lets the room hear of it.
    void spawn(GameDevice& d) {
        ASSERT_TRUE(press(d, "SpawnButton"));
        pump();
        ASSERT_NE(d.own(), nullptr) << d.device().name();
    }

    // The host's world file.
    std::optional<SaveData> worldFile(GameDevice& h, const std::string& name = "north") {
        std::optional<SaveRecord> record = h.run([&] { return SerializationManager::Load(name); });
        if (!record) return std::nullopt;
        return std::get<SaveData>(*record);
    }

    void expectNoErrors() {
        for (auto& d : devices)
            EXPECT_TRUE(d->errors.empty()) << d->device().name() << ": " << d->errors.front();
    }

    static const PlayerProfile* entry(const SaveData& world, const std::string& id) {
        for (const PlayerProfile& p : world.AllPlayerData)
            if (p.playerId == id) return &p;
        return nullptr;
    }

    net::RoomOptions roomOptions = gameRoom();  // of the room host() makes
    net::MemoryRoomService service;
    SceneFiles scene;
    std::vector<std::unique_ptr<GameDevice>> devices;
};

}  // namespace game_test
