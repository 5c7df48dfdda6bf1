// The inventory and the hotbar: see inventory.h.
#include "player/inventory.h"

#include <utility>

#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/log.h"
#include "engine/ui/graphic.h"
#include "player/save_load_manager.h"

bool InventoryManager::addItem(std::shared_ptr<ItemInstance> item) {
    if (!item) {
        engine::logError("Couldn't add item to inventory. Item reference was lost on the way");
        return false;
    }
    inventoryItems.push_back(std::move(item));
    return true;
}

std::shared_ptr<ItemInstance> InventoryManager::getItemByIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= inventoryItems.size()) return nullptr;
    return inventoryItems[static_cast<std::size_t>(index)];
}

void InventoryManager::setInventoryActive(bool active) { inventoryActive = active; }

void InventoryManager::deserializeData(const engine::ObjectArray& records) {
    inventoryItems.clear();
    for (std::shared_ptr<ItemInstance>& item : itemsDatabase::deserializeEach(records, "The inventory"))
        addItem(std::move(item));
}

engine::ObjectArray InventoryManager::serializeData() const {
    engine::ObjectArray records;
    records.reserve(inventoryItems.size());
    for (const auto& item : inventoryItems) records.emplace_back(item->SerializeData());
    return records;
}

void InventoryManager::saveInventory() { PlayerProfile::current().inventory = serializeData(); }

void InventoryManager::start() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
        keeper->onDataSave.add(*this, [this] { saveInventory(); });
}

void HotbarManager::DeserializeData(const engine::IntArray& data) {
    const InventoryManager* inventory = InventoryManager::instance->get();
    savedSlots = data;
    for (std::int32_t& slot : savedSlots)
        if (!inventory || !inventory->getItemByIndex(slot)) slot = -1;
}

void HotbarManager::SaveData() { PlayerProfile::current().hotbar = savedSlots; }

void HotbarManager::start() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
        keeper->onDataSave.add(*this, [this] { SaveData(); });
}

void HotbarScript::UpdateItem(std::shared_ptr<ItemInstance> newItem) {
    item = std::move(newItem);
    if (icon) icon->sprite = item && item->item ? item->item->icon : std::string();
}
