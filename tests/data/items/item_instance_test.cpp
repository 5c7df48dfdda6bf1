// Item instances and records: the id counter, the writer and reader, and the rounds of guns and
// magazines.
#include "data/items/item_instance.h"

#include <limits>
#include <set>

#include "data/items/instance_ids_manager.h"
#include "items_fixture.h"

namespace items_test {
namespace {

using engine::ObjectArray;
using engine::Value;

// The constructor fills allItems by hand, without asset files, so that lookups by id find "rope",
// "rifle" (capacity 30) and "clip" (filled from 5 to 15). Tests that need other limits build a
// definition locally and pass it straight to ConstructItemInstance, which needs no entry in the
// list.
class InstanceTest : public ItemsTest {
protected:
    InstanceTest() {
        itemsDatabase::allItems = std::vector<std::shared_ptr<const Item>>{
            define<MaterialItem>("rope"), gun("rifle", 30), magazine("clip", 5, 15)};
    }
    // Reads the counter without drawing from it, so a test can tell how many ids a call used up.
    static std::int32_t counter() { return InstanceIdsManager::instance_id.get(); }
};

TEST_F(InstanceTest, IdsCountUpFromOneAndFromARestoredCounter) {
    EXPECT_EQ(InstanceIdsManager::getId(), 1);
    EXPECT_EQ(InstanceIdsManager::getId(), 2);
    // The counter holds the last id given out, not the next one, so restoring 57 makes the next id
    // 58.
    InstanceIdsManager::instance_id = 57;  // as the host restores a world's counter
    EXPECT_EQ(InstanceIdsManager::getId(), 58);
}

TEST_F(InstanceTest, EachDeviceCountsOnItsOwn) {
    InstanceIdsManager::instance_id = 40;
    testing_support::TempDir otherDir;
    engine::Device other({.dataDir = otherDir.path()});
    {
        // The other device is current only until the closing brace. Its first id is 1 there, and
        // the draw after the brace goes on from 40 on the fixture's device.
        engine::Device::Scope inOther(other);
        EXPECT_EQ(InstanceIdsManager::getId(), 1);
    }
    EXPECT_EQ(InstanceIdsManager::getId(), 41);
}

TEST_F(InstanceTest, TheCounterWrapsAfterTheLargestId) {
    // A world file may carry any counter.
    InstanceIdsManager::instance_id = std::numeric_limits<std::int32_t>::max();
    // Overflow in a plain signed increment is undefined in C++, so the step past the largest id
    // has to be done in a way that defines the wrap.
    EXPECT_EQ(InstanceIdsManager::getId(), std::numeric_limits<std::int32_t>::min());
}

TEST_F(InstanceTest, ReadingKeepsTheSavedIdAndStillDrawsOne) {
    InstanceIdsManager::instance_id = 100;
    // A record holds the item id, the instance id, the extra data and a fourth element, which is
    // null here. The reader draws an id even when one is saved: the counter goes from 100 to 101,
    // while the instance carries the saved 12.
    const auto saved = itemsDatabase::deserializeData(ObjectArray{"rope", 12, Value(), Value()});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->instanceId, 12);
    EXPECT_EQ(counter(), 101);

    // Without a saved id the instance takes the second of two fresh ids.
    const auto fresh = itemsDatabase::deserializeData(ObjectArray{"rope", Value(), Value(), Value()});
    ASSERT_TRUE(fresh);
    // The counter stood at 101, so this read drew 102 and 103. The instance keeps 103, and 102
    // belongs to nothing.
    EXPECT_EQ(fresh->instanceId, 103);
    EXPECT_EQ(counter(), 103);
}

// The definition has to be found before any id is drawn, otherwise the counter would move away
// from 100 for records that give no instance.
TEST_F(InstanceTest, ARecordOfNoKnownItemGivesNoneAndDrawsNoId) {
    InstanceIdsManager::instance_id = 100;
    EXPECT_EQ(itemsDatabase::deserializeData(ObjectArray{"nothing_like_it", 12, Value(), Value()}), nullptr);
    EXPECT_EQ(itemsDatabase::deserializeData(ObjectArray{"Rope", 12, Value(), Value()}), nullptr);
    EXPECT_EQ(itemsDatabase::deserializeData(ObjectArray{Value(), 12, Value(), Value()}), nullptr);
    // A null id ends the reading before the length matters. This record of one element gives null,
    // while one holding just "rope" is an error.
    EXPECT_EQ(itemsDatabase::deserializeData(ObjectArray{Value()}), nullptr);
    EXPECT_EQ(counter(), 100);
}

TEST_F(InstanceTest, RecordsCarryIdAndRoundsThroughWriteAndRead) {
    const auto rope = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rope"));
    const ObjectArray ropeRecord = rope->SerializeData();
    // A plain item has no extra data, so the third element is written as null and the record still
    // has four elements.
    EXPECT_EQ(ropeRecord, (ObjectArray{"rope", rope->instanceId, Value(), Value()}));

    const auto rifle = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rifle"));
    auto& gunIn = dynamic_cast<GunInstance&>(*rifle);
    // A new gun holds a random number of rounds, 18 to 29 for this capacity. The fixed 7 lies
    // outside that range, so finding it after the read proves that it came from the record.
    gunIn.ammo = 7;
    const ObjectArray rifleRecord = rifle->SerializeData();
    EXPECT_EQ(rifleRecord, (ObjectArray{"rifle", rifle->instanceId, ObjectArray{7}, Value()}));

    const auto rifleBack = itemsDatabase::deserializeData(rifleRecord);
    ASSERT_TRUE(rifleBack);
    const auto* gunBack = dynamic_cast<const GunInstance*>(rifleBack.get());
    ASSERT_NE(gunBack, nullptr);
    EXPECT_EQ(gunBack->instanceId, rifle->instanceId);
    EXPECT_EQ(gunBack->ammo, 7);
    // Both instances point to the one definition in the list. The record carries just its id, and
    // the lookup leads back to the same object.
    EXPECT_EQ(gunBack->item, rifle->item);
    EXPECT_NE(rifleBack, rifle);

    const auto clip = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("clip"));
    // A new clip holds at most 14 rounds, so 15 can come only from the record. It also shows that
    // a saved magazine may be completely full.
    dynamic_cast<MagazineInstance&>(*clip).ammo = 15;
    const auto clipBack = itemsDatabase::deserializeData(Value(clip->SerializeData()));
    ASSERT_TRUE(clipBack);
    EXPECT_EQ(clipBack->instanceId, clip->instanceId);
    EXPECT_EQ(dynamic_cast<const MagazineInstance&>(*clipBack).ammo, 15);
}

TEST_F(InstanceTest, AnInstanceWithoutADefinitionCannotBeWritten) {
    // A null definition is allowed when constructing and gives the plain class. Writing is where
    // it fails, since the record's first element would have no item id.
    const auto nothing = itemsDatabase::ConstructItemInstance(nullptr);
    EXPECT_EQ(typeid(*nothing), typeid(ItemInstance));
    EXPECT_THROW(nothing->SerializeData(), ItemDataError);
}

struct BadRecord {
    const char* what;
    // Held as a Value rather than an ObjectArray, so that a case can also be absent or of a wrong
    // type altogether.
    Value record;
    const char* message;  // part of the error
};

TEST_F(InstanceTest, MalformedRecordsAreErrorsForTheCaller) {
    // Types are matched exactly, with no conversion: a byte or a float holding 12 is refused as
    // instance id just like the text "12". Extra data must be null or an object array even for
    // "rope", which makes no use of it, while "rifle" and "clip" also need an int inside it.
    const BadRecord cases[] = {
        {"absent", Value(), "absent"},
        {"not an array", Value(5), "not an object array"},
        {"an int array", Value(engine::IntArray{1, 2, 3}), "not an object array"},
        {"empty", ObjectArray{}, "empty"},
        {"int id", ObjectArray{5, 1, Value(), Value()}, "element 0"},
        {"array id", ObjectArray{ObjectArray{"rope"}, 1, Value(), Value()}, "element 0"},
        {"only the id", ObjectArray{"rope"}, "at least three"},
        {"two elements", ObjectArray{"rope", 1}, "at least three"},
        {"text instance id", ObjectArray{"rope", "12", Value(), Value()}, "element 1"},
        {"byte instance id", ObjectArray{"rope", std::uint8_t{12}, Value(), Value()}, "element 1"},
        {"float instance id", ObjectArray{"rope", 12.0f, Value(), Value()}, "element 1"},
        {"int extra data", ObjectArray{"rope", 1, 7, Value()}, "element 2"},
        {"int array extra data", ObjectArray{"rifle", 1, engine::IntArray{7}, Value()}, "element 2"},
        {"gun without extra data", ObjectArray{"rifle", 1, Value(), Value()}, "none"},
        {"gun with empty extra data", ObjectArray{"rifle", 1, ObjectArray{}, Value()}, "empty"},
        {"gun with text rounds", ObjectArray{"rifle", 1, ObjectArray{"7"}, Value()}, "rounds are text"},
        {"gun with float rounds", ObjectArray{"rifle", 1, ObjectArray{7.0f}, Value()}, "rounds are float"},
        {"magazine without extra data", ObjectArray{"clip", 1, Value(), Value()}, "none"},
        {"magazine with bool rounds", ObjectArray{"clip", 1, ObjectArray{true}, Value()}, "rounds are bool"},
    };
    for (const BadRecord& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            itemsDatabase::deserializeData(c.record);
            // Reached only when nothing was thrown. Another type of exception is not caught here
            // and fails the test at once, so the remaining cases would not run.
            ADD_FAILURE() << "no error for " << c.record;
        } catch (const ItemDataError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
}

TEST_F(InstanceTest, APlainItemIgnoresExtraDataAndElementThree) {
    // Neither the two extra values, the text in the fourth element nor the surplus fifth is an
    // error. They are dropped, so writing the instance again gives nulls in their place.
    const auto rope = itemsDatabase::deserializeData(ObjectArray{"rope", 3, ObjectArray{1, 2}, "anything", 9});
    ASSERT_TRUE(rope);
    EXPECT_EQ(rope->instanceId, 3);
    EXPECT_EQ(rope->SerializeData(), (ObjectArray{"rope", 3, Value(), Value()}));
}

TEST_F(InstanceTest, RoundsReadFromARecordStayWithinTheCapacity) {
    struct Case {
        const char* id;
        std::int32_t saved;
        std::int32_t kept;
    };
    // Saved rounds are limited to the range from 0 to the capacity: 31 in a rifle for 30 becomes
    // 30, and -1 becomes 0. A magazine's minimum of 5 applies only to new ones, so a saved 0 stays
    // 0.
    const Case cases[] = {
        {"rifle", 30, 30}, {"rifle", 31, 30}, {"rifle", -1, 0},  {"rifle", std::numeric_limits<std::int32_t>::min(), 0},
        {"clip", 0, 0},    {"clip", 16, 15},  {"clip", 999, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.saved));
        const auto read = itemsDatabase::deserializeData(ObjectArray{c.id, 1, ObjectArray{c.saved}, Value()});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetExtraData(), Value(ObjectArray{c.kept}));
    }
}

TEST_F(InstanceTest, ANewGunHoldsSixTenthsToJustBelowItsCapacity) {
    struct Case {
        std::int32_t maxAmmo;
        std::int32_t least;
        std::int32_t most;
    };
    // The lower end is six tenths of the capacity, cut to a whole number, and the upper end is one
    // below the capacity. For 30 that gives 18 to 29, for 2 it gives 1 to 1 because 1.2 is cut to
    // 1. Capacities 0 and 1 leave a new gun empty.
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 1, 1}, {10, 6, 9}, {30, 18, 29},
        {std::numeric_limits<std::int32_t>::max(), 1288490188, std::numeric_limits<std::int32_t>::max() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxAmmo);
        const auto definition = gun("g", c.maxAmmo);
        std::set<std::int32_t> seen;
        // The widest range checked for completeness has 12 values, 18 to 29. With even draws, 300
        // rounds leave practically no chance that one of them is missed.
        for (int i = 0; i < 300; ++i) {
            const auto made = itemsDatabase::ConstructItemInstance(definition);
            const auto& g = dynamic_cast<const GunInstance&>(*made);
            ASSERT_GE(g.ammo, c.least);
            ASSERT_LE(g.ammo, c.most);
            seen.insert(g.ammo);
        }
        // Small ranges: every value comes up, both ends included.
        if (c.most - c.least < 20) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.most - c.least + 1));
        }
    }
}

TEST_F(InstanceTest, ANewMagazineHoldsMinToJustBelowMaxOrExactlyAFixedFill) {
    // Equal limits leave no value from the minimum to just below the maximum, so this case needs
    // its own rule: the magazine gets exactly 30.
    const auto full = magazine("full", 30, 30);
    for (int i = 0; i < 50; ++i) {
        const auto made = itemsDatabase::ConstructItemInstance(full);
        EXPECT_EQ(dynamic_cast<const MagazineInstance&>(*made).ammo, 30);
        EXPECT_EQ(dynamic_cast<const IItemCountText&>(*made).GetCountText(), "30/30");
    }
    const auto some = magazine("some", 5, 15);
    std::set<std::int32_t> seen;
    for (int i = 0; i < 300; ++i) {
        const auto made = itemsDatabase::ConstructItemInstance(some);
        seen.insert(dynamic_cast<const MagazineInstance&>(*made).ammo);
    }
    // The set is sorted, so its ends are the smallest and largest fill seen. The maximum of 15 is
    // not drawn for a new magazine.
    EXPECT_EQ(*seen.begin(), 5);
    EXPECT_EQ(*seen.rbegin(), 14);
}

TEST_F(InstanceTest, CountTextsOfGunsAndMagazines) {
    const auto rifle = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rifle"));
    dynamic_cast<GunInstance&>(*rifle).ammo = 12;
    EXPECT_EQ(dynamic_cast<const IItemCountText&>(*rifle).GetCountText(), "12");

    const auto clip = itemsDatabase::ConstructItemInstance(magazine("box", 0, 30));
    dynamic_cast<MagazineInstance&>(*clip).ammo = 7;
    EXPECT_EQ(dynamic_cast<const IItemCountText&>(*clip).GetCountText(), "7/30");

    const auto rope = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("rope"));
    // An item without rounds does not implement the interface at all, so the cast gives null
    // rather than an empty text.
    EXPECT_EQ(dynamic_cast<const IItemCountText*>(rope.get()), nullptr);
}

}  // namespace
}  // namespace items_test
