// PlayerProfile: one player's saved state, and its fourteen-element profile record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/device.h"
#include "engine/status.h"
#include "engine/value.h"

class PlayerProfile {
public:
    std::optional<std::string> playerId;  // user name or nick name
    glm::vec3 position{0.0f};
    glm::vec3 rotation{0.0f};  // Euler angles in degrees
    bool spawned = false;      // placed in the world at least once
    std::int32_t health = 100;
    std::optional<engine::ObjectArray> inventory;  // item records in inventory order; none elements are empty
    std::int32_t hunger = 100;
    std::int32_t thirst = 100;
    std::int32_t infection = 100;
    std::optional<engine::IntArray> effects;  // numbers of the active status effects
    std::int32_t pose = 0;
    std::int32_t equippedItem = 0;            // inventory index of the held item, -1 for none
    std::optional<engine::IntArray> hotbar;   // inventory index per hotbar slot, -1 for an empty slot
    std::optional<engine::ObjectArray> clothing;  // one item record per clothing slot, none when empty

    // Elements of a profile record, in field order.
    static constexpr std::size_t recordLength = 14;

    // The local player's profile. When there is none, a default one is made and kept: the
    // constructor's values with one-element inventory {none}, effects {0}, hotbar {-1} and
    // clothing {none}.
    static PlayerProfile& current();
    // Replaces the local player's profile; none is ignored.
    static void current(std::shared_ptr<PlayerProfile> profile);

    // The profile as a record: playerId (text or none), position, rotation, spawned, health,
    // inventory (or none), hunger, thirst, infection, effects (or none), pose, equippedItem, hotbar
    // (or none), clothing (or none). The arrays are copies: engine values hold arrays by value.
    engine::ObjectArray toObjectArray() const;

    // Fills this profile from a profile record. The whole record is checked first: on a failure
    // nothing is assigned and the message names the first bad element. Elements past the
    // fourteenth are ignored.
    engine::Status fromObjectArray(const engine::ObjectArray& record);

    // Empties the inventory and clothing of the current profile, whichever profile it is called on
    // (the revive snapshot relies on that).
    void clearItems();

    bool operator==(const PlayerProfile&) const = default;

private:
    static inline engine::DeviceLocal<std::shared_ptr<PlayerProfile>> _current;
};
