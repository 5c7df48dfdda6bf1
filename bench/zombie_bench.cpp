// A host frame on the island with 300 zombies chasing 10 players: the host and nine visitors in a
// room of the in-memory room service, each visitor's character walking a circle with 30 zombies
// after it. Only the host's frame is timed (its zombies' states, navigation, attacks and
// replication); the visitors and the service run between frames. Prints the median and the 95th
// percentile. Target: 2 ms per host frame on one core. A second run without zombies shows what the
// island and the players alone cost the host.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/scenes.h"
#include "content/zombie_prefabs.h"
#include "data/save/save_data.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/prefs.h"
#include "engine/scenes.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "multiplayer/game_launcher.h"
#include "multiplayer/server_manager.h"
#include "net/client.h"
#include "net/memory_transport.h"
#include "player/player_controller.h"
#include "world/zombie_controller.h"
#include "world/zombie_zones.h"

namespace {

constexpr int kPlayers = 10;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kCircle = 4.0f;      // metres: the circle each character walks
constexpr float kWalkSpeed = 2.0f;   // metres per second along it

struct Player {
    std::filesystem::path dataDir;
    std::unique_ptr<engine::Device> device;

    explicit Player(const std::string& name, net::MemoryRoomService& service)
        : dataDir(std::filesystem::temp_directory_path() / ("korvalis-zombies-" + name + "-" + std::to_string(std::random_device()()))),
          device(std::make_unique<engine::Device>(engine::DeviceOptions{.dataDir = dataDir, .name = name})) {
        device->log().echoToStderr = false;
        engine::Device::Scope in(*device);
        content::registerScenes(*device);
        net::Client& client = net::Client::current();
        client.setConnector(service.connector());
        client.setRegions({{"local", "memory"}});
        client.setGameVersion("1.0");
        client.setNickName(name);
        client.automaticallySyncScene = true;
        device->prefs().setString("username", name);
    }
    ~Player() {
        device.reset();
        std::filesystem::remove_all(dataDir);
    }
    template <class F>
    decltype(auto) run(F&& f) {
        engine::Device::Scope in(*device);
        return f();
    }
    PlayerController* own() {
        return run([&]() -> PlayerController* {
            for (PlayerController* p : device->world().findObjectsOfType<PlayerController>(true))
                if (p->pv && p->pv->isMine()) return p;
            return nullptr;
        });
    }
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "zombie_bench: %s\n", why.c_str());
    std::abort();
}

class Room {
public:
    Room() {
        players.reserve(kPlayers);
        for (int i = 0; i < kPlayers; ++i) players.push_back(std::make_unique<Player>(i == 0 ? "host" : "visitor" + std::to_string(i), service));
        Player& h = *players[0];
        h.run([] {
            auto world = std::make_shared<SaveData>();
            world->saveName = "bench";
            world->serverData.multiplayer = true;
            SaveData::current(world);
        });
        for (auto& p : players) {
            if (!p->run([] { return net::Client::current().connectUsingSettings(); })) fail("cannot connect");
            pump(8);
            const bool inRoom = p.get() == &h ? p->run([] { return net::Client::current().createRoom("bench", gameRoomOptions()); })
                                                : p->run([] { return net::Client::current().joinRoom("bench"); });
            if (!inRoom) fail("cannot enter the room");
            pump(8);
            if (!p->run([&] { return p->device->scenes().loadScene("BigMap1"); })) fail("cannot load \"BigMap1\"");
            pump(8);
            p->run([] { ServerManager::instance->get()->spawnPlayer(); });
            pump(8);
            if (!p->own()) fail(p->device->name() + " has no character");
        }
    }

    void pump(int frames) {
        for (int i = 0; i < frames; ++i) {
            for (auto& p : players) p->device->step(kDt);
            service.step(kDt);
        }
    }

    net::MemoryRoomService service;
    std::vector<std::unique_ptr<Player>> players;
};

// The host's zombies of the zones are removed; `perPlayer` zombies (every tenth a tall one) are made
// around each character, on the navigation mesh 8 to 25 m from it, and set on it.
void crowdAround(Room& room, const std::vector<glm::vec3>& centres, int perPlayer) {
    Player& h = *room.players[0];
    h.run([&] {
        net::Client& client = net::Client::current();
        for (ZombieController* z : h.device->world().findObjectsOfType<ZombieController>(true)) client.destroy(z->gameObject());
    });
    room.pump(4);
    std::vector<engine::Transform*> prey;
    for (auto& p : room.players) {
        PlayerController* own = p->own();
        const std::int32_t id = own->pv->viewId();
        prey.push_back(h.run([&] { return &net::Client::current().view(id)->transform(); }));
    }
    h.run([&] {
        net::Client& client = net::Client::current();
        engine::NavMesh& nav = engine::NavMesh::of(*h.device);
        std::mt19937 rolls(7);
        std::uniform_real_distribution<float> angle(0.0f, glm::two_pi<float>()), distance(8.0f, 25.0f);
        for (std::size_t k = 0; k < centres.size(); ++k) {
            for (int made = 0, tries = 0; made < perPlayer && tries < 1000; ++tries) {
                const float a = angle(rolls), d = distance(rolls);
                engine::NavMeshHit hit;
                if (!nav.samplePosition(centres[k] + glm::vec3(std::cos(a) * d, 0.0f, std::sin(a) * d), hit, 5.0f, 1)) continue;
                const char* prefab = made % 10 == 9 ? content::kTallZombiePrefab : content::kRegularZombiePrefab;
                engine::GameObject* z = client.instantiateRoomObject(prefab, hit.position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
                if (!z) fail("cannot make a zombie");
                ++made;
            }
        }
    });
    room.pump(2);  // every zombie has started
    if (perPlayer > 0) h.run([&] {
        std::size_t k = 0;
        for (ZombieController* z : h.device->world().findObjectsOfType<ZombieController>(false))
            z->setTarget(prey[(k++ / static_cast<std::size_t>(perPlayer)) % prey.size()]);
    });
}

// The argument is the number of zombies after each player: 30 for the crowd, 0 for what the island
// and the players cost the host without zombies.
void hostFrameWithAChasingCrowd(benchmark::State& state) {
    const int perPlayer = static_cast<int>(state.range(0));
    Room room;
    Player& h = *room.players[0];
    // Each character walks round a zone of its own in a town or beside it.
    std::vector<glm::vec3> centres = h.run([] {
        std::vector<glm::vec3> at;
        const auto& zones = ZombieZonesManager::instance->get()->allZombieZones;
        for (std::size_t i = 0; i < zones.size() && at.size() < kPlayers; i += std::max<std::size_t>(1, zones.size() / kPlayers))
            at.push_back(zones[i]->transform().position());
        return at;
    });
    if (centres.size() < kPlayers) fail("the island has too few zombie zones to stand the players apart");
    std::vector<PlayerController*> own;
    for (auto& p : room.players) own.push_back(p->own());
    float walked = 0.0f;
    auto walk = [&] {
        walked += kDt * kWalkSpeed / kCircle;
        for (std::size_t k = 0; k < room.players.size(); ++k) {
            Player& p = *room.players[k];
            p.run([&] {
                PlayerController& character = *own[k];
                const float a = walked + static_cast<float>(k);
                character.transform().setPosition(centres[k] + glm::vec3(std::cos(a) * kCircle, 0.5f, std::sin(a) * kCircle));
                character.health = 100;  // bitten all the time; kept alive so the chase goes on
                character.infection = 100.0f;
            });
        }
    };
    walk();
    room.pump(10);
    crowdAround(room, centres, perPlayer);
    for (int i = 0; i < 120; ++i) {
        walk();
        room.pump(1);
    }

    std::vector<double> frames;
    for (auto _ : state) {
        walk();
        for (std::size_t k = 1; k < room.players.size(); ++k) room.players[k]->device->step(kDt);
        room.service.step(kDt);
        const auto start = std::chrono::steady_clock::now();
        h.device->step(kDt);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds * 1000.0);
    }

    const std::size_t zombies = h.run([&] { return h.device->world().findObjectsOfType<ZombieController>(false).size(); });
    std::size_t chasing = 0;
    h.run([&] {
        for (ZombieController* z : h.device->world().findObjectsOfType<ZombieController>(false))
            if (z->_hasTarget) ++chasing;
    });
    if (!h.run([] { return net::Client::current().inRoom(); })) fail("the host left the room");
    std::sort(frames.begin(), frames.end());
    const double median = frames[frames.size() / 2];
    const double p95 = frames[std::min(frames.size() - 1, frames.size() * 95 / 100)];
    state.counters["zombies"] = static_cast<double>(zombies);
    state.counters["chasing"] = static_cast<double>(chasing);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = p95;
    std::printf("host frame with %zu zombies (%zu chasing) and %d players: median %.3f ms, 95th percentile %.3f ms\n",
                zombies, chasing, kPlayers, median, p95);
}

}  // namespace

BENCHMARK(hostFrameWithAChasingCrowd)->Arg(30)->Arg(0)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
