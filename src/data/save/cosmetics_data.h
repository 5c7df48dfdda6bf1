// cosmetics::CosmeticsData: the device's chosen cosmetic per slot and its equipped emotes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/value.h"

namespace cosmetics {

// Cosmetic ids per slot (0 hair, 1 beard, 2 skin colour, 3 hair colour, 4 tattoo); none is a slot
// with nothing chosen.
using CosmeticIds = std::vector<std::optional<std::string>>;

class CosmeticsData {
public:
    static constexpr int slotCount = 5;  // cosmetic slots and emote slots alike

    bool initialized = false;                  // the record has its arrays
    std::optional<CosmeticIds> cosmeticIds;    // five ids
    std::optional<engine::IntArray> emotesIds;  // five emote animator ids, 0 = empty

    // The process's one record. When there is none, a new one is made, initialized and kept.
    static CosmeticsData& current();
    // Replaces the record; none is ignored.
    static void current(std::shared_ptr<CosmeticsData> record);

    // Five empty cosmetic slots, five empty emote slots, initialized.
    void initialize();

    // The slot's id. A slot at or past the end grows the ids (see growCosmeticIds) and gives none;
    // a negative slot gives none.
    std::optional<std::string> getCosmeticId(int slot);
    // Sets a slot, growing the ids first when the slot is at or past their end. A slot that is
    // still outside the ids (negative, or past a grown array) is ignored.
    void setCosmeticId(int slot, std::optional<std::string> id);
    // Serves records with fewer than five cosmetic slots: initialize() (which also empties the emote
    // slots), then the old ids copied into the front. Ids beyond the fifth are kept too.
    void growCosmeticIds();
    // Sets an emote slot; a missing emote array becomes five zeros first; a slot outside the array
    // is ignored.
    void setEmoteId(std::int32_t emoteId, int slot);

    bool operator==(const CosmeticsData&) const = default;

private:
    static inline engine::DeviceLocal<std::shared_ptr<CosmeticsData>> _current;
};

}  // namespace cosmetics
