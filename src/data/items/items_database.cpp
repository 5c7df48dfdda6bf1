// itemsDatabase and the asset form of item definitions: one JSON file per definition, read
// strictly by kind. The format is written down in assets/Items/README.md.
#include "data/items/items_database.h"

#include <map>
#include <string>

#include "engine/log.h"

namespace {

using engine::AssetReader;

// Index = the enumeration's number.
constexpr std::string_view kClothingTypes[] = {"top", "bottom", "head", "vest", "backpack", "shoes"};
constexpr std::string_view kFireModes[] = {"single", "semi", "auto"};
constexpr std::string_view kMagTypes[] = {"pistol", "rifle", "sniper", "shotgun"};
constexpr std::string_view kMeleeTypes[] = {"blunt", "sharp", "weak"};

// Fields that a later step divides by or counts with hold a value their meaning allows.
void atLeastZero(AssetReader& r, std::string_view field, float value) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused as well.
    if (!(value >= 0.0f)) r.fail(field, "must not be negative");
}
void aboveZero(AssetReader& r, std::string_view field, float value) {
    if (!(value > 0.0f)) r.fail(field, "must be above 0");
}

// Each kind reads its base's fields, then its own. Only id and title are required; every other
// field falls back to the value a new definition starts with.
void read(AssetReader& r, Item& item) {
    item.id = r.text("id");
    item.title = r.text("title");
    item.description = r.text("description", item.description);
    item.icon = r.text("icon", item.icon);
    item.go = r.text("go", item.go);
    item.differentGoOnMap = r.flag("differentGoOnMap", item.differentGoOnMap);
    item.mapGo = r.text("mapGo", item.mapGo);
    item.animations = r.text("animations", item.animations);
    item.unequippable = r.flag("unequippable", item.unequippable);
}

void read(AssetReader& r, WeaponItem& weapon) {
    // The cast selects the base's overload. Without it the call would resolve to this same
    // function and recurse without end.
    read(r, static_cast<Item&>(weapon));
    weapon.damage = r.integer("damage", weapon.damage);
    weapon.useSound = r.text("useSound", weapon.useSound);
}

void read(AssetReader& r, MeleeItem& melee) {
    read(r, static_cast<WeaponItem&>(melee));
    melee.useAnimTime = r.number("useAnimTime", melee.useAnimTime);
    melee.sharesAnimations = r.flag("sharesAnimations", melee.sharesAnimations);
    melee.defaultAnimTime = r.number("defaultAnimTime", melee.defaultAnimTime);
    melee.hitAnimTime = r.number("hitAnimTime", melee.hitAnimTime);
    melee.type = r.enumeration("type", kMeleeTypes, melee.type);
    // A swing that shares the animation plays at defaultAnimTime / useAnimTime and waits hitAnimTime
    // divided by that speed.
    const auto swingTime = melee.sharesAnimations ? aboveZero : atLeastZero;
    // With a shared animation both times must be above 0, since the speed is their quotient and is
    // itself a divisor. A defaultAnimTime of 1.0 and a useAnimTime of 0.5 give speed 2, so a
    // hitAnimTime of 0.4 waits 0.2 seconds.
    swingTime(r, "useAnimTime", melee.useAnimTime);
    swingTime(r, "defaultAnimTime", melee.defaultAnimTime);
    // Only ever divided, never a divisor, so 0 is allowed in both cases.
    atLeastZero(r, "hitAnimTime", melee.hitAnimTime);
}

void read(AssetReader& r, GunItem& gun) {
    read(r, static_cast<WeaponItem&>(gun));
    gun.shootSound = r.text("shootSound", gun.shootSound);
    gun.reloadSound = r.text("reloadSound", gun.reloadSound);
    gun.reloadDurationDefault = r.number("reloadDurationDefault", gun.reloadDurationDefault);
    gun.sharesReloadAnim = r.flag("sharesReloadAnim", gun.sharesReloadAnim);
    gun.reloadDuration = r.number("reloadDuration", gun.reloadDuration);
    gun.fireMode = r.enumeration("fireMode", kFireModes, gun.fireMode);
    gun.magType = r.enumeration("magType", kMagTypes, gun.magType);
    gun.maxAmmo = r.integer("maxAmmo", gun.maxAmmo);
    // Rounds are kept within 0..maxAmmo, which needs a capacity that is not negative.
    if (gun.maxAmmo < 0) r.fail("maxAmmo", "must not be negative");
    // A fireRate of 600 gives 0.1 seconds between shots, by the formula below; 0 would divide by
    // zero, which is why it is refused even for guns that fire single shots.
    gun.fireRate = r.integer("fireRate", gun.fireRate);
    gun.accuracy = r.number("accuracy", gun.accuracy);
    gun.recoil = r.number("recoil", gun.recoil);
    gun.loudness = r.number("loudness", gun.loudness);
    gun.aimFov = r.integer("aimFov", gun.aimFov);
    gun.range = r.integer("range", gun.range);
    gun.singleShotBreakDuration = r.number("singleShotBreakDuration", gun.singleShotBreakDuration);
    gun.breakActionAudio = r.text("breakActionAudio", gun.breakActionAudio);
    gun.shotgunShot = r.flag("shotgunShot", gun.shotgunShot);
    gun.shellsCount = r.integer("shellsCount", gun.shellsCount);
    // The gun waits 60 / fireRate seconds between shots; a shared reload animation plays at
    // reloadDurationDefault / reloadDuration; a shotgun spreads its pellets by 0.48 / shellsCount.
    aboveZero(r, "fireRate", static_cast<float>(gun.fireRate));
    (gun.sharesReloadAnim ? aboveZero : atLeastZero)(r, "reloadDuration", gun.reloadDuration);
    atLeastZero(r, "reloadDurationDefault", gun.reloadDurationDefault);
    atLeastZero(r, "singleShotBreakDuration", gun.singleShotBreakDuration);
    (gun.shotgunShot ? aboveZero : atLeastZero)(r, "shellsCount", static_cast<float>(gun.shellsCount));
}

void read(AssetReader& r, ConsumableItem& consumable) {
    read(r, static_cast<Item&>(consumable));
    consumable.useSound = r.text("useSound", consumable.useSound);
    consumable.health = r.integer("health", consumable.health);
    consumable.food = r.integer("food", consumable.food);
    consumable.water = r.integer("water", consumable.water);
    consumable.infection = r.integer("infection", consumable.infection);
    consumable.hasEffect = r.flag("hasEffect", consumable.hasEffect);
    // Read and checked against the names even when hasEffect is false.
    consumable.effect = r.enumeration("effect", kEffectTypeNames, consumable.effect);
    consumable.nauseaChance = r.integer("nauseaChance", consumable.nauseaChance);
    consumable.useDuration = r.number("useDuration", consumable.useDuration);
    atLeastZero(r, "useDuration", consumable.useDuration);
}

void read(AssetReader& r, MedicineItem& medicine) {
    read(r, static_cast<ConsumableItem&>(medicine));
    medicine.cures = r.flag("cures", medicine.cures);
    medicine.effectCured = r.enumeration("effectCured", kEffectTypeNames, medicine.effectCured);
}

void read(AssetReader& r, ClothingItem& clothing) {
    read(r, static_cast<Item&>(clothing));
    // The field name "type" is shared by melee weapons, clothing and magazines, but each kind
    // reads it against its own name table.
    clothing.type = r.enumeration("type", kClothingTypes, clothing.type);
    clothing.hasStorage = r.flag("hasStorage", clothing.hasStorage);
    clothing.storageSpace = r.integer("storageSpace", clothing.storageSpace);
    // The cast only serves the helper's float parameter; rounding a large integer does not change
    // its sign.
    atLeastZero(r, "storageSpace", static_cast<float>(clothing.storageSpace));
    clothing.armour = r.integer("armour", clothing.armour);
    clothing.renderQueue = r.integer("renderQueue", clothing.renderQueue);
    clothing.mat = r.text("mat", clothing.mat);
    clothing.texture = r.text("texture", clothing.texture);
}

void read(AssetReader& r, magItem& mag) {
    read(r, static_cast<Item&>(mag));
    mag.type = r.enumeration("type", kMagTypes, mag.type);
    mag.minAmmo = r.integer("minAmmo", mag.minAmmo);
    mag.maxAmmo = r.integer("maxAmmo", mag.maxAmmo);
    // A new magazine's fill lies in minAmmo..maxAmmo and read rounds in 0..maxAmmo.
    if (mag.minAmmo < 0) r.fail("minAmmo", "must not be negative");
    // Together with the check above this also keeps maxAmmo from being negative. 10 and 30 pass,
    // 30 and 10 do not, and equal bounds are allowed and give a fixed fill.
    if (mag.maxAmmo < mag.minAmmo) r.fail("maxAmmo", "must not be less than minAmmo");
}

// The file each loaded definition came from, for naming both files of a duplicate id.
using SourceFiles = std::map<const Item*, std::string>;

template <typename T>
engine::AssetKinds<Item>::Factory factory(SourceFiles& sources) {
    // The map is captured by reference, so a factory must not outlive it; loadItems keeps the map
    // on its stack for the whole load.
    return [&sources](AssetReader& r) -> std::shared_ptr<Item> {
        auto item = std::make_shared<T>();
        // Overload resolution picks the reader of T or, for a kind without its own, that of its
        // nearest base. A new kind with extra fields therefore needs its own overload, or only the
        // base's fields are read.
        read(r, *item);
        // Keyed by the object's address, which stays the same when the shared pointer is moved or
        // converted later.
        sources[item.get()] = r.fileName();
        return item;
    };
}

// Maps the kind name used by an asset to the class built for it. A new item class has to be added
// here before files can use it.
engine::AssetKinds<Item> itemKinds(SourceFiles& sources) {
    return {{
        {"Item", factory<Item>(sources)},
        {"WeaponItem", factory<WeaponItem>(sources)},
        {"MeleeItem", factory<MeleeItem>(sources)},
        {"ClockItem", factory<ClockItem>(sources)},
        {"GunItem", factory<GunItem>(sources)},
        {"ConsumableItem", factory<ConsumableItem>(sources)},
        {"MedicineItem", factory<MedicineItem>(sources)},
        {"ClothingItem", factory<ClothingItem>(sources)},
        {"magItem", factory<magItem>(sources)},
        {"RadioItem", factory<RadioItem>(sources)},
        {"BookItem", factory<BookItem>(sources)},
        {"MapItem", factory<MapItem>(sources)},
        {"MaterialItem", factory<MaterialItem>(sources)},
        {"CompassItem", factory<CompassItem>(sources)},
    }};
}

}  // namespace

// Reads all files first, then looks for duplicate ids, then replaces the catalogue, and reports
// last. Problems from reading and from duplicates gather in one list, so a single bad file does
// not hide the others.
engine::Status itemsDatabase::loadItems(const std::filesystem::path& root) {
    SourceFiles sources;
    std::vector<std::string> problems;
    auto loaded = engine::loadAll<Item>("Items", itemKinds(sources), problems, root);

    std::map<std::string, std::string, std::less<>> firstFileOfId;
    std::vector<std::shared_ptr<const Item>> items;
    items.reserve(loaded.size());
    for (auto& item : loaded) {
        // Looked up before the item is moved below; afterwards the pointer would be null and the
        // lookup would add an empty file name.
        const std::string& file = sources[item.get()];
        // emplace leaves an existing entry untouched, so the first file keeps the id. If a.json
        // and b.json both use "axe", the message is about b.json and points to a.json, and a third
        // file would point to a.json too.
        const auto [first, fresh] = firstFileOfId.emplace(item->id, file);
        if (!fresh)
            problems.push_back(file + ": field \"id\": \"" + item->id + "\" is already the id of " + first->second +
                               ", which is the definition found");
        items.push_back(std::move(item));
    }
    // Done whether or not there were problems, so the definitions that loaded are usable even when
    // a failure is returned. The order is kept, which getItemById relies on to find the first of
    // two equal ids.
    allItems = std::move(items);

    if (problems.empty()) return engine::Status::success();
    std::string all;
    for (const std::string& problem : problems) {
        engine::logError(problem);
        all += (all.empty() ? "" : "\n") + problem;
    }
    return engine::Status::failure(all);
}

// The status can be dropped because loadItems has already logged each problem.
void itemsDatabase::awake() { (void)loadItems(); }

std::shared_ptr<const Item> itemsDatabase::getItemById(std::string_view id) {
    // A linear scan in load order, so the first duplicate wins. It runs once for each record that
    // names an id, so its cost grows with both lists.
    for (const auto& item : allItems.get())
        if (item->id == id) return item;
    return nullptr;
}

std::shared_ptr<ItemInstance> itemsDatabase::ConstructItemInstance(std::shared_ptr<const Item> definition) {
    // The cast gives null for a null definition as well as for another kind, so both fall through
    // to the plain instance at the end.
    if (auto gun = std::dynamic_pointer_cast<const GunItem>(definition))
        return std::shared_ptr<ItemInstance>(new GunInstance(std::move(gun)));
    if (auto mag = std::dynamic_pointer_cast<const magItem>(definition))
        return std::shared_ptr<ItemInstance>(new MagazineInstance(std::move(mag)));
    // The constructors are not public and are reached through friendship, which std::make_shared
    // does not share; hence the plain new. An instance made from null can exist but SerializeData
    // refuses to write it.
    return std::shared_ptr<ItemInstance>(new ItemInstance(std::move(definition)));
}

namespace {

// The definition a record names; null when element 0 is none or names no definition.
std::shared_ptr<const Item> definitionOf(const engine::ObjectArray& record) {
    // Must come before element 0 is touched.
    if (record.empty()) throw ItemDataError("item record is empty");
    const engine::Value& id = record[0];
    // None is a valid way to say "no item" and gives null, while a value of the wrong kind throws.
    // Callers treat the two differently.
    if (id.isNone()) return nullptr;
    const std::string* text = id.getIf<std::string>();
    if (!text)
        throw ItemDataError(std::string("item record: element 0 (item id) is ") + engine::Value::kindName(id.kind()) +
                            ", not text");
    return itemsDatabase::getItemById(*text);
}

// Returns a reference into the given value, so the value must outlive its use.
const engine::ObjectArray& recordArray(const engine::Value& record) {
    if (record.isNone()) throw ItemDataError("item record is absent");
    const engine::ObjectArray* array = record.getIf<engine::ObjectArray>();
    if (!array)
        throw ItemDataError(std::string("item record is ") + engine::Value::kindName(record.kind()) +
                            ", not an object array");
    return *array;
}

}  // namespace

std::shared_ptr<ItemInstance> itemsDatabase::deserializeData(const engine::ObjectArray& record) {
    auto definition = definitionOf(record);
    // Leaves before anything is constructed, which is what keeps an unknown id from using up an
    // instance id.
    if (!definition) return nullptr;
    auto instance = ConstructItemInstance(std::move(definition));
    // Replaces the id and random fill that construction has just set. If it throws, the half-read
    // instance is released here and never reaches the caller, though the id it drew stays spent.
    instance->ReadRecord(record);
    return instance;
}

std::shared_ptr<ItemInstance> itemsDatabase::deserializeData(const engine::Value& record) {
    return deserializeData(recordArray(record));
}

// The result can be shorter than the list, so its positions do not match the record indexes: an
// axe, a none, an unknown id and a gun give two items.
std::vector<std::shared_ptr<ItemInstance>> itemsDatabase::deserializeEach(const engine::ObjectArray& records,
                                                                          std::string_view list) {
    std::vector<std::shared_ptr<ItemInstance>> items;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].isNone()) continue;
        try {
            if (std::shared_ptr<ItemInstance> item = deserializeData(records[i])) items.push_back(std::move(item));
        } catch (const ItemDataError& e) {
            // The index counts every element of the list, including none, so it locates the record
            // in the source. Only ItemDataError is caught; other exceptions end the whole read.
            engine::logError(std::string(list) + ": item " + std::to_string(i) + " is skipped: " + e.what());
        }
    }
    return items;
}

// Unlike deserializeEach, this lets the first bad record's exception through, so a caller can
// refuse a list as a whole before changing anything.
void itemsDatabase::checkRecords(const engine::ObjectArray& records) {
    for (const engine::Value& element : records) {
        if (element.isNone()) continue;
        const engine::ObjectArray& record = recordArray(element);
        // A record with an unknown id passes without its other elements being checked, just as
        // deserializeData returns null for it before reading them.
        if (const auto definition = definitionOf(record)) ItemInstance::CheckRecord(record, *definition);
    }
}
