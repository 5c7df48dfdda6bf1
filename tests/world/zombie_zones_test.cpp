// Zombie zones on their own: the aim a zone keeps from its chance and size, and the limits that let
// slots and zone numbers travel as a byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

TEST(ZombieZoneAim, IsTheChanceOfTheSlotsRoundedHalvesToEvenAndKeptWithinTheZone) {
    struct Case {
        float spawnChance;
        std::int32_t maxZombies;
        std::int32_t aim;
    };
    // Half-way products go to the even neighbour: 50 % of 5 is 2.5 and gives 2, 70 % of 5 is 3.5
    // and gives 4. NaN has to come out as 0, because converting it to an integer is undefined,
    // while infinity simply fills the zone.
    const Case cases[] = {
        {40.0f, 10, 4},   // 50 % scaled by 0.8: just under 4.0
        {75.0f, 2, 2},    // 1.5
        {50.0f, 5, 2},    // 2.5 goes down to the even 2
        {70.0f, 5, 4},    // 3.5 goes up to the even 4
        {50.0f, 3, 2},    // 1.5
        {10.0f, 4, 0},    // 0.4
        {100.0f, 7, 7},   {250.0f, 7, 7},  // never beyond the zone
        {-30.0f, 8, 0},   {50.0f, 0, 0},   {std::numeric_limits<float>::quiet_NaN(), 8, 0},
        {std::numeric_limits<float>::infinity(), 8, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zombieSpawnZone::targetFor(c.spawnChance, c.maxZombies), c.aim) << c.spawnChance << " of " << c.maxZombies;
}

// GoogleTest builds a new fixture for each test, so zones made in one test don't count towards the
// limit in another.
class ZoneLimitsTest : public ::testing::Test {
protected:
    ZoneLimitsTest() {
        testing_support::keepMessages(device.log(), errors, {engine::LogType::Error});
    }
    zombieSpawnZone& zone(std::int32_t slots, float chance = 50.0f) {
        engine::GameObject& o = device.world().createObject("zone");
        // Slots and chance are set while the object is inactive, so activation at the end already
        // works with the values of the case.
        o.setActive(false);
        auto& z = o.addComponent<zombieSpawnZone>();
        z.maxZombies = slots;
        z.spawnChance = chance;
        o.setActive(true);
        return z;
    }

    // Declared before the device, which takes its path, and so destroyed after it.
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path(), .name = "zones"}};
    engine::Device::Scope in{device};
    std::vector<std::string> errors;
};

TEST_F(ZoneLimitsTest, AZoneScalesItsChanceAboveTwoSlotsAndRefusesMoreSlotsThanAByteNumbers) {
    struct Case {
        std::int32_t slots;
        std::size_t kept;
        float chance;  // after the multiplier
    };
    // With the multiplier at 0.5, three slots turn 50 into 25, while two keep 50. A byte numbers 0
    // to 255, hence 256 slots at most; a refused count becomes 0 and leaves the chance unscaled.
    const Case cases[] = {{2, 2, 50.0f}, {3, 3, 25.0f}, {256, 256, 25.0f}, {257, 0, 50.0f}, {-4, 0, 50.0f}};
    *GameSettings::zombieMultiplier = 0.5f;
    for (const Case& c : cases) {
        errors.clear();
        zombieSpawnZone& z = zone(c.slots);
        EXPECT_EQ(z.allZombies.size(), c.kept) << c.slots;
        EXPECT_EQ(z.maxZombies, static_cast<std::int32_t>(c.kept)) << c.slots;
        EXPECT_FLOAT_EQ(z.spawnChance, c.chance) << c.slots;
        // A negative count is turned into 0 without an error; only 257 reports one.
        EXPECT_EQ(errors.size(), c.slots == 257 ? 1u : 0u) << c.slots;
    }
}

TEST_F(ZoneLimitsTest, AScenesZonesAreNumberedUpTo256AndOneMoreRefusesThemAll) {
    // The zones exist before the manager, which has them listed as soon as it is added.
    for (int i = 0; i < 256; ++i) zone(1);
    auto& manager = device.world().createObject("ZombieZonesManager").addComponent<ZombieZonesManager>();
    EXPECT_EQ(manager.allZombieZones.size(), 256u);
    EXPECT_TRUE(errors.empty());

    zone(1);
    // The manager has already counted, so the 257th zone shows up only after indexing again.
    manager.IndexZones();
    EXPECT_TRUE(manager.allZombieZones.empty());
    // Asserted, because the next line reads the first element.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("257 zombie zones"), std::string::npos) << errors[0];
    EXPECT_EQ(manager.zoneAt(0), nullptr);
}

}  // namespace
}  // namespace game_test
