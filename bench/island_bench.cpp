// Building the island of "BigMap1" as a place: terrain, towns, roads, nature, colliders and the
// navigation mesh, on one core and on all. Prints the counts of objects, colliders, triangles and
// draw calls. Target: under 3 s on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "bench_device.h"
#include "content/island/places.h"
#include "engine/game_object.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace {

// Triangles a shape is drawn with (the front end's tessellation: 16 sides, 8 rings).
std::size_t triangles(const engine::Collider& c) {
    const engine::ColliderShape s = c.shape();
    switch (s.kind) {
        case engine::ShapeKind::Box: return 12;
        case engine::ShapeKind::Sphere: return 16 * 8 * 2;
        case engine::ShapeKind::Capsule: return 16 * 10 * 2;
        case engine::ShapeKind::Mesh: return s.mesh ? s.mesh->triangleCount() : 0;
        case engine::ShapeKind::Heightfield:
            return s.heightfield ? static_cast<std::size_t>(s.heightfield->samplesX() - 1) * (s.heightfield->samplesZ() - 1) * 2 : 0;
    }
    return 0;
}

void report(const engine::World& world) {
    std::size_t objects = 0, colliders = 0, renderers = 0, tris = 0;
    // Static renderers of one material in one 128 m square draw as one batch; others one each.
    std::set<std::tuple<const void*, int, int>> batches;
    std::size_t dynamicDraws = 0;
    for (const engine::GameObject* o : world.objects()) {
        ++objects;
        for (const engine::Collider* c : o->getComponents<engine::Collider>()) {
            ++colliders;
            tris += triangles(*c);
        }
        if (const engine::Renderer* r = o->getComponent<engine::Renderer>()) {
            ++renderers;
            const glm::vec3 p = o->transform().position();
            if (o->isStatic())
                batches.insert({r->sharedMaterial().get(), static_cast<int>(std::floor(p.x / 128.0f)), static_cast<int>(std::floor(p.z / 128.0f))});
            else
                ++dynamicDraws;
        }
    }
    std::printf("island: %zu objects, %zu colliders, ~%zu triangles, %zu renderers, %zu draw calls after static batching\n",
                objects, colliders, tris, renderers, batches.size() + dynamicDraws);
}

void buildIsland(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    bool reported = false;
    for (auto _ : state) {
        BenchDevice bench;
        content::IslandPlaces places;
        if (engine::Status s = content::buildIslandPlaces(bench.device->world(), content::islandSceneFile(), places, threads); !s) {
            std::fprintf(stderr, "%s\n", s.error().c_str());
            std::abort();
        }
        benchmark::DoNotOptimize(engine::NavMesh::of(*bench.device).polygonCount());
        state.PauseTiming();
        if (!reported) report(bench.device->world());
        reported = true;
        state.counters["buildings"] = static_cast<double>(places.buildings.size());
        state.counters["nature"] = static_cast<double>(places.natureCount);
        state.counters["navPolygons"] = engine::NavMesh::of(*bench.device).polygonCount();
        state.ResumeTiming();
    }
}
BENCHMARK(buildIsland)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
