// Loot zones on one device playing alone (it is the master): the grid a zone fills, the loot roll
// with empty lists, the holding zone replacing its oldest item, the respawn clock, the spreading of
// the master's loot messages, and breakable props on a development build's key.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "content/layers.h"
#include "content/loot.h"
#include "data/items/items_database.h"
#include "engine/device.h"
#include "engine/input/input.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/protocol.h"
#include "net/server.h"
#include "support/temp_dir.h"
#include "world/destructible_prop.h"
#include "world/item_zones.h"

namespace {

// One device in offline mode, with the items loaded and a room created before a test body runs.
// Work on the world goes through run(), which makes the device current for the length of the call,
// and time passes only through frames().
class SoloZonesTest : public ::testing::Test {
protected:
    explicit SoloZonesTest(bool developmentBuild = false)
        : device({.dataDir = dir.path(), .developmentBuild = developmentBuild, .name = "solo"}) {
        device.log().echoToStderr = false;
        engine::Device::Scope in(device);
        {
            // The fixed seed makes the loot rolls repeat from run to run.
            engine::random().seed(7);
            content::nameLayers(device.layers());
            itemsDatabase::loadItems();
            net::Client& client = net::Client::current();
            client.setOfflineMode(true);
            client.createRoom("solo");
        }
        for (int i = 0; i < 2; ++i) device.step(1.0f / 60.0f);
    }
    // decltype(auto) passes a reference through unchanged. zone() relies on this: a plain auto
    // would drop the reference and hand back a copy of the component instead of the one in the
    // world.
    template <class F>
    decltype(auto) run(F&& f) {
        engine::Device::Scope in(device);
        return f();
    }
    // dt is the game time of each step, so a test can pass minutes in a few steps (60 s each for
    // the respawn clock) or none at all (0 for the props).
    void frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) device.step(dt);
    }
    // A zone high above nothing, so its items stay where they are placed.
    ItemSpawnZone& zone(std::int32_t slots, std::shared_ptr<const ItemLootZone> table, bool holding = false,
                        glm::vec3 at = {100.0f, 50.0f, 100.0f}) {
        ItemSpawnZone& z = run([&]() -> ItemSpawnZone& {
            engine::GameObject& object = device.world().createObject("Zone");
            object.transform().setPosition(at);
            // Every zone needs a view id of its own. These count up from 500, while the objects
            // built by hand in the tests take 600 and 700 onwards.
            object.addComponent<net::NetworkView>().setViewId(nextView++);
            auto& made = object.addComponent<ItemSpawnZone>();
            made.maxItems = slots;
            made.spawnChance = 101.0f;  // every roll fills
            made.maxRandomOffset = 0.0f;
            made.holdingZone = holding;
            made.lootZone = std::move(table);
            // Together with the 30 below, this leaves 10 of 100 for the rare list.
            made.commonChance = 60.0f;
            made.uncommonChance = 30.0f;
            return made;
        });
        frames(1);
        return z;
    }
    // Opens its own scope instead of relying on the caller's, since it is called both from test
    // bodies and from inside run(); in the second case the two scopes nest.
    std::shared_ptr<ItemLootZone> table(std::vector<std::string> common, std::vector<std::string> uncommon,
                                        std::vector<std::string> rare) {
        engine::Device::Scope in(device);
        auto t = std::make_shared<ItemLootZone>();
        for (const auto& id : common) t->commonItems.push_back(itemsDatabase::getItemById(id));
        for (const auto& id : uncommon) t->uncommonItems.push_back(itemsDatabase::getItemById(id));
        for (const auto& id : rare) t->rareItems.push_back(itemsDatabase::getItemById(id));
        return t;
    }
    // An empty slot gives an empty string, while a slot number past the end of the list throws
    // from at().
    std::string idAt(ItemSpawnZone& z, std::size_t slot) {
        engine::GameObject* object = z.allItems.at(slot).get();
        return object ? object->getComponent<itemScript>()->id : "";
    }
    // Adds up the items the zones hold at this moment. The spreading test uses this as its measure
    // of how many spawns have gone out so far.
    std::int32_t sentSpawns() {
        return run([&] {
            std::int32_t n = 0;
            for (ItemSpawnZone* z : device.world().findObjectsOfType<ItemSpawnZone>(true)) n += z->itemCount;
            return n;
        });
    }

    // Must stay above the device: members are built in the order they are declared, and the device
    // takes its data directory from this one. In the reverse order of destruction, the device is
    // gone before the directory is.
    testing_support::TempDir dir;
    engine::Device device;
    std::int32_t nextView = 500;
};

// The first spacing value steps from row to row along right, the second steps within a row along
// forward. Slot 5 is row 1, place 1: from slot 0 at x 94.5 and z 103.5 it moves 3 m forward to x
// 97.5 and 2 m right to z 101.5.
TEST_F(SoloZonesTest, AZoneFillsItsSlotsRowByRowAHalfMetreIntoEachCellWithoutARandomOffset) {
    // Ten slots make a grid of 4 × 4 whose rows (along the zone's right) hold 0-3, 4-7, 8 and 9.
    ItemSpawnZone& turned = run([&]() -> ItemSpawnZone& {
        engine::GameObject& object = device.world().createObject("Zone");
        object.transform().setPosition({100.0f, 50.0f, 100.0f});
        // With the zone turned and the two spacings different, swapped axes or an ignored rotation
        // would show up as wrong positions.
        object.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
        object.addComponent<net::NetworkView>().setViewId(600);
        auto& made = object.addComponent<ItemSpawnZone>();
        made.maxItems = 10;
        made.spacing = {2.0f, 3.0f};
        made.spawnChance = 101.0f;
        made.maxRandomOffset = 0.0f;
        made.lootZone = table({"apple"}, {"bread"}, {"radio"});
        return made;
    });
    frames(1);
    // Fatal on failure, because the loop below indexes the slots and follows what they hold.
    ASSERT_EQ(turned.itemCount, 10);
    // Turned a quarter about up: right is -z, forward is +x; the corner is 6 m back and 4 m left.
    const struct {
        std::size_t slot;
        glm::vec3 at;
    } cells[] = {{0, {94.5f, 50.0f, 103.5f}}, {3, {103.5f, 50.0f, 103.5f}}, {5, {97.5f, 50.0f, 101.5f}},
                 {8, {94.5f, 50.0f, 99.5f}}, {9, {97.5f, 50.0f, 99.5f}}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.slot);
        const glm::vec3 p = run([&] { return turned.allItems[c.slot]->transform().position(); });
        EXPECT_NEAR(p.x, c.at.x, 1e-4f);
        EXPECT_NEAR(p.y, c.at.y, 1e-4f);
        EXPECT_NEAR(p.z, c.at.z, 1e-4f);
    }
}

// A list's expected share is its chance divided by the sum of the chances of the lists that hold
// something. Without rare items, common gets 60 / (60 + 30) = 2/3; without common ones, uncommon
// gets 30 / (30 + 10) = 0.75.
TEST_F(SoloZonesTest, AnEmptyListsShareGoesToTheOthersAndAnEmptyTableRollsNothing) {
    struct Case {
        const char* what;
        std::shared_ptr<ItemLootZone> table;
        std::map<std::string, double> share;  // expected fraction of each item
    };
    const Case cases[] = {
        {"all three lists", table({"apple"}, {"bread"}, {"radio"}), {{"apple", 0.6}, {"bread", 0.3}, {"radio", 0.1}}},
        {"no rare items", table({"apple"}, {"bread"}, {}), {{"apple", 2.0 / 3.0}, {"bread", 1.0 / 3.0}}},
        {"no common items", table({}, {"bread"}, {"radio"}), {{"bread", 0.75}, {"radio", 0.25}}},
        {"rare items only", table({}, {}, {"radio"}), {{"radio", 1.0}}},
        {"nothing at all", table({}, {}, {}), {}},
    };
    // At 20000 rolls the standard deviation of a share is at most about 0.0035, so the tolerance
    // of 0.02 below is more than five deviations wide and still tells the cases apart.
    constexpr int kRolls = 20000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, int> got;
        int none = 0;
        run([&] {
            for (int i = 0; i < kRolls; ++i) {
                auto item = rollLoot(*c.table, 60.0f, 30.0f);
                if (item) got[item->id] += 1;
                else none += 1;
            }
        });
        // A roll gives null only when all three lists are empty, and then it does so each time.
        EXPECT_EQ(none, c.share.empty() ? kRolls : 0);
        // Looking up an id that was never rolled adds it to the map with a count of 0. A missing
        // item therefore fails here, and the size check after the loop catches items that were not
        // expected.
        for (const auto& [id, fraction] : c.share) EXPECT_NEAR(got[id] / double(kRolls), fraction, 0.02) << id;
        EXPECT_EQ(got.size(), c.share.size());
    }
}

// Seven drops go into three slots: apple, bread and bandage fill them, then rope takes slot 0,
// nails slot 1, radio slot 2 and compass slot 0 again.
TEST_F(SoloZonesTest, AFullHoldingZoneReplacesItsOldestItemInTurn) {
    ItemSpawnZone& holding = zone(3, nullptr, true);
    const std::vector<std::string> drops = {"apple", "bread", "bandage", "rope", "nails", "radio", "compass"};
    for (const std::string& id : drops)
        run([&] { EXPECT_TRUE(holding.addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)), {0, 60, 0})); });
    frames(1);
    // The slots were replaced 0, 1, 2, 0 by the last four.
    EXPECT_EQ(idAt(holding, 0), "compass");
    EXPECT_EQ(idAt(holding, 1), "nails");
    EXPECT_EQ(idAt(holding, 2), "radio");
    EXPECT_EQ(holding.itemCount, 3);
    // Counted over the whole world and not over the slots, so a replaced item whose object stayed
    // behind would be noticed.
    EXPECT_EQ(run([&] { return device.world().findObjectsOfType<itemScript>(true).size(); }), 3u);

    // A plain zone of one slot is full from its first roll, so addItem() has to refuse and leave
    // the apple in place.
    ItemSpawnZone& plain = zone(1, table({"apple"}, {}, {}));
    EXPECT_EQ(plain.itemCount, 1);
    EXPECT_FALSE(run([&] { return plain.addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rope")), {}); }))
        << "a full zone that is not the holding zone takes nothing";
    EXPECT_EQ(idAt(plain, 0), "apple");
}

// The timer runs to 15 × 60 = 900 s. Fourteen steps of 60 s reach 840 s plus a few short frames,
// which is too early; the fifteenth step passes 900 s, refills the zone and puts the timer back to
// exactly 0, with no remainder carried over.
TEST_F(SoloZonesTest, TheMasterRefillsEveryZoneAtTheRespawnTimeButNeverTheHoldingZone) {
    ItemSpawnZone& z = zone(4, table({"apple"}, {}, {}));
    ItemSpawnZone& holding = zone(4, table({"bread"}, {}, {}), true);
    run([&] {
        engine::GameObject& manager = device.world().createObject("ItemZonesManager");
        manager.addComponent<ItemZonesManager>();
    });
    frames(1);
    ASSERT_EQ(z.itemCount, 4);
    EXPECT_EQ(holding.itemCount, 0) << "the holding zone rolls nothing at start";
    // Two items are taken.
    std::vector<std::string> took;
    for (std::size_t slot : {1u, 2u})
        run([&] {
            auto* world = z.allItems[slot]->getComponent<itemScript>();
            // The callback receives the item and returns true to accept it, after which the zone's
            // count drops by one.
            EXPECT_TRUE(world->pickUp(z, [&](std::shared_ptr<ItemInstance> item) {
                took.push_back(item->item->id);
                return true;
            }));
        });
    frames(1);
    EXPECT_EQ(took.size(), 2u);
    EXPECT_EQ(z.itemCount, 2);

    ItemZonesManager& manager = *run([] { return ItemZonesManager::instance->get(); });
    // The minutes stepped below are worked out from this value, so a different setting stops the
    // test here.
    ASSERT_EQ(manager.respawnMinutes, 15.0f);
    frames(14, 60.0f);  // 14 minutes of play
    EXPECT_EQ(z.itemCount, 2);
    frames(1, 60.0f);
    EXPECT_EQ(z.itemCount, 4) << "refilled at 900 s";
    EXPECT_EQ(manager.respawnTimer, 0.0f);
    EXPECT_EQ(holding.itemCount, 0);
}

// The manager is created and given a frame before any zone exists, so that it is already running
// when the zones roll their loot.
TEST_F(SoloZonesTest, TheMastersLootMessagesAreSpreadOverTime) {
    run([&] { device.world().createObject("ItemZonesManager").addComponent<ItemZonesManager>(); });
    frames(1);
    const auto loot = table({"apple"}, {}, {});
    // zone() steps one frame for each of the eight zones, so about 0.13 s of play has passed when
    // the first count is taken.
    for (int i = 0; i < 8; ++i) zone(ItemSpawnZone::kMaxSlots, loot, false, {100.0f + 40.0f * i, 50.0f, 100.0f});
    const std::int32_t all = 8 * ItemSpawnZone::kMaxSlots;
    const std::int32_t first = sentSpawns();
    // The bound is the burst plus the slots of one full zone as slack. The check after it makes
    // sure that something was really held back.
    EXPECT_LE(first, static_cast<std::int32_t>(ItemZonesManager::kLootMessageBurst) + ItemSpawnZone::kMaxSlots);
    EXPECT_LT(first, all);
    frames(60);  // one second
    EXPECT_LE(sentSpawns() - first,
              static_cast<std::int32_t>(ItemZonesManager::kLootMessagesPerSecond) + ItemSpawnZone::kMaxSlots);
    frames(60 * 15);
    EXPECT_EQ(sentSpawns(), all) << "every zone filled in the end";
}

// The message is encoded whole, with its address and positions, and compared with the server's
// default limit. Trying the entire catalogue finds the item with the longest record, and its id is
// printed if the limit is reached.
TEST_F(SoloZonesTest, AFullZonesListForAJoiningPlayerFitsInOneMessage) {
    // The largest zone with every slot holding the same item, for each item of the catalogue.
    std::size_t largest = 0;
    std::string heaviest;
    run([&] {
        for (const auto& definition : *itemsDatabase::allItems) {
            const engine::ObjectArray record = itemsDatabase::ConstructItemInstance(definition)->SerializeData();
            net::toServer::Rpc message;
            message.body = {content::kFirstLootZoneView, "receiveItemsRpc", net::RpcTarget::Player, 2, false,
                            {engine::Value(engine::ObjectArray(ItemSpawnZone::kMaxSlots, engine::Value(record))),
                             engine::Value(engine::ObjectArray(ItemSpawnZone::kMaxSlots, engine::Value(glm::vec3(-1000.5f)))),
                             engine::Value(std::int32_t{2})}};
            const std::size_t size = net::encode(message).size();
            if (size > largest) {
                largest = size;
                heaviest = definition->id;
            }
        }
    });
    EXPECT_LT(largest, net::ServerSettings{}.maxMessageBytes) << heaviest;
}

class DevelopmentPropsTest : public SoloZonesTest {
protected:
    DevelopmentPropsTest() : SoloZonesTest(true) {}
};

// Builds a root with a network view and a tagged child as its model, and sets the fields before
// the prop's first frame. The caller must have the device current.
DestructibleProp& makeProp(engine::World& world, std::int32_t viewId, float destroyTime) {
    engine::GameObject& root = world.createObject("Crate");
    root.addComponent<net::NetworkView>().setViewId(viewId);
    engine::GameObject& model = world.createObject("gfx", &root);
    model.setTag("Destructible");
    auto& prop = root.addComponent<DestructibleProp>();
    prop.gfx = &model;
    prop.destroyTime = destroyTime;
    return prop;
}

TEST_F(DevelopmentPropsTest, TheKeyTBreaksEveryPropInADevelopmentBuildOnly) {
    DestructibleProp* props[2] = {};
    run([&] {
        props[0] = &makeProp(device.world(), 700, 1.0f);
        props[1] = &makeProp(device.world(), 701, 1.0f);
    });
    frames(1);
    // The key goes down between two frames: the one before lets the props start, the one after
    // lets them see the key.
    run([] { engine::input().keyDown(engine::KeyCode::T); });
    frames(1);
    EXPECT_TRUE(props[0]->broken());
    EXPECT_TRUE(props[1]->broken());
}

// With destroyTime at 0.5 s, the prop is still there after 25 frames (0.42 s) and gone after 35
// (0.58 s). The last checks look it up by name because the pointer is no longer valid once the
// object has been removed.
TEST_F(SoloZonesTest, ThePlayersBuildHasNoBreakKeyAndTwoHitsBreakAPropOnceEvenWithoutFrameTime) {
    DestructibleProp* prop = run([&] { return &makeProp(device.world(), 700, 0.5f); });
    frames(1);
    run([] { engine::input().keyDown(engine::KeyCode::T); });
    frames(1);
    EXPECT_FALSE(prop->broken()) << "T does nothing outside development builds";

    // A frame that took no time leaves the timer at 0, which must not let a second hit break it again.
    frames(1, 0.0f);
    // Two hits within one frame, then a third after a frame of no length: in each case the timer
    // still reads 0, so a timer of 0 cannot be taken to mean that the prop is unbroken.
    run([&] { prop->Destroy(); });
    run([&] { prop->Destroy(); });
    frames(1, 0.0f);
    run([&] { prop->Destroy(); });
    EXPECT_TRUE(prop->broken());
    EXPECT_EQ(prop->timer, 0.0f);
    // Removed destroyTime after the first hit; the later ones started nothing of their own.
    frames(25);
    EXPECT_NE(run([&] { return device.world().find("Crate"); }), nullptr);
    frames(10);
    EXPECT_EQ(run([&] { return device.world().find("Crate"); }), nullptr);
}

}  // namespace
