// Zombie zones and their manager: see zombie_zones.h.
#include "world/zombie_zones.h"

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/senders.h"
#include "world/zombie_controller.h"

namespace {

constexpr float kNavSearch = 15.0f;  // metres from the spot to the mesh point the zombie stands on
constexpr int kWalkableArea = 1;

}  // namespace

zombieSpawnZone::zombieSpawnZone() {
    registerRpc("setIndexRpc", &zombieSpawnZone::setIndexRpc);
    registerRpc("killZombieRpc", &zombieSpawnZone::killZombieRpc);
}

void zombieSpawnZone::awake() {
    view = gameObject().getComponent<net::NetworkView>();
    allZombies.assign(static_cast<std::size_t>(maxZombies > 0 ? maxZombies : 0), {});
}

void zombieSpawnZone::setIndex(std::uint8_t index) {
    if (view) view->rpc("setIndexRpc", net::RpcTarget::OthersBuffered, {engine::Value(index)});
    zoneIndex = index;
}

void zombieSpawnZone::setIndexRpc(std::uint8_t index, const net::RpcInfo& info) {
    if (!sentByMaster(info, "setIndexRpc")) return;
    zoneIndex = index;
}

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
    allZombies[static_cast<std::size_t>(slot)] = made;
    lastNetworkManager = made->getComponent<zombieNetworkManager>();
    lastController = made->getComponent<ZombieController>();
    if (lastController)
        lastController->onDeath.add(*this, [this](std::uint8_t s, std::uint8_t kind) { killZombie(s, kind); });
    if (lastNetworkManager) {
        const auto attires = static_cast<std::int32_t>(zone->zombieAttires.size());
        lastNetworkManager->setIndex(slot, zoneIndex, attires > 0 ? engine::random().range(0, attires) : 0);
    }
    aliveZombies += 1;
    engine::NavMeshAgent* agent = made->getComponent<engine::NavMeshAgent>();
    if (agent && !agent->isOnNavMesh() && lastController && lastController->alive) {
        // The kill message names the zombie's own kind, so its death shows as that kind.
        lastController->die();
        made->setActive(false);
    }
    return made;
}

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
    (void)zombieType;  // the death effect that shows the kind comes with the effect pools
    engine::Ref<engine::GameObject>& entry = allZombies[slot];
    engine::GameObject* zombie = entry.get();
    if (!zombie) return;
    net::Client& client = net::Client::current();
    if (client.isMasterClient()) {
        client.destroy(*zombie);
        entry = nullptr;
    } else {
        zombie->setActive(false);
    }
    aliveZombies -= 1;
}

// ---- ZombieZonesManager ----

void ZombieZonesManager::awake() {
    instance = engine::Ref<ZombieZonesManager>(this);
    IndexZones();
}

void ZombieZonesManager::IndexZones() {
    allZombieZones.clear();
    for (zombieSpawnZone* zone : gameObject().world().findObjectsOfType<zombieSpawnZone>(true))
        allZombieZones.emplace_back(zone);
    if (!net::Client::current().isMasterClient()) return;
    for (std::size_t i = 0; i < allZombieZones.size() && i < 256; ++i)
        allZombieZones[i]->setIndex(static_cast<std::uint8_t>(i));
}

zombieSpawnZone* ZombieZonesManager::zoneAt(std::int32_t zone) const {
    if (zone < 0 || static_cast<std::size_t>(zone) >= allZombieZones.size()) return nullptr;
    return allZombieZones[static_cast<std::size_t>(zone)].get();
}

bool ZombieZonesManager::setZombieIndex(engine::GameObject& zombie, std::int32_t slot, std::int32_t zone) {
    zombieSpawnZone* home = zoneAt(zone);
    if (!home || slot < 0 || static_cast<std::size_t>(slot) >= home->allZombies.size()) {
        engine::logError("invalid zone, restart the world");
        return false;
    }
    home->allZombies[static_cast<std::size_t>(slot)] = &zombie;
    return true;
}

std::shared_ptr<engine::Material> ZombieZonesManager::GetMaterialFromZone(std::int32_t zone, std::int32_t attire) const {
    zombieSpawnZone* home = zoneAt(zone);
    if (!home || !home->zone || attire < 0 || static_cast<std::size_t>(attire) >= home->zone->zombieAttires.size())
        return nullptr;
    return home->zone->zombieAttires[static_cast<std::size_t>(attire)];
}
