// The inventory and the hotbar as far as spawning, death and saving reach them.
#pragma once

#include <memory>
#include <vector>

#include "data/items/item_instance.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "engine/value.h"

namespace engine {
class Image;
}

// The local player's carried items, one per game scene. Here: the list of items with adding,
// restoring from the profile and saving into it, and the screen's open flag. (Slots, capacity,
// dropping, equipping and the item counts come with the inventory's own issue.)
class InventoryManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<InventoryManager>> instance;

    std::vector<std::shared_ptr<ItemInstance>> inventoryItems;
    bool inventoryActive = false;

    // False for no item ("Couldn't add item to inventory. Item reference was lost on the way").
    bool addItem(std::shared_ptr<ItemInstance> item);
    // The item at `index`, or null outside the list.
    std::shared_ptr<ItemInstance> getItemByIndex(int index) const;
    void setInventoryActive(bool active);
    // Empties the list, then adds the item of every non-none record in order; records whose item
    // id no definition has are skipped, and so are malformed ones (logged).
    void deserializeData(const engine::ObjectArray& records);
    // One item record per carried item, in list order.
    engine::ObjectArray serializeData() const;
    // On every save: PlayerProfile::current().inventory = serializeData().
    void saveInventory();

protected:
    void awake() override { instance = engine::Ref<InventoryManager>(this); }
    void start() override;
};

// The hotbar's slots, each an index into the inventory or -1. Here the slots are kept as the
// profile hands them and returned at every save. (The slot buttons come with the hotbar's own
// issue.)
class HotbarManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<HotbarManager>> instance;

    engine::IntArray savedSlots;

    // Restores the slots; an index that is negative or beyond the inventory empties its slot.
    void DeserializeData(const engine::IntArray& data);
    // On every save: PlayerProfile::current().hotbar = the slots.
    void SaveData();

protected:
    void awake() override { instance = engine::Ref<HotbarManager>(this); }
    void start() override;
};

// One hotbar slot on the display. Here: taking the item the display's drag drops on it. (Emptying
// the slot, its empty icon, equipping from it and keeping one item on one slot come with the
// hotbar's own issue.)
class HotbarScript : public engine::Component {
public:
    engine::Ref<engine::Image> icon;
    std::shared_ptr<ItemInstance> item;

    // The slot holds the item and its icon shows the item's.
    void UpdateItem(std::shared_ptr<ItemInstance> newItem);
};
