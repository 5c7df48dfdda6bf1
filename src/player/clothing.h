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
// wearing restored items in their slots, the summed armour passed to the character, the saved form
// and the id list. (The models, materials, taking off and the "Sync" call come with clothing's
// own issue.)
class ClothingManager : public engine::Component {
public:
    static constexpr std::size_t slotCount = 6;

    std::array<std::shared_ptr<ItemInstance>, slotCount> wornItems;
    int rendererStartIndex = 0;  // index of the top material in the body renderer's materials

    // Wears the item in its type's slot (replacing what was there) and updates the armour and the own
    // inventory's capacity. An item that is not clothing is ignored.
    void AddClothing(std::shared_ptr<ItemInstance> item);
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
    bool restoring_ = false;
};

// Dresses a death ragdoll from the dead character's worn ids. (The models come with clothing.)
class RagdollClothingManager : public engine::Component {
public:
    engine::StringArray ids;     // as last handed
    int rendererStartIndex = 0;

    void UpdateGraphics(const engine::StringArray& wornIds, int startIndex);
};
