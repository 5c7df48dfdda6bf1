// Loot as content: see loot.h.
#include "content/loot.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include <glm/vec3.hpp>

#include "content/layers.h"
#include "content/shapes.h"
#include "data/items/items_database.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/prefabs.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/network_view.h"
#include "world/destructible_prop.h"

namespace content {

namespace {

// What a kind of place holds: its table, slot count, cell size and fill chance.
struct ZoneKind {
    // Must match a name in lootTables(), because buildZone looks the table up by it.
    const char* table;
    std::int32_t slots;
    // Used for both directions of the zone's spacing, so cells are square.
    float cell;
    float spawnChance;
};

// The fallback for rooms whose name has too few parts or whose building kind has no case of its
// own.
constexpr ZoneKind kRoomZone{"house", 4, 1.2f, 50.0f};
constexpr float kCommonChance = 60.0f;
constexpr float kUncommonChance = 30.0f;
constexpr float kZoneLift = 0.5f;  // above the anchor, so the items' ground ray starts clear of the floor

// A room's table by the kind of its building ("<town>.<kind><n>.<room>").
ZoneKind roomKind(std::string_view anchor) {
    const std::size_t first = anchor.find('.');
    // When there is no first dot, `second` becomes npos as well. Searching from first + 1 would
    // instead wrap round to 0 and start at the beginning of the name.
    const std::size_t second = first == std::string_view::npos ? first : anchor.find('.', first + 1);
    if (second == std::string_view::npos) return kRoomZone;
    // "Town.shed12.Room" has its dots at 4 and 11, so this takes the six characters "shed12".
    // Stripping the trailing digits leaves "shed", which selects the farm table.
    std::string_view kind = anchor.substr(first + 1, second - first - 1);
    while (!kind.empty() && std::isdigit(static_cast<unsigned char>(kind.back()))) kind.remove_suffix(1);
    if (kind == "shop" || kind == "station") return {"shop", 4, 1.2f, 55.0f};
    if (kind == "shed" || kind == "barn") return {"farm", 4, 1.5f, 45.0f};
    if (kind == "warehouse" || kind == "garage") return {"industrial", 6, 1.5f, 45.0f};
    return kRoomZone;
}

// A town's own loot anchor: its square, or a place by the road ("<town>.Road<n>Loot<m>").
ZoneKind townKind(std::string_view anchor) {
    if (anchor.find("Road") != std::string_view::npos) return {"road", 6, 2.0f, 40.0f};
    return {"shop", 9, 2.5f, 45.0f};
}

// Two dots or more mean a room: "Town.shed12.Room" has two, while "Town.Road1Loot2" has one and
// belongs to the town.
bool isRoom(std::string_view anchor) { return std::count(anchor.begin(), anchor.end(), '.') >= 2; }

// `number` is added to the first loot zone view id, so each zone of a world needs its own.
// buildLoot gives 0 to the holding zone and counts up from 1 for the anchors.
void buildZone(engine::World& world, std::int32_t number, const std::string& name, glm::vec3 at, const ZoneKind& kind,
               bool holding) {
    engine::GameObject& object = world.createObject("LootZone_" + name);
    object.transform().setPosition(at);
    object.addComponent<net::NetworkView>().setViewId(kFirstLootZoneView + number);
    auto& zone = object.addComponent<ItemSpawnZone>();
    zone.maxItems = kind.slots;
    zone.spawnChance = kind.spawnChance;
    zone.spacing = {kind.cell, kind.cell};
    zone.holdingZone = holding;
    zone.commonChance = kCommonChance;
    zone.uncommonChance = kUncommonChance;
    // Rare takes what the other two leave: 100 - 60 - 30 = 10. The two constants must not add up
    // to more than 100.
    zone.rareChance = 100.0f - kCommonChance - kUncommonChance;
    // A holding zone is given no table, so the table name in its kind is not looked up.
    if (!holding) zone.lootZone = lootTable(kind.table);
}

// A crate that breaks, standing on the ground at `at`.
void buildBreakableProp(engine::World& world, std::int32_t number, glm::vec3 at) {
    // The root carries the network view and the prop component, while the child "gfx" carries the
    // model, tag, layer and collider. The prop reaches that child through its `gfx` pointer.
    engine::GameObject& root = world.createObject("BreakableCrate_" + std::to_string(number));
    root.transform().setPosition(at);
    root.addComponent<net::NetworkView>().setViewId(kFirstPropView + number);
    engine::GameObject& model = world.createObject("gfx", &root);
    model.setTag("Destructible");
    model.setLayer(kLayerStatic);
    if (engine::Renderer* r = addModel(model, "crate_small"); r && r->mesh()) {
        const engine::Bounds& b = r->mesh()->bounds();
        // Lifts the model so its lowest point meets the root's ground point: a mesh whose bounds
        // start at y = -0.3 moves up by 0.3. The collider uses the same bounds on the same object
        // and so moves with it.
        model.transform().setLocalPosition(glm::vec3(0.0f, -b.min().y, 0.0f));
        model.addComponent<engine::BoxCollider>(b.center, b.size);
    } else {
        // Without a mesh the crate still gets a collider, a 0.6 cube centred 0.3 up, so its
        // underside rests at ground height.
        model.addComponent<engine::BoxCollider>(glm::vec3(0.0f, 0.3f, 0.0f), glm::vec3(0.6f));
    }
    auto& prop = root.addComponent<DestructibleProp>();
    prop.gfx = &model;
    prop.destroyTime = 3.0f;
    prop.pref_destroyEffect = "pref_propBreak";
}

// The break effect: a few splinters where the crate stood.
void buildBreakEffect(engine::GameObject& root) {
    const glm::vec3 pieces[] = {{0.3f, 0.05f, 0.1f}, {-0.25f, 0.05f, -0.2f}, {0.05f, 0.05f, 0.35f}, {-0.1f, 0.1f, -0.05f}};
    for (glm::vec3 at : pieces) {
        engine::GameObject& piece = root.world().createObject("splinter", &root);
        piece.transform().setLocalPosition(at);
        piece.transform().setLocalScale(glm::vec3(0.4f, 0.2f, 0.6f));
        addModel(piece, "wood_plank");
    }
}

// Ids the catalogue lacks are logged and left out, so the result can be shorter than `ids` but
// holds no null items. `rarity` serves only the log message.
std::vector<std::shared_ptr<const Item>> resolve(const std::string& table, const char* rarity,
                                                       const std::vector<std::string>& ids) {
    std::vector<std::shared_ptr<const Item>> items;
    for (const std::string& id : ids) {
        if (auto definition = itemsDatabase::getItemById(id)) items.push_back(std::move(definition));
        else engine::logError("The loot table \"" + table + "\" names the " + rarity + " item \"" + id + "\", which the catalogue lacks");
    }
    return items;
}

}  // namespace

void registerItemModelPrefabs(engine::Prefabs& prefabs) {
    // The lambda copies `name` because the prefab's builder runs after this loop has moved on. The
    // model hangs on a child, leaving the root's own transform free for whoever places the prefab.
    for (const std::string& name : modelNames())
        prefabs.add(name, [name](engine::GameObject& root) { addModel(root.world().createObject("model", &root), name); });
    prefabs.add("pref_propBreak", buildBreakEffect);
}

const std::vector<LootTableIds>& lootTables() {
    // Built on the first call and kept for the rest of the program, so references into it stay
    // valid. Zones choose among the first five tables; "zombie" and "tallZombie" are reached only
    // by passing their names to lootTable or addDropOnDeath.
    static const std::vector<LootTableIds> tables = {
        {"house",
         {"apple", "bread", "canned_beans", "canned_soup", "chocolate_bar", "water_bottle", "soda_can", "cloth_rag",
          "bandage", "t_shirt", "jeans", "hoodie", "sneakers", "beanie", "kitchen_knife", "frying_pan"},
         {"first_aid_kit", "fever_pills", "anti_nausea_pills", "antibiotics", "small_backpack", "leather_jacket",
          "baseball_bat", "alarm_clock", "radio", "island_map", "compass", "survival_guide", "duct_tape"},
         {"pistol_9mm", "pistol_magazine", "revolver", "hiking_backpack", "antiviral_syringe"}},
        {"shop",
         {"apple", "bread", "canned_beans", "canned_soup", "chocolate_bar", "energy_drink", "soda_can", "water_bottle"},
         {"radio", "alarm_clock", "duct_tape", "bandage", "first_aid_kit", "small_backpack", "t_shirt", "hoodie"},
         {"hiking_backpack", "compass", "island_map"}},
        {"farm",
         {"apple", "raw_meat", "dirty_water", "rope", "wood_plank", "nails", "cloth_rag"},
         {"fire_axe", "machete", "crowbar", "cargo_pants", "combat_boots", "shotgun_shells"},
         {"break_action_rifle", "pump_shotgun", "hunting_vest", "bolt_action_rifle"}},
        {"industrial",
         {"scrap_metal", "nails", "duct_tape", "wood_plank", "rope", "screwdriver"},
         {"crowbar", "sledgehammer", "gunpowder", "motorcycle_helmet", "cargo_pants", "combat_boots"},
         {"smg", "rifle_magazine", "semi_auto_rifle", "military_backpack", "police_vest"}},
        {"road",
         {"water_bottle", "soda_can", "canned_beans", "scrap_metal", "cloth_rag"},
         {"bandage", "rope", "pistol_magazine", "radio"},
         {"assault_rifle", "sealed_rifle_magazine", "sniper_rifle", "sniper_magazine", "auto_shotgun",
          "extended_pistol_magazine", "police_vest"}},
        {"zombie", {"cloth_rag", "apple", "soda_can", "dirty_water"}, {"bandage", "pistol_magazine", "chocolate_bar"},
         {"antiviral_syringe", "radio"}},
        {"tallZombie", {"canned_beans", "scrap_metal"}, {"first_aid_kit", "rifle_magazine"},
         {"military_backpack", "assault_rifle"}},
    };
    return tables;
}

std::shared_ptr<const ItemLootZone> loadLootTable(const LootTableIds& ids) {
    // Loads the catalogue on demand, so callers need not do it first. Without it every id below
    // would fail to resolve.
    if (itemsDatabase::allItems->empty()) itemsDatabase::loadItems();
    auto table = std::make_shared<ItemLootZone>();
    table->commonItems = resolve(ids.name, "common", ids.common);
    table->uncommonItems = resolve(ids.name, "uncommon", ids.uncommon);
    table->rareItems = resolve(ids.name, "rare", ids.rare);
    // An empty table is reported but still returned, so a null result from lootTable means only
    // that the name is unknown.
    if (table->empty()) engine::logError("The loot table \"" + ids.name + "\" holds no item: its zones stay empty");
    return table;
}

// Each call resolves the ids afresh and returns a new table, so two zones of the same kind do not
// share one. The search is by exact, case-sensitive name.
std::shared_ptr<const ItemLootZone> lootTable(const std::string& name) {
    for (const LootTableIds& ids : lootTables())
        if (ids.name == name) return loadLootTable(ids);
    engine::logError("There is no loot table \"" + name + "\"");
    return nullptr;
}

// The three numbers are stored as the drop's counts per rarity. An unknown table name leaves
// `dropPool` null after logging the error, and the component is added all the same.
void addDropOnDeath(engine::GameObject& zombie, const std::string& table, std::int32_t common, std::int32_t uncommon,
                    std::int32_t rare) {
    auto& drops = zombie.addComponent<DropOnDeath>();
    drops.dropPool = lootTable(table);
    drops.commonItems = common;
    drops.uncommonItems = uncommon;
    drops.rareItems = rare;
}

void buildLoot(engine::World& world) {
    // The holding zone takes number 0, and with it the first loot zone view id. It is built even
    // when the world has no loot anchors.
    buildZone(world, 0, "Holding", glm::vec3(0.0f), {"", kHoldingSlots, 1.0f, 0.0f}, true);

    std::vector<engine::Transform*> anchors;
    engine::GameObject* all = world.find("Anchors");
    // Needs the "Anchors" object with its "Loot" child to exist already, so the island's places
    // must be built first. If either is missing the list stays empty, and only the holding zone
    // and the manager are made.
    if (engine::Transform* loot = all ? all->transform().find("Loot") : nullptr)
        for (engine::Transform* anchor : loot->children()) anchors.push_back(anchor);

    // Starts at 1 because the holding zone counts towards kMaxLootZones, so at most kMaxLootZones
    // - 1 anchors get a zone. The order of the children under "Loot" decides which ones, and which
    // view id each receives.
    std::int32_t zones = 1;
    std::int32_t props = 0;
    for (engine::Transform* anchor : anchors) {
        const std::string& name = anchor->gameObject().name();
        const glm::vec3 at = anchor->position();
        if (zones < kMaxLootZones) {
            // Only the zone is raised by kZoneLift. The crates use `at` unchanged and so stand at
            // the anchor's own height.
            buildZone(world, zones, name, at + glm::vec3(0.0f, kZoneLift, 0.0f), isRoom(name) ? roomKind(name) : townKind(name),
                      false);
            // Counted apart from the crates: once the zones run out, a town anchor can still get
            // its two crates until kMaxProps is reached.
            zones += 1;
        }
        // Crates to break beside the squares and the roadside places, outside the zone's cells.
        if (!isRoom(name))
            for (glm::vec3 offset : {glm::vec3(4.5f, 0.0f, 1.0f), glm::vec3(-4.5f, 0.0f, -1.0f)})
                if (props < kMaxProps) buildBreakableProp(world, props++, at + offset);
    }
    world.createObject("ItemZonesManager").addComponent<ItemZonesManager>();
}

}  // namespace content
