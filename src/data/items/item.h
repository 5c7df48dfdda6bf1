// Item definitions: the shared, read-only description of every kind of thing a player can carry,
// and the enumerations their assets store by number.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class IItemHolder;

// Bad item data from outside the program: a malformed item record, a table row that does not fit,
// or an instance that cannot be written. The message says which element or field is wrong.
class ItemDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The numbers below are what records and assets store; never renumber them.
enum class ClothingType : std::int32_t { top = 0, bottom = 1, head = 2, vest = 3, backpack = 4, shoes = 5 };
// `auto` is a C++ keyword, so that value is spelt auto_ here; assets still name it "auto".
enum class FireMode : std::int32_t { single = 0, semi = 1, auto_ = 2 };
enum class MagType : std::int32_t { pistol = 0, rifle = 1, sniper = 2, shotgun = 3 };
enum class MeleeType : std::int32_t { blunt = 0, sharp = 1, weak = 2 };
// The status effects; also the numbers a player profile stores for its active effects.
enum class EffectType : std::int32_t {
    hunger = 0,
    thirst = 1,
    infection = 2,
    nausea = 3,
    fever = 4,
    virus = 5,
    broken_bone = 6,
    speed_boost = 7,
};
// The effect types' names, by number: what assets write and what the display names its panels by.
inline constexpr std::string_view kEffectTypeNames[] = {"hunger", "thirst", "infection", "nausea",
                                                        "fever",  "virus",  "broken_bone", "speed_boost"};

// A definition is authored once as an asset and loaded by itemsDatabase. After loading it is shared
// by every instance, world object, slot and recipe that refers to it, and nobody changes it again:
// that is why use() is const and definitions travel as shared_ptr<const Item>.
//
// References to icons, models, animation sets, materials, textures and sounds are asset names; an
// empty name means none.
class Item {
public:
    virtual ~Item() = default;

    // Fills the definition from a table row: id = row[0], title = row[1]. Throws ItemDataError when
    // the row is too short; on a throw the definition is unchanged.
    virtual void loadFromRow(const std::vector<std::string>& row);
    // The primary use while `holder` holds the item. A plain item does nothing.
    virtual void use(IItemHolder& holder) const;

    std::string id;     // unique key: written into item records, typed in commands
    std::string title;  // display name
    std::string description;
    std::string icon;
    std::string go;  // model in the hand, and in the world unless differentGoOnMap
    bool differentGoOnMap = false;
    std::string mapGo;  // world model when differentGoOnMap
    std::string animations;
    bool unequippable = false;  // can be carried but never held
};

class WeaponItem : public Item {
public:
    // The Item form, then damage = row[2] as a decimal integer.
    void loadFromRow(const std::vector<std::string>& row) override;

    std::int32_t damage = 0;  // of one hit or one bullet
    std::string useSound;
};

class MeleeItem : public WeaponItem {
public:
    // Starts one melee swing.
    void use(IItemHolder& holder) const override;

    float useAnimTime = 0.0f;  // seconds of one swing
    bool sharesAnimations = false;
    float defaultAnimTime = 0.0f;  // seconds of the swing animation as authored
    float hitAnimTime = 0.0f;      // moment of the swing at which the hit is tested
    MeleeType type = MeleeType::blunt;
};

class ClockItem : public MeleeItem {
public:
    // Starts two melee swings in the same frame.
    void use(IItemHolder& holder) const override;
};

class GunItem : public WeaponItem {
public:
    // A fire request to the holder's guns component.
    void use(IItemHolder& holder) const override;

    std::string shootSound;
    std::string reloadSound;
    float reloadDurationDefault = 0.0f;  // seconds of the reload animation as authored
    bool sharesReloadAnim = false;
    float reloadDuration = 0.0f;  // seconds of one reload
    FireMode fireMode = FireMode::single;
    MagType magType = MagType::pistol;
    std::int32_t maxAmmo = 0;   // rounds the gun holds; never negative in a loaded definition
    std::int32_t fireRate = 0;  // shots per minute
    float accuracy = 0.0f;
    float recoil = 0.0f;
    float loudness = 0.0f;
    std::int32_t aimFov = 60;
    std::int32_t range = 0;
    float singleShotBreakDuration = 0.0f;  // seconds of the break action after a single shot
    std::string breakActionAudio;
    bool shotgunShot = false;
    std::int32_t shellsCount = 0;  // pellets per shotgun shot
};

class ConsumableItem : public Item {
public:
    // Starts consuming the held item.
    void use(IItemHolder& holder) const override;

    std::string useSound;
    std::int32_t health = 0;
    std::int32_t food = 0;  // the hunger stat counts fullness
    std::int32_t water = 0;
    std::int32_t infection = 0;
    bool hasEffect = false;
    EffectType effect = EffectType::hunger;
    std::int32_t nauseaChance = 0;  // percent
    float useDuration = 0.0f;       // seconds needed to consume
};

class MedicineItem : public ConsumableItem {
public:
    bool cures = false;
    EffectType effectCured = EffectType::hunger;
};

class ClothingItem : public Item {
public:
    ClothingType type = ClothingType::top;
    bool hasStorage = false;
    std::int32_t storageSpace = 0;  // inventory slots added while worn
    std::int32_t armour = 0;
    std::int32_t renderQueue = 2450;
    std::string mat;
    std::string texture;
};

class magItem : public Item {
public:
    MagType type = MagType::pistol;
    // A loaded definition keeps 0 <= minAmmo <= maxAmmo.
    std::int32_t minAmmo = 0;
    std::int32_t maxAmmo = 0;  // capacity
};

class RadioItem : public Item {
public:
    // Switches the radio to its next station.
    void use(IItemHolder& holder) const override;
};

class BookItem : public Item {
public:
    void use(IItemHolder& holder) const override;
};

class MapItem : public Item {};
class MaterialItem : public Item {};
class CompassItem : public Item {};
