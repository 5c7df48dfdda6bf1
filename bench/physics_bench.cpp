// Physics and navigation on the island of "BigMap1": ray casts among 1,000 static boxes, sphere
// overlaps among 300 zombie capsules, 300 agents chasing moving targets, and the navigation mesh
// build at scene load (generating the island included; on one core and on all). Targets: at most
// 2 us median per ray cast and per overlap, 1 ms per frame of agents on one core, 3 s for the build.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "bench_device.h"
#include "content/layers.h"
#include "content/terrain/island.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

content::IslandParameters islandParameters() {
    content::IslandParameters p;
    if (engine::Status read = content::readIslandParameters(content::islandSceneFile(), p); !read) {
        std::fprintf(stderr, "%s\n", read.error().c_str());
        std::abort();
    }
    return p;
}

// The island's terrain collider alone (no navigation mesh), and the ground height at (x, z).
struct Terrain {
    explicit Terrain(engine::World& world) : p(islandParameters()), field(content::generateIsland(p)) {
        engine::GameObject& o = world.createObject("Terrain");
        o.setLayer(content::kLayerTerrain);
        o.setStatic(true);
        o.transform().setPosition({-p.size * 0.5f, 0.0f, -p.size * 0.5f});
        o.addComponent<engine::HeightfieldCollider>(field);
    }
    float ground(float x, float z) const { return field->height(x + p.size * 0.5f, z + p.size * 0.5f); }
    // A random point on dry land within `reach` of the centre.
    glm::vec3 land(std::mt19937& rng, float reach) const {
        std::uniform_real_distribution<float> d(-reach, reach);
        for (;;) {
            const float x = d(rng), z = d(rng);
            const float y = ground(x, z);
            if (y > p.seaLevel + 0.5f) return {x, y, z};
        }
    }
    content::IslandParameters p;
    std::shared_ptr<engine::Heightfield> field;
};

void BM_RaycastIsland1000Boxes(benchmark::State& state) {
    BenchDevice bench;
    engine::World& world = bench.device->world();
    const Terrain terrain(world);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> size(1.0f, 6.0f), unit(-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) {
        const glm::vec3 at = terrain.land(rng, 600.0f);
        engine::GameObject& box = world.createObject("box");
        box.setLayer(content::kLayerStatic);
        box.setStatic(true);
        const glm::vec3 s(size(rng), size(rng), size(rng));
        box.transform().setPosition(at + glm::vec3(0, s.y * 0.5f, 0));
        box.addComponent<engine::BoxCollider>(glm::vec3(0.0f), s);
    }
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*bench.device);
    physics.syncTransforms();
    bench.device->step(0.02f);

    // The game's rays: half are shots (100 m, from head height, roughly level), half ground probes
    // (from 300 m above, straight down, up to 1,000 m).
    struct Ray {
        glm::vec3 origin, direction;
        float length;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 4096; ++i) {
        const glm::vec3 at = terrain.land(rng, 600.0f);
        if (i % 2 == 0) rays.push_back({at + glm::vec3(0, 1.6f, 0), glm::vec3(unit(rng), unit(rng) * 0.2f, unit(rng)), 100.0f});
        else rays.push_back({glm::vec3(at.x, at.y + 300.0f, at.z), glm::vec3(0, -1, 0), 1000.0f});
    }
    const engine::LayerMask mask = engine::LayerMask::of(content::kLayerTerrain) | engine::LayerMask::of(content::kLayerStatic);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 4095];
        engine::RaycastHit hit;
        hits += physics.raycast(r.origin, r.direction, hit, r.length, mask);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_RaycastIsland1000Boxes)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OverlapSphere300Zombies(benchmark::State& state) {
    BenchDevice bench;
    engine::World& world = bench.device->world();
    const Terrain terrain(world);
    std::mt19937 rng(2);
    for (int i = 0; i < 300; ++i) {
        engine::GameObject& zombie = world.createObject("zombie");
        zombie.setLayer(content::kLayerZombie);
        zombie.transform().setPosition(terrain.land(rng, 150.0f));
        zombie.addComponent<engine::CapsuleCollider>(glm::vec3(0, 0.9f, 0), 0.35f, 1.8f);
    }
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(*bench.device);
    bench.device->step(0.02f);
    std::vector<glm::vec3> players;
    for (int i = 0; i < 1024; ++i) players.push_back(terrain.land(rng, 150.0f));
    const engine::LayerMask zombies = engine::LayerMask::of(content::kLayerZombie);
    std::array<engine::Collider*, 10> found{};
    std::size_t i = 0, total = 0;
    for (auto _ : state) {
        total += static_cast<std::size_t>(physics.overlapSphere(players[i++ & 1023], 20.0f, found, zombies));
        benchmark::DoNotOptimize(found);
    }
    state.counters["found per query"] = static_cast<double>(total) / static_cast<double>(std::max<std::size_t>(i, 1));
}
BENCHMARK(BM_OverlapSphere300Zombies)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The argument is the worker thread count (0: every core).
void BM_BuildIslandNavMesh(benchmark::State& state) {
    content::IslandParameters p = islandParameters();
    p.navigation.threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        BenchDevice bench;
        bench.device->log().echoToStderr = false;
        content::buildIsland(bench.device->world(), p);  // the surface builds as it wakes
        if (!engine::NavMesh::of(*bench.device).hasMesh()) state.SkipWithError("no navigation mesh");
        state.counters["tiles"] = engine::NavMesh::of(*bench.device).tileCount();
        state.counters["polygons"] = engine::NavMesh::of(*bench.device).polygonCount();
    }
}
BENCHMARK(BM_BuildIslandNavMesh)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

// Re-targets its agent on the player it chases every half second, as a zombie's chase does.
class Chaser : public engine::Component {
public:
    Chaser(engine::Transform* target, float phase) : target_(target), timer_(phase) {}

protected:
    void awake() override { agent_ = gameObject().getComponent<engine::NavMeshAgent>(); }
    void update() override {
        timer_ += 1.0f / 60.0f;
        if (timer_ < 0.5f) return;
        timer_ = 0.0f;
        agent_->setDestination(target_->position());
    }

private:
    engine::Transform* target_;
    engine::NavMeshAgent* agent_ = nullptr;
    float timer_;
};

// Players that walk in circles over the land.
class Walker : public engine::Component {
public:
    Walker(const Terrain* terrain, glm::vec3 centre) : terrain_(terrain), centre_(centre) {}

protected:
    void update() override {
        angle_ += 0.2f / 60.0f;
        const float x = centre_.x + 15.0f * std::sin(angle_), z = centre_.z + 15.0f * std::cos(angle_);
        transform().setPosition({x, terrain_->ground(x, z), z});
    }

private:
    const Terrain* terrain_;
    glm::vec3 centre_;
    float angle_ = 0.0f;
};

void BM_Frame300AgentsChasing(benchmark::State& state) {
    BenchDevice bench;
    engine::Device& device = *bench.device;
    device.log().echoToStderr = false;
    engine::World& world = device.world();
    const Terrain terrain(world);
    engine::NavMeshBuildSettings settings = terrain.p.navigation;
    settings.walkableFloor = terrain.p.seaLevel;
    if (engine::Status built = engine::NavMesh::of(device).build(world, settings); !built) {
        state.SkipWithError(built.error().c_str());
        return;
    }
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> around(-25.0f, 25.0f), phase(0.0f, 0.5f);
    int placed = 0;
    for (int player = 0; player < 6; ++player) {
        const glm::vec3 centre = terrain.land(rng, 400.0f);
        engine::GameObject& p = world.createObject("player");
        p.transform().setPosition(centre);
        p.addComponent<Walker>(&terrain, centre);
        for (int z = 0; z < 50; ++z) {
            const float x = centre.x + around(rng), zz = centre.z + around(rng);
            engine::GameObject& zombie = world.createObject("zombie");
            zombie.transform().setPosition({x, terrain.ground(x, zz), zz});
            auto& agent = zombie.addComponent<engine::NavMeshAgent>();
            agent.setStoppingDistance(0.75f);
            zombie.addComponent<Chaser>(&p.transform(), phase(rng));
            placed += agent.isOnNavMesh();
        }
    }
    for (int i = 0; i < 60; ++i) device.step(1.0f / 60.0f);  // paths found, crowd moving
    for (auto _ : state) device.step(1.0f / 60.0f);
    state.counters["agents on the mesh"] = placed;
}
BENCHMARK(BM_Frame300AgentsChasing)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
