// Zombie zones: the slots that hold a zone's zombies, the kill message that removes a dead one on
// every device, and the manager that numbers the zones and finds a zombie's zone and attire.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render/material.h"
#include "net/network_view.h"

class ZombieController;
class zombieNetworkManager;

// A kind of zone: which zombie it makes (a prefab name) and the attires its zombies may wear.
struct ZombieZone {
    std::string zombiePrefab;
    std::vector<std::shared_ptr<engine::Material>> zombieAttires;
};

// A zone with `maxZombies` slots. The master makes the zombies as room objects and announces each
// death; every device then removes the zombie (the master over the network, the others at once).
// (The waves that fill the slots come with the zone's own work.)
//
//   "setIndexRpc" (byte zone)                  others, kept   the master numbers the zone
//   "killZombieRpc" (byte slot, byte type)     all            the master, from a zombie's death
// Both are obeyed only from the master; a slot outside the zone is logged and ignored.
class zombieSpawnZone : public engine::Component, public net::RpcHandlers {
public:
    std::int32_t maxZombies = 0;
    std::int32_t zoneIndex = -1;
    std::shared_ptr<const ZombieZone> zone;
    std::vector<engine::Ref<engine::GameObject>> allZombies;
    std::int32_t aliveZombies = 0;
    engine::Ref<ZombieController> lastController;
    engine::Ref<zombieNetworkManager> lastNetworkManager;
    engine::Ref<net::NetworkView> view;

    zombieSpawnZone();

    void setIndex(std::uint8_t zone);
    // Master: makes the zone's zombie in `slot` on the navigation mesh nearest `spot` and gives it
    // its identity. Null (logged) when the slot is taken or outside the zone, or no mesh is near.
    engine::GameObject* createZombie(std::int32_t slot, glm::vec3 spot);
    // The death subscriber the master adds to each zombie it makes.
    void killZombie(std::uint8_t slot, std::uint8_t zombieType);

protected:
    void awake() override;

private:
    void setIndexRpc(std::uint8_t zone, const net::RpcInfo& info);
    void killZombieRpc(std::uint8_t slot, std::uint8_t zombieType, const net::RpcInfo& info);
};

// Numbers the scene's zones by their order in the scene, the same on every device.
class ZombieZonesManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ZombieZonesManager>> instance;

    std::vector<engine::Ref<zombieSpawnZone>> allZombieZones;

    // Every zone of the scene in order; the master sends each its number.
    void IndexZones();
    // Puts the zombie into its slot; false (logged "invalid zone, restart the world") for a zone or
    // slot that does not exist here.
    bool setZombieIndex(engine::GameObject& zombie, std::int32_t slot, std::int32_t zone);
    // The zone's attire, or null when the zone or the attire does not exist.
    std::shared_ptr<engine::Material> GetMaterialFromZone(std::int32_t zone, std::int32_t attire) const;
    // The zone at that number, or null.
    zombieSpawnZone* zoneAt(std::int32_t zone) const;

protected:
    void awake() override;
};
