// The inventory and the hotbar on one device: adding, dropping, capacity from worn storage, the
// restore from a profile, the slot views and details panel, the screen, and the quick slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/driver/driver.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "player/clothing.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/mobile_input.h"
#include "player/player_fixture.h"

namespace game_test {
namespace {

// Exercises the inventory and hotbar managers of one solo player, partly by direct calls and
// partly by pressing their on-screen controls. The fixture listens for drops from the start, so
// each test can compare what was dropped with what is still carried and with what the slot views
// show. Items come from the catalogue by id, and changes to the managers are made inside run().
class Inventory : public SoloTest {
protected:
    Inventory() {
        run([&] {
            inv = InventoryManager::instance->get();
            bar = HotbarManager::instance->get();
            inv->OnItemDropped.add([this](const std::shared_ptr<ItemInstance>& item) { dropped.push_back(item); });
        });
    }

    // Makes a new instance on each call, so two apples made here are different items to the
    // inventory. It does not enter run() itself; callers do that.
    static std::shared_ptr<ItemInstance> make(const std::string& id) {
        return itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
    }
    std::shared_ptr<const Item> def(const std::string& id) {
        return run([&] { return itemsDatabase::getItemById(id); });
    }
    bool uiMode() {
        return run([] { return PlayerCanvas::uiMode(); });
    }
    // Items of the catalogue by id, added in order.
    void fill(const std::vector<std::string>& ids) {
        run([&] {
            // A failed ASSERT returns from the lambda only: the remaining ids are not added, but
            // the test itself goes on.
            for (const std::string& id : ids) ASSERT_TRUE(inv->addItem(make(id))) << id;
        });
    }
    std::vector<std::string> carried() {
        std::vector<std::string> ids;
        for (const auto& item : inv->inventoryItems) ids.push_back(item->item->id);
        return ids;
    }
    std::vector<std::string> droppedIds() const {
        std::vector<std::string> ids;
        for (const auto& item : dropped) ids.push_back(item->item->id);
        return ids;
    }
    // Gives the text a player would see. A missing view, a missing label and a hidden label all
    // read as empty, while a slot number past the list throws from at().
    std::string shown(int slot) {
        itemSlotScript* view = inv->slots().at(static_cast<std::size_t>(slot)).get();
        return view && view->itemName && view->itemName->gameObject().activeSelf() ? view->itemName->text() : "";
    }
    ::testing::AssertionResult press(const engine::Control& control) {
        engine::Driver driver(game.device());
        const engine::Status pressed = driver.press(control);
        if (pressed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << pressed.error();
    }

    InventoryManager* inv = nullptr;
    HotbarManager* bar = nullptr;
    // Every item reported as dropped, in order. Holding the shared pointers keeps the ids readable
    // after the inventory has let go of the items.
    std::vector<std::shared_ptr<ItemInstance>> dropped;
};

// Ten different items, exactly the capacity without worn storage.
const std::vector<std::string> kTen{"apple", "bread", "bandage", "rope", "nails",
                                    "radio", "compass", "splint", "soda_can", "cloth_rag"};

TEST_F(Inventory, AddsUpToItsCapacityShowsEachItemInItsSlotAndDropsByIndexOrInstance) {
    ASSERT_EQ(inv->inventorySpace, 10);
    ASSERT_EQ(inv->slots().size(), 10u);
    fill(kTen);
    EXPECT_EQ(shown(0), "Apple");
    EXPECT_EQ(shown(9), inv->inventoryItems[9]->item->title);
    EXPECT_EQ(inv->GetItemCount(def("apple")), 1);

    // Empties the error log, so the single error counted below belongs to the null item. It also
    // shows that refusing an item for lack of space is a notice to the player and not an error.
    game.takeErrors();
    EXPECT_FALSE(run([&] { return inv->addItem(make("apple")); }));
    EXPECT_EQ(game.label("NotificationText"), "Inventory is full!");
    EXPECT_FALSE(run([&] { return inv->addItem(nullptr); }));
    EXPECT_EQ(game.takeErrors().size(), 1u) << "the lost reference is logged";
    EXPECT_EQ(inv->inventoryItems.size(), 10u);

    // Index 2 is the bandage. Removing it leaves the apple at index 0, which goes next by
    // instance. The last three calls name nothing that is carried and must change nothing.
    run([&] {
        inv->DropItem(2);
        inv->DropItem(inv->inventoryItems[0]);
        inv->DropItem(-1);
        inv->DropItem(99);
        inv->DropItem(make("apple"));  // not carried
    });
    EXPECT_EQ(droppedIds(), (std::vector<std::string>{"bandage", "apple"}));
    EXPECT_EQ(carried(), (std::vector<std::string>{"bread", "rope", "nails", "radio", "compass", "splint", "soda_can",
                                                   "cloth_rag"}));
    EXPECT_EQ(inv->GetItemCount(def("apple")), 0);
    EXPECT_EQ(shown(0), "Bread") << "the slots follow the list";
    EXPECT_EQ(shown(8), "") << "the slots past the list are cleared";
    // Eight items are left in slots 0 to 7, so slot 8 is the first free one, and -1 marks it as
    // showing no item.
    EXPECT_EQ(inv->slots()[8]->slotIndex, -1);
}

TEST_F(Inventory, DroppingEverythingDropsEachItemOnceWhateverTheHandlersTakeOut) {
    fill({"apple", "bread", "rope", "nails", "radio"});
    run([&] {
        // A handler taking the next item out with the first, and one that cannot place the rope.
        inv->OnItemDropped.add([this](const std::shared_ptr<ItemInstance>& item) {
            // The apple is still in the list while its handlers run, so index 1 is the bread.
            if (item->item->id == "apple") inv->removeItem(inv->inventoryItems[1]);
            if (item->item->id == "rope") inv->keepDroppedItem();
        });
        inv->DropAllItems();
    });
    // The bread is missing because it was removed and not dropped. The rope is reported although
    // it stays, and the items after it are neither skipped nor reported twice.
    EXPECT_EQ(droppedIds(), (std::vector<std::string>{"apple", "rope", "nails", "radio"}));
    EXPECT_EQ(carried(), (std::vector<std::string>{"rope"})) << "what could not be placed stays";

    std::vector<std::string> removing;
    run([&] {
        inv->OnItemRemoving.add([&](const std::shared_ptr<ItemInstance>& item) { removing.push_back(item->item->id); });
        // This apple is a new instance the inventory never held, so the call must raise no event.
        // The rope, the one item left, is then at index 0.
        inv->removeItem(make("apple"));
        inv->removeItem(inv->inventoryItems[0]);
    });
    EXPECT_EQ(removing, (std::vector<std::string>{"rope"})) << "told before it leaves; an item not held tells nothing";
}

TEST_F(Inventory, WornStorageRaisesTheCapacityAndTakingItOffDropsTheOverflowLastFirst) {
    // Builds a definition by hand instead of taking one from the catalogue, so that storage can be
    // negative or contradict the hasStorage flag.
    auto clothing = [this](int storage, bool hasStorage = true) {
        return run([&] {
        auto definition = std::make_shared<ClothingItem>();
        definition->id = "test_pack";
        definition->type = ClothingType::backpack;
        definition->hasStorage = hasStorage;
        definition->storageSpace = storage;
        return itemsDatabase::ConstructItemInstance(definition);
        });
    };
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<ItemInstance>> worn;
        int space;
    };
    // The base of 10 grows by each worn storage: 10 + 5 + 3 = 18 for two packs. An empty clothing
    // slot, a negative size and a missing flag each add nothing. Every call starts again from the
    // base, so 18 is followed by 10 and not by a running total.
    for (const Case& c : {Case{"five slots", {clothing(5), nullptr}, 15}, Case{"two packs", {clothing(5), clothing(3)}, 18},
                          Case{"negative storage", {clothing(-4)}, 10}, Case{"no storage flag", {clothing(7, false)}, 10},
                          Case{"nothing", {}, 10}}) {
        run([&] { inv->updateSpace(c.worn); });
        EXPECT_EQ(inv->inventorySpace, c.space) << c.what;
        EXPECT_EQ(inv->slots().size(), static_cast<std::size_t>(c.space)) << c.what;
    }

    run([&] { inv->updateSpace(std::vector{clothing(5)}); });
    // The scroll area's height follows the slot count: 15 * 91.5 + 210 = 1582.5.
    EXPECT_FLOAT_EQ(run([&] { return inv->inventoryContent->size().y; }), 1582.5f);
    fill(kTen);
    fill({"bread", "rope", "nails", "apple"});
    ASSERT_EQ(inv->inventoryItems.size(), 14u);
    // Capacity falls from 15 to 10 with 14 items carried, so four must go. Taking them from the
    // end keeps the first ten in place and in order.
    run([&] { inv->updateSpace({}); });
    EXPECT_EQ(droppedIds(), (std::vector<std::string>{"apple", "nails", "rope", "bread"})) << "indices 13, 12, 11, 10";
    EXPECT_EQ(carried(), kTen);
    EXPECT_EQ(inv->slots().size(), 10u);
    EXPECT_FLOAT_EQ(run([&] { return inv->inventoryContent->size().y; }), 10 * 91.5f + 210.0f);

    // Wearing a real backpack goes through the character's clothing.
    run([&] {
        // Earlier steps passed worn items to updateSpace() by hand; here the clothing change
        // itself must lead there. The result of 18 is the base of 10 plus eight from the backpack.
        player->gameObject().getComponent<ClothingManager>()->AddClothing(make("small_backpack"));
    });
    EXPECT_EQ(inv->inventorySpace, 18);
}

TEST_F(Inventory, RestoringKeepsEveryRecordTheProfileHoldsGrowingTheCapacity) {
    engine::ObjectArray records;
    for (int i = 0; i < 12; ++i) records.emplace_back(run([] { return make("apple"); })->SerializeData());
    records.emplace_back();                                                          // none: skipped
    // A record whose id is not in the catalogue: it yields no item, but the restore must carry on
    // past it.
    records.emplace_back(engine::ObjectArray{engine::Value("no_such_item"), engine::Value(5), engine::Value(), engine::Value()});
    run([&] { inv->deserializeData(records); });
    // Capacity follows the number of records, 12 apples, one empty and one unknown, and not the 12
    // items made from them.
    EXPECT_EQ(inv->inventorySpace, 14);
    EXPECT_EQ(inv->inventoryItems.size(), 12u);
    // Slot 11 lies beyond the base capacity of 10, so its view exists only because the screen
    // grew.
    EXPECT_EQ(shown(11), "Apple");
    EXPECT_EQ(inv->GetItemCount(def("apple")), 12);

    // No profile grows the screen without bound.
    game.takeErrors();
    // Five empty records more than the limit. Being empty they make no items, so the capacity
    // reached comes from the record count alone.
    engine::ObjectArray many(InventoryManager::kMaxInventorySpace + 5, engine::Value());
    run([&] { inv->deserializeData(many); });
    EXPECT_EQ(inv->inventorySpace, InventoryManager::kMaxInventorySpace);
    // The twelve apples of the first restore are gone: restoring replaces what was carried and
    // does not add to it.
    EXPECT_TRUE(inv->inventoryItems.empty());
    // One message covers all five records that did not fit, and the empty ones cause none of their
    // own.
    EXPECT_EQ(game.takeErrors().size(), 1u) << "the records left out are logged";
}

TEST_F(Inventory, MapsSwitchTheMinimapWhileAnyIsCarried) {
    // A canvas without a minimap counts as off.
    auto minimapOn = [&] { return canvas().minimap && canvas().minimap->active; };
    ASSERT_FALSE(minimapOn());
    fill({"island_map", "island_map"});
    EXPECT_TRUE(minimapOn());
    run([&] { inv->DropItem(0); });
    EXPECT_TRUE(minimapOn()) << "the second map keeps it";
    // The second map moved up to index 0 when the first was dropped.
    run([&] { inv->DropItem(0); });
    EXPECT_FALSE(minimapOn());
}

TEST_F(Inventory, TheSlotViewShowsCountsForGunsAndMagazinesAndBlocksEquippingTheUnequippable) {
    fill({"pistol_9mm", "pistol_magazine", "apple", "nails"});
    // Casting to a reference throws if the catalogue entry turns out to be another kind, so the
    // test cannot go on with a wrong type.
    const auto& gun = dynamic_cast<GunInstance&>(*inv->inventoryItems[0]);
    const auto& magazine = dynamic_cast<MagazineInstance&>(*inv->inventoryItems[1]);
    struct Case {
        int slot;
        bool count;
        std::string text;
    };
    // A gun shows its loaded rounds, a magazine words its own count, and an apple has no count box
    // at all.
    for (const Case& c : {Case{0, true, std::to_string(gun.ammo)},
                          Case{1, true, magazine.GetCountText()}, Case{2, false, ""}}) {
        const itemSlotScript& view = *inv->slots()[static_cast<std::size_t>(c.slot)];
        EXPECT_EQ(view.numberBox->gameObject().activeSelf(), c.count) << c.slot;
        if (c.count) {
            EXPECT_EQ(view.numberBox->text(), c.text) << c.slot;
        }
        EXPECT_EQ(view.icon->sprite, inv->inventoryItems[static_cast<std::size_t>(c.slot)]->item->icon);
    }
    // Confirms what the catalogue says about nails first, as the check on the button means nothing
    // otherwise.
    ASSERT_TRUE(def("nails")->unequippable);
    EXPECT_FALSE(inv->slots()[3]->equipButton->interactable());
    EXPECT_TRUE(inv->slots()[2]->equipButton->interactable());
}

TEST_F(Inventory, TheDetailsPanelDescribesEachKind) {
    // The definitions are filled in by hand, so the expected texts do not depend on the balance of
    // the catalogue.
    auto gun = std::make_shared<GunItem>();
    gun->damage = 31;
    gun->fireMode = FireMode::auto_;
    gun->magType = MagType::sniper;
    gun->maxAmmo = 7;
    gun->fireRate = 450;
    gun->accuracy = 0.75f;
    gun->recoil = 2.0f;
    auto melee = std::make_shared<MeleeItem>();
    melee->damage = 12;
    melee->type = MeleeType::sharp;
    auto clock = std::make_shared<ClockItem>();
    clock->damage = 3;
    clock->type = MeleeType::weak;
    auto mag = std::make_shared<magItem>();
    mag->maxAmmo = 30;
    auto cure = std::make_shared<MedicineItem>();
    cure->cures = true;
    cure->effectCured = EffectType::broken_bone;
    // Names an effect but leaves cures unset. The text must go by the flag, so this one describes
    // nothing.
    auto noCure = std::make_shared<MedicineItem>();
    noCure->effectCured = EffectType::fever;
    auto cloth = std::make_shared<ClothingItem>();
    cloth->armour = 40;
    cloth->storageSpace = 6;
    struct Case {
        std::shared_ptr<const Item> definition;
        std::string stats;
    };
    // Numbers are printed without trailing zeros: a recoil of 2.0 reads 2, while an accuracy of
    // 0.75 keeps its digits. A map has no figures to show, so its text is empty.
    for (const Case& c :
         {Case{gun, "damage: 31\nfire mode: auto\nammo caliber: sniper\nmag capacity: 7\nfireRate: 450\naccuracy: 0.75\n"
                    "recoil: 2"},
          Case{melee, "damage: 12\ntype: sharp"}, Case{clock, "damage: 3\ntype: weak"},
          Case{mag, "max ammo capacity: 30"}, Case{cure, "cures: broken_bone"}, Case{noCure, ""},
          Case{cloth, "protection: 40\ninventory space: 6"}, Case{std::make_shared<MapItem>(), ""}})
        EXPECT_EQ(ItemInfoArea::statsText(*c.definition), c.stats);

    fill({"radio", "apple"});
    ItemInfoArea& info = *run([] { return ItemInfoArea::instance->get(); });
    const Item& apple = *inv->inventoryItems[1]->item;
    // The apple comes before the radio, so the radio's buttons are seen hidden and then shown by
    // the same call.
    run([&] { info.UpdateInfo(inv->inventoryItems[1]); });
    EXPECT_EQ(info.title->text(), "<b>" + apple.title);
    EXPECT_EQ(info.description->text(), "<i> \"" + apple.description + "\"");
    EXPECT_EQ(info.icon->sprite, apple.icon);
    EXPECT_FALSE(info.RadioControlPanel->activeSelf());
    run([&] { info.UpdateInfo(inv->inventoryItems[0]); });
    EXPECT_TRUE(info.RadioControlPanel->activeSelf()) << "a radio shows its buttons";
    // Cleared while the radio is on display, so its buttons have to be hidden along with the text
    // and icon.
    run([&] { info.ClearInfo(); });
    EXPECT_EQ(info.title->text(), "");
    EXPECT_EQ(info.icon->sprite, info.defaultIcon);
    EXPECT_FALSE(info.RadioControlPanel->activeSelf());
}

TEST_F(Inventory, TheInventoryButtonOpensTheScreenWhereASlotOpensItsOptionsAndDropsItsItem) {
    fill({"apple", "bread"});
    // Raises the button as the controls do and gives it one frame to be read. Each call toggles
    // the screen, so the order of the calls below matters.
    auto tab = [&] {
        run([] { MobileInput::current().SetButton(MobileInput::current().inventory, true); });
        frames(1);
    };
    tab();
    ASSERT_TRUE(inv->inventoryActive);
    EXPECT_TRUE(inv->inventoryUICanvas->enabled());
    EXPECT_TRUE(uiMode());
    EXPECT_FALSE(game.interactable("CraftingTabButton")) << "no crafting yet";

    // Control names count from 1 and slots() from 0, so InventorySlot2 is slots()[1], the bread.
    ASSERT_TRUE(press("InventorySlot2"));
    EXPECT_EQ(game.label("ItemInfoTitle"), "<b>Bread");
    EXPECT_TRUE(inv->slots()[1]->optionsMenu->activeSelf());
    ASSERT_TRUE(press("InventorySlot1"));
    EXPECT_FALSE(inv->slots()[1]->optionsMenu->activeSelf()) << "one options menu at a time";
    EXPECT_TRUE(inv->slots()[0]->optionsMenu->activeSelf());
    // Every slot has a button of this name, so the second name says which slot's button is meant.
    ASSERT_TRUE(press({"DropButton", "InventorySlot1"}));
    EXPECT_EQ(droppedIds(), (std::vector<std::string>{"apple"}));
    // The dropped apple was the item on display, so its details must go with it.
    EXPECT_EQ(game.label("ItemInfoTitle"), "");

    std::vector<std::string> equipped;
    run([&] {
        inv->onItemEquip.add([&](const std::shared_ptr<ItemInstance>& item) { equipped.push_back(item->item->id); });
    });
    // The bread moved up when the apple was dropped, so the first slot now holds it.
    ASSERT_TRUE(press("InventorySlot1"));
    ASSERT_TRUE(press({"EquipButton", "InventorySlot1"}));
    EXPECT_EQ(equipped, (std::vector<std::string>{"bread"}));
    EXPECT_FALSE(inv->slots()[0]->optionsMenu->activeSelf());

    tab();
    EXPECT_FALSE(inv->inventoryActive) << "the same button closes it";
    EXPECT_FALSE(uiMode());
    // Opened again, because the close button is a second way out and needs an open screen.
    tab();
    ASSERT_TRUE(press("InventoryCloseButton"));
    EXPECT_FALSE(inv->inventoryActive);

    run([&] { player->setHealth(0); });
    // The button still works as an input; it is the inventory that must refuse to open.
    tab();
    EXPECT_FALSE(inv->inventoryActive) << "a dead character opens nothing";
}

TEST_F(Inventory, HotbarSlotsHoldOneRefEachEquipForgetLeftItemsAndSaveAsIndices) {
    fill({"apple", "bread", "rope", "nails", "kitchen_knife"});
    ASSERT_EQ(bar->hotbars.size(), 5u);
    HotbarScript& first = *bar->hotbars[0];
    HotbarScript& third = *bar->hotbars[2];
    // The knife goes to the first quick slot and then to the third. The second call has to empty
    // the first slot, icon included, since one item may not sit on two.
    run([&] {
        first.UpdateItem(inv->inventoryItems[4]);
        third.UpdateItem(inv->inventoryItems[4]);
    });
    EXPECT_EQ(first.item, nullptr) << "an item sits on one slot";
    EXPECT_EQ(first.icon->sprite, first.emptyIcon);
    EXPECT_EQ(third.icon->sprite, "icon_kitchen_knife");

    std::vector<std::string> equipped;
    run([&] {
        inv->onItemEquip.add([&](const std::shared_ptr<ItemInstance>& item) { equipped.push_back(item->item->id); });
    });
    ASSERT_TRUE(press("HotbarSlot3"));
    EXPECT_EQ(equipped, (std::vector<std::string>{"kitchen_knife"}));

    run([&] {
        first.UpdateItem(inv->inventoryItems[0]);
        bar->SaveData();
    });
    // Each entry is the item's index in the inventory and -1 stands for an empty slot: the apple
    // at 0 on the first, the knife at 4 on the third.
    EXPECT_EQ(run([] { return PlayerProfile::current().hotbar; }), (engine::IntArray{0, -1, 4, -1, -1}));

    // The knife is last in the list, so dropping it leaves the indices of the other four as they
    // were.
    run([&] { inv->DropItem(4); });
    EXPECT_EQ(third.item, nullptr) << "a dropped item leaves the hotbar with the drop's refresh";
    run([&] {
        // Written to the field directly, past UpdateItem(), to get a slot whose item is not
        // carried. Pressing it must clear the slot instead of equipping.
        bar->hotbars[1]->item = make("apple");  // an item the inventory never held
    });
    ASSERT_TRUE(press("HotbarSlot2"));
    EXPECT_EQ(bar->hotbars[1]->item, nullptr);
    EXPECT_EQ(equipped.size(), 1u) << "nothing equipped";

    // Restoring: out-of-range indices clear, extra entries are ignored.
    run([&] { bar->DeserializeData({4, 1, 0, -7, 2, 3, 3, 3}); });
    EXPECT_EQ(bar->hotbars[0]->item, nullptr);
    EXPECT_EQ(bar->hotbars[1]->item, inv->inventoryItems[1]);
    EXPECT_EQ(bar->hotbars[2]->item, inv->inventoryItems[0]);
    EXPECT_EQ(bar->hotbars[3]->item, nullptr);
    EXPECT_EQ(bar->hotbars[4]->item, inv->inventoryItems[2]);
    // Places the bread on the first slot, which takes it off the second. Slots without an entry in
    // the list are not cleared.
    run([&] { bar->DeserializeData({1}); });
    EXPECT_EQ(bar->hotbars[0]->item, inv->inventoryItems[1]);
    EXPECT_EQ(bar->hotbars[1]->item, nullptr) << "it moved: one slot per item";
    EXPECT_EQ(bar->hotbars[2]->item, inv->inventoryItems[0]) << "a shorter list leaves the rest";
}

TEST_F(Inventory, EveryCatalogueItemHasAnIcon) {
    // Goes through the live catalogue and names each item without an icon, as EXPECT lets the loop
    // run on after a failure.
    for (const auto& definition : *run([] { return &*itemsDatabase::allItems; }))
        EXPECT_FALSE(definition->icon.empty()) << definition->id;
}

}  // namespace
}  // namespace game_test
