// SaveData: one world (its name, the profile of every player who joined it, its options and server
// values in ServerSaveData).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/save/player_profile.h"
#include "engine/device.h"

// The world's options (set when it is created) and the host's server values.
class ServerSaveData {
public:
    bool multiplayer = false;       // online list (true) or single-player list (false)
    bool startKit = false;          // the starter kit is still to be given
    bool permanentMinimap = false;
    bool creativeMode = false;
    std::int32_t itemInstanceId = 0;  // the host's item instance-id counter
    float time = 8.0f;                // the day clock, in hours

    bool operator==(const ServerSaveData&) const = default;
};

class SaveData {
public:
    std::optional<std::string> saveName;       // the world's name, also its file name
    std::vector<PlayerProfile> AllPlayerData;  // one profile per player id, in order of first join
    ServerSaveData serverData;

    // The world the host plays. When there is none, a new one (no name, no profiles, default
    // server values) is made and kept. Only the host sets it; elsewhere it is that empty default.
    static SaveData& current();
    // Makes `world` the current world; none is ignored.
    static void current(std::shared_ptr<SaveData> world);

    bool operator==(const SaveData&) const = default;

private:
    static inline engine::DeviceLocal<std::shared_ptr<SaveData>> _current;
};
