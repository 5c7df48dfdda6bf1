// Item definitions: what each kind's primary use asks of its holder, and filling from table rows.
#include "data/items/item.h"

#include <functional>

#include "data/items/item_holder.h"
#include "data/shared_statics.h"
#include "items_fixture.h"

namespace items_test {
namespace {

class FakeGuns : public IGunHolder {
public:
    void ShootInput() override { ++shots; }
    int shots = 0;
};

// Counts the calls a definition's use makes on the player who holds it.
class FakeHolder : public IItemHolder {
public:
    void attackMelee() override { ++swings; }
    void consumeItem() override { ++consumes; }
    // A null result stands for a holder that cannot shoot. The guns member still exists then, so a
    // test can check that its shot count stayed at zero.
    IGunHolder* gunHolder() override { return withGuns ? &guns : nullptr; }

    int swings = 0;
    int consumes = 0;
    FakeGuns guns;
    bool withGuns = true;
};

struct UseCase {
    const char* kind;
    // A function rather than a finished object, so that each row builds its definition only when
    // its turn comes.
    std::function<std::shared_ptr<Item>()> make;
    int swings;
    int consumes;
    int shots;
    int radioNexts = 0;
};

using ItemUseTest = ItemsTest;

TEST_F(ItemUseTest, EachKindAsksTheHolderForItsOwnAction) {
    // The numbers are swings, consumes, shots and radio events. One use of a ClockItem swings
    // twice, a MedicineItem is consumed like other consumables, and a RadioItem raises a shared
    // event instead of calling the holder. Rows of zeros matter too: such a use must leave the
    // holder alone.
    const UseCase cases[] = {
        {"Item", [] { return std::make_shared<Item>(); }, 0, 0, 0},
        {"WeaponItem", [] { return std::make_shared<WeaponItem>(); }, 0, 0, 0},
        {"MeleeItem", [] { return std::make_shared<MeleeItem>(); }, 1, 0, 0},
        {"ClockItem", [] { return std::make_shared<ClockItem>(); }, 2, 0, 0},
        {"GunItem", [] { return std::make_shared<GunItem>(); }, 0, 0, 1},
        {"ConsumableItem", [] { return std::make_shared<ConsumableItem>(); }, 0, 1, 0},
        {"MedicineItem", [] { return std::make_shared<MedicineItem>(); }, 0, 1, 0},
        {"ClothingItem", [] { return std::make_shared<ClothingItem>(); }, 0, 0, 0},
        {"magItem", [] { return std::make_shared<magItem>(); }, 0, 0, 0},
        {"BookItem", [] { return std::make_shared<BookItem>(); }, 0, 0, 0},
        {"MapItem", [] { return std::make_shared<MapItem>(); }, 0, 0, 0},
        {"MaterialItem", [] { return std::make_shared<MaterialItem>(); }, 0, 0, 0},
        {"CompassItem", [] { return std::make_shared<CompassItem>(); }, 0, 0, 0},
        {"RadioItem", [] { return std::make_shared<RadioItem>(); }, 0, 0, 0, 1},
    };
    int radioNexts = 0;
    // One listener serves the whole table. It refers to the local counter, so the event may be
    // raised only while this body runs.
    CustomEventsHandler::OnRadioNext->add([&] { ++radioNexts; });
    for (const UseCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // The listener stays attached between rows, so the count must start again at zero for
        // each. The holder needs no reset because it is new each time.
        radioNexts = 0;
        FakeHolder holder;
        // The database hands out definitions as const, so use has to work without changing the
        // item.
        const std::shared_ptr<const Item> item = c.make();
        item->use(holder);
        EXPECT_EQ(holder.swings, c.swings);
        EXPECT_EQ(holder.consumes, c.consumes);
        EXPECT_EQ(holder.guns.shots, c.shots);
        EXPECT_EQ(radioNexts, c.radioNexts);
    }
}

TEST_F(ItemUseTest, AGunHeldByAHolderWithoutGunsDoesNothing) {
    FakeHolder holder;
    holder.withGuns = false;
    // The gun has to test the result of gunHolder for null before shooting, and it does not fall
    // back to a swing or a consume.
    GunItem().use(holder);
    EXPECT_EQ(holder.guns.shots, 0);
    EXPECT_EQ(holder.swings + holder.consumes, 0);
}

struct RowCase {
    std::vector<std::string> row;
    bool ok;
    std::int32_t damage;  // when ok
};

using LoadFromRowTest = ItemsTest;

TEST_F(LoadFromRowTest, AWeaponRowNeedsADecimalDamage) {
    // The whole third cell must be a number that fits 32 bits: 2147483647 passes and one more is
    // refused, as are a leading space, a trailing letter and a fraction. Cells after the third are
    // ignored.
    const RowCase cases[] = {
        {{"axe", "Axe", "12"}, true, 12},
        {{"axe", "Axe", "-3", "ignored"}, true, -3},
        {{"axe", "Axe", "2147483647"}, true, 2147483647},
        {{"axe", "Axe"}, false, 0},
        {{"axe", "Axe", ""}, false, 0},
        {{"axe", "Axe", "12x"}, false, 0},
        {{"axe", "Axe", " 12"}, false, 0},
        {{"axe", "Axe", "1.5"}, false, 0},
        {{"axe", "Axe", "2147483648"}, false, 0},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.row));
        // A gun fills itself in the weapon's form.
        std::unique_ptr<WeaponItem> weapons[] = {std::make_unique<WeaponItem>(), std::make_unique<GunItem>()};
        for (const auto& weapon : weapons) {
            // Old values are set first so that a refused row shows whether anything was
            // overwritten.
            weapon->id = "old";
            weapon->damage = 7;
            if (c.ok) {
                weapon->loadFromRow(c.row);
                EXPECT_EQ(weapon->id, "axe");
                EXPECT_EQ(weapon->title, "Axe");
                EXPECT_EQ(weapon->damage, c.damage);
            } else {
                EXPECT_THROW(weapon->loadFromRow(c.row), ItemDataError);
                // Loading is all or nothing: the damage has to be parsed before the id is
                // assigned, or a bad row would leave "axe" with the old damage.
                EXPECT_EQ(weapon->id, "old");
                EXPECT_EQ(weapon->damage, 7);
            }
        }
    }
}

TEST_F(LoadFromRowTest, APlainRowNeedsIdAndTitle) {
    Item item;
    item.loadFromRow({"rope", "Rope"});
    EXPECT_EQ(item.id, "rope");
    EXPECT_EQ(item.title, "Rope");
    EXPECT_THROW(item.loadFromRow({"rope"}), ItemDataError);
    EXPECT_THROW(item.loadFromRow({}), ItemDataError);
    // Both refused rows left the earlier id in place, including the one that did hold an id but no
    // title.
    EXPECT_EQ(item.id, "rope");
}

}  // namespace
}  // namespace items_test
