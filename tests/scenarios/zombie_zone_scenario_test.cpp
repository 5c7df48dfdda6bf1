// Zombie zones in a room: waves made by the host and seen on every device, respawn after deaths,
// cells near a player left for later, each device showing a death its own way from its own pools,
// and a late joiner finding every zone's zombies.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "data/game_settings.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/client.h"
#include "scenarios/room_fixture.h"
#include "world/effects.h"
#include "world/zombie_controller.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

// Runs the spawning waves of the zones on a host and compares the result slot by slot on the other
// devices. A test usually starts a zone with beginWaves(), reads the filled slots with
// liveSlots(), and uses one of them to reach a zombie through zombieIn(). Zones, pools and
// settings are looked up inside run(), so each device answers from its own. Killing a zombie frees
// its slot, and the next wave may fill it with a new zombie under a new view id. Deaths are
// followed into the effect pools, where each device shows the event by its own setting.
constexpr std::int32_t kRegularZone = 0;  // ten slots
constexpr std::int32_t kTallZone = 1;     // two slots

class ZombieZoneRoomTest : public RoomTest {
protected:
    // The zone number must exist, since the result is dereferenced without a check. Called inside
    // another run() of the same device in several places, so run() has to allow nesting.
    static zombieSpawnZone& zoneOf(GameDevice& d, std::int32_t nr) {
        return *d.run([&] { return ZombieZonesManager::instance->get()->zoneAt(nr); });
    }
    // The host's zone gets `chance` percent and begins its waves at `at`.
    void beginWaves(GameDevice& h, std::int32_t nr, float chance, glm::vec3 at = glm::vec3(0.0f)) {
        // Position and chance are set before beginWaves(), because the first wave already fills
        // cells around the zone's position.
        h.run([&] {
            zombieSpawnZone& zone = zoneOf(h, nr);
            zone.transform().setPosition(at);
            zone.spawnChance = chance;
            zone.beginWaves();
        });
        pump();
    }
    // The slots of a zone holding a live, shown zombie on `d`.
    static std::vector<int> liveSlots(GameDevice& d, std::int32_t nr) {
        // The index in allZombies is the slot. Empty, hidden and dead entries are skipped, and the
        // result is in ascending order, so lists from two devices can be compared directly.
        return d.run([&] {
            std::vector<int> slots;
            const zombieSpawnZone& zone = zoneOf(d, nr);
            for (std::size_t i = 0; i < zone.allZombies.size(); ++i) {
                engine::GameObject* z = zone.allZombies[i].get();
                if (z && z->activeSelf() && z->getComponent<ZombieController>()->alive) slots.push_back(static_cast<int>(i));
            }
            return slots;
        });
    }
    // Needs a slot that holds a zombie, best taken from liveSlots(): an index past the end throws,
    // but an empty slot is not caught. Fetch it again after a death, as the slot may then hold a
    // different zombie.
    static ZombieController& zombieIn(GameDevice& d, std::int32_t nr, int slot) {
        return *d.run([&] { return zoneOf(d, nr).allZombies.at(static_cast<std::size_t>(slot))->getComponent<ZombieController>(); });
    }
    // The objects of a pool of `d` that are showing.
    static std::vector<engine::GameObject*> showing(GameDevice& d, pool ParticleManager::*which) {
        // The member pointer names which pool to read, and the manager is the one of device `d`,
        // so one helper serves every pool on every device.
        return d.run([&] {
            std::vector<engine::GameObject*> shown;
            for (const auto& o : (ParticleManager::instance->get()->*which).particlePool)
                if (o && o->activeSelf()) shown.push_back(o.get());
            return shown;
        });
    }
    // Written inside run(), so the setting changes for this device and leaves the others as they
    // are.
    static void setDeathEffect(GameDevice& d, DeathEffectType effect) {
        d.run([&] { *GameSettings::zombieDeath = effect; });
    }
};

TEST_F(ZombieZoneRoomTest, AWaveFillsTheZoneOnTheHostAndEveryClientSeesItsZombiesInTheSameSlots) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    EXPECT_TRUE(liveSlots(h, kRegularZone).empty()) << "a bare island's zones fill nothing by themselves";

    beginWaves(h, kRegularZone, 100.0f);
    const zombieSpawnZone& zone = zoneOf(h, kRegularZone);
    EXPECT_EQ(zone.targetZombies, 10);
    EXPECT_FLOAT_EQ(zone.spawnInterval, 15.0f);
    const std::vector<int> filled = liveSlots(h, kRegularZone);
    // A cell can miss its chance even at 100, so one empty slot is tolerated instead of demanding
    // all ten.
    EXPECT_GE(filled.size(), 9u) << "each cell fills with a chance of 100 in 101";
    EXPECT_EQ(zone.aliveZombies, static_cast<std::int32_t>(filled.size()));
    // The same slots, not merely the same number of zombies.
    for (GameDevice* d : {&a, &b}) EXPECT_EQ(liveSlots(*d, kRegularZone), filled) << d->device().name();
    for (int slot : filled) {
        const glm::vec3 at = zombieIn(h, kRegularZone, slot).transform().position();
        // Four cells of 7 m span 28 m, so the grid reaches 14 m either way from the zone at the
        // origin; 17 leaves 3 m for a spot moved onto the mesh.
        EXPECT_LE(std::abs(at.x), 17.0f) << "on the grid of 4 x 4 cells of 7 m, or the mesh beside it";
        EXPECT_LE(std::abs(at.z), 17.0f);
    }
    expectNoErrors();
}

TEST_F(ZombieZoneRoomTest, DeadZombiesAreReplacedByTheNextWaveAndAFullZoneWaitsWithoutCounting) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    beginWaves(h, kTallZone, 100.0f);
    ASSERT_EQ(liveSlots(h, kTallZone), (std::vector<int>{0, 1}));
    // The interval is counted in minutes, so 1/60 is one second, or 60 frames.
    h.run([&] { zoneOf(h, kTallZone).spawnInterval = 1.0f / 60.0f; });  // a wave a second
    // Two full intervals pass. A timer that ran while the zone was full would have moved by now.
    pump(120);
    EXPECT_FLOAT_EQ(zoneOf(h, kTallZone).respawnTimer, 0.0f) << "the timer stands while the zone is full";

    // Kept from before the kill, because the slot number is the same for the replacement and can't
    // tell the two apart.
    const std::int32_t killed = zombieIn(h, kTallZone, 1).view->viewId();
    // A hit carries its damage in a byte, 255 at most, so a tall zombie gets three of them, 765 in
    // all.
    for (int i = 0; i < 3; ++i) a.run([&] { zombieIn(a, kTallZone, 1).takeDamage(255, false); });
    pump();
    EXPECT_EQ(liveSlots(h, kTallZone), (std::vector<int>{0}));
    EXPECT_EQ(liveSlots(a, kTallZone), (std::vector<int>{0}));
    EXPECT_EQ(zoneOf(h, kTallZone).aliveZombies, 1);

    // Ten frames more than the one-second interval, which starts to count once the zone has room
    // again.
    pump(70);
    EXPECT_EQ(liveSlots(h, kTallZone), (std::vector<int>{0, 1})) << "the next wave fills the slot again";
    EXPECT_EQ(liveSlots(a, kTallZone), (std::vector<int>{0, 1}));
    EXPECT_NE(zombieIn(a, kTallZone, 1).view->viewId(), killed) << "with a new zombie";
    EXPECT_EQ(zoneOf(h, kTallZone).aliveZombies, 2);
    expectNoErrors();
}

// A visitor's character, which the host holds on the "Default" layer, keeps zombies off too.
TEST_F(ZombieZoneRoomTest, CellsNearAPlayerStayEmptyUntilAWaveFindsThemClear) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    // Alice moves on her own device and the host sees only her copy, so the wave must test for
    // copies as well as for the host's own character.
    a.run([&] { a.own()->transform().setPosition(kSpawnA); });
    pump(10);

    // The zone is centred on alice, which puts some of its cells too close to her and others far
    // enough away.
    beginWaves(h, kRegularZone, 100.0f, kSpawnA);
    const std::vector<int> first = liveSlots(h, kRegularZone);
    EXPECT_LT(first.size(), 10u);
    EXPECT_GT(first.size(), 0u);
    for (int slot : first) {
        glm::vec3 off = zombieIn(h, kRegularZone, slot).transform().position() - kSpawnA;
        // Height is dropped so the distance is measured on the ground; a difference in height
        // would otherwise make a cell look farther away than it is.
        off.y = 0.0f;
        EXPECT_GT(glm::length(off), 8.0f) << "slot " << slot;
    }

    a.run([&] { a.own()->transform().setPosition(kSpawnB); });
    pump(10);
    // The wave is called directly, without waiting out the 15-minute interval.
    h.run([&] { zoneOf(h, kRegularZone).wave(); });
    pump();
    EXPECT_GT(liveSlots(h, kRegularZone).size(), first.size()) << "the cells are filled once the player has gone";
    EXPECT_EQ(liveSlots(a, kRegularZone), liveSlots(h, kRegularZone));
}

TEST_F(ZombieZoneRoomTest, EachDeviceShowsADeathWithItsOwnSettingFromItsOwnPools) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    GameDevice& c = join("carol");
    GameDevice& d = join("dave");
    setDeathEffect(h, DeathEffectType::ragdoll);
    setDeathEffect(a, DeathEffectType::explode);
    setDeathEffect(b, DeathEffectType::none);
    setDeathEffect(c, static_cast<DeathEffectType>(7));  // not a setting: nothing shown
    setDeathEffect(d, DeathEffectType::ragdoll);
    // Dave asks for ragdolls but can't give a tall one, which forces the fallback checked below.
    d.run([] { ParticleManager::instance->get()->tallZombieRagdollPool.particlePool.clear(); });  // no tall body to show

    beginWaves(h, kRegularZone, 100.0f);
    beginWaves(h, kTallZone, 100.0f, glm::vec3(20.0f, 0.0f, 20.0f));
    const int slot = liveSlots(h, kRegularZone).front();
    // Position and attire are read before the kill, since the zombie can no longer be asked once
    // it is removed.
    const glm::vec3 at = zombieIn(h, kRegularZone, slot).transform().position();
    const std::string attire = h.run([&] { return zombieIn(h, kRegularZone, slot).networkManager->rend->sharedMaterials()[1]->name(); });
    // One hit of 255 is more than a regular zombie's health. Alice deals it, yet each device must
    // show the death in its own way.
    a.run([&] { zombieIn(a, kRegularZone, slot).takeDamage(255, false); });
    pump();

    const auto ragdolls = showing(h, &ParticleManager::zombieRagdollPool);
    ASSERT_EQ(ragdolls.size(), 1u);
    h.run([&] {
        EXPECT_EQ(ragdolls[0]->transform().position(), at);
        const auto* body = ragdolls[0]->getComponent<ZombieRagdoll>();
        EXPECT_TRUE(body->ragdollActive);
        // The body comes from a pool, so it must be dressed again for the zombie it stands in for.
        EXPECT_EQ(body->rend->sharedMaterials()[1]->name(), attire) << "it wears the zombie's attire";
    });
    EXPECT_TRUE(showing(h, &ParticleManager::zombiePartsPool).empty());
    ASSERT_EQ(showing(a, &ParticleManager::zombiePartsPool).size(), 1u);
    EXPECT_EQ(a.run([&] { return showing(a, &ParticleManager::zombiePartsPool)[0]->transform().position(); }), at);
    EXPECT_TRUE(showing(a, &ParticleManager::zombieRagdollPool).empty());
    for (GameDevice* quiet : {&b, &c}) {
        EXPECT_TRUE(showing(*quiet, &ParticleManager::zombiePartsPool).empty()) << quiet->device().name();
        EXPECT_TRUE(showing(*quiet, &ParticleManager::zombieRagdollPool).empty()) << quiet->device().name();
    }
    // The effect setting changes what is shown, never whether the zombie goes: all five devices,
    // the quiet ones included, must have the slot empty.
    for (GameDevice* any : {&h, &a, &b, &c, &d}) {
        const std::vector<int> live = liveSlots(*any, kRegularZone);
        EXPECT_EQ(std::count(live.begin(), live.end(), slot), 0) << "gone on " << any->device().name();
    }

    // A tall zombie leaves a tall body; a device without one to give shows the parts instead.
    h.run([&] { zombieIn(h, kTallZone, 0).takeDamage(255, false); });
    for (int i = 0; i < 2; ++i) h.run([&] { zombieIn(h, kTallZone, 0).takeDamage(255, false); });
    pump();
    EXPECT_EQ(showing(h, &ParticleManager::tallZombieRagdollPool).size(), 1u);
    // Dave's regular zombie left a ragdoll, so these parts can only come from the tall one.
    EXPECT_EQ(showing(d, &ParticleManager::zombiePartsPool).size(), 1u);

    // 200 frames are about 3.3 seconds.
    pump(200);  // past the parts' three seconds
    EXPECT_TRUE(showing(a, &ParticleManager::zombiePartsPool).empty()) << "the parts went back to their pool";
    EXPECT_EQ(showing(h, &ParticleManager::zombieRagdollPool).size(), 1u) << "a body stays where it fell";
    expectNoErrors();
}

TEST_F(ZombieZoneRoomTest, ALateJoinerFindsEveryZonesNumberAndZombies) {
    GameDevice& h = host();
    beginWaves(h, kRegularZone, 100.0f);
    beginWaves(h, kTallZone, 100.0f, glm::vec3(20.0f, 0.0f, 20.0f));
    // The last live slot is killed before anyone joins, to check that the newcomer isn't shown a
    // zombie that is already dead.
    const int killedSlot = liveSlots(h, kRegularZone).back();
    h.run([&] { zombieIn(h, kRegularZone, killedSlot).takeDamage(255, false); });
    pump();

    GameDevice& late = join("erin");
    for (std::int32_t nr : {kRegularZone, kTallZone}) {
        EXPECT_EQ(zoneOf(late, nr).zoneIndex, nr);
        EXPECT_EQ(liveSlots(late, nr), liveSlots(h, nr)) << "zone " << nr;
        // Without this, two empty lists would count as equal and the comparison above would prove
        // nothing.
        EXPECT_FALSE(liveSlots(late, nr).empty());
    }
    const std::vector<int> live = liveSlots(late, kRegularZone);
    EXPECT_EQ(std::count(live.begin(), live.end(), killedSlot), 0);
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
