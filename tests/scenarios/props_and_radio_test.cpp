// Breakable crates and the carried radio in a room: a crate broken on one device is broken on every
// device and for a player who joins later; the radio's song reaches the other copies of the
// character and a late joiner, and nobody but the owner may set it.
#include <gtest/gtest.h>

#include <string>

#include "content/loot.h"
#include "data/items/items_database.h"
#include "data/shared_statics.h"
#include "engine/audio/audio.h"
#include "engine/world.h"
#include "net/server.h"
#include "player/inventory.h"
#include "player/radio_player.h"
#include "scenarios/room_fixture.h"
#include "scenarios/town_places.h"
#include "world/destructible_prop.h"

namespace game_test {
namespace {

// One roadside loot place on the first flat: its zone and two breakable crates beside it.
constexpr const char* kAnchors = R"([{"name": "Road1Loot1", "kind": "loot", "at": [0, 0]}])";

class PropsRoomTest : public RoomTest {
protected:
    PropsRoomTest() { writeTownPlaces(scene.file(), kAnchors); }

    static DestructibleProp* crate(GameDevice& d, std::int32_t number) {
        return d.run([&]() -> DestructibleProp* {
            net::NetworkView* view = net::Client::current().view(content::kFirstPropView + number);
            return view ? view->gameObject().getComponent<DestructibleProp>() : nullptr;
        });
    }
    // The crate's model, which carries the collider hits find.
    static engine::GameObject& model(DestructibleProp& prop) { return *prop.gfx; }
    std::size_t cachedCalls() { return service.server().roomStats("1.0", "room").value().cachedEvents; }
};

TEST_F(PropsRoomTest, ACrateBrokenOnOneDeviceIsBrokenEverywhereAndForALateJoiner) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    ASSERT_NE(crate(a, 0), nullptr);
    const std::size_t cached = cachedCalls();

    // Alice's swing breaks the first crate; a second hit, and bob hitting it in the same frame, change nothing.
    EXPECT_TRUE(a.run([&] { return DestructibleProp::breakFromHit(model(*crate(a, 0))); }));
    EXPECT_TRUE(a.run([&] { return DestructibleProp::breakFromHit(model(*crate(a, 0))); }));
    b.run([&] { crate(b, 0)->Destroy(); });
    EXPECT_FALSE(a.run([&] { return DestructibleProp::breakFromHit(*a.object("LootZone_T.Road1Loot1")); }))
        << "only what is tagged \"Destructible\" breaks";
    pump();
    for (GameDevice* d : {&h, &a, &b}) {
        DestructibleProp* prop = crate(*d, 0);
        ASSERT_NE(prop, nullptr) << d->device().name();
        EXPECT_TRUE(prop->broken()) << d->device().name();
        EXPECT_FALSE(prop->gfx->activeSelf()) << d->device().name();
        ASSERT_TRUE(prop->destroyEffect) << d->device().name();
        EXPECT_TRUE(prop->destroyEffect->activeSelf()) << d->device().name();
        EXPECT_FALSE(crate(*d, 1)->broken()) << "the other crate stands";
    }
    EXPECT_EQ(cachedCalls(), cached + 1) << "one buffered break, however many hits";

    GameDevice& c = join("carol");
    ASSERT_NE(crate(c, 0), nullptr);
    EXPECT_TRUE(crate(c, 0)->broken()) << "the late joiner sees it broken";

    // destroyTime after the break the crate is gone, and it does not come back.
    const float destroyTime = crate(h, 0)->destroyTime;
    pump(static_cast<int>(destroyTime * 60.0f) + 10);
    for (GameDevice* d : {&h, &a, &b, &c}) EXPECT_EQ(crate(*d, 0), nullptr) << d->device().name();
    expectNoErrors();
}

TEST_F(PropsRoomTest, ABreakFromAnyoneButTheMasterIsRefused) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    a.run([&] { crate(a, 1)->view->rpc("breakPropRpc", net::RpcTarget::All); });
    pump();
    EXPECT_FALSE(crate(h, 1)->broken());
    EXPECT_FALSE(crate(a, 1)->broken());
    EXPECT_TRUE(anyContains(h.takeErrors(), "Refused \"breakPropRpc\" from player"));
    a.takeErrors();
    expectNoErrors();
}

class RadioRoomTest : public RoomTest {
protected:
    // Device d's copy of the character `owner` owns.
    static RadioPlayer* radio(GameDevice& d, GameDevice& owner) {
        PlayerController* copy = &d == &owner ? d.own() : d.copyOf(owner.own());
        return copy ? copy->gameObject().getComponent<RadioPlayer>() : nullptr;
    }
    // What a copy plays: the song's name, or "off".
    static std::string playing(GameDevice& d, GameDevice& owner) {
        RadioPlayer* r = radio(d, owner);
        if (!r) return "<no radio>";
        if (!r->isOn) return "off";
        return d.run([&] { return r->audioSource->enabled() && r->audioSource->clip ? r->audioSource->clip->name : "<silent>"; });
    }
    static std::string song(RadioPlayer& r, std::size_t i) { return r.songs.at(i)->name; }
};

TEST_F(RadioRoomTest, TheOwnersSongIsHeardOnEveryCopyAndByALateJoiner) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    RadioPlayer& own = *radio(a, a);
    const std::size_t count = own.songs.size();
    ASSERT_GE(count, 2u);
    EXPECT_EQ(playing(h, a), "off");

    // Using the radio item steps to the next song; back from the first goes to the last.
    a.run([] { CustomEventsHandler::RadioNext(); });
    pump();
    EXPECT_EQ(playing(a, a), song(own, 1));
    EXPECT_EQ(playing(h, a), song(own, 1));
    a.run([] {
        CustomEventsHandler::RadioPrevious();
        CustomEventsHandler::RadioPrevious();
    });
    pump();
    EXPECT_EQ(own.songIndex, static_cast<std::int32_t>(count) - 1);
    EXPECT_EQ(playing(h, a), song(own, count - 1));
    a.run([] { CustomEventsHandler::RadioNext(); });
    pump();
    EXPECT_EQ(own.songIndex, 0) << "next from the last is the first";
    EXPECT_EQ(playing(h, a), song(own, 0));

    GameDevice& b = join("bob");
    EXPECT_EQ(playing(b, a), song(own, 0)) << "the latest state reaches the late joiner";

    // Dropping a radio switches it off everywhere, and again when it is already off.
    a.run([] {
        InventoryManager& inventory = *InventoryManager::instance->get();
        inventory.addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("radio")));
        inventory.addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("radio")));
        inventory.DropItem(0);
    });
    pump();
    for (GameDevice* d : {&h, &a, &b}) EXPECT_EQ(playing(*d, a), "off") << d->device().name();
    b.run([&] {
        RadioPlayer* copy = radio(b, a);
        copy->isOn = true;  // as if an earlier state had switched it on here
    });
    a.run([] { InventoryManager::instance->get()->DropItem(0); });
    pump();
    EXPECT_EQ(playing(b, a), "off") << "sent again while off";
    expectNoErrors();
}

TEST_F(RadioRoomTest, AReceivedStateWrapsByTheSongCountAndOnlyTheOwnerMaySendIt) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    RadioPlayer& own = *radio(a, a);
    const auto count = static_cast<std::uint8_t>(own.songs.size());
    struct Case {
        std::uint8_t state;
        std::string expected;
    };
    for (const Case& c : {Case{1, song(own, 0)}, Case{static_cast<std::uint8_t>(count + 2), song(own, 1)},
                          Case{255, song(own, (255 - 1) % count)}, Case{0, "off"}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        a.run([&] { own.pv->rpc("SyncRadio", net::RpcTarget::Others, {engine::Value(c.state)}); });
        pump();
        EXPECT_EQ(playing(h, a), c.expected);
        EXPECT_EQ(playing(b, a), c.expected);
    }

    // Bob cannot switch alice's radio on anywhere.
    b.run([&] { radio(b, a)->pv->rpc("SyncRadio", net::RpcTarget::Others, {engine::Value(std::uint8_t{2})}); });
    pump();
    EXPECT_EQ(playing(h, a), "off");
    EXPECT_EQ(playing(a, a), "off");
    EXPECT_TRUE(anyContains(h.takeErrors(), "Refused \"SyncRadio\" from player"));
    a.takeErrors();
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
