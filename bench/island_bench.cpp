// Building the island of "BigMap1" as a place: terrain, towns, roads, nature, colliders and the
// navigation mesh, on one core and on all. Prints the counts of objects, colliders, triangles and
// draw calls. Target: under 3 s on one core.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "bench_device.h"
#include "content/island/places.h"
#include "engine/game_object.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#ifdef KORVALIS_BENCH_FRONTEND
#include "frontend/mesh_data.h"
#endif

namespace {

// Triangles the front end draws a shape with (its own tessellation when it is built in).
std::size_t triangles(const engine::Shape& shape) {
    switch (shape.kind()) {
        case engine::Shape::Kind::Primitive:
#ifdef KORVALIS_BENCH_FRONTEND
            return frontend::primitiveMesh(shape.primitiveType()).triangleCount();
#else
            return shape.primitiveType() == engine::PrimitiveType::Box ? 12 : 128;
#endif
        case engine::Shape::Kind::Heightfield: {
            const auto& f = shape.heightfieldData();
            return f ? static_cast<std::size_t>(f->samplesX() - 1) * static_cast<std::size_t>(f->samplesZ() - 1) * 2 : 0;
        }
        case engine::Shape::Kind::Triangles: return shape.mesh() ? shape.mesh()->triangleCount() : 0;
    }
    return 0;
}

// What the scene holds and what drawing all of it costs before culling: the front end issues one
// draw call per part of each renderer's mesh.
void report(const engine::World& world) {
    std::size_t objects = 0, colliders = 0, renderers = 0, draws = 0, tris = 0;
    std::set<const engine::RenderMesh*> meshes;
    for (const engine::GameObject* o : world.objects()) {
        ++objects;
        colliders += o->getComponents<engine::Collider>().size();
        const engine::Renderer* r = o->getComponent<engine::Renderer>();
        if (!r || !r->mesh()) continue;
        ++renderers;
        meshes.insert(r->mesh().get());
        draws += r->mesh()->parts().size();
        for (const engine::MeshPart& part : r->mesh()->parts()) tris += triangles(part.shape);
    }
    std::printf("island: %zu objects, %zu colliders, %zu renderers sharing %zu meshes, %zu draw calls and %zu triangles "
                "for all of it\n",
                objects, colliders, renderers, meshes.size(), draws, tris);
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
