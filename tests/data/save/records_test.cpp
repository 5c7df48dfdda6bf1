// The save records: defaults, the per-device current records, the profile record and the cosmetic
// slot rules.
#include <gtest/gtest.h>

#include "data/save/cosmetics_data.h"
#include "data/save/player_account_data.h"
#include "data/save/save_data.h"
#include "save_fixtures.h"

namespace {

using engine::IntArray;
using engine::ObjectArray;
using engine::Value;

// Checks the save records in memory, without the binary stream: default values, the records that
// current() returns, the conversion of a PlayerProfile to and from its object array, and the slot
// arrays of CosmeticsData. DeviceFixture gives each test its own device and puts it in scope, and
// current() answers for the device in scope. A change made to a current record in one test is
// therefore not seen by the next.
class SaveRecordsTest : public ::testing::Test, public save_fixtures::DeviceFixture {};

TEST_F(SaveRecordsTest, NewRecordsHaveTheirDefaults) {
    const SaveData world;
    EXPECT_EQ(world.serverData.time, 8.0f);
    EXPECT_EQ(world.serverData.itemInstanceId, 0);
    EXPECT_FALSE(world.serverData.multiplayer || world.serverData.startKit || world.serverData.permanentMinimap ||
                 world.serverData.creativeMode);
    // False means that the name is none, which is a different state from an empty name.
    EXPECT_FALSE(world.saveName);
    EXPECT_TRUE(world.AllPlayerData.empty());

    const PlayerProfile profile;
    EXPECT_EQ(profile.health, 100);
    EXPECT_EQ(profile.hunger, 100);
    EXPECT_EQ(profile.thirst, 100);
    EXPECT_EQ(profile.infection, 100);
    // A profile built directly has none for its arrays, while the one from
    // PlayerProfile::current() starts with one-element arrays. The two kinds of fresh profile are
    // therefore not equal.
    EXPECT_FALSE(profile.inventory || profile.effects || profile.hotbar || profile.clothing || profile.playerId);
}

TEST_F(SaveRecordsTest, CurrentRecordsAreMadeOnFirstUseAndNoneIsIgnored) {
    EXPECT_EQ(SaveData::current(), SaveData());
    SaveData::current().saveName = "north";
    // Handing over a null pointer keeps the record in place; it does not reset it, so "north" must
    // still be there.
    SaveData::current(nullptr);
    EXPECT_EQ(SaveData::current().saveName, "north");

    const PlayerProfile& profile = PlayerProfile::current();
    EXPECT_FALSE(profile.spawned);
    // The array exists and holds one none value, an empty slot. It is not a none array.
    EXPECT_EQ(profile.inventory, ObjectArray{Value()});
    EXPECT_EQ(profile.effects, IntArray{0});
    EXPECT_EQ(profile.hotbar, IntArray{-1});
    EXPECT_EQ(profile.clothing, ObjectArray{Value()});

    EXPECT_EQ(PlayerAccountData::current().ownedCosmetics, engine::StringArray{});
    // The two lists start differently: ownedCosmetics is an empty array, ownedEmotes is none until
    // reset() makes it an empty array.
    EXPECT_FALSE(PlayerAccountData::current().ownedEmotes);
    PlayerAccountData::current().reset();
    EXPECT_EQ(PlayerAccountData::current().ownedEmotes, IntArray{});
    EXPECT_EQ(PlayerAccountData::current().currency, 0);

    auto replacement = std::make_shared<PlayerAccountData>();
    replacement->currency = 50;
    PlayerAccountData::current(replacement);
    // Addresses are compared, not values: the device takes over the very object it is given, so
    // later changes through the shared pointer reach the current record.
    EXPECT_EQ(&PlayerAccountData::current(), replacement.get());
}

TEST_F(SaveRecordsTest, EachDeviceHasItsOwnCurrentRecords) {
    SaveData::current().saveName = "host world";
    // Declared before the device that uses it, so the folder is destroyed after the device.
    testing_support::TempDir otherDir;
    engine::Device other({.dataDir = otherDir.path()});
    {
        // Makes the other device current until the closing brace; after it, current() answers for
        // the fixture's device again.
        engine::Device::Scope inOther(other);
        EXPECT_FALSE(SaveData::current().saveName);
        PlayerProfile::current().playerId = "client";
    }
    EXPECT_EQ(SaveData::current().saveName, "host world");
    EXPECT_FALSE(PlayerProfile::current().playerId);
}

TEST_F(SaveRecordsTest, TheDefaultProfileSurvivesItsRecord) {
    const ObjectArray record = PlayerProfile::current().toObjectArray();
    ASSERT_EQ(record.size(), PlayerProfile::recordLength);
    PlayerProfile fresh;
    ASSERT_TRUE(fresh.fromObjectArray(record));
    EXPECT_EQ(fresh, PlayerProfile::current());
    // The arrays are also compared with literal values, so the test does not rest on the profile's
    // operator== alone to tell a one-slot array from none.
    EXPECT_EQ(fresh.inventory, ObjectArray{Value()});
    EXPECT_EQ(fresh.effects, IntArray{0});
    EXPECT_EQ(fresh.hotbar, IntArray{-1});
    EXPECT_EQ(fresh.clothing, ObjectArray{Value()});
}

TEST_F(SaveRecordsTest, ARecordCarriesEveryFieldInOrder) {
    const PlayerProfile p = save_fixtures::smallWorld().AllPlayerData[0];
    const ObjectArray r = p.toObjectArray();
    // Health, hunger, thirst and infection are all 100 in this world, so a swap among elements 4,
    // 6, 7 and 8 would not show here; the layout test below uses distinct values for that.
    EXPECT_EQ(r[0], Value("ana"));
    EXPECT_EQ(r[1], Value(glm::vec3(1, 2, 3)));
    EXPECT_EQ(r[2], Value(glm::vec3(0, 90, 0)));
    EXPECT_EQ(r[3], Value(true));
    EXPECT_EQ(r[5], Value(*p.inventory));
    EXPECT_EQ(r[9], Value(IntArray{0}));
    EXPECT_EQ(r[12], Value(IntArray{0, -1}));
    EXPECT_EQ(r[13], Value(*p.clothing));
    PlayerProfile back;
    ASSERT_TRUE(back.fromObjectArray(r));
    EXPECT_EQ(back, p);
}

// Every field holds a value no other field holds, so that two fields swapped alike in writing and
// reading still fail.
TEST_F(SaveRecordsTest, TheProfileRecordLayoutIsPinned) {
    const PlayerProfile p = save_fixtures::distinctProfile();
    const ObjectArray layout{
        Value("pid"),                                    // 0 playerId
        Value(glm::vec3(1, 2, 3)),                       // 1 position
        Value(glm::vec3(4, 5, 6)),                       // 2 rotation
        Value(true),                                     // 3 spawned
        Value(11),                                       // 4 health
        Value(ObjectArray{Value("inv"), Value(21)}),     // 5 inventory
        Value(12),                                       // 6 hunger
        Value(13),                                       // 7 thirst
        Value(14),                                       // 8 infection
        Value(IntArray{3, 4}),                           // 9 effects
        Value(15),                                       // 10 pose
        Value(16),                                       // 11 equippedItem
        Value(IntArray{5, 6, 7}),                        // 12 hotbar
        Value(ObjectArray{Value(), Value("clo")}),       // 13 clothing
    };
    // Writing and reading are each held against the literal layout, not against each other's
    // result.
    EXPECT_EQ(p.toObjectArray(), layout);
    PlayerProfile back;
    ASSERT_TRUE(back.fromObjectArray(layout));
    EXPECT_EQ(back, p);
}

TEST_F(SaveRecordsTest, NoneArraysInARecordBecomeNone) {
    PlayerProfile source;
    source.playerId = std::nullopt;
    ObjectArray record = source.toObjectArray();
    EXPECT_TRUE(record[0].isNone());
    EXPECT_TRUE(record[9].isNone());
    // The target starts with arrays, such as effects {0}, so finding none afterwards proves that a
    // none element overwrites the old array and is not skipped.
    PlayerProfile target = PlayerProfile::current();
    ASSERT_TRUE(target.fromObjectArray(record));
    EXPECT_FALSE(target.effects);
    EXPECT_FALSE(target.inventory);
}

// A malformed record is refused whole: nothing of it is applied.
TEST_F(SaveRecordsTest, AMalformedRecordLeavesTheProfileAsItWas) {
    // The good record differs from the target in elements 0, 1 and 3. When the pose at element 10
    // is refused, a reader that applied fields as it went would already have left "bob" in the
    // target.
    PlayerProfile changed;
    changed.playerId = "bob";
    changed.spawned = true;
    changed.position = {5, 5, 5};
    const ObjectArray good = changed.toObjectArray();

    struct Case {
        const char* what;
        ObjectArray record;
        const char* error;
    };
    // Works on a copy of the good record, so each case has exactly one wrong element.
    auto with = [&](std::size_t i, Value v) {
        ObjectArray r = good;
        r[i] = std::move(v);
        return r;
    };
    // Kinds must match exactly: neither the float 1.5 nor the byte 1 is converted to an int. The
    // last case drops clothing, which leaves 13 elements.
    const Case cases[] = {
        {"a float for health", with(4, 1.5f), "element 4 (health): expected int"},
        {"none for spawned", with(3, Value()), "element 3 (spawned)"},
        {"a number for the id", with(0, 7), "element 0 (playerId)"},
        {"an int array for the inventory", with(5, IntArray{1}), "element 5 (inventory)"},
        {"a byte for the pose", with(10, std::uint8_t{1}), "element 10 (pose)"},
        {"thirteen elements", ObjectArray(good.begin(), good.end() - 1), "13 elements, 14 expected"},
    };
    for (const Case& c : cases) {
        PlayerProfile target = PlayerProfile::current();
        const PlayerProfile before = target;
        const engine::Status s = target.fromObjectArray(c.record);
        EXPECT_FALSE(s) << c.what;
        // The expected text may stand anywhere in the message, so most cases pin just the
        // element's index and field name.
        EXPECT_NE(s.error().find(c.error), std::string::npos) << c.what << ": " << s.error();
        EXPECT_EQ(target, before) << c.what;
    }
}

TEST_F(SaveRecordsTest, ClearItemsActsOnTheCurrentProfile) {
    PlayerProfile::current().inventory = ObjectArray{save_fixtures::itemRecord("axe", 1)};
    PlayerProfile other;
    other.inventory = ObjectArray{save_fixtures::itemRecord("cap", 2)};
    // Called on one profile, it clears the device's current one: the cap stays in other, and the
    // axe gives way to a single empty slot.
    other.clearItems();
    EXPECT_EQ(other.inventory, ObjectArray{save_fixtures::itemRecord("cap", 2)});
    EXPECT_EQ(PlayerProfile::current().inventory, ObjectArray{Value()});
    EXPECT_EQ(PlayerProfile::current().clothing, ObjectArray{Value()});
}

TEST_F(SaveRecordsTest, CosmeticsStartInitializedWithFiveEmptySlots) {
    cosmetics::CosmeticsData& c = cosmetics::CosmeticsData::current();
    EXPECT_TRUE(c.initialized);
    // An empty cosmetic slot is none, while an empty emote slot is 0.
    EXPECT_EQ(c.cosmeticIds, cosmetics::CosmeticIds(5));
    EXPECT_EQ(c.emotesIds, IntArray(5, 0));
}

TEST_F(SaveRecordsTest, CosmeticSlotsGrowAndIgnoreWhatLiesOutside) {
    cosmetics::CosmeticsData c;
    // Two ids are fewer than the five slots, so index 1 can be read directly and index 3 forces
    // the growth. The emotes are all non-zero to make their emptying visible.
    c.cosmeticIds = cosmetics::CosmeticIds{"hair1", "beard1"};
    c.emotesIds = IntArray{3, 4, 5, 6, 7};
    EXPECT_EQ(c.getCosmeticId(1), "beard1");
    // Past the end: grown to five, old ids kept, emote slots emptied, nothing returned.
    EXPECT_EQ(c.getCosmeticId(3), std::nullopt);
    EXPECT_EQ(c.cosmeticIds, (cosmetics::CosmeticIds{"hair1", "beard1", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(c.emotesIds, IntArray(5, 0));

    c.setCosmeticId(4, "tattoo2");
    EXPECT_EQ(c.getCosmeticId(4), "tattoo2");
    // One index below the array and one beyond its five slots: both writes are dropped, and the
    // array does not grow to reach 9.
    c.setCosmeticId(-1, "x");
    c.setCosmeticId(9, "x");
    EXPECT_EQ(c.getCosmeticId(-1), std::nullopt);
    EXPECT_EQ(c.cosmeticIds->size(), 5u);
    EXPECT_EQ(c.getCosmeticId(0), "hair1") << "a slot outside the grown array changes nothing";

    cosmetics::CosmeticsData missing;  // a record with no arrays at all
    // Setting a slot works without initialize(): the missing array is first made with five empty
    // slots, then index 2 is filled.
    missing.setCosmeticId(2, "skin1");
    EXPECT_EQ(missing.cosmeticIds, (cosmetics::CosmeticIds{std::nullopt, std::nullopt, "skin1", std::nullopt, std::nullopt}));

    cosmetics::CosmeticsData longer;
    // Five is a minimum length: two ids were extended to five above, and six must stay six.
    longer.cosmeticIds = cosmetics::CosmeticIds{"a", "b", "c", "d", "e", "f"};
    longer.growCosmeticIds();
    EXPECT_EQ(longer.cosmeticIds->size(), 6u) << "ids beyond the fifth are not dropped";
    EXPECT_EQ((*longer.cosmeticIds)[5], "f");
}

TEST_F(SaveRecordsTest, EmoteSlots) {
    cosmetics::CosmeticsData c;
    // The emote comes first and the slot second, the reverse of setCosmeticId: this puts emote 12
    // into slot 2. The missing array is made with five zeros first.
    c.setEmoteId(12, 2);
    EXPECT_EQ(c.emotesIds, (IntArray{0, 0, 12, 0, 0}));
    // Slot 5 is the first index past the end, as the five slots run from 0 to 4.
    c.setEmoteId(13, 5);
    c.setEmoteId(13, -1);
    EXPECT_EQ(c.emotesIds, (IntArray{0, 0, 12, 0, 0}));
}

}  // namespace
