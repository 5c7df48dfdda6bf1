// Loot as content: the world models of items as prefabs, the loot tables, the loot zones of
// "BigMap1" at the island's loot anchors with the holding zone and their manager, and the breakable
// props beside them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/item_zones.h"

namespace engine {
class GameObject;
class Prefabs;
class World;
}  // namespace engine

namespace content {

// Scene views of the loot zones (in the order every device lists them; the holding zone first) and
// of the breakable props.
inline constexpr std::int32_t kFirstLootZoneView = 1000;
inline constexpr std::int32_t kMaxLootZones = 1000;
inline constexpr std::int32_t kFirstPropView = 2000;
inline constexpr std::int32_t kMaxProps = 1000;
// The holding zone keeps more than a full inventory (the largest backpack and vest worn), the six
// clothing items and a zombie's loot together, so one death never replaces its own drops.
inline constexpr std::int32_t kHoldingSlots = 64;

// Every model of the shapes table as a prefab of its own name: a root with one child, "model",
// drawing it. World items (and items in hand) are copies of these.
void registerItemModelPrefabs(engine::Prefabs& prefabs);

// A loot table by item ids. Ids the catalogue lacks are logged and left out; a table left with no
// item at all is logged too (its zones then roll nothing).
struct LootTableIds {
    std::string name;
    std::vector<std::string> common;
    std::vector<std::string> uncommon;
    std::vector<std::string> rare;
};
std::shared_ptr<const ItemLootZone> loadLootTable(const LootTableIds& ids);
// The game's tables: "house", "shop", "farm", "industrial", "road" and the zombies' "zombie" and
// "tallZombie".
const std::vector<LootTableIds>& lootTables();
std::shared_ptr<const ItemLootZone> lootTable(const std::string& name);

// A zombie prefab's loot: so many items of each rarity from the table `table`, dropped by the master
// into the holding zone when the zombie dies.
void addDropOnDeath(engine::GameObject& zombie, const std::string& table, std::int32_t common, std::int32_t uncommon,
                    std::int32_t rare);

// The holding zone, a zone at every loot anchor under "Anchors/Loot" (by the anchor's building
// kind), breakable props beside the towns' and roads' anchors, and the zones' manager.
void buildLoot(engine::World& world);

}  // namespace content
