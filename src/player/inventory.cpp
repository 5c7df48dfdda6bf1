// The inventory and the hotbar: see inventory.h.
#include "player/inventory.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "player/hud.h"
#include "player/mobile_input.h"
#include "player/player_controller.h"
#include "player/room_hooks.h"
#include "player/save_load_manager.h"

namespace {

// Does nothing for an unset reference, so callers can pass scene parts that were never assigned
// without testing them first.
void show(const engine::Ref<engine::GameObject>& object, bool on) {
    if (object) object->setActive(on);
}

// Switches the whole game object that carries the component, not just the component itself, so
// anything below it goes with it.
template <class C>
void show(const engine::Ref<C>& part, bool on) {
    if (part) part->gameObject().setActive(on);
}

// Fractions in the shortest form that reads back the same; whole values without a point.
std::string number(float value) {
    // 32 characters are more than the shortest form of any float needs, which is why the error
    // code of the conversion is not looked at.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer has to bound the string.
    return std::string(buffer, result.ptr);
}

// Uses the enum's numeric value as index into the table; N is deduced from the array. A value
// outside the table is written as its number, and a negative one too, because the cast to size_t
// makes it huge. With kFireModes, 1 gives "semi" and 7 gives "7".
template <class E, std::size_t N>
std::string nameOf(E value, const char* const (&names)[N]) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::to_string(static_cast<int>(value));
}

// These three tables are indexed by the numeric value of their enum, so their order has to follow
// the enum's order; a value inserted there without a name here shifts the labels.
constexpr const char* kFireModes[] = {"single", "semi", "auto"};
constexpr const char* kCalibres[] = {"pistol", "rifle", "sniper", "shotgun"};
constexpr const char* kMeleeTypes[] = {"blunt", "sharp", "weak"};

}  // namespace

// ---- InventoryManager --------------------------------------------------------------------------

void InventoryManager::awake() {
    initItemCounts();
    // Published before createSlots, because a slot looks the manager up through `instance` in its
    // awake to subscribe to OnItemSlotPressed.
    instance = engine::Ref<InventoryManager>(this);
    inventoryItems.clear();
    // createSlots and resizeContent read inventorySpace, so it has to be set before them.
    inventorySpace = std::clamp(startInventorySpace, 0, kMaxInventorySpace);
    createSlots();
    inventoryActive = false;
    // There is no early return for an unchanged state, so this runs the whole closing path: canvas
    // off, option menus closed, handlers told.
    setInventoryActive(false);
}

void InventoryManager::start() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
        keeper->onDataSave.add(*this, [this] { saveInventory(); });
}

void InventoryManager::update() {
    MobileInput& input = MobileInput::current();
    // Reading the request also clears it. A press that is refused below is therefore used up and
    // cannot open the inventory later.
    if (!std::exchange(input.inventory, false)) return;
    // Closing is decided before uiMode is asked: the open inventory is itself a listed screen and
    // keeps uiMode true, so the other order would leave no way to close it here.
    if (inventoryActive) return toggleInventory();
    // Only a living character opens it: not on the start screen, nor over the death camera.
    const PlayerController* player = RoomHooks::current->localPlayer();
    if (player && player->alive && !PlayerCanvas::uiMode()) toggleInventory();
}

// Every known definition gets an entry of 0. The key is the shared definition object, so counts
// are per definition, not per title.
void InventoryManager::initItemCounts() {
    itemCounts.clear();
    for (const std::shared_ptr<const Item>& definition : *itemsDatabase::allItems) itemCounts[definition] = 0;
}

// Destroys the listed slots, then whatever else lies under the content object, and builds
// inventorySpace new ones.
void InventoryManager::createSlots() {
    for (const engine::Ref<itemSlotScript>& slot : slots_)
        if (slot) gameObject().world().destroy(slot->gameObject());
    slots_.clear();
    if (inventoryContent) {
        // Iterates over its own copy of the child list, since destroying objects may change the
        // parent's list.
        const std::vector<engine::Transform*> children = inventoryContent->gameObject().transform().children();
        for (engine::Transform* child : children) gameObject().world().destroy(child->gameObject());
    }
    addSlots(inventorySpace);
    resizeContent();
}

// Appends `count` entries to slots_. The position in slots_ is the position of the shown item in
// inventoryItems, so an entry is added even when no view can be made.
void InventoryManager::addSlots(int count) {
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    const bool made = inventoryContent && !pref_inventorySlot.empty() && prefabs.has(pref_inventorySlot);
    for (int i = 0; i < count; ++i) {
        // Without a screen the list still works: the slot stays a placeholder.
        itemSlotScript* slot = nullptr;
        if (made)
            if (engine::GameObject* view = prefabs.instantiate(pref_inventorySlot, {}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                                               &inventoryContent->gameObject())) {
                // Numbered from 1 by the current length of the list: with 10 slots present, the
                // next view is "InventorySlot11".
                view->setName("InventorySlot" + std::to_string(slots_.size() + 1));
                slot = view->getComponent<itemSlotScript>();
            }
        if (slot) slot->clearSlot();
        // May store a null reference, either without a view or when the prefab has no
        // itemSlotScript; code that walks slots_ has to test each entry.
        slots_.emplace_back(slot);
    }
}

// Keeps the width and takes the height from inventorySpace, so it must be called after that field
// has changed.
void InventoryManager::resizeContent() {
    if (!inventoryContent) return;
    inventoryContent->setSize({inventoryContent->size().x, contentHeight(inventorySpace)});
}

// Clamps the new size to 0..kMaxInventorySpace, then removes or appends slots. Shrinking goes
// through DropItem, so drop handlers run for the items in the lost places.
void InventoryManager::setSpace(int space) {
    space = std::clamp(space, 0, kMaxInventorySpace);
    if (space < inventorySpace) {
        // Runs from the last place downward so that an erased entry does not shift the ones still
        // to be handled. From 10 to 8 it treats index 9, then 8.
        for (int a = inventorySpace - 1; a >= space; --a) {
            if (static_cast<std::size_t>(a) < inventoryItems.size()) DropItem(a);
            if (static_cast<std::size_t>(a) < slots_.size()) {
                if (slots_[static_cast<std::size_t>(a)])
                    gameObject().world().destroy(slots_[static_cast<std::size_t>(a)]->gameObject());
                slots_.erase(slots_.begin() + a);
            }
        }
    } else {
        addSlots(space - inventorySpace);
    }
    // Changed only after the loop, so drop handlers still see the old size; the resize below needs
    // the new one.
    inventorySpace = space;
    resizeContent();
    updateInventoryUI();
}

// Returns false for a null item or a full inventory, and the list is then unchanged. On success
// the list, the count of the definition and the slots are updated together.
bool InventoryManager::addItem(std::shared_ptr<ItemInstance> item) {
    if (!item) {
        engine::logError("Couldn't add item to inventory. Item reference was lost on the way");
        return false;
    }
    if (!hasRoom()) return false;
    inventoryItems.push_back(item);
    // itemCounts mirrors inventoryItems, so each change of the list has to be matched here.
    ++itemCounts[item->item];
    if (dynamic_cast<const MapItem*>(item->item.get()))
        if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->SetMinimap(true);
    updateInventoryUI();
    return true;
}

// Not a plain query: when the inventory is full it also shows the player a notification. Call it
// for a real attempt to take something, not for polling.
bool InventoryManager::hasRoom() {
    if (!full()) return true;
    if (PlayerNotifications* notes = PlayerNotifications::instance->get()) notes->AddNotification(inventoryFullText);
    return false;
}

// Takes the pointer by value, so the instance outlives its erasure from the list. The slots are
// redrawn even when the item was not held.
void InventoryManager::removeItem(std::shared_ptr<ItemInstance> item) {
    if (!item) {
        engine::logError("Couldn't remove item from inventory. Item reference was lost on the way");
        return;
    }
    if (holds(item)) {
        // Raised while the item is still in the list, so handlers can still find its position.
        OnItemRemoving.raise(item);
        // A handler may have taken it out already.
        const auto it = std::find(inventoryItems.begin(), inventoryItems.end(), item);
        if (it != inventoryItems.end()) {
            inventoryItems.erase(it);
            int& count = itemCounts[item->item];
            // The floor of 0 keeps a count from going negative.
            count = std::max(count - 1, 0);
            // Checked after the erasure: with two map items, removing the first leaves the minimap
            // on and removing the second switches it off.
            if (!hasMapItem())
                if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->SetMinimap(false);
        }
    }
    updateInventoryUI();
}

// Looks up without inserting, so asking for an unknown definition returns 0 and adds no entry.
int InventoryManager::GetItemCount(const std::shared_ptr<const Item>& item) const {
    const auto it = itemCounts.find(item);
    return it == itemCounts.end() ? 0 : it->second;
}

// Compares definitions by pointer and returns the first match in list order, or null.
std::shared_ptr<ItemInstance> InventoryManager::findInstance(const std::shared_ptr<const Item>& definition) const {
    for (const auto& entry : inventoryItems)
        if (entry->item == definition) return entry;
    return nullptr;
}

bool InventoryManager::hasMapItem() const {
    return std::any_of(inventoryItems.begin(), inventoryItems.end(),
                       [](const auto& entry) { return dynamic_cast<const MapItem*>(entry->item.get()) != nullptr; });
}

bool InventoryManager::holds(const std::shared_ptr<ItemInstance>& item) const {
    return item && std::find(inventoryItems.begin(), inventoryItems.end(), item) != inventoryItems.end();
}

// Returns null outside the list. The negative test comes before the cast; -1, which the hotbar
// saves for an empty slot, therefore gives null.
std::shared_ptr<ItemInstance> InventoryManager::getItemByIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= inventoryItems.size()) return nullptr;
    return inventoryItems[static_cast<std::size_t>(index)];
}

// Only announces the wish to equip; the work is done by the subscribers of onItemEquip. Null,
// undefined and unequippable items are ignored.
void InventoryManager::equipItem(const std::shared_ptr<ItemInstance>& item) {
    if (!item || !item->item || item->item->unequippable || !onItemEquip.hasSubscribers()) return;
    onItemEquip.raise(item);
}

void InventoryManager::equipItem(int index) {
    if (std::shared_ptr<ItemInstance> item = getItemByIndex(index)) equipItem(item);
}

void InventoryManager::DropItem(int index) {
    if (std::shared_ptr<ItemInstance> item = getItemByIndex(index)) DropItem(item);
}

// Lets the drop handlers decide the item's fate: if keepDropped_ is set during the raise, the item
// stays in the list and only the display is refreshed; otherwise it is removed.
void InventoryManager::DropItem(std::shared_ptr<ItemInstance> item) {
    if (!holds(item)) return;
    // Cleared before the raise so that a leftover value cannot decide this drop; the exchange
    // below resets it for the next one.
    keepDropped_ = false;
    OnItemDropped.raise(item);
    if (std::exchange(keepDropped_, false)) return updateInventoryUI();
    removeItem(item);
}

void InventoryManager::DropAllItems() {
    // A drop handler may take out other items too: each item of the list as it was is dropped once
    // when it is still there.
    const std::vector<std::shared_ptr<ItemInstance>> items = inventoryItems;
    for (const std::shared_ptr<ItemInstance>& item : items) DropItem(item);
}

void InventoryManager::updateSpace(std::span<const std::shared_ptr<ItemInstance>> clothing) {
    // Summed in 64 bits and capped before the cast, so large storage values cannot overflow the
    // int. A start space of 10 with worn items of 6 and 4 asks setSpace for 20, if the maximum
    // allows it.
    long long space = startInventorySpace;
    for (const std::shared_ptr<ItemInstance>& worn : clothing) {
        // Empty clothing places are skipped, and so are worn items that are not clothing.
        const auto* definition = worn ? dynamic_cast<const ClothingItem*>(worn->item.get()) : nullptr;
        if (definition && definition->hasStorage && definition->storageSpace >= 0) space += definition->storageSpace;
    }
    setSpace(static_cast<int>(std::min<long long>(space, kMaxInventorySpace)));
}

void InventoryManager::updateInventoryUI() {
    // Raised before the slots are redrawn; hotbar slots use it to let go of items that have left
    // the inventory.
    OnUIUpdate.raise();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        itemSlotScript* slot = slots_[i].get();
        if (!slot) continue;
        // Slot i shows item i. This refreshes the index each slot stores, so it has to follow
        // every change of the list, or a click would act on another item.
        if (i < inventoryItems.size()) slot->updateItem(inventoryItems[i], static_cast<int>(i));
        else slot->clearSlot();
    }
}

void InventoryManager::setInventoryActive(bool active) {
    // Handlers of this event still see the old inventoryActive; those of onInventoryToggle below
    // see the new one.
    OnInventoryUI.raise();
    if (inventoryUICanvas) inventoryUICanvas->setEnabled(active);
    inventoryActive = active;
    // Closes the option menus, since each slot answers this event by hiding its own.
    OnItemSlotPressed.raise();
    onInventoryToggle.raise(active);
    PlayerCanvas* canvas = PlayerCanvas::instance->get();
    if (!canvas) return;
    if (active) {
        // Listing the key turns uiMode on, which stops look, movement and firing; the removal
        // below takes back only this key, so another open screen keeps uiMode on.
        canvas->AddActiveScreen("inventory");
    } else {
        if (ItemInfoArea* info = ItemInfoArea::instance->get()) info->ClearInfo();
        canvas->RemoveActiveScreen("inventory");
    }
}

void InventoryManager::toggleInventory() {
    if (!inventoryActive) {
        // Redraws the slots before the canvas appears, so the first visible frame shows the
        // current items.
        updateInventoryUI();
        setInventoryActive(true);
    } else {
        setInventoryActive(false);
    }
}

void InventoryManager::ItemSlotPressed(itemSlotScript& slot) {
    if (!inventoryActive) return;
    // Must come before the next line: the event closes the menus of all subscribed slots,
    // including the pressed one, whose menu is then opened.
    OnItemSlotPressed.raise();
    slot.SetButtonsActive(true);
}

// Replaces the contents with the saved records, up to kMaxInventorySpace. Hotbar data refers to
// positions in this list, so it has to be restored afterwards.
void InventoryManager::deserializeData(const engine::ObjectArray& records) {
    if (records.size() > static_cast<std::size_t>(kMaxInventorySpace))
        engine::logError("The inventory holds " + std::to_string(records.size()) + " records; only the first " +
                         std::to_string(kMaxInventorySpace) + " are restored");
    const auto count = static_cast<int>(std::min(records.size(), static_cast<std::size_t>(kMaxInventorySpace)));
    // Grows the space when the records need it, as addItem would otherwise refuse those beyond it.
    // A smaller record count does not shrink it.
    if (count > inventorySpace) setSpace(count);
    inventoryItems.clear();
    // Zeroed because addItem counts each restored item again; the entries themselves stay.
    for (auto& [definition, held] : itemCounts) held = 0;
    // Cut before deserializing, so no instances are made for records beyond the limit.
    const engine::ObjectArray kept(records.begin(), records.begin() + count);
    for (std::shared_ptr<ItemInstance>& item : itemsDatabase::deserializeEach(kept, "The inventory"))
        addItem(std::move(item));
    // addItem can only switch the minimap on, so a state left from the earlier contents is
    // switched off here.
    if (!hasMapItem())
        if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->SetMinimap(false);
    updateInventoryUI();
}

// Writes the records in list order. HotbarManager::SaveData stores positions in the same list, so
// both have to be saved with no change to it in between.
engine::ObjectArray InventoryManager::serializeData() {
    serializedData.clear();
    serializedData.reserve(inventoryItems.size());
    for (const auto& item : inventoryItems) serializedData.emplace_back(item->SerializeData());
    return serializedData;
}

void InventoryManager::saveInventory() { PlayerProfile::current().inventory = serializeData(); }

// ---- itemSlotScript ----------------------------------------------------------------------------

void itemSlotScript::awake() {
    show(optionsMenu, false);
    // Pressing any slot raises this event, which keeps at most one option menu open.
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->OnItemSlotPressed.add(*this, [this] { DisableButtons(); });
    if (slotButton) {
        // The press may become a drag to the hotbar, while the click selects the item; both lead
        // to the same slot but to different handlers.
        slotButton->onPress.addBound(*this, [this] { OnStartPress(); });
        slotButton->onClick.addBound(*this, [this] { OnSlotPressed(); });
    }
    if (equipButton) equipButton->onClick.addBound(*this, [this] { OnItemEquipped(); });
    if (dropButton) dropButton->onClick.addBound(*this, [this] { OnItemDrop(); });
}

// Looks the item up by index on each call instead of keeping a pointer. An empty slot or an index
// past the end gives null.
std::shared_ptr<ItemInstance> itemSlotScript::shownItem() const {
    const InventoryManager* inventory = InventoryManager::instance->get();
    return inventory && slotIndex != -1 ? inventory->getItemByIndex(slotIndex) : nullptr;
}

void itemSlotScript::updateItem(const std::shared_ptr<ItemInstance>& item, int index) {
    show(icon, true);
    show(itemName, true);
    const Item* definition = item ? item->item.get() : nullptr;
    if (icon && definition && !definition->icon.empty()) icon->sprite = definition->icon;
    if (itemName) itemName->setText(definition ? definition->title : std::string());
    slotIndex = index;
    // Tests the instance, not its definition, for the counting interface; a null item also yields
    // null, and the number box is then hidden.
    const auto* counted = dynamic_cast<const IItemCountText*>(item.get());
    show(numberBox, counted != nullptr);
    if (numberBox && counted) numberBox->setText(counted->GetCountText());
    if (equipButton) equipButton->setInteractable(definition && !definition->unequippable);
    // The slot may now show a different item, so a menu opened for the previous one is closed.
    show(optionsMenu, false);
}

void itemSlotScript::clearSlot() {
    show(optionsMenu, false);
    show(icon, false);
    show(itemName, false);
    show(numberBox, false);
    // -1 marks the slot as empty; shownItem and the equip and drop handlers test for it.
    slotIndex = -1;
}

void itemSlotScript::SetButtonsActive(bool active) {
    if (!optionsMenu) {
        const glm::vec3 at = gameObject().transform().position();
        // The position helps to find the slot in the scene that has no option menu assigned.
        engine::logInfo("option menu is null (" + number(at.x) + ", " + number(at.y) + ", " + number(at.z) + ")");
        return;
    }
    optionsMenu->setActive(active);
}

// Hands the item to PlayerCanvas, which starts a drag if the press is held still for itemDragWait.
// An empty slot starts nothing.
void itemSlotScript::OnStartPress() {
    if (std::shared_ptr<ItemInstance> item = shownItem())
        if (PlayerCanvas* canvas = PlayerCanvas::instance->get()) canvas->ItemSlotPressed(std::move(item));
}

void itemSlotScript::OnSlotPressed() {
    std::shared_ptr<ItemInstance> item = shownItem();
    if (!item) return;
    if (ItemInfoArea* info = ItemInfoArea::instance->get()) info->UpdateInfo(item);
    // Goes through the manager, which closes the other menus first and then calls SetButtonsActive
    // on this slot.
    if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->ItemSlotPressed(*this);
}

void itemSlotScript::OnItemEquipped() {
    if (slotIndex < 0) return;
    if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->equipItem(slotIndex);
    show(optionsMenu, false);
}

void itemSlotScript::OnItemDrop() {
    // Cleared before the drop, as the panel may be describing the item that is about to go. The
    // option menu closes with the redraw that follows.
    if (ItemInfoArea* info = ItemInfoArea::instance->get()) info->ClearInfo();
    if (slotIndex < 0) return;
    if (InventoryManager* inventory = InventoryManager::instance->get()) inventory->DropItem(slotIndex);
}

// ---- InventoryMenusUI --------------------------------------------------------------------------

void InventoryMenusUI::SetMenuActive(int index) {
    // Checked before any menu is hidden, so a bad index or an unset entry leaves the current menu
    // showing and raises no event.
    if (index < 0 || static_cast<std::size_t>(index) >= menus.size() || !menus[static_cast<std::size_t>(index)]) return;
    for (const engine::Ref<engine::GameObject>& menu : menus) show(menu, false);
    menus[static_cast<std::size_t>(index)]->setActive(true);
    OnMenuChanged.raise(index);
}

// ---- ItemInfoArea ------------------------------------------------------------------------------

void ItemInfoArea::awake() {
    instance = engine::Ref<ItemInfoArea>(this);
    // Only logged: the calls to show accept the unset panel, and the rest of the info area works
    // without it.
    if (!RadioControlPanel) engine::logError("Item panels not set up correctly");
    ClearInfo();
}

void ItemInfoArea::ClearInfo() {
    show(RadioControlPanel, false);
    if (icon) icon->sprite = defaultIcon;
    for (const engine::Ref<engine::Text>& text : {title, description, stats})
        if (text) text->setText("");
}

// Picks the text by the definition's dynamic type, and the first match wins. A melee weapon with
// damage 30 and type value 1 gives "damage: 30" and "type: sharp" on two lines; a type not listed
// gives an empty text.
std::string ItemInfoArea::statsText(const Item& definition) {
    if (const auto* gun = dynamic_cast<const GunItem*>(&definition))
        return "damage: " + std::to_string(gun->damage) + "\nfire mode: " + nameOf(gun->fireMode, kFireModes) +
               "\nammo caliber: " + nameOf(gun->magType, kCalibres) + "\nmag capacity: " + std::to_string(gun->maxAmmo) +
               "\nfireRate: " + std::to_string(gun->fireRate) + "\naccuracy: " + number(gun->accuracy) +
               "\nrecoil: " + number(gun->recoil);
    if (const auto* melee = dynamic_cast<const MeleeItem*>(&definition))
        return "damage: " + std::to_string(melee->damage) + "\ntype: " + nameOf(melee->type, kMeleeTypes);
    if (const auto* magazine = dynamic_cast<const magItem*>(&definition))
        return "max ammo capacity: " + std::to_string(magazine->maxAmmo);
    if (const auto* medicine = dynamic_cast<const MedicineItem*>(&definition)) {
        if (!medicine->cures) return "";
        const auto cured = static_cast<std::size_t>(medicine->effectCured);
        // Bounded like nameOf: an effect value without a name is shown as its number.
        return "cures: " + (cured < std::size(kEffectTypeNames) ? std::string(kEffectTypeNames[cured])
                                                                 : std::to_string(static_cast<int>(cured)));
    }
    if (const auto* clothing = dynamic_cast<const ClothingItem*>(&definition))
        return "protection: " + std::to_string(clothing->armour) + "\ninventory space: " +
               std::to_string(clothing->storageSpace);
    return "";
}

// A null item or one without a definition leaves the panel as it is.
void ItemInfoArea::UpdateInfo(const std::shared_ptr<ItemInstance>& item) {
    if (!item || !item->item) return;
    const Item& definition = *item->item;
    // Resets everything first, so the radio panel of a previously shown item does not stay on for
    // another kind.
    ClearInfo();
    if (icon) icon->sprite = definition.icon;
    // Titles and descriptions come from the item assets, which are ours: shown with their markup.
    if (title) title->setText("<b>" + definition.title);
    if (description)
        description->setText(definition.description.empty() ? std::string()
                                                            : "<i> \"" + definition.description + "\"");
    if (stats) stats->setText(statsText(definition));
    if (dynamic_cast<const RadioItem*>(&definition)) show(RadioControlPanel, true);
}

// ---- HotbarManager and HotbarScript ------------------------------------------------------------

void HotbarManager::start() {
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
        keeper->onDataSave.add(*this, [this] { SaveData(); });
}

// Keeps an item in at most one hotbar slot. It compares instances, so two items of the same
// definition can occupy two slots.
void HotbarManager::CheckForExistingRef(const std::shared_ptr<ItemInstance>& item) {
    for (const engine::Ref<HotbarScript>& slot : hotbars)
        if (slot && slot->item == item) slot->ClearSlot();
}

// Each number is a position in the inventory, which must be restored first. {2, -1} puts the third
// item in the first slot and clears the second. Slots beyond the data are left unchanged, and
// surplus data is ignored.
void HotbarManager::DeserializeData(const engine::IntArray& data) {
    const InventoryManager* inventory = InventoryManager::instance->get();
    const std::size_t used = std::min(data.size(), hotbars.size());
    for (std::size_t i = 0; i < used; ++i) {
        HotbarScript* slot = hotbars[i].get();
        if (!slot) continue;
        std::shared_ptr<ItemInstance> item = inventory ? inventory->getItemByIndex(data[i]) : nullptr;
        if (item) slot->UpdateItem(std::move(item));
        else slot->ClearSlot();
    }
}

void HotbarManager::SaveData() {
    const InventoryManager* inventory = InventoryManager::instance->get();
    // Starts with -1 everywhere, so empty or unset slots and items no longer held need no further
    // handling.
    savedSlots.assign(hotbars.size(), -1);
    for (std::size_t i = 0; i < hotbars.size(); ++i) {
        const HotbarScript* slot = hotbars[i].get();
        if (!slot || !slot->item || !inventory) continue;
        const auto& items = inventory->inventoryItems;
        const auto it = std::find(items.begin(), items.end(), slot->item);
        // The distance from the start is the item's position: with three items held, a slot
        // showing the last one saves 2.
        if (it != items.end()) savedSlots[i] = static_cast<std::int32_t>(it - items.begin());
    }
    PlayerProfile::current().hotbar = savedSlots;
}

void HotbarScript::awake() {
    // Taken from the scene before any item is shown; ClearSlot puts this sprite back.
    if (icon) emptyIcon = icon->sprite;
    if (button) button->onClick.addBound(*this, [this] { EquipItem(); });
}

void HotbarScript::start() {
    if (InventoryManager* inventory = InventoryManager::instance->get())
        inventory->OnUIUpdate.add(*this, [this] { UpdateUI(); });
}

void HotbarScript::UpdateItem(std::shared_ptr<ItemInstance> newItem) {
    if (!newItem) return ClearSlot();
    // Has to run before the assignment: it clears every listed slot holding this item, possibly
    // this one too, and would wipe the new item if it came later.
    if (HotbarManager* manager = HotbarManager::instance->get()) manager->CheckForExistingRef(newItem);
    item = std::move(newItem);
    if (icon) icon->sprite = item->item ? item->item->icon : std::string();
}

void HotbarScript::ClearSlot() {
    if (icon) icon->sprite = emptyIcon;
    item.reset();
}

// Runs on each inventory redraw. The slot shares ownership of its item, so without this check it
// would go on showing and keeping alive one that has been removed.
void HotbarScript::UpdateUI() {
    const InventoryManager* inventory = InventoryManager::instance->get();
    if (!item) return;
    if (!inventory || std::find(inventory->inventoryItems.begin(), inventory->inventoryItems.end(), item) ==
                          inventory->inventoryItems.end())
        ClearSlot();
}

// Looks for the item in the inventory again before equipping, so a stale entry clears the slot
// instead. equipItem still ignores an unequippable item.
void HotbarScript::EquipItem() {
    if (!item) return;
    InventoryManager* inventory = InventoryManager::instance->get();
    const bool held = inventory && std::find(inventory->inventoryItems.begin(), inventory->inventoryItems.end(), item) !=
                                       inventory->inventoryItems.end();
    if (held) inventory->equipItem(item);
    else ClearSlot();
}
