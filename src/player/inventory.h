// The local player's inventory and hotbar: InventoryManager (the carried items, the capacity worn
// storage adds, the slot views, the screen, the saved form), itemSlotScript (one slot view),
// InventoryMenusUI (the screen's tabs), ItemInfoArea (the details of the pressed item),
// HotbarManager and HotbarScript (the quick slots that point at inventory items).
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/items/item.h"
#include "data/items/item_instance.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/value.h"

namespace engine {
class Button;
class Canvas;
class Image;
class RectTransform;
class Text;
}  // namespace engine

class itemSlotScript;

using InventoryToggleHandler = engine::Event<bool>;
using InventoryEquipHandler = engine::Event<std::shared_ptr<ItemInstance>>;
using InventorySlotPressedHandler = engine::Event<>;
using InventoryDropHandler = engine::Event<std::shared_ptr<ItemInstance>>;
using InventoryUIHandler = engine::Event<>;
using InventoryUIUpdateHandler = engine::Event<>;
using InventoryMenuChangedHandler = engine::Event<int>;

// The local player's carried items, one per game scene. Index i of inventoryItems is shown in slot
// view i; the list never holds null.
class InventoryManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<InventoryManager>> instance;

    // No profile, however it was made, grows the inventory past this many slots: every slot is an
    // object on the screen.
    static constexpr int kMaxInventorySpace = 1000;
    // Height of the slot grid's content per slot and in addition to the slots.
    static constexpr float kContentPerSlot = 300.0f * 305.0f / 1000.0f;
    static constexpr float kContentExtra = 10.0f + 200.0f;

    int startInventorySpace = 10;  // capacity without worn storage
    int inventorySpace = 0;        // current capacity = number of slot views
    std::vector<std::shared_ptr<ItemInstance>> inventoryItems;

    InventoryToggleHandler onInventoryToggle;
    InventoryEquipHandler onItemEquip;
    InventorySlotPressedHandler OnItemSlotPressed;
    // Before a dropped item leaves the list. A handler that cannot put the item into the world calls
    // keepDroppedItem(), and the item stays.
    InventoryDropHandler OnItemDropped;
    // Before any item leaves the list (dropped, consumed, crafted, worn): the held-item logic puts
    // the item away first when it is the one in hand.
    InventoryDropHandler OnItemRemoving;
    InventoryUIHandler OnInventoryUI;
    InventoryUIUpdateHandler OnUIUpdate;

    // Held instances per definition; every definition of the catalogue has an entry from the start.
    std::map<std::shared_ptr<const Item>, int> itemCounts;

    engine::Ref<engine::Canvas> inventoryUICanvas;
    engine::Ref<engine::RectTransform> inventoryContent;  // parent of the slot views
    std::string pref_inventorySlot;                       // the slot view's prefab
    bool inventoryActive = false;
    std::string inventoryFullText = "Inventory is full!";
    engine::ObjectArray serializedData;

    // False for no item (logged) and for a full inventory (the player is told).
    bool addItem(std::shared_ptr<ItemInstance> item);
    // True while a slot is free; otherwise false, and the player is told the inventory is full.
    bool hasRoom();
    bool full() const { return inventoryItems.size() >= static_cast<std::size_t>(std::max(inventorySpace, 0)); }
    // Takes the item out when the list holds it; refreshes the slots in any case. The item is taken
    // by value, so a reference into the list itself stays good while the list shifts.
    void removeItem(std::shared_ptr<ItemInstance> item);
    int GetItemCount(const std::shared_ptr<const Item>& item) const;
    // The item at `index`, or null outside the list.
    std::shared_ptr<ItemInstance> getItemByIndex(int index) const;
    // Raises onItemEquip, unless the definition is unequippable or nobody listens.
    void equipItem(const std::shared_ptr<ItemInstance>& item);
    void equipItem(int index);
    void DropItem(int index);
    void DropItem(std::shared_ptr<ItemInstance> item);
    // Drops every item once, in list order, whatever the drop handlers take out meanwhile.
    void DropAllItems();
    // Called by a drop handler while OnItemDropped is raised: the item stays in the inventory.
    void keepDroppedItem() { keepDropped_ = true; }
    // The capacity from the worn clothing; items beyond a smaller capacity are dropped, last first.
    void updateSpace(std::span<const std::shared_ptr<ItemInstance>> clothing);
    void updateInventoryUI();
    void setInventoryActive(bool active);
    void toggleInventory();
    // While the screen is open: every options menu closes and this slot's opens.
    void ItemSlotPressed(itemSlotScript& slot);
    // Empties the list, then adds the item of every non-none record in order, growing the capacity
    // to the record count first; records whose item id no definition has are skipped, and so are
    // malformed ones (logged).
    void deserializeData(const engine::ObjectArray& records);
    // One item record per carried item, in list order.
    engine::ObjectArray serializeData();
    // On every save: PlayerProfile::current().inventory = serializeData().
    void saveInventory();

    // The slot views, in order; slot i shows item i.
    const std::vector<engine::Ref<itemSlotScript>>& slots() const { return slots_; }
    // The content's height for a capacity.
    static float contentHeight(int space) {
        return static_cast<float>(space) * kContentPerSlot + kContentExtra;
    }

protected:
    void awake() override;
    void start() override;
    // The inventory button: opens the screen for a living character when no other screen is open,
    // closes it when it is open.
    void update() override;

private:
    void initItemCounts();
    void createSlots();
    void addSlots(int count);
    void resizeContent();
    void setSpace(int space);
    bool hasMapItem() const;
    std::shared_ptr<ItemInstance> findInstance(const std::shared_ptr<const Item>& definition) const;
    bool holds(const std::shared_ptr<ItemInstance>& item) const;

    std::vector<engine::Ref<itemSlotScript>> slots_;
    bool keepDropped_ = false;
};

// One slot view of the inventory grid. Its own button opens the item's details and options menu;
// holding the pointer down on it starts the drag onto the hotbar.
class itemSlotScript : public engine::Component {
public:
    int slotIndex = -1;  // the shown item's index, -1 while empty
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> itemName;
    engine::Ref<engine::Text> numberBox;
    engine::Ref<engine::Button> equipButton;
    engine::Ref<engine::GameObject> optionsMenu;  // holds the equip and drop buttons
    engine::Ref<engine::Button> slotButton;
    engine::Ref<engine::Button> dropButton;

    void updateItem(const std::shared_ptr<ItemInstance>& item, int index);
    void clearSlot();
    void SetButtonsActive(bool active);
    void DisableButtons() { SetButtonsActive(false); }

    void OnStartPress();
    void OnSlotPressed();
    void OnItemEquipped();
    void OnItemDrop();

protected:
    // Hides the options menu, binds the controls and closes with every other slot's menu.
    void awake() override;

private:
    std::shared_ptr<ItemInstance> shownItem() const;
};

// The tabs of the inventory screen; menu 1 is crafting.
class InventoryMenusUI : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> menus;
    InventoryMenuChangedHandler OnMenuChanged;

    // Only menu `index` shows; ignored for an index outside the list or a missing menu.
    void SetMenuActive(int index);

protected:
    void start() override { SetMenuActive(0); }
};

// The details panel of the pressed item.
class ItemInfoArea : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ItemInfoArea>> instance;

    std::string defaultIcon;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> description;
    engine::Ref<engine::Text> stats;
    engine::Ref<engine::GameObject> RadioControlPanel;  // the radio's buttons

    void UpdateInfo(const std::shared_ptr<ItemInstance>& item);
    void ClearInfo();

    // The stats text of a definition: its kind's numbers, one per line.
    static std::string statsText(const Item& definition);

protected:
    void awake() override;
};

// The hotbar's quick slots, each pointing at one inventory item (or none).
class HotbarManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<HotbarManager>> instance;

    std::vector<engine::Ref<class HotbarScript>> hotbars;  // in display order
    engine::IntArray savedSlots;

    // Empties every slot that holds this instance.
    void CheckForExistingRef(const std::shared_ptr<ItemInstance>& item);
    // Restores the slots from inventory indices; an index outside the inventory empties its slot, and
    // entries beyond the slot count are ignored.
    void DeserializeData(const engine::IntArray& data);
    // On every save: PlayerProfile::current().hotbar = one inventory index per slot, -1 for none.
    void SaveData();

protected:
    void awake() override { instance = engine::Ref<HotbarManager>(this); }
    void start() override;
};

// One hotbar slot on the display; pressing it equips its item.
class HotbarScript : public engine::Component {
public:
    std::string emptyIcon;  // the icon's sprite as the slot was made
    engine::Ref<engine::Image> icon;
    std::shared_ptr<ItemInstance> item;
    engine::Ref<engine::Button> button;  // bound to EquipItem

    // The item leaves any slot it was on and sits here.
    void UpdateItem(std::shared_ptr<ItemInstance> newItem);
    void ClearSlot();
    // Empties the slot when its item has left the inventory.
    void UpdateUI();
    void EquipItem();

protected:
    void awake() override;
    void start() override;
};
