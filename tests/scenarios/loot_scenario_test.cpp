// Loot in a room: the master fills the zones and every device shows the same items, a late joiner
// gets them once, a pick-up is granted to one player and removed everywhere, drops and zombie loot
// land in the holding zone without losing anything, respawn refills, breakable props break on every
// device, and loot calls only the master may send are refused from anyone else.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <map>
#include <string>
#include <vector>

#include "content/loot.h"
#include "data/items/items_database.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "player/inventory.h"
#include "scenarios/room_fixture.h"
#include "scenarios/town_places.h"
#include "world/destructible_prop.h"
#include "world/item_zones.h"
#include "world/zombie_controller.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

// The small island's first flat gets a town with a square and a roadside loot place; each gets a
// zone (after the holding zone) and two breakable crates.
constexpr const char* kAnchors = R"([
    {"name": "Square", "kind": "loot", "at": [0, 0]},
    {"name": "Road1Loot1", "kind": "loot", "at": [-6, 5]}
  ])";

constexpr std::int32_t kHoldingView = content::kFirstLootZoneView;
constexpr std::int32_t kSquareView = content::kFirstLootZoneView + 1;
constexpr std::int32_t kFirstCrateView = content::kFirstPropView;

// One world item as a device shows it.
struct Shown {
    std::int32_t slot = -1;
    std::string id;
    std::int32_t instanceId = 0;
    glm::vec3 position{0.0f};
    bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "slot " << s.slot << " " << s.id << "#" << s.instanceId << " at (" << s.position.x << ", " << s.position.y
        << ", " << s.position.z << ")";
}

class LootRoomTest : public RoomTest {
protected:
    LootRoomTest() { writeTownPlaces(scene.file(), kAnchors); }

    static ItemSpawnZone* zone(GameDevice& d, std::int32_t viewId) {
        return d.run([&]() -> ItemSpawnZone* {
            net::NetworkView* view = net::Client::current().view(viewId);
            return view ? view->gameObject().getComponent<ItemSpawnZone>() : nullptr;
        });
    }
    static std::vector<Shown> shown(GameDevice& d, std::int32_t viewId) {
        std::vector<Shown> out;
        ItemSpawnZone* z = zone(d, viewId);
        if (!z) return out;
        for (std::size_t s = 0; s < z->allItems.size(); ++s) {
            engine::GameObject* object = z->allItems[s].get();
            if (!object) continue;
            const auto* script = object->getComponent<itemScript>();
            out.push_back({static_cast<std::int32_t>(s), script->id, script->item->instanceId, object->transform().position()});
        }
        return out;
    }
    // Item ids in a zone, sorted: what a device shows, whatever the slots.
    static std::vector<std::string> idsIn(GameDevice& d, std::int32_t viewId) {
        std::vector<std::string> ids;
        for (const Shown& s : shown(d, viewId)) ids.push_back(s.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    static std::size_t worldItems(GameDevice& d) {
        return d.run([&] { return d.device().world().findObjectsOfType<itemScript>(true).size(); });
    }
    // Asks for the item in `slot` of the zone; `took` collects what the grant hands over.
    static bool ask(GameDevice& d, std::int32_t viewId, std::int32_t slot, std::vector<std::string>& took,
                    bool accept = true, engine::Component* requester = nullptr) {
        return d.run([&] {
            ItemSpawnZone* z = zone(d, viewId);
            auto* world = z->allItems[static_cast<std::size_t>(slot)]->getComponent<itemScript>();
            engine::Component& who = requester ? *requester : static_cast<engine::Component&>(*z);
            return ItemZonesManager::instance->get()->pickUp(*world, who, [&took, accept](std::shared_ptr<ItemInstance> item) {
                took.push_back(item->item->id);
                return accept;
            });
        });
    }
    // The master fills every empty slot of a zone.
    void fill(GameDevice& h, std::int32_t viewId) {
        ASSERT_NE(zone(h, viewId), nullptr) << (h.errors.empty() ? "" : h.errors.front());
        h.run([&] {
            ItemSpawnZone* z = zone(h, viewId);
            z->spawnChance = 101.0f;
            z->targetItems = z->maxItems;
            z->respawnItems();
        });
        pump();
    }
    static DestructibleProp* crate(GameDevice& d, std::int32_t viewId) {
        return d.run([&]() -> DestructibleProp* {
            net::NetworkView* view = net::Client::current().view(viewId);
            return view ? view->gameObject().getComponent<DestructibleProp>() : nullptr;
        });
    }
};

TEST_F(LootRoomTest, TheMastersLootShowsAlikeOnEveryDeviceAndALateJoinerGetsItOnce) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    fill(h, kSquareView);
    const std::vector<Shown> onHost = shown(h, kSquareView);
    ASSERT_EQ(onHost.size(), 9u);
    EXPECT_EQ(shown(a, kSquareView), onHost);
    EXPECT_EQ(zone(a, kSquareView)->itemCount, 9);

    GameDevice& b = join("bob");
    EXPECT_EQ(shown(b, kSquareView), onHost) << "the late joiner's list from the master";
    EXPECT_EQ(zone(b, kSquareView)->itemCount, 9);
    EXPECT_EQ(worldItems(a), worldItems(h)) << "the players already there placed nothing twice";
    EXPECT_EQ(worldItems(b), worldItems(h));
    EXPECT_EQ(zone(b, kSquareView)->zoneIndex, 1) << "numbered by the master; the holding zone is first";
    expectNoErrors();
}

TEST_F(LootRoomTest, TwoPlayersGrabbingTheSameItemAtOnceGiveItToOneAndItLeavesTheWorldEverywhere) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    fill(h, kSquareView);
    const std::string wanted = shown(h, kSquareView).at(3).id;

    std::vector<std::string> alice;
    std::vector<std::string> bob;
    ASSERT_TRUE(ask(a, kSquareView, 3, alice));
    ASSERT_TRUE(ask(b, kSquareView, 3, bob));
    EXPECT_FALSE(ask(a, kSquareView, 3, alice)) << "one open request per item";
    pump();
    EXPECT_EQ(alice, std::vector<std::string>{wanted}) << "the first request reached the master first";
    EXPECT_TRUE(bob.empty());
    for (GameDevice* d : {&h, &a, &b}) {
        EXPECT_EQ(shown(*d, kSquareView).size(), 8u) << d->device().name();
        EXPECT_EQ(zone(*d, kSquareView)->itemCount, 8) << d->device().name();
        EXPECT_FALSE(zone(*d, kSquareView)->allItems[3]) << d->device().name();
    }
    // The refused player may ask again, for another item; the host's own pick-up is answered at once.
    ASSERT_TRUE(ask(b, kSquareView, 4, bob));
    pump();
    EXPECT_EQ(bob.size(), 1u);
    std::vector<std::string> hosts;
    ASSERT_TRUE(ask(h, kSquareView, 5, hosts));
    EXPECT_EQ(hosts.size(), 1u) << "granted inside the call";
    pump();
    for (GameDevice* d : {&h, &a, &b}) EXPECT_EQ(zone(*d, kSquareView)->itemCount, 6) << d->device().name();
    expectNoErrors();
}

TEST_F(LootRoomTest, AGrantedItemNobodyTakesGoesBackIntoTheWorld) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    fill(h, kSquareView);
    struct Case {
        const char* what;
        bool accept;
        bool requesterGone;
    };
    for (const Case& c : {Case{"the inventory filled meanwhile", false, false}, Case{"the requester is gone", true, true}}) {
        SCOPED_TRACE(c.what);
        const std::size_t slot = c.accept ? 1 : 0;
        const std::size_t held = shown(h, kHoldingView).size();
        engine::Component* requester = a.run([&] { return &a.device().world().createObject("asker").addComponent<itemScript>(); });
        std::vector<std::string> took;
        ASSERT_TRUE(ask(a, kSquareView, static_cast<std::int32_t>(slot), took, c.accept, requester));
        if (c.requesterGone) a.run([&] { a.device().world().destroy(requester->gameObject()); });
        pump();
        EXPECT_EQ(took.size(), c.accept ? 0u : 1u);
        for (GameDevice* d : {&h, &a}) {
            EXPECT_EQ(shown(*d, kHoldingView).size(), held + 1) << d->device().name();
            EXPECT_FALSE(zone(*d, kSquareView)->allItems[slot]) << d->device().name();
        }
    }
    expectNoErrors();
}

TEST_F(LootRoomTest, ADeathWithAFullInventoryKeepsEveryItemInTheWorldEvenWhenTheHoldingZoneIsFull) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    // The holding zone is full of older drops.
    h.run([&] {
        ItemSpawnZone* holding = zone(h, kHoldingView);
        for (std::int32_t i = 0; i < content::kHoldingSlots; ++i)
            holding->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("apple")), glm::vec3(10.0f, 6.0f, -5.0f));
    });
    pump();
    ASSERT_EQ(shown(a, kHoldingView).size(), static_cast<std::size_t>(content::kHoldingSlots));

    // A full inventory: the base 10, a military backpack's 24 and a hunting vest's 6, then six clothes.
    std::vector<std::string> carried;
    a.run([&] {
        engine::ObjectArray records;
        for (std::size_t i = 0; carried.size() < 46; ++i) {
            const auto& definition = (*itemsDatabase::allItems)[i % itemsDatabase::allItems->size()];
            if (definition->id == "apple") continue;
            carried.push_back(definition->id);
            records.emplace_back(itemsDatabase::ConstructItemInstance(definition)->SerializeData());
        }
        InventoryManager& inventory = *InventoryManager::instance->get();
        inventory.deserializeData(records);
        inventory.OnItemDropped.add(inventory, [&inventory](std::shared_ptr<ItemInstance> item) {
            if (!ItemZonesManager::instance->get()->addItemToHolding(item, glm::vec3(10.0f, 6.0f, -5.0f)))
                inventory.keepDroppedItem();
        });
        inventory.DropAllItems();
        EXPECT_TRUE(inventory.inventoryItems.empty());
    });
    pump();
    std::sort(carried.begin(), carried.end());
    for (GameDevice* d : {&h, &a}) {
        std::vector<std::string> dropped;
        for (const std::string& id : idsIn(*d, kHoldingView))
            if (id != "apple") dropped.push_back(id);
        EXPECT_EQ(dropped, carried) << d->device().name() << ": every dropped item lies in the world";
        EXPECT_EQ(zone(*d, kHoldingView)->itemCount, content::kHoldingSlots);
    }
    EXPECT_EQ(shown(h, kHoldingView), shown(a, kHoldingView));

    // Without a holding zone the item stays with its owner, and the fault is logged.
    const bool kept = a.run([&] {
        InventoryManager& inventory = *InventoryManager::instance->get();
        inventory.addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("radio")));
        ItemZonesManager::instance->get()->holdingSpawnZone = nullptr;
        inventory.DropItem(0);
        return inventory.inventoryItems.size() == 1;
    });
    EXPECT_TRUE(kept);
    EXPECT_TRUE(anyContains(a.takeErrors(), "couldn't drop item"));
    expectNoErrors();
}

TEST_F(LootRoomTest, LootCallsOnlyTheMasterMaySendAreRefusedFromAClient) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    fill(h, kSquareView);
    const std::vector<Shown> before = shown(h, kSquareView);
    const engine::ObjectArray record = h.run([&] { return zone(h, kSquareView)->recordAt(0).get<engine::ObjectArray>(); });
    const engine::ObjectArray empties(9);
    struct Forged {
        const char* call;
        net::RpcTarget target;
        engine::ObjectArray args;
    };
    const Forged forged[] = {
        {"spawnItemRpc", net::RpcTarget::All, {engine::Value(record), engine::Value(std::int32_t{0}), engine::Value(glm::vec3(0.0f))}},
        {"deleteItemRequestRpc", net::RpcTarget::All, {engine::Value(std::int32_t{2})}},
        {"receiveItemsRpc", net::RpcTarget::Others, {engine::Value(empties), engine::Value(empties), engine::Value(std::int32_t{3})}},
        {"grantPickUpRpc", net::RpcTarget::Others, {engine::Value(record), engine::Value(std::int32_t{0}), engine::Value(glm::vec3(0.0f))}},
        {"setIndexRpc", net::RpcTarget::Others, {engine::Value(std::int32_t{7})}},
    };
    for (const Forged& f : forged) {
        SCOPED_TRACE(f.call);
        a.run([&] { zone(a, kSquareView)->view->rpc(f.call, f.target, f.args); });
        pump();
        for (GameDevice* d : {&h, &b}) {
            EXPECT_TRUE(anyContains(d->takeErrors(), std::string("Refused \"") + f.call + "\" from player"))
                << d->device().name();
            EXPECT_EQ(shown(*d, kSquareView), before) << d->device().name();
            EXPECT_EQ(zone(*d, kSquareView)->zoneIndex, 1);
        }
        a.takeErrors();
    }

    // A stale request (the slot's item is another one now) removes nothing.
    a.run([&] {
        zone(a, kSquareView)->view->rpc("pickUpRequestRpc", net::RpcTarget::MasterClient,
                                        {engine::Value(std::int32_t{0}), engine::Value(before[0].instanceId + 1)});
    });
    pump();
    EXPECT_EQ(shown(b, kSquareView), before);

    // The item list goes to the player the service names as the sender, whatever id the call gives,
    // and only once in a while.
    auto forget = [&](GameDevice& d) {
        d.run([&] {
            ItemSpawnZone* z = zone(d, kSquareView);
            d.device().world().destroy(*z->allItems[8]);
            z->allItems[8] = nullptr;
            z->itemCount -= 1;
        });
    };
    pump(static_cast<int>(ItemSpawnZone::kAnswerInterval * 60.0) + 1);  // bob's list at joining is that old now
    forget(a);
    forget(b);
    const std::int32_t aliceNr = a.client().localPlayer()->actorNumber;
    b.run([&] { zone(b, kSquareView)->view->rpc("requestItemsRpc", net::RpcTarget::MasterClient, {engine::Value(aliceNr)}); });
    pump();
    EXPECT_EQ(shown(b, kSquareView), before) << "answered to the asker";
    EXPECT_EQ(shown(a, kSquareView).size(), 8u) << "not to the player the call named";
    forget(b);
    b.run([&] { zone(b, kSquareView)->view->rpc("requestItemsRpc", net::RpcTarget::MasterClient, {engine::Value(aliceNr)}); });
    pump();
    EXPECT_EQ(shown(b, kSquareView).size(), 8u) << "a repeated request soon after is not answered";
    expectNoErrors();
}

TEST_F(LootRoomTest, ADeadZombiesLootLandsInTheHoldingZoneOnceHoweverManyPlayersAreThere) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    auto make = [&](std::int32_t slot) {
        engine::GameObject* made = h.run([&] {
            return ZombieZonesManager::instance->get()->zoneAt(0)->createZombie(slot, {14.0f, 4.0f, -5.0f});
        });
        EXPECT_NE(made, nullptr);
        pump();
        return h.run([&] { return made->getComponent<net::NetworkView>()->viewId(); });
    };
    auto zombieOn = [](GameDevice& d, std::int32_t viewId) {
        return d.run([&]() -> ZombieController* {
            net::NetworkView* view = net::Client::current().view(viewId);
            return view ? view->gameObject().getComponent<ZombieController>() : nullptr;
        });
    };
    const std::int32_t first = make(0);
    // Alice's blow kills it on every copy; the master alone drops its loot (one common item).
    a.run([&] { zombieOn(a, first)->takeDamage(std::uint8_t{200}, false); });
    pump();
    const std::vector<std::string> zombieLoot = {"apple", "cloth_rag", "dirty_water", "soda_can"};
    for (GameDevice* d : {&h, &a, &b}) {
        const std::vector<std::string> ids = idsIn(*d, kHoldingView);
        ASSERT_EQ(ids.size(), 1u) << d->device().name();
        EXPECT_NE(std::find(zombieLoot.begin(), zombieLoot.end(), ids[0]), zombieLoot.end()) << ids[0];
    }
    EXPECT_EQ(shown(a, kHoldingView), shown(h, kHoldingView));

    // A zombie removed without its loot drops nothing.
    const std::int32_t second = make(1);
    h.run([&] { zombieOn(h, second)->DieNoDrop(); });
    pump();
    for (GameDevice* d : {&h, &a, &b}) EXPECT_EQ(shown(*d, kHoldingView).size(), 1u) << d->device().name();
    expectNoErrors();
}

TEST_F(LootRoomTest, TheRespawnRefillsWhatWasTakenOnEveryDevice) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    fill(h, kSquareView);
    std::vector<std::string> took;
    for (std::int32_t slot : {2, 6}) ASSERT_TRUE(ask(a, kSquareView, slot, took));
    pump();
    ASSERT_EQ(took.size(), 2u);
    ASSERT_EQ(zone(a, kSquareView)->itemCount, 7);

    h.run([] {
        ItemZonesManager& manager = *ItemZonesManager::instance->get();
        manager.respawnTimer = manager.respawnMinutes * 60.0f - 0.001f;
    });
    pump();
    for (GameDevice* d : {&h, &a}) {
        EXPECT_EQ(zone(*d, kSquareView)->itemCount, 9) << d->device().name();
        EXPECT_EQ(shown(*d, kHoldingView).size(), 0u) << "the holding zone never rolls";
    }
    EXPECT_EQ(shown(a, kSquareView), shown(h, kSquareView));
    expectNoErrors();
}

TEST_F(LootRoomTest, AFloodOfDropRequestsCannotMakeTheMasterBreakTheServicesLimits) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // Alice sends far more drops at once than anyone could make; answering all of them would take
    // the host past the messages the service lets it send, and the service would close it.
    a.run([&] {
        ItemSpawnZone* holding = zone(a, kHoldingView);
        const engine::ObjectArray record =
            itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("apple"))->SerializeData();
        for (int i = 0; i < 1500; ++i)
            holding->view->rpc("dropItemRequestRpc", net::RpcTarget::MasterClient,
                               {engine::Value(record), engine::Value(glm::vec3(10.0f, 6.0f, -5.0f))});
    });
    pump(30);
    EXPECT_TRUE(h.client().inRoom()) << "the host is still in its room";
    EXPECT_TRUE(a.client().inRoom());
    EXPECT_EQ(shown(b, kHoldingView), shown(h, kHoldingView));
    EXPECT_EQ(zone(b, kHoldingView)->itemCount, content::kHoldingSlots);

    // A death's worth of drops a moment later is taken whole.
    pump(static_cast<int>(ItemZonesManager::kRequestBurst / ItemZonesManager::kRequestsPerSecond * 60.0f) + 1);
    a.run([&] {
        ItemSpawnZone* holding = zone(a, kHoldingView);
        for (int i = 0; i < 50; ++i)
            holding->dropItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("radio")), {10.0f, 6.0f, -5.0f});
    });
    pump();
    const std::vector<std::string> ids = idsIn(b, kHoldingView);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "radio"), 50);
    expectNoErrors();
}


TEST_F(LootRoomTest, ListsOfManyZonesGoOutWithinTheMastersBudgetAndAJoinerIsNotKeptWaiting) {
    GameDevice& h = host();
    fill(h, kSquareView);
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // A world of very many zones: each of alice's and bob's asks the host for its list when it
    // starts. Answering all at once would take the host past what the service lets it send.
    constexpr std::int32_t kZones = 1900;
    const auto makeZones = [&](GameDevice& d) {
        d.run([&] {
            for (std::int32_t i = 0; i < kZones; ++i) {
                engine::GameObject& object = d.device().world().createObject("ManyZones" + std::to_string(i));
                object.addComponent<net::NetworkView>().setViewId(4000 + i);
                object.addComponent<ItemSpawnZone>().maxItems = 1;
            }
        });
    };
    makeZones(h);
    pump(1);
    makeZones(a);
    makeZones(b);
    pump(30);
    for (GameDevice* d : {&h, &a, &b}) EXPECT_TRUE(d->client().inRoom()) << d->device().name();

    // Carol joins while their lists are still going out: hers come in turn with theirs.
    GameDevice& c = join("carol");
    EXPECT_EQ(shown(c, kSquareView).size(), 9u);
    EXPECT_EQ(shown(c, kSquareView), shown(h, kSquareView));
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
