// Zombie zones and their manager: see zombie_zones.h.
#include "world/zombie_zones.h"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "data/game_settings.h"
#include "data/shared_statics.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/senders.h"
#include "world/effects.h"
#include "world/zombie_controller.h"

namespace {

constexpr float kNavSearch = 15.0f;  // metres from the spot to the mesh point the zombie stands on
constexpr int kWalkableArea = 1;
constexpr float kPlayerClearance = 10.0f;  // metres: no zombie is made this near a player

// Whether a character stands within kPlayerClearance of `spot`. The own character is on the
// players' layer, the other players' copies on "Default", so both are searched for a character.
bool playerNear(glm::vec3 spot) {
    // At most 32 colliders are looked at; the span made from the array carries that limit.
    std::array<engine::Collider*, 32> found{};
    const int n = engine::physics().overlapSphere(spot, kPlayerClearance, found,
                                                  *LayerMasks::playersOnly | engine::LayerMask::of(0),
                                                  engine::QueryTriggers::Ignore);
    // The test is made on the root object, so a collider deep inside a character's hierarchy still
    // counts as that character.
    for (int i = 0; i < n; ++i)
        if (preyOn(found[static_cast<std::size_t>(i)]->transform().root().gameObject())) return true;
    return false;
}

}  // namespace

// The names must stay equal to the ones setIndex and killZombie pass to view->rpc, since a message
// is matched to its method by name.
zombieSpawnZone::zombieSpawnZone() {
    registerRpc("setIndexRpc", &zombieSpawnZone::setIndexRpc);
    registerRpc("killZombieRpc", &zombieSpawnZone::killZombieRpc);
}

void zombieSpawnZone::awake() {
    view = gameObject().getComponent<net::NetworkView>();
    // Slots travel as a single byte in the kill message, so a zone with too many is emptied rather
    // than partly numbered. Both corrections must come before the assign below, where a negative
    // count cast to size_t would become enormous.
    if (maxZombies > kMaxSlots) {
        engine::logError("Zombie zone \"" + gameObject().name() + "\" has " + std::to_string(maxZombies) +
                         " slots; at most " + std::to_string(kMaxSlots) + " can be numbered, so it holds none");
        maxZombies = 0;
    }
    if (maxZombies < 0) maxZombies = 0;
    allZombies.assign(static_cast<std::size_t>(maxZombies), {});
    // Zones with one or two slots keep their own chance. In larger ones a chance of 40 with a
    // multiplier of 1.5 becomes 60. This has to happen before beginWaves, which derives
    // targetZombies from it.
    if (maxZombies > 2) spawnChance *= *GameSettings::zombieMultiplier;
}

void zombieSpawnZone::start() {
    if (net::Client::current().isMasterClient()) beginWaves();
}

// How many zombies the zone aims to keep: spawnChance percent of its slots. With 10 slots, 60
// gives 6, and 100 or more gives 10. The result stays within 0 and maxZombies, which lets wave()
// index allZombies by any slot below it. The upper test comes before the rounding, so an oversized
// float is never converted to an integer.
std::int32_t zombieSpawnZone::targetFor(float spawnChance, std::int32_t maxZombies) {
    const float wanted = spawnChance * 0.01f * static_cast<float>(maxZombies);
    if (!(wanted > 0.0f)) return 0;  // negative, zero or not a number
    if (wanted >= static_cast<float>(maxZombies)) return maxZombies;
    return engine::roundToIntHalfEven(wanted);  // 2.5 gives 2, 3.5 gives 4
}

// The first wave comes at once; later ones are timed by update().
void zombieSpawnZone::beginWaves() {
    spawnInterval = *GameSettings::zombieRespawnMinutes;
    targetZombies = targetFor(spawnChance, maxZombies);
    wave();
}

void zombieSpawnZone::update() {
    // While the zone is full the timer stands still but keeps its value, so after a kill the wait
    // resumes from where it stopped.
    if (aliveZombies >= targetZombies || !net::Client::current().isMasterClient()) return;
    respawnTimer += engine::deltaTime();
    // spawnInterval is in minutes: 5 means a wave after 300 seconds below the target.
    if (respawnTimer >= spawnInterval * 60.0f) {
        respawnTimer = 0.0f;
        wave();
    }
}

// Lays a square grid of cells around the zone and tries to fill the empty slots, one slot to a
// cell. A slot that fails its roll, or has a player too near, stays empty until a later wave.
void zombieSpawnZone::wave() {
    if (!zone || zoneIndex < 0) return;  // no kind of zombie, or a zone the scene could not number
    // The side of the smallest square that holds the target: 6 zombies need 3 by 3 cells. Slots 6,
    // 7 and 8 of that grid are then skipped below.
    const auto n = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<float>(targetZombies))));
    if (n <= 0) return;
    const engine::Transform& self = transform();
    const glm::vec3 forward = self.forward();
    const glm::vec3 right = self.right();
    const glm::vec3 centre = self.position();
    // Steps back half the grid along both axes. Each cell reaches from its own corner up to one
    // spacing further, so the cells together lie centred on the zone.
    glm::vec3 corner = centre - (forward * spacing + right * spacing) * static_cast<float>(n) * 0.5f;
    // A tilted zone would otherwise raise or lower the corner; the spots are flattened to the same
    // height for that reason.
    corner.y = centre.y;
    engine::Random& rolls = engine::random();
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t slot = i * n + j;
            if (slot >= targetZombies) continue;
            if (aliveZombies >= targetZombies) return;
            // An occupied slot keeps its zombie, so its number goes on naming the same one.
            if (allZombies[static_cast<std::size_t>(slot)]) continue;
            // Each empty slot rolls for itself, so a wave may fall short of the target. A chance
            // of 0 never passes, and neither does a NaN.
            if (!(spawnChance > static_cast<float>(rolls.range(0, 101)))) continue;
            glm::vec3 spot = corner + right * (spacing * static_cast<float>(i)) + forward * (spacing * static_cast<float>(j)) +
                             right * rolls.range(0.0f, spacing) + forward * rolls.range(0.0f, spacing);
            spot.y = centre.y;
            // An exception costs only this slot; the loop goes on with the next one.
            try {
                if (!playerNear(spot)) createZombie(slot, spot);
            } catch (const std::exception&) {
                engine::logError("Error spawning new zombie");
            }
        }
    }
}

void zombieSpawnZone::setIndex(std::uint8_t index) {
    // The message goes to the others only, so the sender sets its own zoneIndex directly.
    if (view) view->rpc("setIndexRpc", net::RpcTarget::OthersBuffered, {engine::Value(index)});
    zoneIndex = index;
}

void zombieSpawnZone::setIndexRpc(std::uint8_t index, const net::RpcInfo& info) {
    if (!sentByMaster(info, "setIndexRpc")) return;
    const ZombieZonesManager* zones = ZombieZonesManager::instance->get();
    // The number must fit the list this client built in IndexZones, so until that list is filled
    // every number is refused.
    if (!zones || index >= zones->allZombieZones.size()) {
        engine::logError("Refused zone number " + std::to_string(index) + " for a scene with " +
                         std::to_string(zones ? zones->allZombieZones.size() : 0) + " zones");
        return;
    }
    zoneIndex = index;
}

// Makes one zombie on the master client and enters it in its slot. Returns null if the slot is
// invalid or taken, if no mesh point lies within kNavSearch, or if the object could not be made;
// in these cases the slot and the count are unchanged. Only the missing mesh point goes unlogged.
engine::GameObject* zombieSpawnZone::createZombie(std::int32_t slot, glm::vec3 spot) {
    net::Client& client = net::Client::current();
    if (!zone || !client.isMasterClient() || slot < 0 || static_cast<std::size_t>(slot) >= allZombies.size() ||
        allZombies[static_cast<std::size_t>(slot)]) {
        engine::logError("Error spawning new zombie");
        return nullptr;
    }
    engine::NavMeshHit onMesh;
    if (!engine::NavMesh::of(engine::Device::current()).samplePosition(spot, onMesh, kNavSearch, kWalkableArea))
        return nullptr;
    const float yaw = engine::random().range(0.0f, 360.0f);
    engine::GameObject* made = client.instantiateRoomObject(
        zone->zombiePrefab, onMesh.position, glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
    if (!made) {
        engine::logError("Error spawning new zombie");
        return nullptr;
    }
    // The slot is filled, and the count raised, before the mesh check at the end: a death there
    // leads to killZombieRpc, which finds the zombie by its slot and takes one off the count.
    allZombies[static_cast<std::size_t>(slot)] = made;
    lastNetworkManager = made->getComponent<zombieNetworkManager>();
    lastController = made->getComponent<ZombieController>();
    if (lastController)
        lastController->onDeath.add(*this, [this](std::uint8_t s, std::uint8_t kind) { killZombie(s, kind); });
    if (lastNetworkManager) {
        const auto attires = static_cast<std::int32_t>(zone->zombieAttires.size());
        // A zone without attires sends 0, for which GetMaterialFromZone returns null.
        lastNetworkManager->setIndex(slot, zoneIndex, attires > 0 ? engine::random().range(0, attires) : 0);
    }
    aliveZombies += 1;
    engine::NavMeshAgent* agent = made->getComponent<engine::NavMeshAgent>();
    // A zombie that did not land on the mesh is killed and hidden at once, yet still returned, so
    // a result that is not null does not mean a living zombie.
    if (agent && !agent->isOnNavMesh() && lastController && lastController->alive) {
        // The kill message names the zombie's own kind, so its death shows as that kind.
        lastController->die();
        made->setActive(false);
    }
    return made;
}

// Only sends the message; nothing is removed here. The master is among the receivers, so its own
// bookkeeping also happens in killZombieRpc. Outside a room the call does nothing.
void zombieSpawnZone::killZombie(std::uint8_t slot, std::uint8_t zombieType) {
    if (view && net::Client::current().inRoom())
        view->rpc("killZombieRpc", net::RpcTarget::All, {engine::Value(slot), engine::Value(zombieType)});
}

void zombieSpawnZone::killZombieRpc(std::uint8_t slot, std::uint8_t zombieType, const net::RpcInfo& info) {
    if (!sentByMaster(info, "killZombieRpc")) return;
    if (slot >= allZombies.size()) {
        engine::logError("Refused a kill for slot " + std::to_string(slot) + " of a zone with " +
                         std::to_string(allZombies.size()));
        return;
    }
    engine::Ref<engine::GameObject>& entry = allZombies[slot];
    engine::GameObject* zombie = entry.get();
    // An empty slot ends it here, so a repeated kill on the master neither shows a second death
    // nor lowers the count twice.
    if (!zombie) return;
    // Shown before the zombie is destroyed or hidden, because the effect copies its position,
    // rotation and attire.
    showDeath(*zombie, zombieType);
    net::Client& client = net::Client::current();
    // Only the master destroys the object, frees the slot for a later wave and keeps the count.
    // The other clients just hide their copy.
    if (client.isMasterClient()) {
        client.destroy(*zombie);
        entry = nullptr;
        if (aliveZombies > 0) aliveZombies -= 1;
    } else {
        zombie->setActive(false);
    }
}

void zombieSpawnZone::showDeath(engine::GameObject& zombie, std::uint8_t zombieType) {
    ParticleManager* particles = ParticleManager::instance->get();
    if (!particles) return;
    const DeathEffectType effect = *GameSettings::zombieDeath;
    if (effect != DeathEffectType::ragdoll && effect != DeathEffectType::explode) return;  // none, or unknown
    const engine::Transform& where = zombie.transform();
    if (effect == DeathEffectType::ragdoll) {
        // Stays null for a kind other than tall or regular, and when the manager hands out no
        // body.
        ZombieRagdoll* body = nullptr;
        if (zombieType == static_cast<std::uint8_t>(ZombieType::tall)) body = particles->requestTallRagdoll();
        else if (zombieType == static_cast<std::uint8_t>(ZombieType::regular)) body = particles->requestRagdoll();
        if (body) {
            engine::Transform& t = body->transform();
            // The body is placed and dressed before it is activated, so it does not appear for a
            // moment in its old place or look.
            t.setPosition(where.position());
            t.setRotation(where.rotation());
            if (const auto* look = zombie.getComponent<zombieNetworkManager>()) body->SetAttire(*look);
            body->gameObject().setActive(true);
            body->EnableRagdoll();
            // Without this return the flying parts would be shown on top of the ragdoll.
            return;
        }
        // No body to show, or a kind without one: the parts fly instead.
    }
    if (engine::GameObject* parts = particles->requestZombieParts()) {
        parts->transform().setPosition(where.position());
        parts->setActive(true);
    }
}

// ---- ZombieZonesManager ----

void ZombieZonesManager::awake() {
    // Set before IndexZones, because setIndexRpc reaches the zone list through instance.
    instance = engine::Ref<ZombieZonesManager>(this);
    net::Client::current().onPlayerLeftRoom.add(*this, [this](const net::Player& p) { hits_.forget(p.actorNumber); });
    IndexZones();
}

// Rebuilds the list; a zone's number is its position in it. Since zoneAt looks zones up by
// position, a number names the same zone on two clients only if their lists have the same order.
void ZombieZonesManager::IndexZones() {
    allZombieZones.clear();
    const std::vector<zombieSpawnZone*> found = gameObject().world().findObjectsOfType<zombieSpawnZone>(true);
    // Checked before anything is added, so with too many zones the list stays empty and zoneAt
    // answers null for every number.
    if (found.size() > kMaxZones) {
        engine::logError("The scene has " + std::to_string(found.size()) + " zombie zones; at most " +
                         std::to_string(kMaxZones) + " can be numbered, so none is used");
        return;
    }
    for (zombieSpawnZone* zone : found) allZombieZones.emplace_back(zone);
    // Every client needs the list to check and look up numbers, but only the master hands them
    // out.
    if (!net::Client::current().isMasterClient()) return;
    for (std::size_t i = 0; i < allZombieZones.size(); ++i) allZombieZones[i]->setIndex(static_cast<std::uint8_t>(i));
}

zombieSpawnZone* ZombieZonesManager::zoneAt(std::int32_t zone) const {
    // The sign is tested before the cast, since a negative number would turn into a huge index.
    if (zone < 0 || static_cast<std::size_t>(zone) >= allZombieZones.size()) return nullptr;
    return allZombieZones[static_cast<std::size_t>(zone)].get();
}

// Enters a zombie in its zone's slot on this client, which is where killZombieRpc looks for it.
// Whatever the slot held before is replaced. On false nothing has been stored.
bool ZombieZonesManager::setZombieIndex(engine::GameObject& zombie, std::int32_t slot, std::int32_t zone) {
    zombieSpawnZone* home = zoneAt(zone);
    if (!home || slot < 0 || static_cast<std::size_t>(slot) >= home->allZombies.size()) {
        engine::logError("invalid zone, restart the world");
        return false;
    }
    home->allZombies[static_cast<std::size_t>(slot)] = &zombie;
    return true;
}

// Null when the zone, its kind or the attire number does not exist, so callers must expect no
// material.
std::shared_ptr<engine::Material> ZombieZonesManager::GetMaterialFromZone(std::int32_t zone, std::int32_t attire) const {
    zombieSpawnZone* home = zoneAt(zone);
    if (!home || !home->zone || attire < 0 || static_cast<std::size_t>(attire) >= home->zone->zombieAttires.size())
        return nullptr;
    return home->zone->zombieAttires[static_cast<std::size_t>(attire)];
}
