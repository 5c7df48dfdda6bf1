// The inventory and hotbar through the host: a client's stored profile with more items than the
// base capacity arrives whole at spawn, is saved into the host's world file with the hotbar as
// inventory indices, and at a death lies in the world, every item of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/items/items_database.h"
#include "player/inventory.h"
#include "world/item_zones.h"
#include "scenarios/room_fixture.h"

namespace game_test {
namespace {

engine::ObjectArray itemRecord(const std::string& id, std::int32_t instanceId) {
    return {engine::Value(id), engine::Value(instanceId), engine::Value(), engine::Value()};
}

std::vector<std::string> idsOf(const engine::ObjectArray& records) {
    std::vector<std::string> ids;
    for (const engine::Value& record : records) ids.push_back(record.get<engine::ObjectArray>().at(0).get<std::string>());
    return ids;
}

struct Carried {
    std::vector<std::string> items;
    std::vector<int> hotbar;  // inventory index per quick slot, -1 for none
    int space = 0;
};

Carried carried(GameDevice& d) {
    return d.run([] {
        Carried c;
        const InventoryManager& inventory = *InventoryManager::instance->get();
        for (const auto& item : inventory.inventoryItems) c.items.push_back(item->item->id);
        for (const auto& slot : HotbarManager::instance->get()->hotbars) {
            const auto& items = inventory.inventoryItems;
            const auto it = std::find(items.begin(), items.end(), slot->item);
            c.hotbar.push_back(it == items.end() ? -1 : static_cast<int>(it - items.begin()));
        }
        c.space = inventory.inventorySpace;
        return c;
    });
}

TEST_F(RoomTest, AStoredInventoryLargerThanTheBaseCapacityAndItsHotbarSurviveASaveAndADeathDropsItAll) {
    const std::vector<std::string> twelve{"apple", "bread", "bandage", "rope", "nails", "radio",
                                          "compass", "splint", "soda_can", "cloth_rag", "crowbar", "kitchen_knife"};
    PlayerProfile stored = storedProfile("alice", kSpawnA);
    stored.inventory.emplace();
    for (std::size_t i = 0; i < twelve.size(); ++i)
        stored.inventory->emplace_back(itemRecord(twelve[i], static_cast<std::int32_t>(100 + i)));
    stored.hotbar = engine::IntArray{11, -1, 0, 40, -3, 2, 2};  // two out of range, two more than the slots
    GameDevice& h = host({stored});
    GameDevice& a = join("alice");
    spawn(a);

    Carried restored = carried(a);
    EXPECT_EQ(restored.items, twelve) << "every stored item, though the base capacity is 10";
    EXPECT_EQ(restored.space, 12);
    EXPECT_EQ(restored.hotbar, (std::vector<int>{11, -1, 0, -1, -1}));

    // The player drops the bread and puts the rope on the second quick slot, then saves.
    a.run([] {
        InventoryManager& inventory = *InventoryManager::instance->get();
        inventory.DropItem(1);
        HotbarManager::instance->get()->hotbars[1]->UpdateItem(inventory.getItemByIndex(2));
    });
    a.run([] { SaveLoadManager::instance->get()->savePlayerData(); });
    pump();
    std::optional<SaveData> file = worldFile(h);
    ASSERT_TRUE(file.has_value());
    const PlayerProfile* saved = entry(*file, "alice");
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->inventory && saved->hotbar);
    std::vector<std::string> left = twelve;
    left.erase(left.begin() + 1);
    EXPECT_EQ(idsOf(*saved->inventory), left);
    EXPECT_EQ(*saved->hotbar, (engine::IntArray{10, 2, 0, -1, -1})) << "indices into the saved order";
    EXPECT_EQ(saved->inventory->at(0).get<engine::ObjectArray>().at(1).get<std::int32_t>(), 100) << "instance ids kept";

    // A death drops every item where the character fell, and the saved profile keeps none.
    a.run([&] { a.own()->setHealth(0); });
    pump();
    spawn(a);
    const Carried back = carried(a);
    EXPECT_TRUE(back.items.empty());
    EXPECT_EQ(back.hotbar, (std::vector<int>{-1, -1, -1, -1, -1}));
    std::vector<std::string> lying = h.run([&] {
        std::vector<std::string> ids;
        for (itemScript* world : h.device().world().findObjectsOfType<itemScript>(true)) ids.push_back(world->id);
        return ids;
    });
    std::sort(lying.begin(), lying.end());
    std::sort(left.begin(), left.end());
    left.push_back("bread");  // dropped before the death
    std::sort(left.begin(), left.end());
    EXPECT_EQ(lying, left) << "nothing is lost";
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
