// Shared test data for the save tests: the small world of docs/save-format.md, item records, and a
// device with its own data folder and a record of its log.
#pragma once

#include <string>
#include <vector>

#include "data/save/save_data.h"
#include "engine/device.h"
#include "engine/log.h"
#include "support/temp_dir.h"

namespace save_fixtures {

inline engine::Value itemRecord(const char* id, std::int32_t instance, engine::Value extra = {}) {
    return engine::ObjectArray{id, instance, std::move(extra), engine::Value()};
}

// The world "north" whose bytes docs/save-format.md lists.
inline SaveData smallWorld() {
    SaveData w;
    w.saveName = "north";
    PlayerProfile p;
    p.playerId = "ana";
    p.position = {1.0f, 2.0f, 3.0f};
    p.rotation = {0.0f, 90.0f, 0.0f};
    p.spawned = true;
    p.inventory = engine::ObjectArray{itemRecord("pistol", 3, engine::ObjectArray{12}), itemRecord("bandage", 4),
                                      itemRecord("bandage", 5)};
    p.effects = engine::IntArray{0};
    p.hotbar = engine::IntArray{0, -1};
    p.clothing = engine::ObjectArray{engine::Value(), itemRecord("cap", 6)};
    w.AllPlayerData.push_back(p);
    w.serverData.itemInstanceId = 7;
    w.serverData.time = 8.5f;
    return w;
}

// A profile whose fields all hold different values: a layout test with it fails on any swap.
inline PlayerProfile distinctProfile() {
    PlayerProfile p;
    p.playerId = "pid";
    p.position = {1.0f, 2.0f, 3.0f};
    p.rotation = {4.0f, 5.0f, 6.0f};
    p.spawned = true;
    p.health = 11;
    p.inventory = engine::ObjectArray{engine::Value("inv"), engine::Value(21)};
    p.hunger = 12;
    p.thirst = 13;
    p.infection = 14;
    p.effects = engine::IntArray{3, 4};
    p.pose = 15;
    p.equippedItem = 16;
    p.hotbar = engine::IntArray{5, 6, 7};
    p.clothing = engine::ObjectArray{engine::Value(), engine::Value("clo")};
    return p;
}

struct LogLine {
    engine::LogType type;
    std::string message;
    std::string detail;
};

// A device of its own, current for the test, whose log lines are collected instead of printed.
class DeviceFixture {
public:
    DeviceFixture() {
        device.log().echoToStderr = false;
        device.log().messageReceived.add([this](const std::string& m, const std::string& d, engine::LogType t) {
            lines.push_back({t, m, d});
        });
    }

    bool logged(engine::LogType type, const std::string& message) const {
        for (const LogLine& l : lines)
            if (l.type == type && l.message == message) return true;
        return false;
    }

    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path()}};
    engine::Device::Scope in{device};
    std::vector<LogLine> lines;
};

}  // namespace save_fixtures
