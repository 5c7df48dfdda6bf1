// The zombie prefabs and the scene's zombie zones: see zombie_prefabs.h.
#include "content/zombie_prefabs.h"

#include <memory>
#include <string>
#include <string_view>

#include "content/body.h"
#include "content/layers.h"
#include "content/loot.h"
#include "content/shapes.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/prefabs.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/ui/graphic.h"
#include "engine/world.h"
#include "net/network_view.h"
#include "net/replicator.h"
#include "world/zombie_controller.h"
#include "world/zombie_states.h"
#include "world/zombie_zones.h"

namespace content {

namespace {

// Scene view ids of the zones: the same on every device.
constexpr std::int32_t kFirstZoneView = 40;

// Both kinds of zone offer all four. buildZombie dresses skin and trousers only, so a material
// added here needs no change there.
const char* const kAttires[] = {"mat_zombie_rags", "mat_zombie_shirt", "mat_zombie_overalls", "mat_zombie_uniform"};

// Every parameter the states set, and the hit reaction every copy plays.
std::shared_ptr<const engine::AnimatorController> zombieAnimations(const char* name) {
    auto controller = std::make_shared<engine::AnimatorController>(name);
    // These names are spelt out again in byFlag below and in the replicator's list in buildZombie.
    // A flag renamed or added here has to follow in both places.
    for (const char* flag : {"idle", "walking", "attacking", "attackingBig", "takingDamage", "aggro"})
        controller->addParameter({flag, engine::AnimatorParameterType::Bool});
    controller->addParameter({"idleIndex", engine::AnimatorParameterType::Int});
    engine::AnimatorLayer& body = controller->addLayer("Base");
    body.states = {{"Idle", {"zombie_idle", 2.0f, true}},         {"Walk", {"zombie_walk", 1.1f, true}},
                   {"Attack", {"zombie_attack", 1.2f, false}},    {"AttackBig", {"zombie_pound_big", 2.4f, false}},
                   {"Stagger", {"zombie_stagger", 0.8f, false}}, {"Roar", {"zombie_roar", 2.0f, false}}};
    // One flag leads to one state. idleIndex is absent because no transition here tests it.
    const std::pair<const char*, const char*> byFlag[] = {{"idle", "Idle"},           {"walking", "Walk"},
                                                          {"attacking", "Attack"},    {"attackingBig", "AttackBig"},
                                                          {"takingDamage", "Stagger"}, {"aggro", "Roar"}};
    for (const auto& [flag, state] : byFlag) body.transitions.push_back({"", state, {{engine::ConditionMode::If, flag}}});
    engine::AnimatorLayer& head = controller->addLayer("Head");
    head.states = {{"HeadIdle", {"zombie_head_idle", 1.0f, true}}, {"HeadTakeDamage", {"zombie_head_hit", 0.4f, false}}};
    // No transition leads into HeadTakeDamage and the way back has no condition, so none of the
    // parameters above drives this layer. The hit has to be started directly by state name.
    head.transitions = {{"HeadTakeDamage", "HeadIdle", {}, 1.0f}};
    return controller;
}

// The rows are written by position, so the field order matters: two neighbouring floats swapped in
// a row still compile. The height is the finished height and is not multiplied by scale again: the
// tall zombie's 2.5 is already about 1.8 × 1.4 = 2.52.
struct Tuning {
    const char* name;
    float scale;        // of the body
    float height;       // of the capsule and the agent
    float health;
    float speed;
    float attackDistance;
    std::int32_t attackDamage;
    std::int32_t infectionDeal;
    ZombieType type;
    bool resistsStun;
};

// Builds what both prefabs share and copies the tuning into the controller. The controller comes
// back without its states: the caller must still add an attack state and run addCommonStates,
// which sets the default, alert and stun states.
ZombieController& buildZombie(engine::GameObject& root, const Tuning& tuning) {
    engine::World& world = root.world();
    root.setTag("NPC");
    root.setLayer(kLayerZombie);

    Body body = buildBody(root, "ZombieGFX");
    // Only the body is scaled, not the root. That is why the collider and agent radii below are
    // multiplied by the scale themselves, while heights and offsets use the finished height as it
    // is.
    body.root->transform().setLocalScale(glm::vec3(tuning.scale));
    if (body.renderer) {
        // Grey-green skin and dark trousers; the shirt slot (1) wears the zone's attire.
        auto slots = body.renderer->sharedMaterials();
        // A body with too few material slots keeps the materials it came with. This one test also
        // covers the skin slot as long as kSkinSlot is not above kBottomSlot.
        if (slots.size() > static_cast<std::size_t>(kBottomSlot)) {
            slots[kSkinSlot] = sharedMaterial("mat_zombie_skin");
            slots[kBottomSlot] = sharedMaterial("mat_zombie_trousers");
            body.renderer->setSharedMaterials(std::move(slots));
        }
    }

    engine::GameObject& attackPoint = world.createObject("AttackPoint", &root);
    // The point sits at 65% of the height and 0.3 along z: 1.17 up for the regular zombie, 1.625
    // for the tall one.
    attackPoint.transform().setLocalPosition({0.0f, tuning.height * 0.65f, 0.3f});
    engine::GameObject& label = world.createObject("StateDisplay", &root);
    label.transform().setLocalPosition({0.0f, tuning.height + 0.3f, 0.0f});
    auto& stateDisplay = label.addComponent<engine::Text>();
    stateDisplay.raycastTarget = false;

    root.addComponent<net::NetworkView>();
    auto& capsule = root.addComponent<engine::CapsuleCollider>();
    // Gives 0.35 for the regular zombie and 0.49 for the tall one. The agent's radius below is a
    // little wider in both cases, 0.4 and 0.56.
    capsule.setRadius(0.35f * tuning.scale);
    capsule.setHeight(tuning.height);
    // Half the height puts the capsule's lower end at the root's origin: the tall zombie's centre
    // is at 1.25 and its capsule runs from 0 to 2.5.
    capsule.setCenter({0.0f, tuning.height * 0.5f, 0.0f});
    auto& agent = root.addComponent<engine::NavMeshAgent>();
    agent.setRadius(0.4f * tuning.scale);
    agent.setHeight(tuning.height);
    auto& animator = root.addComponent<engine::Animator>();
    // Each call makes a new controller, so zombies do not share one.
    animator.setRuntimeAnimatorController(zombieAnimations(tuning.name));
    auto& audio = root.addComponent<engine::AudioSource>();
    audio.spatialBlend = 1.0f;
    audio.loop = true;
    auto& replicator = root.addComponent<net::Replicator>();
    replicator.animator = &animator;
    // The six flags and the index from zombieAnimations. A parameter added there is not handed to
    // the replicator until it is listed here too.
    replicator.animatorParameters = {"idle", "walking", "attacking", "attackingBig", "takingDamage", "aggro", "idleIndex"};
    // The renderer may be null, as the test above allows, and rend is then null as well.
    root.addComponent<zombieNetworkManager>().rend = body.renderer;

    auto& z = root.addComponent<ZombieController>();
    z._animator = &animator;
    z.audioPlayer = &audio;
    z._attackPoint = &attackPoint.transform();
    z._attackLayer = engine::LayerMask::of(kLayerPlayer);
    z.stateDisplay = &stateDisplay;
    z.health = tuning.health;
    z.speed = tuning.speed;
    z.attackDistance = tuning.attackDistance;
    // The range is derived, so it stays 0.6 beyond the attack distance: 2.2 for the regular
    // zombie, 3.2 for the tall one.
    z.attackRange = tuning.attackDistance + 0.6f;
    z.attackDamage = tuning.attackDamage;
    z.infectionDeal = tuning.infectionDeal;
    z.type = tuning.type;
    z.resistsStun = tuning.resistsStun;
    z.walkSound = engine::AudioClip::make("zombie_walk", 1.1f);
    z.attackSounds = {engine::AudioClip::make("zombie_attack_1", 0.9f), engine::AudioClip::make("zombie_attack_2", 1.0f),
                      engine::AudioClip::make("zombie_attack_3", 0.8f)};
    return z;
}

// Adds a state component to the zombie and labels it. The reference points into the root object,
// so the states may hold plain pointers to one another while they live on the same zombie.
template <class State>
State& named(engine::GameObject& root, const char* name) {
    auto& state = root.addComponent<State>();
    state.stateName = name;
    return state;
}

// What an attack state needs back from addCommonStates. Attack and chase point at each other, so
// the attack is created first, passed in for the chase to use, and then given these two pointers
// by the caller.
struct CommonStates {
    IdleState* idle;
    ChaseState* chase;
};

// Idle, chase and stagger, wired to each other and to the zombie's own attack state.
CommonStates addCommonStates(ZombieController& z, ZombieState& attack) {
    engine::GameObject& root = z.gameObject();
    auto& idle = named<IdleState>(root, "Idle");
    auto& chase = named<ChaseState>(root, "Chase");
    auto& stagger = named<StuntState>(root, "Stagger");
    chase.attack = &attack;
    chase.idle = &idle;
    stagger.attack = &attack;
    stagger.chase = &chase;
    stagger.idle = &idle;
    // The controller's own ways into the states. The stagger state is reached through stunState
    // alone, so it is not part of the returned pair.
    z.defaultState = &idle;
    z.alertState = &chase;
    z.stunState = &stagger;
    return {&idle, &chase};
}

void buildRegularZombie(engine::GameObject& root) {
    ZombieController& z = buildZombie(root, {"ZombieRegular", 1.0f, 1.8f, 100.0f, 2.5f, 1.6f, 15, 5, ZombieType::regular, false});
    addDropOnDeath(root, "zombie", 1, 0, 0);
    auto& attack = named<AttackState>(root, "Attack");
    const CommonStates common = addCommonStates(z, attack);
    // Closes the circle: chase already points to this attack, and the attack now has its ways
    // back.
    attack.chase = common.chase;
    attack.idle = common.idle;
}

void buildTallZombie(engine::GameObject& root) {
    ZombieController& z = buildZombie(root, {"ZombieTall", 1.4f, 2.5f, 600.0f, 2.0f, 2.6f, 0, 10, ZombieType::tall, true});
    addDropOnDeath(root, "tallZombie", 2, 1, 1);
    z.takeDmgStuntTime = 1.2f;
    auto& pound = named<TallAttackState>(root, "Pound");
    pound.groundPoundSfx = engine::AudioClip::make("tall_ground_pound", 0.8f);
    pound.hugePoundSfx = engine::AudioClip::make("tall_huge_pound", 1.4f);
    pound.zombieAttackSfx = engine::AudioClip::make("tall_attack", 1.0f);
    const CommonStates common = addCommonStates(z, pound);
    pound.chase = common.chase;
    pound.idle = common.idle;
    // Neither idle nor chase points to this state; the controller's takeDamageState is the link to
    // it, and only the tall zombie sets one. It comes after addCommonStates because it needs the
    // chase and idle made there.
    auto& search = named<TakeDamageTallState>(root, "Search");
    search.roarSfx = engine::AudioClip::make("tall_roar", 2.0f);
    search.chase = common.chase;
    search.idle = common.idle;
    z.takeDamageState = &search;
}

// The kinds of zone: which zombie each makes and what its zombies may wear.
std::shared_ptr<const ZombieZone> zoneKind(const char* prefab) {
    auto kind = std::make_shared<ZombieZone>();
    kind->zombiePrefab = prefab;
    for (const char* attire : kAttires) kind->zombieAttires.push_back(sharedMaterial(attire));
    return kind;
}

// What a zone at an anchor holds, by the anchor's name within its town.
struct ZoneTuning {
    const char* anchor;  // the start of the anchor's own name
    const char* prefab;
    std::int32_t slots;
    float spawnChance;  // percent
};

// Streets hold the most; each town's seventh edge place keeps a tall zombie or two.
constexpr ZoneTuning kZoneTunings[] = {
    {"Street", kRegularZombiePrefab, 8, 60.0f},
    {"Edge7", kTallZombiePrefab, 2, 75.0f},
    {"Edge", kRegularZombiePrefab, 6, 50.0f},
    {"Road", kRegularZombiePrefab, 5, 50.0f},
};

const ZoneTuning& tuningFor(std::string_view anchorName) {
    // Drops everything up to the last dot: "North.Edge7" gives "Edge7". A name without a dot is
    // used whole.
    const std::size_t dot = anchorName.rfind('.');
    const std::string_view own = dot == std::string_view::npos ? anchorName : anchorName.substr(dot + 1);
    // The first row whose text begins the name wins, so "Edge7" has to stand before "Edge" in the
    // table; the other way round, "Edge7" would match "Edge" and get regular zombies. As only the
    // start counts, "Street12" matches "Street".
    for (const ZoneTuning& t : kZoneTunings)
        if (own.starts_with(t.anchor)) return t;
    // A name that fits no row is treated as a street, so the first row doubles as the default.
    return kZoneTunings[0];
}

void buildZone(engine::World& world, std::int32_t number, std::shared_ptr<const ZombieZone> kind, glm::vec3 at,
               std::int32_t slots, float spawnChance) {
    engine::GameObject& object = world.createObject("ZombieZone_" + std::to_string(number));
    object.transform().setPosition(at);
    // The number fixes both name and view id: zone 3 is "ZombieZone_3" with view 43. Devices agree
    // on the ids only if they number the zones in the same order, and no other scene view may use
    // an id in this run.
    object.addComponent<net::NetworkView>().setViewId(kFirstZoneView + number);
    auto& zone = object.addComponent<zombieSpawnZone>();
    zone.maxZombies = slots;
    zone.spawnChance = spawnChance;
    zone.zone = std::move(kind);
}

}  // namespace

void registerZombiePrefabs(engine::Prefabs& prefabs) {
    // The keys are the same constants that zoneKind stores in zombiePrefab, so what a zone asks
    // for is registered here.
    prefabs.add(kRegularZombiePrefab, buildRegularZombie);
    prefabs.add(kTallZombiePrefab, buildTallZombie);
}

void buildZombieZones(engine::World& world) {
    // Each kind is made once and shared, read-only, by all its zones.
    const auto regular = zoneKind(kRegularZombiePrefab);
    const auto tall = zoneKind(kTallZombiePrefab);
    engine::GameObject* anchors = world.find("Anchors");
    engine::Transform* places = anchors ? anchors->transform().find("Zombies") : nullptr;
    std::int32_t number = 0;
    // A missing "Anchors", a missing "Zombies" and a "Zombies" without children all end in the
    // fallback below.
    if (places && places->childCount() > 0) {
        for (const engine::Transform* place : places->children()) {
            // Tested before building, so the highest number given out is kMaxZones - 1.
            if (number >= static_cast<std::int32_t>(ZombieZonesManager::kMaxZones)) {
                engine::logError("More zombie anchors than zones can be numbered; the rest are left empty");
                break;
            }
            const ZoneTuning& t = tuningFor(place->gameObject().name());
            // This compares pointers, not text. It works because the table rows hold the constant
            // itself; a row with the name typed out as a literal could compare unequal and get the
            // regular kind.
            buildZone(world, number++, t.prefab == kTallZombiePrefab ? tall : regular, place->position(), t.slots,
                      t.spawnChance);
        }
    } else {
        // A bare island has no places for zombies: two zones wait at its middle and fill nothing
        // by themselves.
        buildZone(world, 0, regular, glm::vec3(0.0f), 10, 0.0f);
        buildZone(world, 1, tall, glm::vec3(0.0f), 2, 0.0f);
    }
    // Made in both cases and after the last zone, so the zones are already in the world when the
    // manager is added.
    world.createObject("ZombieZonesManager").addComponent<ZombieZonesManager>();
}

}  // namespace content
