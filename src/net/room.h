// What the client package knows of rooms: players, the current room, room list entries and the
// options a room is created with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"
#include "net/protocol.h"

namespace net {

class Client;

// One player of a room as this device sees it. The room service gives each joining player the
// lowest actor number no one in the room holds; a number comes back only after its player has left
// (PlayerLeft arrives first) and nothing it made or called remains in the room.
struct Player {
    std::int32_t actorNumber = 0;
    std::string nickName;
    bool isLocal = false;

    bool operator==(const Player& other) const { return actorNumber == other.actorNumber; }
};

// An entry of the lobby's room list. An update lists only the rooms that changed; one marked
// `removedFromList` has closed (or emptied) and should be dropped.
struct RoomInfo {
    std::string name;
    std::uint8_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    Properties customProperties;  // only the properties the room lists for the lobby
    bool removedFromList = false;
};

struct RoomOptions {
    bool isVisible = true;             // listed in the lobby; a hidden room is joined by name
    std::uint8_t maxPlayers = 0;       // 0: the room service's limit
    bool cleanupCacheOnLeave = true;   // a leaver's buffered calls and objects leave with it
    Properties customRoomProperties;   // text or int32 values
    std::vector<std::string> customRoomPropertiesForLobby;  // keys shown in the room list
};

// The room this device is in. The client updates it as the room service reports changes; game
// code reads it and, on the master client, changes its properties.
class Room {
public:
    const std::string& name() const { return name_; }
    std::uint8_t maxPlayers() const { return maxPlayers_; }
    std::size_t playerCount() const { return players_.size(); }
    bool isVisible() const { return visible_; }
    bool cleanupCacheOnLeave() const { return cleanupCacheOnLeave_; }

    // Typed: a property set as int32 reads back as int32, text as text.
    const Properties& customProperties() const { return properties_; }
    const engine::Value* property(std::string_view key) const;
    const std::vector<std::string>& propertiesListedInLobby() const { return lobbyKeys_; }
    // Master client only: merges `changes` into the room's properties here and for every player.
    // False (logged) elsewhere or when the result breaks the property rules.
    bool setCustomProperties(const Properties& changes);

    // Every player, this device's included, by actor number: the same order on every device.
    const std::vector<Player>& players() const { return players_; }
    const Player* player(std::int32_t actorNumber) const;
    std::int32_t masterClientId() const { return master_; }

private:
    friend class Client;
    explicit Room(Client& client) : client_(&client) {}

    Client* client_;
    std::string name_;
    std::uint8_t maxPlayers_ = 0;
    bool visible_ = true;
    bool cleanupCacheOnLeave_ = true;
    Properties properties_;
    std::vector<std::string> lobbyKeys_;
    std::vector<Player> players_;
    std::int32_t master_ = 0;
};

}  // namespace net
