// The current-record accessors of SaveData and PlayerAccountData, and the CosmeticsData slot rules.
#include <algorithm>
#include <utility>

#include "data/save/cosmetics_data.h"
#include "data/save/player_account_data.h"
#include "data/save/save_data.h"

// Hands out the current world, account and cosmetics records, building each on first use, and
// applies the slot rules of the cosmetic and emote arrays. Getters return a reference to the
// record that _current points to; the matching setter swaps that pointer and may destroy the old
// record, so don't hold a reference across it. A null given to a setter is ignored.
SaveData& SaveData::current() {
    std::shared_ptr<SaveData>& world = _current.get();
    if (!world) world = std::make_shared<SaveData>();
    return *world;
}

void SaveData::current(std::shared_ptr<SaveData> world) {
    if (world) _current = std::move(world);
}

PlayerAccountData& PlayerAccountData::current() {
    std::shared_ptr<PlayerAccountData>& account = _current.get();
    if (!account) {
        account = std::make_shared<PlayerAccountData>();
        account->ownedCosmetics = engine::StringArray{};
    }
    return *account;
}

void PlayerAccountData::current(std::shared_ptr<PlayerAccountData> account) {
    if (account) _current = std::move(account);
}

// Empties the record in place, so references already taken from current() see the cleared account.
void PlayerAccountData::reset() {
    currency = 0;
    ownedCosmetics = engine::StringArray{};
    ownedEmotes = engine::IntArray{};
}

namespace cosmetics {

CosmeticsData& CosmeticsData::current() {
    std::shared_ptr<CosmeticsData>& record = _current.get();
    if (!record) {
        record = std::make_shared<CosmeticsData>();
        record->initialize();
    }
    return *record;
}

void CosmeticsData::current(std::shared_ptr<CosmeticsData> record) {
    if (record) _current = std::move(record);
}

void CosmeticsData::initialize() {
    cosmeticIds = CosmeticIds(slotCount);
    emotesIds = engine::IntArray(slotCount, 0);
    initialized = true;
}

std::optional<std::string> CosmeticsData::getCosmeticId(int slot) {
    if (slot < 0) return std::nullopt;
    if (cosmeticIds && static_cast<std::size_t>(slot) < cosmeticIds->size())
        return (*cosmeticIds)[static_cast<std::size_t>(slot)];
    growCosmeticIds();
    return std::nullopt;
}

void CosmeticsData::setCosmeticId(int slot, std::optional<std::string> id) {
    if (slot < 0) return;
    const auto index = static_cast<std::size_t>(slot);
    if (!cosmeticIds || index >= cosmeticIds->size()) growCosmeticIds();
    // Growing reaches at least slotCount, not the requested slot, so an id for a slot still out of
    // range is dropped.
    if (index < cosmeticIds->size()) (*cosmeticIds)[index] = std::move(id);
}

void CosmeticsData::growCosmeticIds() {
    std::optional<CosmeticIds> old = std::move(cosmeticIds);
    initialize();
    if (!old) return;
    // A list longer than slotCount keeps its length, so the move below stays in bounds: were
    // slotCount 4, 6 old ids would still get 6 places.
    if (old->size() > cosmeticIds->size()) cosmeticIds->resize(old->size());
    std::move(old->begin(), old->end(), cosmeticIds->begin());
}

// A slot outside the array is ignored; this array is not grown to fit it.
void CosmeticsData::setEmoteId(std::int32_t emoteId, int slot) {
    if (!emotesIds) emotesIds = engine::IntArray(slotCount, 0);
    if (slot >= 0 && static_cast<std::size_t>(slot) < emotesIds->size()) (*emotesIds)[static_cast<std::size_t>(slot)] = emoteId;
}

}  // namespace cosmetics
