// One frame of 10,000 objects with three components each: the engine's own per-frame overhead.
// The reported time is per frame, in nanoseconds. Target: at most 1 ms (1,000,000 ns) on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/world.h"

namespace {

// Trivial work, so the measurement is the engine's overhead rather than the game's.
class Spinner : public engine::Component {
public:
    float angle = 0.0f;

protected:
    void update() override { angle += 1.0f; }
};

class Counter : public engine::Component {
public:
    int frames = 0;

protected:
    void update() override { ++frames; }
    void lateUpdate() override { frames += 0; }
};

class Idle : public engine::Component {};

void BM_Frame10kObjects3Components(benchmark::State& state) {
    // A data folder of its own (nothing is written to it: no preference changes in the frame).
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / ("korvalis-bench-" + std::to_string(std::random_device()()));
    {
        engine::Device device({.dataDir = dataDir, .name = "bench"});
        engine::Device::Scope in(device);
        engine::World& world = device.world();
        for (int i = 0; i < 10000; ++i) {
            engine::GameObject& object = world.createObject("object");
            object.addComponent<Spinner>();
            object.addComponent<Counter>();
            object.addComponent<Idle>();
        }
        device.step(1.0f / 60.0f);  // starts everything
        for (auto _ : state) device.step(1.0f / 60.0f);
    }
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(BM_Frame10kObjects3Components)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
