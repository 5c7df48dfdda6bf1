// Clothing: see clothing.h.
#include "player/clothing.h"

#include <utility>

#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/game_object.h"
#include "net/network_view.h"
#include "player/inventory.h"
#include "player/items_manager.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"

namespace {

// Returns slotCount, one past the last index, for a null item, a missing definition or an item
// that is not clothing, so callers reject all three with one range test.
std::size_t slotOf(const std::shared_ptr<ItemInstance>& item) {
    const auto* clothing = item ? dynamic_cast<const ClothingItem*>(item->item.get()) : nullptr;
    return clothing ? static_cast<std::size_t>(clothing->type) : ClothingManager::slotCount;
}

}  // namespace

// A character without a network view counts as not its own, so it touches neither the inventory
// nor the saved profile.
bool ClothingManager::own() const {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    return view && view->isMine();
}

void ClothingManager::AddClothing(std::shared_ptr<ItemInstance> item) {
    const std::size_t slot = slotOf(item);
    if (slot >= slotCount) return;
    // Null on a remote copy and during a restore. In both cases the item did not come out of this
    // inventory, so the slot is simply overwritten.
    InventoryManager* inventory = own() && !restoring_ ? InventoryManager::instance->get() : nullptr;
    if (inventory) {
        // What the slot held goes back while the new item still counts in the inventory.
        if (wornItems[slot] && wornItems[slot] != item && !putAway(wornItems[slot])) return;
        // Copied rather than moved, because removeItem on the next line still needs the pointer.
        wornItems[slot] = item;
        inventory->removeItem(item);
    } else {
        wornItems[slot] = std::move(item);
    }
    UpdateArmor();
    if (!restoring_) updateStorage();
}

void ClothingManager::OnClothingPickup(std::shared_ptr<ItemInstance> item) {
    const std::size_t slot = slotOf(item);
    if (slot < slotCount && !wornItems[slot]) AddClothing(std::move(item));
}

void ClothingManager::RemoveClothing(ClothingType type) {
    const auto slot = static_cast<std::size_t>(type);
    if (slot >= slotCount) return;
    if (std::shared_ptr<ItemInstance> worn = wornItems[slot]) {
        // Leaving before the reset keeps an item that found no place in its slot, so it is never
        // lost.
        if (!putAway(worn)) return;
        wornItems[slot].reset();
    }
    UpdateArmor();
    updateStorage();
}

void ClothingManager::RemoveAllClothing() {
    // The slots are independent: if one item cannot be put away, the loop still goes on to the
    // rest.
    for (std::size_t slot = 0; slot < slotCount; ++slot) RemoveClothing(static_cast<ClothingType>(slot));
}

bool ClothingManager::putAway(const std::shared_ptr<ItemInstance>& item) {
    InventoryManager* inventory = InventoryManager::instance->get();
    if (!own() || !inventory) return true;  // a remote copy keeps no inventory
    // AddClothing calls this before the new item has left. With a full inventory, a swapped-out
    // vest therefore goes into the world even though the new vest is about to free a place.
    if (!inventory->full()) return inventory->addItem(item);
    // A full inventory: the item lands in the world rather than vanishing.
    ItemsManager* hands = gameObject().getComponent<ItemsManager>();
    return hands && hands->dropItemToWorld(item);
}

void ClothingManager::updateStorage() {
    if (!own()) return;  // only the own character's clothing is the inventory's
    if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->updateSpace(wornItems);
}

// Sums from scratch instead of adding and subtracting, so repeated calls do no harm. Worn items of
// 30 and 10 give 40; with the first taken off, the next call gives 10.
void ClothingManager::UpdateArmor() {
    std::int32_t armour = 0;
    for (const auto& worn : wornItems)
        if (const auto* clothing = worn ? dynamic_cast<const ClothingItem*>(worn->item.get()) : nullptr)
            armour += clothing->armour;
    if (PlayerController* player = gameObject().getComponent<PlayerController>()) player->SetArmor(armour);
}

engine::StringArray ClothingManager::SerializeIDData() const {
    engine::StringArray ids;
    // Empty slots are pushed too, because a reader finds the slot by position in the array.
    for (const auto& worn : wornItems) ids.push_back(worn && worn->item ? worn->item->id : std::string());
    return ids;
}

void ClothingManager::DeserializeData(const engine::ObjectArray& records) {
    // Cleared directly, not through RemoveClothing, so the old outfit is neither returned to the
    // inventory nor dropped.
    for (auto& worn : wornItems) worn.reset();
    // The capacity follows the whole outfit at once: a part of it could drop what the rest holds.
    restoring_ = true;
    for (std::shared_ptr<ItemInstance>& item : itemsDatabase::deserializeEach(records, "The worn clothing"))
        AddClothing(std::move(item));
    restoring_ = false;
    // Needed even after the loop: with no usable record AddClothing never ran, and the armour of
    // the old outfit would remain.
    UpdateArmor();
    updateStorage();
}

void ClothingManager::SaveData() {
    engine::ObjectArray records;
    for (const auto& worn : wornItems) records.push_back(worn ? engine::Value(worn->SerializeData()) : engine::Value());
    PlayerProfile::current().clothing = std::move(records);
}

void ClothingManager::start() {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    // Only the own copy subscribes, otherwise another player's outfit could overwrite this
    // profile's clothing on a save.
    if (!view || !view->isMine()) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { SaveData(); });
}

void RagdollClothingManager::UpdateGraphics(const engine::StringArray& wornIds, int startIndex) {
    ids = wornIds;
    rendererStartIndex = startIndex;
}
