// The clothing worn by a character, as far as spawning, death and saving reach it, and the death
// ragdoll's dressing from the worn ids.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "data/items/item.h"
#include "data/items/item_instance.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/value.h"

class PlayerController;

// One slot per ClothingType (top, bottom, head, vest, backpack, shoes), on the player object. Here:
// wearing items in their slots (from the inventory, a pick-up or the saved profile), taking them
// off, the summed armour passed to the character, the saved form and the id list. (The models,
// materials, the slot widgets and the "Sync" call come with clothing's own issue.)
class ClothingManager : public engine::Component {
public:
    static constexpr std::size_t slotCount = 6;

    std::array<std::shared_ptr<ItemInstance>, slotCount> wornItems;
    int rendererStartIndex = 0;  // index of the top material in the body renderer's materials

    // Wears the item in its type's slot and updates the armour and the own inventory's capacity; on
    // the own copy the item leaves the inventory and what the slot held goes back (see
    // RemoveClothing). An item that is not clothing is ignored.
    void AddClothing(std::shared_ptr<ItemInstance> item);
    // A picked-up item is worn only when its slot is free.
    void OnClothingPickup(std::shared_ptr<ItemInstance> item);
    // Takes the slot's item off: back into the inventory while it has room, else into the world in
    // front of the character. An item that can go nowhere stays worn (the fault is logged).
    void RemoveClothing(ClothingType slot);
    // Every slot taken off, in type order.
    void RemoveAllClothing();
    // The character's armour = the summed armour of the worn items.
    void UpdateArmor();
    // Entry i: the id of the item in slot i, or "" when it is empty.
    engine::StringArray SerializeIDData() const;
    // Empties every slot, then wears the item of every non-none record; records whose item id no
    // definition has are skipped, and so are malformed ones (logged).
    void DeserializeData(const engine::ObjectArray& records);
    // On every save of the own copy: PlayerProfile::current().clothing = one record per slot, none
    // for an empty one.
    void SaveData();

protected:
    void start() override;

private:
    // The own character's inventory capacity from what is worn.
    void updateStorage();
    // An item taken off: false when it could go nowhere.
    bool putAway(const std::shared_ptr<ItemInstance>& item);
    bool own() const;
    bool restoring_ = false;
};

// Dresses a death ragdoll from the dead character's worn ids. (The models come with clothing.)
class RagdollClothingManager : public engine::Component {
public:
    engine::StringArray ids;     // as last handed
    int rendererStartIndex = 0;

    void UpdateGraphics(const engine::StringArray& wornIds, int startIndex);
};
