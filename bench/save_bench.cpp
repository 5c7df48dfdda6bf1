// Save-file speed: a 10-player world (30 items and 6 garments each) written and read in memory and
// through the world file. The target is well under 50 µs each way in memory on one core.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "data/save/serialization_manager.h"
#include "engine/device.h"
#include "engine/log.h"
#include "serial/nrbf_reader.h"

namespace {

// Gives one item as a row of four slots: id, instance number, a nested array holding 30 for guns
// or an empty value for the rest, and a last slot that is empty for every item. The mix puts
// nested arrays as well as empty slots into the stream.
engine::Value itemRecord(const std::string& id, std::int32_t instance, bool gun) {
    return engine::ObjectArray{id, instance, gun ? engine::Value(engine::ObjectArray{30}) : engine::Value(), engine::Value()};
}

// Uses no clock and no random numbers, so every benchmark and the size printed by main work on the
// same world. Instance numbers run from 1 to 360: ten players with 30 items and 6 garments each.
SaveData tenPlayerWorld() {
    static const char* const items[] = {"bandage", "water_bottle", "canned_beans", "pistol", "pistol_mag", "rifle",
                                        "rifle_mag", "axe", "knife", "cloth", "nails", "wood_plank", "scrap_metal",
                                        "painkillers", "energy_bar", "flashlight", "rope", "duct_tape"};
    static const char* const garments[] = {"cap", "jacket", "jeans", "boots", "backpack", "gloves"};
    SaveData world;
    world.saveName = "benchmark world";
    world.serverData = {true, false, false, false, 4000, 14.5f};
    std::int32_t instance = 1;
    for (int p = 0; p < 10; ++p) {
        PlayerProfile profile;
        profile.playerId = "player_" + std::to_string(p);
        profile.position = {100.0f + static_cast<float>(p), 12.5f, -340.25f};
        profile.rotation = {0.0f, 33.0f * static_cast<float>(p), 0.0f};
        profile.spawned = true;
        // The inventory must hold an array before the loop can push into it through the arrow;
        // clothing below is set up the same way.
        profile.inventory = engine::ObjectArray{};
        for (int i = 0; i < 30; ++i) {
            // Each player starts seven names further along the list of 18 and wraps round it:
            // player 3 starts at 21 % 18 = 3, the pistol. With 30 items to a player, 12 of the
            // names come up twice.
            const char* id = items[(p * 7 + i) % std::size(items)];
            const std::string name(id);
            // Magazines count as guns here, so four of the 18 names get the nested array.
            profile.inventory->push_back(itemRecord(name, instance++, name == "pistol" || name == "rifle" || name.ends_with("_mag")));
        }
        profile.effects = engine::IntArray{0, 3};
        profile.hotbar = engine::IntArray{0, 4, 7, -1, -1};
        profile.clothing = engine::ObjectArray{};
        // Garments go on with the same counter, so no number repeats in the world: player 0 wears
        // 31 to 36 and player 1's items start at 37.
        for (const char* g : garments) profile.clothing->push_back(itemRecord(g, instance++, false));
        world.AllPlayerData.push_back(profile);
    }
    return world;
}

void BM_WriteWorldInMemory(benchmark::State& state) {
    const SaveData world = tenPlayerWorld();
    const BinaryFormatter formatter;
    std::string bytes;
    for (auto _ : state) {
        if (!formatter.serialize(world, bytes)) state.SkipWithError("serialize failed");
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    // Every iteration writes the same world, so the size left by the last one stands for all of
    // them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_WriteWorldInMemory);

void BM_ReadWorldInMemory(benchmark::State& state) {
    const BinaryFormatter formatter;
    std::string bytes;
    formatter.serialize(tenPlayerWorld(), bytes);
    for (auto _ : state) {
        // Made anew inside the loop, so building and freeing the record are both timed, as they
        // are for the copy in BM_CopyWorldBaseline.
        SaveRecord record;
        if (!formatter.deserialize(bytes, record)) state.SkipWithError("deserialize failed");
        benchmark::DoNotOptimize(record);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadWorldInMemory);

// The first half of BM_ReadWorldInMemory: the stream into its record graph, before any game value
// is built.
void BM_ReadStreamGraph(benchmark::State& state) {
    std::string bytes;
    BinaryFormatter{}.serialize(tenPlayerWorld(), bytes);
    serial::Document doc;
    std::string error;
    for (auto _ : state) {
        if (!serial::readStream(bytes, doc, error)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(doc);
    }
}
BENCHMARK(BM_ReadStreamGraph);

// Not a save path: copying the world builds and frees the same arrays and texts that reading one
// must build, so it is the floor under BM_ReadWorldInMemory on the machine at hand.
void BM_CopyWorldBaseline(benchmark::State& state) {
    const SaveData world = tenPlayerWorld();
    for (auto _ : state) {
        SaveData copy = world;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyWorldBaseline);

// Through SerializationManager: the file is replaced atomically, flushed to disk each time.
class FileFixture {
public:
    // The process id in the directory name keeps two runs at the same time out of each other's
    // files.
    FileFixture()
        : dir_(std::filesystem::temp_directory_path() / ("korvalis-save-bench-" + std::to_string(::getpid()))),
          device_({.dataDir = dir_}),
          in_(device_) {
        device_.log().echoToStderr = false;
    }
    ~FileFixture() {
        // With an error code, remove_all reports a failed delete instead of throwing, which would
        // end the program if it left a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    // The order of these members matters: the device is built from the path, and the scope from
    // the device. Destruction goes the other way, so the scope ends before its device does.
    std::filesystem::path dir_;
    engine::Device device_;
    engine::Device::Scope in_;
};

void BM_SaveWorldFile(benchmark::State& state) {
    FileFixture files;
    const SaveData world = tenPlayerWorld();
    for (auto _ : state)
        if (!SerializationManager::save("benchmark", world)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveWorldFile)->Unit(benchmark::kMicrosecond);

void BM_LoadWorldFile(benchmark::State& state) {
    FileFixture files;
    // The fixture of BM_SaveWorldFile removes its directory when it ends, so this benchmark writes
    // its own file first, outside the timed loop.
    SerializationManager::save("benchmark", tenPlayerWorld());
    for (auto _ : state) {
        std::optional<SaveRecord> record = SerializationManager::Load("benchmark");
        if (!record) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_LoadWorldFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::string bytes;
    BinaryFormatter{}.serialize(tenPlayerWorld(), bytes);
    std::printf("10-player world file: %zu bytes\n", bytes.size());
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over ends the run with 1
    // before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
