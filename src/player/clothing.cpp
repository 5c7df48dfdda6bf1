// Clothing: see clothing.h.
#include "player/clothing.h"

#include <utility>

#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/game_object.h"
#include "net/network_view.h"
#include "player/inventory.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"

void ClothingManager::AddClothing(std::shared_ptr<ItemInstance> item) {
    const auto* clothing = item ? dynamic_cast<const ClothingItem*>(item->item.get()) : nullptr;
    if (!clothing) return;
    const auto slot = static_cast<std::size_t>(clothing->type);
    if (slot >= slotCount) return;
    wornItems[slot] = std::move(item);
    UpdateArmor();
    if (!restoring_) updateStorage();
}

void ClothingManager::updateStorage() {
    const auto* view = gameObject().getComponent<net::NetworkView>();
    if (!view || !view->isMine()) return;  // only the own character's clothing is the inventory's
    if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->updateSpace(wornItems);
}

void ClothingManager::UpdateArmor() {
    std::int32_t armour = 0;
    for (const auto& worn : wornItems)
        if (const auto* clothing = worn ? dynamic_cast<const ClothingItem*>(worn->item.get()) : nullptr)
            armour += clothing->armour;
    if (PlayerController* player = gameObject().getComponent<PlayerController>()) player->SetArmor(armour);
}

engine::StringArray ClothingManager::SerializeIDData() const {
    engine::StringArray ids;
    for (const auto& worn : wornItems) ids.push_back(worn && worn->item ? worn->item->id : std::string());
    return ids;
}

void ClothingManager::DeserializeData(const engine::ObjectArray& records) {
    for (auto& worn : wornItems) worn.reset();
    // The capacity follows the whole outfit at once: a part of it could drop what the rest holds.
    restoring_ = true;
    for (std::shared_ptr<ItemInstance>& item : itemsDatabase::deserializeEach(records, "The worn clothing"))
        AddClothing(std::move(item));
    restoring_ = false;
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
    if (!view || !view->isMine()) return;
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get()) keeper->onDataSave.add(*this, [this] { SaveData(); });
}

void RagdollClothingManager::UpdateGraphics(const engine::StringArray& wornIds, int startIndex) {
    ids = wornIds;
    rendererStartIndex = startIndex;
}
