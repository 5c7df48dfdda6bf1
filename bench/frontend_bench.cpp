// The island view drawn offscreen at 1280 x 720 under Mesa's llvmpipe: "BigMap1" with a spawned
// character seen from behind and 30 figures standing ahead of it. Reports the frame time's median
// and 95th percentile, draw calls and triangles. Target: 30 frames per second or more (a 33 ms
// 95th percentile) with llvmpipe on 8 threads.
//
// uiPaint: the UI painter alone on a 1280 x 720 screen of 240 rich-text labels, as a long room
// list and the chat make them. Reports the painter's median time a frame, without the GPU's work.
//
// roomListUpdate: the main menu's room list following the lobby, headless: 200 rooms listed, and
// each update from the lobby changes one room's player count. Reports the median time of an update
// and of the frame after it (where rows destroyed are freed).
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_device.h"
#include "content/scenes.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/application.h"
#include "engine/prefabs.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "frontend/frontend.h"
#include "frontend/gl_renderer.h"
#include "frontend/ui_painter.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/server_list.h"
#include "net/client.h"

namespace {

// The ground's height at world (x, z), from the terrain's heightfield.
float groundAt(engine::World& world, float x, float z) {
    // The result is 0 when the terrain, its collider or its heightfield is missing. The
    // heightfield is asked in the terrain's own coordinates, so the origin is taken off x and z
    // and its y added back: for a terrain at (-500, 10, -500), x = 20 looks up 520 and adds 10.
    // Rotation and scale are not considered.
    const engine::GameObject* terrain = world.find("Terrain");
    const auto* collider = terrain ? terrain->getComponent<engine::HeightfieldCollider>() : nullptr;
    if (!collider || !collider->heightfield()) return 0.0f;
    const glm::vec3 origin = terrain->transform().position();
    return origin.y + collider->heightfield()->height(x - origin.x, z - origin.z);
}

// range(0) is the shadow setting and range(1) the width. The scene is built once, outside the
// timing, and each iteration is one whole frame. A failed setup reports through SkipWithError and
// must return before the loop.
void islandView(benchmark::State& state) {
    // The variables have to be set before the front end opens, since SDL and the GL driver read
    // them as they start. The dummy driver lets the benchmark run on a machine without sound.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LP_NUM_THREADS", "8", 0);  // llvmpipe's rasterizer threads, unless set already
    BenchDevice bench;
    engine::Device& device = *bench.device;
    std::string error;
    // Keeps the view at 16:9: 1280 gives 720 and 640 gives 360.
    const int width = static_cast<int>(state.range(1)), height = width * 9 / 16;
    auto window = frontend::Frontend::open(device, {.title = "bench", .width = width, .height = height, .offscreen = true}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    content::registerScenes(device);
    // A single-player room, as the game makes it: the game scene leaves any other.
    net::Client& client = net::Client::current();
    // Offline mode has to be on before the room is created, and the room has to exist before the
    // scene loads below.
    client.setOfflineMode(true);
    if (!client.createRoom("bench", gameRoomOptions())) {
        state.SkipWithError("the single-player room could not be made");
        return;
    }
    if (!device.scenes().loadScene("BigMap1")) {
        state.SkipWithError("BigMap1 could not be loaded");
        return;
    }
    engine::World& world = device.world();
    const engine::GameObject* spawn = world.find("SpawnPoint");
    // Without a spawn point the world's origin is used. Either way the height is replaced by the
    // ground's, so the character starts on the terrain.
    glm::vec3 at = spawn ? spawn->transform().position() : glm::vec3(0.0f);
    at.y = groundAt(world, at.x, at.z);

    // glm's constructor takes w first, so this is the identity rotation.
    const glm::quat facing(1.0f, 0.0f, 0.0f, 0.0f);
    // The character's own cameras are switched off so that the view measured is the one from the
    // fixed camera made below.
    engine::GameObject* player = device.prefabs().instantiate("pref_playerGO", at, facing);
    if (player)
        for (engine::Camera* own : player->getComponentsInChildren<engine::Camera>(true)) own->setEnabled(false);
    for (int i = 0; i < 30; ++i) {
        // Six columns 2 apart and five rows 4 apart: the first figure stands at x - 6, z + 5 and
        // the last, i = 29, at x + 4, z + 21. Each is set at the ground height of its own spot.
        const float x = at.x + static_cast<float>(i % 6 - 3) * 2.0f, z = at.z + 5.0f + static_cast<float>(i / 6) * 4.0f;
        device.prefabs().instantiate("pref_humanRagdoll", {x, groundAt(world, x, z), z}, facing);
    }
    engine::GameObject& eye = world.createObject("BenchCamera");
    eye.setTag("MainCamera");
    eye.transform().setPosition(at + glm::vec3(0.0f, 2.2f, -3.5f));
    eye.transform().setEulerAngles({10.0f, 0.0f, 0.0f});
    auto& camera = eye.addComponent<engine::Camera>();
    camera.depth = 10.0f;
    camera.farClipPlane = 500.0f;

    // Set before the warm-up frames, so that whatever the setting makes the renderer prepare is
    // not counted in the samples.
    engine::qualitySettings().setShadows(static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) device.step(1.0f / 60.0f);  // uploads and first frames
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        device.step(1.0f / 60.0f);
        // Waits until GL has finished drawing. Without it the clock could stop while work is still
        // queued, and the sample would miss part of the frame.
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    // Of 120 sorted samples the median is index 60 and the 95th percentile index 120 * 95 / 100 =
    // 114.
    const double median = times[times.size() / 2] * 1000.0;
    const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)] * 1000.0;
    const frontend::GlRenderer::Stats& stats = window->renderer().stats();
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    // The frame rate shown comes from the 95th percentile, not the median: 33.3 ms prints as 30
    // fps.
    std::printf("island view %dx%d, shadows %d: median %.1f ms, 95th percentile %.1f ms (%.0f fps), %d draw calls of %d copies, %lld triangles\n",
                width, height, static_cast<int>(state.range(0)), median, p95, 1000.0 / p95, stats.drawCalls, stats.instances,
                static_cast<long long>(stats.triangles));
}
// The order of Args is that of range(0) and range(1). The first two runs differ in shadows alone;
// the first and third differ in size alone, the third having a quarter of the pixels. The
// iteration count is fixed so that each run yields 120 samples.
BENCHMARK(islandView)
    ->Args({2, 1280})
    ->Args({0, 1280})
    ->Args({2, 640})
    ->ArgNames({"shadows", "width"})
    ->Iterations(120)->UseManualTime()->Unit(benchmark::kMillisecond);

// The device is stepped before the loop but not in it, so each iteration paints the same unchanged
// labels and the samples hold no layout or game work from a step.
void uiPaint(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    BenchDevice bench;
    engine::Device& device = *bench.device;
    std::string error;
    const glm::ivec2 size(1280, 720);
    auto window = frontend::Frontend::open(device, {.title = "bench", .width = size.x, .height = size.y, .offscreen = true}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::World& world = device.world();
    engine::GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::RectTransform>();
    canvas.addComponent<engine::Canvas>();
    for (int i = 0; i < 240; ++i) {
        engine::GameObject& row = world.createObject("Label " + std::to_string(i), &canvas);
        auto& rect = row.addComponent<engine::RectTransform>();
        // Four columns at x = -465, -155, 155 and 465, and 60 rows 11.5 apart from y = 345 down to
        // -333.5, so the labels fill the screen without overlapping.
        rect.anchoredPosition = {static_cast<float>(i % 4) * 310.0f - 465.0f, 345.0f - static_cast<float>(i / 4) * 11.5f};
        rect.sizeDelta = {300.0f, 11.0f};
        auto& text = row.addComponent<engine::Text>();
        text.fontSize = 10.0f;
        // The bold and colour tags are there so that rich text is part of what is painted.
        text.setText("Room <b>" + std::to_string(i) + "</b> on the north shore, " + std::to_string(i % 10) + "/10 <color=#FFD700>PvE</color>");
    }
    for (int i = 0; i < 5; ++i) device.step(1.0f / 60.0f);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        window->ui().paint(world, size);
        // The clock is read before glFinish, which keeps the GPU's work out of the sample. The
        // finish is still needed, or that work would pile up and slow the next paint.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        glFinish();
        times.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1000.0;
    std::printf("UI painter, 240 labels: median %.3f ms a frame\n", times[times.size() / 2] * 1000.0);
}
BENCHMARK(uiPaint)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

// No front end is opened, so a sample holds the list's and the engine's work without any drawing.
// Updating and stepping are timed apart, because the cost of a change is split between the call
// and the next frame.
void roomListUpdate(benchmark::State& state) {
    BenchDevice bench;
    engine::Device& device = *bench.device;
    content::registerScenes(device);
    if (!device.scenes().loadScene("MainMenu")) {
        state.SkipWithError("MainMenu could not be loaded");
        return;
    }
    // A few frames let the menu start before its list is looked up.
    for (int i = 0; i < 3; ++i) device.step(1.0f / 60.0f);
    ServerList* list = device.world().findObjectOfType<ServerList>();
    if (!list) {
        state.SkipWithError("the menu has no room list");
        return;
    }
    std::vector<net::RoomInfo> rooms;
    for (int i = 0; i < 200; ++i) {
        net::RoomInfo room{.name = "Room " + std::to_string(1000 + i), .playerCount = 1, .maxPlayers = 10, .customProperties = {}, .removedFromList = false};
        room.customProperties["v"] = engine::Value(engine::Application::version());
        room.customProperties["t"] = engine::Value(std::int32_t{12});
        rooms.push_back(std::move(room));
    }
    // The first full listing and the frame after it are left out of the timing, so creating the
    // 200 rows is not measured.
    list->UpdateCachedRoomList(rooms);
    device.step(1.0f / 60.0f);
    std::vector<double> updates, frames;
    std::size_t next = 0;
    for (auto _ : state) {
        // The rooms are taken in turn, so 200 iterations change each of the 200 rooms once.
        net::RoomInfo& changed = rooms[next++ % rooms.size()];
        // The count goes 1, 2, up to 9 and back to 1 (1 + 9 % 9). It differs from the old one each
        // time, so no update is empty, and it stays under the room's limit of 10.
        changed.playerCount = static_cast<std::uint8_t>(1 + changed.playerCount % 9);
        const auto start = std::chrono::steady_clock::now();
        // Just the changed room is passed, as a list of one. Building that list copies the room,
        // and the copy falls inside the measured time.
        list->UpdateCachedRoomList({changed});
        const auto updated = std::chrono::steady_clock::now();
        device.step(1.0f / 60.0f);
        const auto stepped = std::chrono::steady_clock::now();
        updates.push_back(std::chrono::duration<double>(updated - start).count());
        frames.push_back(std::chrono::duration<double>(stepped - updated).count());
        state.SetIterationTime(std::chrono::duration<double>(stepped - start).count());
    }
    // The two lists are sorted separately, so their medians can come from different iterations and
    // need not add up to the median iteration time.
    std::sort(updates.begin(), updates.end());
    std::sort(frames.begin(), frames.end());
    state.counters["update_ms"] = updates[updates.size() / 2] * 1000.0;
    state.counters["frame_ms"] = frames[frames.size() / 2] * 1000.0;
    // The row count is printed so that a list which did not hold the expected rows shows up beside
    // its timings.
    std::printf("room list of %zu rows: an update %.3f ms, the frame after it %.3f ms (medians)\n", list->rowCount(),
                updates[updates.size() / 2] * 1000.0, frames[frames.size() / 2] * 1000.0);
}
// The iteration count matches the number of rooms; a larger one would start a second pass over
// them.
BENCHMARK(roomListUpdate)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main, which runs the benchmarks registered above; --benchmark_filter picks some of them
// by name.
BENCHMARK_MAIN();
