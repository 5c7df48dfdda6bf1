// The inventory screen and the hotbar's manager of "BigMap1" as scene data.
#pragma once

namespace engine {
class Prefabs;
class World;
}  // namespace engine

namespace content {

// Slots the inventory has without worn storage.
inline constexpr int kStartInventorySpace = 10;

// Registers "pref_inventorySlot": one slot view of the inventory grid with its itemSlotScript (the
// slot is its own button; icon "SlotIcon", name "SlotName", count "SlotCount", and the options
// menu "SlotOptions" with "EquipButton" and "DropButton"). The slots are named "InventorySlot1" on.
void registerInventoryPrefabs(engine::Prefabs& prefabs);

// Builds the canvas "InventoryCanvas" (hidden until opened) with its tabs "InventoryTabButton" and
// "CraftingTabButton" (the crafting tab stays uninteractable until crafting exists), the grid
// "InventoryContent", the details panel "ItemInfoArea" with "RadioControlPanel", and the close button
// "InventoryCloseButton"; then "InventoryManager" and "HotbarManager", the latter over every
// HotbarScript already in the scene (the display's slots), in the order they were made.
void buildInventoryScreen(engine::World& world);

}  // namespace content
