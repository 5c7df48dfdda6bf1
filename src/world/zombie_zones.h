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
#include "net/senders.h"

class ZombieController;
class zombieNetworkManager;

// A kind of zone: which zombie it makes (a prefab name) and the attires its zombies may wear.
struct ZombieZone {
    std::string zombiePrefab;
    std::vector<std::shared_ptr<engine::Material>> zombieAttires;
};

// A zone with `maxZombies` slots on a square grid around it. The master fills empty slots in
// waves, making each zombie as a room object, and announces each death; every device then shows
// the death with its own death-effect setting and removes the zombie (the master over the network,
// the others at once).
//
//   "setIndexRpc" (byte zone)                  others, kept   the master numbers the zone
//   "killZombieRpc" (byte slot, byte type)     all            the master, from a zombie's death
// Both are obeyed only from the master; a slot outside the zone is logged and ignored. Slots travel
// as a byte, so a zone of more than 256 slots is refused when it is made (it holds none).
class zombieSpawnZone : public engine::Component, public net::RpcHandlers {
public:
    static constexpr std::int32_t kMaxSlots = 256;

    std::int32_t maxZombies = 0;
    float spawnChance = 0.0f;    // percent chance of filling a slot in a wave; scaled at creation
    float spawnInterval = 15.0f;  // minutes between waves (master)
    float spacing = 7.0f;         // metres, side of one grid cell
    std::int32_t targetZombies = 0;  // zombies the zone keeps alive: 0..maxZombies
    std::int32_t zoneIndex = -1;
    std::shared_ptr<const ZombieZone> zone;
    std::vector<engine::Ref<engine::GameObject>> allZombies;
    std::int32_t aliveZombies = 0;  // kept by the master
    float respawnTimer = 0.0f;      // seconds since the last wave (master)
    engine::Ref<ZombieController> lastController;
    engine::Ref<zombieNetworkManager> lastNetworkManager;
    engine::Ref<net::NetworkView> view;

    zombieSpawnZone();

    void setIndex(std::uint8_t zone);
    // Master: the zone's aim from its chance and size, the wave interval from the settings, and a
    // first wave at once. Runs when the zone starts.
    void beginWaves();
    // Master: one pass over the grid filling empty cells by chance, until the aim is reached. A
    // cell with a player within 10 m of its spot stays empty this time.
    void wave();
    // Master: makes the zone's zombie in `slot` on the navigation mesh nearest `spot` and gives it
    // its identity. Null (logged) when the slot is taken or outside the zone, or no mesh is near.
    engine::GameObject* createZombie(std::int32_t slot, glm::vec3 spot);
    // The death subscriber the master adds to each zombie it makes.
    void killZombie(std::uint8_t slot, std::uint8_t zombieType);

    // `spawnChance` percent of `maxZombies`, rounded to the nearest (halves to even), kept within
    // 0..maxZombies.
    static std::int32_t targetFor(float spawnChance, std::int32_t maxZombies);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void setIndexRpc(std::uint8_t zone, const net::RpcInfo& info);
    void killZombieRpc(std::uint8_t slot, std::uint8_t zombieType, const net::RpcInfo& info);
    // The death as this device's setting shows it, where the zombie lies.
    void showDeath(engine::GameObject& zombie, std::uint8_t zombieType);
};

// Numbers the scene's zones by their order in the scene, the same on every device. Zone numbers
// travel as a byte: a scene with more than 256 zones is refused (logged; no zone is numbered).
class ZombieZonesManager : public engine::Component {
public:
    static constexpr std::size_t kMaxZones = 256;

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

    // Whether a player's hit on a zombie is taken, on every device alike. The master answers each
    // hit it takes with the zombie's health, so each player's hits are bounded: the fastest gun's
    // pellets (24 a second) and a shotgun's volley fit with room to spare, and several flooding
    // players together still leave the master within the room service's limits.
    bool admitHit(std::int32_t actorNumber) { return hits_.admit(actorNumber); }
    static constexpr float kHitsPerSecond = 30.0f;
    static constexpr float kHitBurst = 60.0f;

protected:
    void awake() override;

private:
    SenderAllowance hits_{kHitsPerSecond, kHitBurst, "zombie hits"};
};
