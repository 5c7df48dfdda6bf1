// The zombie zones of "BigMap1": one at each zombie anchor of the island, in the anchors' order
// with scene views numbered from 40, each on reachable ground, and a tall zone in every town.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "content/island/places.h"
#include "content/terrain/island.h"
#include "content/zombie_prefabs.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/network_view.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"
#include "world/zombie_zones.h"

namespace content {
namespace {

TEST(BigMapZombieZones, StandAtTheIslandsZombieAnchorsInTheirOrder) {
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path(), .name = "zones"}};
    std::vector<std::string> errors;
    // Collecting starts before the island is built, so errors from both build steps end up in the
    // list.
    testing_support::keepMessages(device.log(), errors, {engine::LogType::Error});
    engine::Device::Scope in(device);
    IslandPlaces places;
    ASSERT_TRUE(buildIslandPlaces(device.world(), islandSceneFile(), places));
    // The zones are built from the world alone, so the places have to be in it already.
    buildZombieZones(device.world());
    EXPECT_TRUE(errors.empty()) << errors.front();

    // These point into places.anchors, which must not change while they are in use. The order of
    // the anchors is kept, because the loop below pairs zone i with anchor i.
    std::vector<const Anchor*> anchors;
    for (const Anchor& a : places.anchors)
        if (a.kind == AnchorKind::Zombies) anchors.push_back(&a);
    const auto& zones = ZombieZonesManager::instance->get()->allZombieZones;
    // This has to be an assertion that stops the test: the loop indexes anchors with the positions
    // of zones, and fewer anchors would be read past the end.
    ASSERT_EQ(zones.size(), anchors.size());
    ASSERT_GE(zones.size(), 40u) << "in and around the four towns";

    engine::NavMesh& nav = engine::NavMesh::of(device);
    std::map<std::string, int> tallPerTown;
    for (std::size_t i = 0; i < zones.size(); ++i) {
        const zombieSpawnZone& zone = *zones[i];
        EXPECT_EQ(zone.transform().position(), anchors[i]->position) << anchors[i]->name;
        // The view id follows from the position in the list: the first zone has 40, the third 42.
        // Adding or moving an anchor therefore renumbers the zones after it.
        EXPECT_EQ(zone.gameObject().getComponent<net::NetworkView>()->viewId(), 40 + static_cast<int>(i));
        ASSERT_NE(zone.zone, nullptr);
        EXPECT_FALSE(zone.zone->zombieAttires.empty());
        EXPECT_GT(zone.maxZombies, 0);
        EXPECT_GT(zone.spawnChance, 0.0f);
        engine::NavMeshHit hit;
        // The anchor itself need not lie on the mesh; a point found within a distance of 15 is
        // enough.
        EXPECT_TRUE(nav.samplePosition(zone.transform().position(), hit, 15.0f, 1)) << anchors[i]->name;
        // The town is the part of the anchor's name before the first dot, so "a.b" gives "a".
        // Without a dot, find returns npos and the whole name is taken.
        const std::string town = anchors[i]->name.substr(0, anchors[i]->name.find('.'));
        // An entry appears in the map when its first tall zone is counted. The size checked at the
        // end is thus the number of different name prefixes with a tall zone, and three in one
        // town still count once.
        if (zone.zone->zombiePrefab == kTallZombiePrefab) ++tallPerTown[town];
        else EXPECT_EQ(zone.zone->zombiePrefab, kRegularZombiePrefab);
    }
    EXPECT_EQ(tallPerTown.size(), places.layout.towns.size()) << "each town keeps a tall zone";
}

}  // namespace
}  // namespace content
