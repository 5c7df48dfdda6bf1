// Loot as content: the shipped loot tables name only catalogue items (and hold the radio), a table
// with unknown ids keeps the rest, the holding zone is larger than everything one death drops, and
// "BigMap1" has a loot zone at every loot anchor and crates by the towns' own places.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/island/places.h"
#include "content/loot.h"
#include "content/scenes.h"
#include "content/terrain/island.h"
#include "data/items/items_database.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/network_view.h"
#include "player/inventory.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"
#include "world/destructible_prop.h"
#include "world/item_zones.h"

namespace content {
namespace {

// The fixture opens no device scope, so each test opens its own on its first line, before it calls
// anything that works on the current device.
class LootContentTest : public ::testing::Test {
protected:
    LootContentTest() {
        testing_support::keepMessages(device.log(), errors, {engine::LogType::Error});
    }
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path(), .name = "loot"}};
    std::vector<std::string> errors;
};

TEST_F(LootContentTest, TheShippedTablesNameOnlyCatalogueItemsAndABadTableKeepsWhatItCan) {
    engine::Device::Scope in(device);
    bool radio = false;
    for (const LootTableIds& ids : lootTables()) {
        SCOPED_TRACE(ids.name);
        auto table = loadLootTable(ids);
        // The loader leaves out ids the catalogue does not know, so equal counts mean that no id
        // in the list was dropped.
        EXPECT_EQ(table->commonItems.size(), ids.common.size());
        EXPECT_EQ(table->uncommonItems.size(), ids.uncommon.size());
        EXPECT_EQ(table->rareItems.size(), ids.rare.size());
        EXPECT_FALSE(table->commonItems.empty());
        // Only the uncommon lists are searched, so moving the radio to another rarity fails the
        // check below.
        for (const auto& item : table->uncommonItems) radio = radio || item->id == "radio";
    }
    EXPECT_TRUE(radio) << "the radio is found in the world";
    // The streamed text is evaluated only when the check fails, so `front()` is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The lists are common, uncommon and rare, in that order. One of the two common ids is
    // unknown: the apple and the rare radio stay, and exactly one error is logged.
    auto partly = loadLootTable({"partly", {"apple", "golden_apple"}, {}, {"radio"}});
    ASSERT_EQ(partly->commonItems.size(), 1u);
    EXPECT_EQ(partly->commonItems[0]->id, "apple");
    EXPECT_EQ(partly->rareItems.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"golden_apple\""), std::string::npos) << errors[0];

    // When no id is left the loader still returns a table, an empty one, and logs that as its
    // latest error, which is why `back()` is read.
    auto none = loadLootTable({"none", {"golden_apple"}, {}, {}});
    EXPECT_TRUE(none->empty());
    EXPECT_NE(errors.back().find("holds no item"), std::string::npos) << errors.back();
}

TEST_F(LootContentTest, TheHoldingZoneHoldsAFullInventorySixClothesAndAZombiesLootTogether) {
    engine::Device::Scope in(device);
    registerScenes(device, {});
    // Must come before the loop below, which dereferences `allItems`.
    itemsDatabase::loadItems();
    // The fullest inventory: the base capacity and the largest storage of each kind of clothing worn.
    std::map<ClothingType, std::int32_t> storage;
    // Keeps the largest storage for each clothing type, since one piece of a type is worn at a
    // time: two of one type with 10 and 20 slots count as 20. Clothing without storage counts as
    // 0, whatever its `storageSpace` holds.
    for (const auto& item : *itemsDatabase::allItems)
        if (const auto* clothing = dynamic_cast<const ClothingItem*>(item.get()))
            storage[clothing->type] = std::max(storage[clothing->type], clothing->hasStorage ? clothing->storageSpace : 0);
    std::int32_t full = InventoryManager().startInventorySpace;
    for (const auto& [type, space] : storage) full += space;
    std::int32_t zombieLoot = 0;
    for (const char* prefab : {"pref_zombie", "pref_tallZombie"}) {
        engine::GameObject* zombie = device.prefabs().instantiate(prefab, {0.0f, -500.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f});
        ASSERT_NE(zombie, nullptr);
        const auto* drops = zombie->getComponent<DropOnDeath>();
        ASSERT_NE(drops, nullptr) << prefab;
        ASSERT_NE(drops->dropPool, nullptr);
        EXPECT_GT(drops->commonItems + drops->uncommonItems + drops->rareItems, 0) << prefab;
        // The larger of the two zombies' drops, not their sum, because the bound is for one
        // zombie's loot.
        zombieLoot = std::max(zombieLoot, drops->commonItems + drops->uncommonItems + drops->rareItems);
    }
    // Each dropped thing needs a slot of its own, and the 6 are the worn clothes. The comparison
    // is strict, so at least one slot stays free: with 40 carried and 5 from the zombie, 51 slots
    // would fail and 52 pass.
    EXPECT_GT(kHoldingSlots, full + 6 + zombieLoot);
    EXPECT_LE(kHoldingSlots, ItemSpawnZone::kMaxSlots);
}

TEST_F(LootContentTest, BigMap1HasALootZoneAtEveryLootAnchorAndCratesByTheTownsPlaces) {
    engine::Device::Scope in(device);
    registerScenes(device, {});
    IslandPlaces places;
    // The island comes first, since the loot is added to the world it builds.
    ASSERT_TRUE(buildIslandPlaces(device.world(), islandSceneFile(), places));
    buildLoot(device.world());
    EXPECT_TRUE(errors.empty()) << errors.front();

    std::vector<const Anchor*> anchors;
    std::size_t townPlaces = 0;
    for (const Anchor& a : places.anchors)
        if (a.kind == AnchorKind::Loot) {
            anchors.push_back(&a);
            // Exactly one dot marks a town's own place: "A.b" counts, while "A" and "A.b.c" do
            // not.
            if (std::count(a.name.begin(), a.name.end(), '.') == 1) ++townPlaces;
        }
    const std::vector<ItemSpawnZone*> zones = device.world().findObjectsOfType<ItemSpawnZone>(true);
    // This assertion also keeps the index `i - 1` below within `anchors`.
    ASSERT_EQ(zones.size(), anchors.size() + 1);
    ASSERT_GE(anchors.size(), 60u) << "the rooms of the towns' buildings and the places by the roads";
    EXPECT_TRUE(zones[0]->holdingZone) << "the holding zone is listed first";
    EXPECT_EQ(zones[0]->maxItems, kHoldingSlots);
    // A set drops duplicates, so its size equals the number of zones and crates only if no two
    // share a view id.
    std::set<std::int32_t> views;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const ItemSpawnZone& zone = *zones[i];
        views.insert(zone.gameObject().getComponent<net::NetworkView>()->viewId());
        // The holding zone has no anchor, so only its view id is collected; after it, zone i
        // belongs to anchor i - 1, in the order the anchors are listed.
        if (i == 0) continue;
        const Anchor& anchor = *anchors[i - 1];
        SCOPED_TRACE(anchor.name);
        EXPECT_FALSE(zone.holdingZone);
        EXPECT_NEAR(zone.transform().position().x, anchor.position.x, 1e-3f);
        EXPECT_NEAR(zone.transform().position().z, anchor.position.z, 1e-3f);
        ASSERT_NE(zone.lootZone, nullptr);
        EXPECT_FALSE(zone.lootZone->empty());
        EXPECT_GT(zone.maxItems, 0);
        EXPECT_GT(zone.spawnChance, 0.0f);
    }
    const std::vector<DestructibleProp*> crates = device.world().findObjectsOfType<DestructibleProp>(true);
    // Two crates stand by each town place counted above.
    EXPECT_EQ(crates.size(), 2 * townPlaces);
    for (const DestructibleProp* crate : crates) {
        views.insert(crate->gameObject().getComponent<net::NetworkView>()->viewId());
        ASSERT_TRUE(crate->gfx);
        EXPECT_EQ(crate->gfx->tag(), "Destructible");
        EXPECT_GT(crate->destroyTime, 0.0f);
    }
    EXPECT_EQ(views.size(), zones.size() + crates.size()) << "every view id once";
    // The set is sorted, so its first element is the lowest id, and checking it covers the rest.
    EXPECT_GE(*views.begin(), kFirstLootZoneView) << "clear of the zombie zones' views";
}

}  // namespace
}  // namespace content
