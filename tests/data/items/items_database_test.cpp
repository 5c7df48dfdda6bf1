// itemsDatabase: strict loading of the asset files, lookups, the instance class per kind, and the
// game's own catalogue in assets/Items.
#include "data/items/items_database.h"

#include <map>
#include <regex>
#include <set>
#include <typeindex>

#include "data/items/instance_ids_manager.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/world.h"
#include "items_fixture.h"

namespace items_test {
namespace {

using ::testing::HasSubstr;

using DatabaseTest = ItemsTest;

TEST_F(DatabaseTest, EveryKindLoadsAsItsOwnClass) {
    const std::pair<const char*, std::type_index> kinds[] = {
        {"Item", typeid(Item)},
        {"WeaponItem", typeid(WeaponItem)},
        {"MeleeItem", typeid(MeleeItem)},
        {"ClockItem", typeid(ClockItem)},
        {"GunItem", typeid(GunItem)},
        {"ConsumableItem", typeid(ConsumableItem)},
        {"MedicineItem", typeid(MedicineItem)},
        {"ClothingItem", typeid(ClothingItem)},
        {"magItem", typeid(magItem)},
        {"RadioItem", typeid(RadioItem)},
        {"BookItem", typeid(BookItem)},
        {"MapItem", typeid(MapItem)},
        {"MaterialItem", typeid(MaterialItem)},
        {"CompassItem", typeid(CompassItem)},
    };
    // Kind, id and file name are the same word, so the kind can serve as the lookup key below.
    // Only GunItem gets a further field, because a gun without a fireRate is refused.
    for (const auto& [kind, type] : kinds)
        writeAsset(std::string(kind) + ".json", std::string(R"({"kind": ")") + kind + R"(", "id": ")" + kind +
                                                    R"(", "title": "T")" +
                                                    (kind == std::string_view("GunItem") ? R"(, "fireRate": 1})" : "}"));
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));
    ASSERT_EQ(itemsDatabase::allItems->size(), std::size(kinds));
    for (const auto& [kind, type] : kinds) {
        SCOPED_TRACE(kind);
        const auto item = itemsDatabase::getItemById(kind);
        ASSERT_NE(item, nullptr);
        // typeid of the dereferenced pointer gives the exact class. A cast would also accept a
        // derived class, for example a ClockItem where another melee kind was wanted.
        EXPECT_EQ(std::type_index(typeid(*item)), type);
    }
}

TEST_F(DatabaseTest, LeftOutFieldsTakeTheDefaultsOfANewDefinition) {
    // Besides kind, id and title, a gun must state its fireRate. The other fields may be left out
    // and keep the values a new object starts with.
    writeAsset("gun.json", R"({"kind": "GunItem", "id": "gun", "title": "Gun", "fireRate": 600})");
    writeAsset("shirt.json", R"({"kind": "ClothingItem", "id": "shirt", "title": "Shirt"})");
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));
    const auto& gun = dynamic_cast<const GunItem&>(*itemsDatabase::getItemById("gun"));
    EXPECT_EQ(gun.aimFov, 60);
    EXPECT_EQ(gun.maxAmmo, 0);
    EXPECT_EQ(gun.fireMode, FireMode::single);
    EXPECT_EQ(gun.description, "");
    EXPECT_FALSE(gun.unequippable);
    const auto& shirt = dynamic_cast<const ClothingItem&>(*itemsDatabase::getItemById("shirt"));
    EXPECT_EQ(shirt.renderQueue, 2450);
    EXPECT_EQ(shirt.type, ClothingType::top);
}

// Every field lands in its own member: distinct values, enumerations by name and by number.
TEST_F(DatabaseTest, EveryFieldIsReadIntoItsMember) {
    // Enumerations come in both forms here: fireMode by name and magType by number. The file says
    // "auto" while the enumerator is auto_, since auto is a keyword in C++, so names in files are
    // not always spelt like the code.
    writeAsset("gun.json", R"({"kind": "GunItem", "id": "gun", "title": "Gun", "description": "d", "icon": "i",
        "go": "g", "differentGoOnMap": true, "mapGo": "m", "animations": "a", "unequippable": true,
        "damage": 1, "useSound": "u", "shootSound": "s", "reloadSound": "r", "reloadDurationDefault": 2.5,
        "sharesReloadAnim": true, "reloadDuration": 3.5, "fireMode": "auto", "magType": 2, "maxAmmo": 4,
        "fireRate": 5, "accuracy": 6.5, "recoil": 7.5, "loudness": 8.5, "aimFov": 9, "range": 10,
        "singleShotBreakDuration": 11.5, "breakActionAudio": "b", "shotgunShot": true, "shellsCount": 12})");
    writeAsset("knife.json", R"({"kind": "ClockItem", "id": "knife", "title": "Knife", "damage": 3,
        "useAnimTime": 0.5, "sharesAnimations": true, "defaultAnimTime": 1.5, "hitAnimTime": 0.25, "type": "weak"})");
    // The negative infection is valid: unlike capacities and durations, this field may go below
    // zero.
    writeAsset("pills.json", R"({"kind": "MedicineItem", "id": "pills", "title": "Pills", "useSound": "p",
        "health": 1, "food": 2, "water": 3, "infection": -4, "hasEffect": true, "effect": "speed_boost",
        "nauseaChance": 5, "useDuration": 6.5, "cures": true, "effectCured": 6})");
    writeAsset("pack.json", R"({"kind": "ClothingItem", "id": "pack", "title": "Pack", "type": "backpack",
        "hasStorage": true, "storageSpace": 8, "armour": 2, "renderQueue": 3000, "mat": "mt", "texture": "tx"})");
    writeAsset("clip.json", R"({"kind": "magItem", "id": "clip", "title": "Clip", "type": "shotgun",
        "minAmmo": 3, "maxAmmo": 9})");
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));

    const auto& gun = dynamic_cast<const GunItem&>(*itemsDatabase::getItemById("gun"));
    // tie makes a tuple of references, which is compared member by member with the expected
    // values. As neighbouring fields hold different values, two members swapped in the loader
    // would show up here.
    EXPECT_EQ(std::tie(gun.title, gun.description, gun.icon, gun.go, gun.mapGo, gun.animations),
              std::make_tuple("Gun", "d", "i", "g", "m", "a"));
    EXPECT_TRUE(gun.differentGoOnMap);
    EXPECT_TRUE(gun.unequippable);
    EXPECT_EQ(gun.damage, 1);
    EXPECT_EQ(std::tie(gun.useSound, gun.shootSound, gun.reloadSound, gun.breakActionAudio),
              std::make_tuple("u", "s", "r", "b"));
    // The fractions in these files, such as 2.5 and 0.25, are exact in binary, so comparing floats
    // for equality is sound.
    EXPECT_EQ(gun.reloadDurationDefault, 2.5f);
    EXPECT_TRUE(gun.sharesReloadAnim);
    EXPECT_EQ(gun.reloadDuration, 3.5f);
    EXPECT_EQ(gun.fireMode, FireMode::auto_);
    // The file gave the number 2, so the order of the enumerators is part of the file format.
    // Inserting one before sniper would change what existing files mean.
    EXPECT_EQ(gun.magType, MagType::sniper);
    EXPECT_EQ(std::tie(gun.maxAmmo, gun.fireRate, gun.aimFov, gun.range, gun.shellsCount),
              std::make_tuple(4, 5, 9, 10, 12));
    EXPECT_EQ(std::tie(gun.accuracy, gun.recoil, gun.loudness, gun.singleShotBreakDuration),
              std::make_tuple(6.5f, 7.5f, 8.5f, 11.5f));
    EXPECT_TRUE(gun.shotgunShot);

    const auto& knife = dynamic_cast<const ClockItem&>(*itemsDatabase::getItemById("knife"));
    EXPECT_EQ(knife.damage, 3);
    EXPECT_EQ(std::tie(knife.useAnimTime, knife.defaultAnimTime, knife.hitAnimTime), std::make_tuple(0.5f, 1.5f, 0.25f));
    EXPECT_TRUE(knife.sharesAnimations);
    EXPECT_EQ(knife.type, MeleeType::weak);

    const auto& pills = dynamic_cast<const MedicineItem&>(*itemsDatabase::getItemById("pills"));
    EXPECT_EQ(pills.useSound, "p");
    EXPECT_EQ(std::tie(pills.health, pills.food, pills.water, pills.infection, pills.nauseaChance),
              std::make_tuple(1, 2, 3, -4, 5));
    EXPECT_TRUE(pills.hasEffect);
    EXPECT_EQ(pills.effect, EffectType::speed_boost);
    EXPECT_EQ(pills.useDuration, 6.5f);
    EXPECT_TRUE(pills.cures);
    // Read from the number 6, while the effect above was read by its name.
    EXPECT_EQ(pills.effectCured, EffectType::broken_bone);

    const auto& pack = dynamic_cast<const ClothingItem&>(*itemsDatabase::getItemById("pack"));
    EXPECT_EQ(pack.type, ClothingType::backpack);
    EXPECT_TRUE(pack.hasStorage);
    EXPECT_EQ(std::tie(pack.storageSpace, pack.armour, pack.renderQueue), std::make_tuple(8, 2, 3000));
    EXPECT_EQ(std::tie(pack.mat, pack.texture), std::make_tuple("mt", "tx"));

    const auto& clip = dynamic_cast<const magItem&>(*itemsDatabase::getItemById("clip"));
    // The key "type" means something different per kind: MagType here, ClothingType for the pack
    // and MeleeType for the knife. Each kind has to read it with its own enumeration.
    EXPECT_EQ(clip.type, MagType::shotgun);
    EXPECT_EQ(std::tie(clip.minAmmo, clip.maxAmmo), std::make_tuple(3, 9));
}

struct BadAsset {
    const char* json;
    // Compared together with its quotation marks, so it must be the key exactly as it is spelt in
    // the JSON.
    const char* field;  // named in the error, beside the file
};

// Unknown keys are errors, so the misspelt "damgae" is reported instead of leaving the damage at
// its default. The same goes for a key that belongs to another kind, such as "damage" on a
// MaterialItem.
TEST_F(DatabaseTest, ABadFileIsSkippedWithAnErrorNamingFileAndField) {
    // The large integers sit at the edges of the types: 18446744073709551615 would turn into -1 if
    // narrowed, and 2147483648 and -2147483649 are one step outside 32 bits. 1e39 is beyond the
    // largest float, about 3.4e38. Some fields depend on others: sharesReloadAnim needs a
    // reloadDuration, shotgunShot needs a shellsCount, and sharesAnimations needs both useAnimTime
    // and defaultAnimTime.
    const BadAsset cases[] = {
        {R"({"kind": "LaserItem", "id": "bad", "title": "Bad"})", "kind"},
        {R"({"id": "bad", "title": "Bad"})", "kind"},
        {R"({"kind": "Item", "title": "Bad"})", "id"},
        {R"({"kind": "Item", "id": "bad"})", "title"},
        {R"({"kind": "Item", "id": 5, "title": "Bad"})", "id"},
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": "ten"})", "damage"},
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": 1.5})", "damage"},
        {R"({"kind": "Item", "id": "bad", "title": "Bad", "unequippable": 1})", "unequippable"},
        {R"({"kind": "MeleeItem", "id": "bad", "title": "Bad", "damgae": 3})", "damgae"},
        {R"({"kind": "MaterialItem", "id": "bad", "title": "Bad", "damage": 3})", "damage"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireMode": "burst"})", "fireMode"},
        {R"({"kind": "ClothingItem", "id": "bad", "title": "Bad", "type": 6})", "type"},
        {R"({"kind": "ConsumableItem", "id": "bad", "title": "Bad", "effect": "Fever"})", "effect"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 600, "maxAmmo": -1})", "maxAmmo"},
        {R"({"kind": "magItem", "id": "bad", "title": "Bad", "minAmmo": -1, "maxAmmo": 5})", "minAmmo"},
        {R"({"kind": "magItem", "id": "bad", "title": "Bad", "minAmmo": 10, "maxAmmo": 5})", "maxAmmo"},
        // Numbers beyond what the field holds are refused, never wrapped or converted blindly.
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": 18446744073709551615})", "damage"},
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": 9223372036854775808})", "damage"},
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": 2147483648})", "damage"},
        {R"({"kind": "WeaponItem", "id": "bad", "title": "Bad", "damage": -2147483649})", "damage"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 600, "accuracy": 1e39})", "accuracy"},
        // Values a later step divides by or counts with.
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad"})", "fireRate"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": -60})", "fireRate"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "sharesReloadAnim": true})", "reloadDuration"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "reloadDuration": -1})", "reloadDuration"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "reloadDurationDefault": -1})",
         "reloadDurationDefault"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "singleShotBreakDuration": -0.5})",
         "singleShotBreakDuration"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "shotgunShot": true})", "shellsCount"},
        {R"({"kind": "GunItem", "id": "bad", "title": "Bad", "fireRate": 60, "shellsCount": -2})", "shellsCount"},
        {R"({"kind": "MeleeItem", "id": "bad", "title": "Bad", "sharesAnimations": true, "defaultAnimTime": 1})",
         "useAnimTime"},
        {R"({"kind": "MeleeItem", "id": "bad", "title": "Bad", "sharesAnimations": true, "useAnimTime": 1})",
         "defaultAnimTime"},
        {R"({"kind": "MeleeItem", "id": "bad", "title": "Bad", "hitAnimTime": -1})", "hitAnimTime"},
        {R"({"kind": "ConsumableItem", "id": "bad", "title": "Bad", "useDuration": -3})", "useDuration"},
        {R"({"kind": "ClothingItem", "id": "bad", "title": "Bad", "storageSpace": -4})", "storageSpace"},
    };
    for (const BadAsset& c : cases) {
        SCOPED_TRACE(c.json);
        // Clears what the previous case wrote, so the folder holds exactly one good and one bad
        // file each time.
        std::filesystem::remove_all(assets.path() / "Items");
        writeAsset("a_good.json", R"({"kind": "MaterialItem", "id": "good", "title": "Good"})");
        writeAsset("b_bad.json", c.json);
        const engine::Status status = itemsDatabase::loadItems(assets.path());
        // A single bad file makes the whole status a failure, although the good definitions are
        // loaded. Callers cannot take a failed status to mean an empty list.
        ASSERT_FALSE(status);
        EXPECT_THAT(status.error(), HasSubstr("b_bad.json"));
        // The quotation marks keep "reloadDuration" from matching inside "reloadDurationDefault",
        // and "id" from matching inside an ordinary word such as "invalid".
        EXPECT_THAT(status.error(), HasSubstr(std::string("\"") + c.field + "\""));
        // Only the good item may be in the list: a definition that failed halfway through its
        // fields must not be added.
        ASSERT_EQ(itemsDatabase::allItems->size(), 1u);
        EXPECT_NE(itemsDatabase::getItemById("good"), nullptr);
    }
}

TEST_F(DatabaseTest, AFileThatIsNotJsonIsReportedAndSkipped) {
    // The text breaks off after the key, so the parser itself fails before any field can be
    // checked. That failure too has to stay within the one file and become part of the status.
    writeAsset("broken.json", R"({"kind": "Item", "id": )");
    writeAsset("fine.json", R"({"kind": "Item", "id": "fine", "title": "Fine"})");
    const engine::Status status = itemsDatabase::loadItems(assets.path());
    ASSERT_FALSE(status);
    EXPECT_THAT(status.error(), HasSubstr("broken.json"));
    EXPECT_EQ(itemsDatabase::allItems->size(), 1u);
}

TEST_F(DatabaseTest, ADuplicateIdIsReportedAndTheFirstIsFound) {
    writeAsset("a.json", R"({"kind": "Item", "id": "axe", "title": "First"})");
    writeAsset("b.json", R"({"kind": "Item", "id": "axe", "title": "Second"})");
    std::vector<std::string> logged;
    // Collects only messages of type Error, so that other log output cannot disturb the count
    // below.
    device.log().messageReceived.add([&](const std::string& message, const std::string&, engine::LogType type) {
        if (type == engine::LogType::Error) logged.push_back(message);
    });
    const engine::Status status = itemsDatabase::loadItems(assets.path());
    ASSERT_FALSE(status);
    ASSERT_EQ(logged.size(), 1u);
    // The problem is logged once and returned with the same text, so a caller that logs the status
    // as well would report it twice.
    EXPECT_EQ(logged[0], status.error());
    // Both files are named, since either of them may be the one whose id has to change.
    EXPECT_THAT(status.error(), HasSubstr("b.json"));
    EXPECT_THAT(status.error(), HasSubstr("a.json"));
    // The second definition stays in the list although lookup by id does not reach it. The size of
    // allItems can therefore be larger than the number of ids that can be found. Which one counts
    // as first follows the file names, a.json before b.json.
    EXPECT_EQ(itemsDatabase::allItems->size(), 2u);
    EXPECT_EQ(itemsDatabase::getItemById("axe")->title, "First");
}

TEST_F(DatabaseTest, LookupIsExactAndFindsNothingBeforeTheFirstLoad) {
    // Before the first load the list is empty, and a lookup then gives null like that of any
    // unknown id.
    EXPECT_EQ(itemsDatabase::getItemById("axe"), nullptr);
    writeAsset("axe.json", R"({"kind": "Item", "id": "axe", "title": "Axe"})");
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));
    EXPECT_NE(itemsDatabase::getItemById("axe"), nullptr);
    // Neither case, a trailing space nor a shortened id is forgiven, and the empty id finds
    // nothing.
    for (const char* other : {"Axe", "AXE", "axe ", "ax", ""}) EXPECT_EQ(itemsDatabase::getItemById(other), nullptr) << other;
}

TEST_F(DatabaseTest, AReloadReplacesTheListAndOlderInstancesKeepTheirDefinition) {
    writeAsset("axe.json", R"({"kind": "Item", "id": "axe", "title": "Old"})");
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));
    const auto old = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("axe"));
    // The same file name overwrites the first version, so the folder still holds one file and the
    // reload meets no duplicate.
    writeAsset("axe.json", R"({"kind": "Item", "id": "axe", "title": "New"})");
    ASSERT_TRUE(itemsDatabase::loadItems(assets.path()));
    // A reload that appended to the list would give 2 here, and the lookup would go on finding the
    // old definition.
    EXPECT_EQ(itemsDatabase::allItems->size(), 1u);
    EXPECT_EQ(itemsDatabase::getItemById("axe")->title, "New");
    // The instance shares ownership of its definition, so the old object outlives the list it came
    // from. After a reload, two instances with the same item id can thus have different
    // definitions, and comparing item pointers tells them apart.
    EXPECT_EQ(old->item->title, "Old");
}

// A gun class that the loader has no kind for. It shows that the instance class is chosen by what
// the definition derives from, not by its exact type.
struct SawedOff : GunItem {};

TEST_F(DatabaseTest, EachKindGetsTheInstanceClassThatFitsIt) {
    // A kind without rounds falls back to the plain ItemInstance, and so does a null definition.
    const std::pair<std::shared_ptr<const Item>, std::type_index> cases[] = {
        {gun("gun", 10), typeid(GunInstance)},
        {define<SawedOff>("sawed_off"), typeid(GunInstance)},
        {magazine("clip", 1, 5), typeid(MagazineInstance)},
        {define<ConsumableItem>("beans"), typeid(ItemInstance)},
        {define<MeleeItem>("bat"), typeid(ItemInstance)},
        {nullptr, typeid(ItemInstance)},
    };
    std::int32_t expectedId = 0;
    for (const auto& [definition, type] : cases) {
        SCOPED_TRACE(definition ? definition->id : "none");
        const auto made = itemsDatabase::ConstructItemInstance(definition);
        EXPECT_EQ(std::type_index(typeid(*made)), type);
        EXPECT_EQ(made->item, definition);
        // The counter starts at zero for the test and each construction draws exactly one id, the
        // one for the null definition included. The ids therefore run from 1 to 6 in the order of
        // the table.
        EXPECT_EQ(made->instanceId, ++expectedId);
    }
}

// The game's catalogue: everything loads, ids are stable names, and every kind the game needs is there.
class CatalogueTest : public ItemsTest {
protected:
    void SetUp() override {
        // Without an argument the loader reads the game's own assets. A fatal failure in SetUp
        // makes GoogleTest skip the test body, so the tests below can rely on a complete list.
        const engine::Status status = itemsDatabase::loadItems();
        ASSERT_TRUE(status) << status.error();
    }
    // Collects by cast, so classes derived from T are included: asking for ConsumableItem also
    // returns each MedicineItem. The results share ownership with the list and follow its order.
    template <typename T>
    static std::vector<std::shared_ptr<const T>> all() {
        std::vector<std::shared_ptr<const T>> out;
        for (const auto& item : itemsDatabase::allItems.get())
            if (auto typed = std::dynamic_pointer_cast<const T>(item)) out.push_back(typed);
        return out;
    }
};

// Uses the plain fixture rather than CatalogueTest, whose SetUp would already have filled the
// list. Here it starts empty, so finding the bat proves that adding the component did the loading.
TEST_F(ItemsTest, CreatingTheComponentInASceneLoadsTheCatalogue) {
    ASSERT_TRUE(itemsDatabase::allItems->empty());
    device.world().createObject("items").addComponent<itemsDatabase>();
    EXPECT_NE(itemsDatabase::getItemById("baseball_bat"), nullptr);
}

TEST_F(CatalogueTest, EveryFileLoadsUnderItsOwnUniqueId) {
    const auto& items = itemsDatabase::allItems.get();
    // The bounds are part of the test: a catalogue that grows past 70 items fails until they are
    // moved.
    EXPECT_GE(items.size(), 50u);
    EXPECT_LE(items.size(), 70u);
    // An id starts with a lower-case letter, and single underscores join its parts. "baseball_bat"
    // fits, while "Axe", "axe_" and "a__b" do not. Saved records find their item by this text, so
    // renaming an id makes older records read as null.
    const std::regex idForm("[a-z][a-z0-9]*(_[a-z0-9]+)*");
    std::set<std::string> ids;
    for (const auto& item : items) {
        SCOPED_TRACE(item->id);
        EXPECT_TRUE(std::regex_match(item->id, idForm));
        EXPECT_TRUE(ids.insert(item->id).second) << "duplicate id";
        EXPECT_FALSE(item->title.empty());
        // Each definition must lie in a file named after its id, so baseball_bat belongs in
        // baseball_bat.json. The loader itself does not ask for this, as other tests load an id
        // "axe" from a.json.
        EXPECT_TRUE(std::filesystem::exists(engine::assetsRoot() / "Items" / (item->id + ".json")));
    }
    // Every item has a file of its own by the check above, so equal counts mean that no JSON file
    // is left over without a definition.
    EXPECT_EQ(engine::files::listDirectory(engine::assetsRoot() / "Items", ".json").size(), items.size());
}

TEST_F(CatalogueTest, EveryDefinitionMakesAnInstanceThatSurvivesItsRecord) {
    for (const auto& item : itemsDatabase::allItems.get()) {
        SCOPED_TRACE(item->id);
        const auto made = itemsDatabase::ConstructItemInstance(item);
        const auto back = itemsDatabase::deserializeData(made->SerializeData());
        ASSERT_NE(back, nullptr);
        // Compares pointers: the id in the record has to lead back to the very definition the
        // instance was made from.
        EXPECT_EQ(back->item, item);
        EXPECT_EQ(back->instanceId, made->instanceId);
        // Guns and magazines start with random rounds, so this compares the value drawn in this
        // run. It would fail if a new item could hold more rounds than the reader lets through.
        EXPECT_EQ(back->GetExtraData(), made->GetExtraData());
    }
}

TEST_F(CatalogueTest, CoversEveryKindTheGameNeeds) {
    std::set<MeleeType> meleeTypes;
    for (const auto& m : all<MeleeItem>()) meleeTypes.insert(m->type);
    // The set holds each type once, so its size counts the different types and not the weapons. A
    // type added to the enumeration does not fail this check until a weapon uses it.
    EXPECT_EQ(meleeTypes.size(), 3u) << "a melee weapon of each type";
    EXPECT_FALSE(all<ClockItem>().empty());

    std::set<FireMode> fireModes;
    std::set<MagType> gunMags;
    bool shotgunWithPellets = false, breakActionSingleShot = false;
    for (const auto& g : all<GunItem>()) {
        fireModes.insert(g->fireMode);
        gunMags.insert(g->magType);
        // Both conditions must hold for the same gun, and one such gun anywhere in the list is
        // enough, as the flag stays true once set.
        shotgunWithPellets |= g->shotgunShot && g->shellsCount > 1;
        // The break duration alone would not do: the gun must also fire single shots and hold
        // exactly one round.
        breakActionSingleShot |= g->fireMode == FireMode::single && g->singleShotBreakDuration > 0 && g->maxAmmo == 1;
        EXPECT_GT(g->fireRate, 0) << g->id;
    }
    EXPECT_EQ(fireModes.size(), 3u);
    EXPECT_EQ(gunMags.size(), 4u);
    EXPECT_TRUE(shotgunWithPellets);
    EXPECT_TRUE(breakActionSingleShot);

    std::set<MagType> magazines;
    for (const auto& m : all<magItem>()) magazines.insert(m->type);
    // Comparing whole sets works in both directions, so a magazine type without a gun fails just
    // like a gun type without a magazine.
    EXPECT_EQ(magazines, gunMags) << "a magazine for every gun and a gun for every magazine";

    bool food = false, drink = false, speedBoost = false;
    for (const auto& c : all<ConsumableItem>()) {
        // MedicineItem derives from ConsumableItem and is in this list too. Without the skip, a
        // medicine that restores some food or water could hide that no real food or drink exists.
        if (dynamic_cast<const MedicineItem*>(c.get())) continue;
        food |= c->food > 0;
        drink |= c->water > 0;
        // The effect member has a value even when the item has none, so it counts only together
        // with hasEffect.
        speedBoost |= c->hasEffect && c->effect == EffectType::speed_boost;
    }
    EXPECT_TRUE(food);
    EXPECT_TRUE(drink);
    EXPECT_TRUE(speedBoost);
    std::set<EffectType> cured;
    for (const auto& m : all<MedicineItem>())
        if (m->cures) cured.insert(m->effectCured);
    // The sets must be equal, so each of the four effects needs a cure and a medicine that cures
    // anything else fails. speed_boost is left out, which means no medicine may cure it.
    EXPECT_EQ(cured, (std::set<EffectType>{EffectType::nausea, EffectType::fever, EffectType::virus,
                                           EffectType::broken_bone}));

    std::set<ClothingType> armouredSlots;
    std::set<ClothingType> storageSlots;
    for (const auto& c : all<ClothingItem>()) {
        if (c->armour > 0) armouredSlots.insert(c->type);
        // The flag and the space are separate fields, and the loader accepts the flag with no
        // space given. Such an item would store nothing, so it does not count here.
        if (c->hasStorage && c->storageSpace > 0) storageSlots.insert(c->type);
        EXPECT_FALSE(c->unequippable) << c->id << ": clothing is worn through equipping";
    }
    // Six different clothing types need at least one armoured piece each. More armour for a slot
    // already in the set does not raise the count.
    EXPECT_EQ(armouredSlots.size(), 6u);
    EXPECT_TRUE(storageSlots.contains(ClothingType::backpack));
    EXPECT_TRUE(storageSlots.contains(ClothingType::vest));

    EXPECT_FALSE(all<RadioItem>().empty());
    EXPECT_FALSE(all<BookItem>().empty());
    EXPECT_FALSE(all<MapItem>().empty());
    EXPECT_FALSE(all<CompassItem>().empty());
    EXPECT_FALSE(all<MaterialItem>().empty());
}

}  // namespace
}  // namespace items_test
