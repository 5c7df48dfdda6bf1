// PlayerAccountData: the device's account (soft currency, owned cosmetics and emotes).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/device.h"
#include "engine/value.h"

class PlayerAccountData {
public:
    std::int32_t currency = 0;
    std::optional<engine::StringArray> ownedCosmetics;  // ids of bought cosmetics
    std::optional<engine::IntArray> ownedEmotes;        // animator ids of bought emotes

    // The device's account. When there is none, a new one is made and kept, with an empty owned
    // cosmetics list and no emote list.
    static PlayerAccountData& current();
    // Replaces the account; none is ignored.
    static void current(std::shared_ptr<PlayerAccountData> account);

    // Zero currency and empty owned lists: the account of a device that has no account file.
    void reset();

    bool operator==(const PlayerAccountData&) const = default;

private:
    static inline engine::DeviceLocal<std::shared_ptr<PlayerAccountData>> _current;
};
