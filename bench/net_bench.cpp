// Room service benchmarks over ENet on loopback: the round trip of a small call between two players
// through the service, next to the same trip made with raw ENet packets through a bare relay, the
// same round trip while hostile clients attack the service from other rooms, and the calls relayed
// per second to a room of ten players on one server thread.
#include <benchmark/benchmark.h>

#include <enet/enet.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/enet_transport.h"
#include "net/network_view.h"
#include "net/server.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Value;

// The room service in a thread of its own: the same core and host korvalis-rooms runs.
class ServiceThread {
public:
    explicit ServiceThread(net::ServerSettings settings) : log_(false) {
        log_.echoToStderr = false;
        net::EnetHostSettings host;
        host.port = 0;
        std::string error;
        if (!host_.open(host, error)) {
            std::fprintf(stderr, "net_bench: %s\n", error.c_str());
            std::exit(1);
        }
        server_ = std::make_unique<net::RoomServer>(std::move(settings), host_, log_);
        thread_ = std::thread([this] {
            while (!stop_) host_.service(*server_, 1);
        });
    }
    ~ServiceThread() {
        stop_ = true;
        thread_.join();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(host_.port()); }

private:
    engine::Log log_;
    net::EnetServerHost host_;
    std::unique_ptr<net::RoomServer> server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Answers "ping" with "pong" to its sender, and counts what reaches it.
class Pinger final : public engine::Component, public net::RpcHandlers {
public:
    Pinger() {
        registerRpc("ping", &Pinger::ping);
        registerRpc("pong", &Pinger::pong);
        registerRpc("relay", &Pinger::relay);
    }
    std::int32_t lastPong = -1;
    std::atomic<std::int64_t>* relayed = nullptr;

private:
    void ping(std::int32_t seq, const net::RpcInfo& info) { info.view->rpc("pong", info.sender, {Value(seq)}); }
    void pong(std::int32_t seq) { lastPong = seq; }
    void relay(std::int32_t, float) {
        if (relayed) relayed->fetch_add(1, std::memory_order_relaxed);
    }
};

// One player: a device, its client and a view (id 5) with a Pinger.
class Player {
public:
    Player(const std::string& name, const std::string& address)
        : dir_(std::filesystem::temp_directory_path() /
               ("korvalis-bench-" + std::to_string(getpid()) + "-" + name)),
          device_({.dataDir = dir_, .name = name}) {
        device_.log().echoToStderr = false;
        engine::Device::Scope in(device_);
        client_ = &net::Client::current();
        client_->setConnector(net::enetConnector());
        client_->setRegions({{"bench", address}});
        client_->setNickName(name);
        engine::GameObject& object = device_.world().createObject("Pinger");
        object.addComponent<net::NetworkView>().setViewId(5);
        pinger_ = &object.addComponent<Pinger>();
        view_ = object.getComponent<net::NetworkView>();
    }
    ~Player() {
        {
            engine::Device::Scope in(device_);
            client_->disconnect();
            client_->service();
        }
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void service() {
        engine::Device::Scope in(device_);
        client_->service();
    }
    // Connects and enters the room, creating it when asked; false after ten seconds.
    bool enter(bool create, const std::function<void()>& serviceOthers) {
        {
            engine::Device::Scope in(device_);
            client_->connectUsingSettings();
        }
        if (!wait([&] { return client_->state() == net::ClientState::ConnectedToMaster; }, serviceOthers)) return false;
        {
            engine::Device::Scope in(device_);
            if (create) {
                net::RoomOptions options;
                options.maxPlayers = 16;
                client_->createRoom("bench", options);
            } else {
                client_->joinRoom("bench");
            }
        }
        return wait([&] { return client_->inRoom(); }, serviceOthers);
    }
    bool wait(const std::function<bool()>& done, const std::function<void()>& serviceOthers) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (Clock::now() > deadline) return false;
            service();
            if (serviceOthers) serviceOthers();
        }
        return true;
    }

    template <class F>
    void run(F&& f) {
        engine::Device::Scope in(device_);
        f(*client_, *view_, *pinger_);
    }
    net::Client& client() { return *client_; }
    Pinger& pinger() { return *pinger_; }

private:
    std::filesystem::path dir_;
    engine::Device device_;
    net::Client* client_ = nullptr;
    net::NetworkView* view_ = nullptr;
    Pinger* pinger_ = nullptr;
};

// Limits of the service as a benchmark needs them: calls as fast as the loop can make them.
net::ServerSettings unlimited() {
    net::ServerSettings settings;
    settings.messagesPerSecond = 1e9;
    settings.messageBurst = 1e9;
    settings.bytesPerSecond = 1e12;
    settings.byteBurst = 1e12;
    settings.answerBytesPerSecond = 1e12;
    settings.answerByteBurst = 1e12;
    settings.maxConnectionsPerAddress = 1000;  // every bench client comes from 127.0.0.1
    return settings;
}

// Hostile clients in a thread of their own, each reconnecting a second after the service closes it:
// flooders sending 60 kB calls as fast as ENet takes them (buffered ones too, into their share),
// rejoiners sending packets of 250 joins and leaves of the flooders' room, one client in that room
// that never reads, and half-open connects that never finish.
class Attack {
public:
    explicit Attack(std::string address) : address_(std::move(address)) {
        thread_ = std::thread([this] { run(); });
    }
    ~Attack() {
        stop_ = true;
        thread_.join();
    }
    std::int64_t closed() const { return closed_.load(); }

private:
    enum class Role { Flooder, Rejoiner, Sleeper };
    struct Attacker {
        Role role;
        ENetHost* host = nullptr;
        ENetPeer* peer = nullptr;
        bool ready = false;
        Clock::time_point retryAt{};  // closed by the service: reconnects then
    };

    static net::Bytes packet(const std::vector<net::Bytes>& messages) {
        net::Bytes out;
        for (const net::Bytes& m : messages) net::appendFrame(out, m);
        return out;
    }
    void send(Attacker& a, const net::Bytes& bytes) {
        ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (enet_peer_send(a.peer, 0, p) != 0) enet_packet_destroy(p);
    }
    void connect(Attacker& a) {
        if (a.host) enet_host_destroy(a.host);
        a.host = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress target{};
        enet_address_set_host_ip(&target, "127.0.0.1");
        target.port = static_cast<enet_uint16>(std::stoi(address_.substr(address_.rfind(':') + 1)));
        a.peer = enet_host_connect(a.host, &target, 2, 0);
        a.ready = false;
    }
    void greet(Attacker& a) {
        std::vector<net::Bytes> hello = {net::encode(net::toServer::Hello{net::kProtocolVersion, "", "attacker"})};
        if (a.role != Role::Rejoiner) {
            net::toServer::CreateRoom room;
            room.name = "flood";
            hello.push_back(net::encode(room));
            hello.push_back(net::encode(net::toServer::JoinRoom{"flood"}));  // when another made it first
        }
        send(a, packet(hello));
        a.ready = true;
    }
    void attack(Attacker& a) {
        if (a.role == Role::Flooder) {
            const engine::ObjectArray heavy = {Value(std::string(15000, 'a')), Value(std::string(15000, 'b')),
                                               Value(std::string(15000, 'c')), Value(std::string(15000, 'd'))};
            const net::RpcTarget target = (sent_++ % 4 == 0) ? net::RpcTarget::OthersBuffered : net::RpcTarget::Others;
            send(a, packet({net::encode(net::toServer::Rpc{{5, "flood", target, 0, false, heavy}})}));
        } else if (a.role == Role::Rejoiner) {
            std::vector<net::Bytes> pairs;
            for (int i = 0; i < 250; ++i) {
                pairs.push_back(net::encode(net::toServer::JoinRoom{"flood"}));
                pairs.push_back(net::encode(net::toServer::LeaveRoom{}));
            }
            send(a, packet(pairs));
        }
    }
    void halfOpen() {
        ENetHost* ghost = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress target{};
        enet_address_set_host_ip(&target, "127.0.0.1");
        target.port = static_cast<enet_uint16>(std::stoi(address_.substr(address_.rfind(':') + 1)));
        enet_host_connect(ghost, &target, 2, 0);
        enet_host_flush(ghost);
        enet_host_destroy(ghost);
    }

    void run() {
        std::vector<Attacker> attackers;
        for (int i = 0; i < 4; ++i) attackers.push_back({Role::Flooder});
        for (int i = 0; i < 2; ++i) attackers.push_back({Role::Rejoiner});
        attackers.push_back({Role::Sleeper});
        for (Attacker& a : attackers) connect(a);
        auto lastGhost = Clock::now();
        while (!stop_) {
            for (Attacker& a : attackers) {
                ENetEvent event;
                // The sleeper takes in nothing once it is in: the service has to drop it.
                if (a.retryAt != Clock::time_point{}) {
                    if (Clock::now() < a.retryAt) continue;
                    a.retryAt = {};
                    connect(a);
                }
                const bool reads = a.role != Role::Sleeper || !a.ready;
                while (reads && enet_host_service(a.host, &event, 0) > 0) {
                    if (event.type == ENET_EVENT_TYPE_CONNECT) greet(a);
                    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                        closed_.fetch_add(1);
                        a.ready = false;
                        a.retryAt = Clock::now() + std::chrono::seconds(1);
                        break;
                    }
                }
                if (!reads) enet_host_flush(a.host);
                // As fast as ENet takes them, keeping only a few calls queued here.
                if (a.ready && a.peer->state == ENET_PEER_STATE_CONNECTED && enet_list_size(&a.peer->outgoingCommands) < 200)
                    attack(a);
            }
            if (Clock::now() - lastGhost > std::chrono::milliseconds(100)) {
                halfOpen();
                lastGhost = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        for (Attacker& a : attackers) enet_host_destroy(a.host);
    }

    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> closed_{0};
    std::uint64_t sent_ = 0;
    std::thread thread_;
};

// The round trip of a small call between two honest players; `attacked` says whether hostile clients
// in another room attack the service meanwhile. A paced trip starts at most every 2 ms (within the
// service's default message rate, as a game's calls are) and times the trip alone.
void roundTrip(benchmark::State& state, net::ServerSettings settings, bool attacked, bool paced = false) {
    ServiceThread service(std::move(settings));
    Player a("a", service.address());
    Player b("b", service.address());
    auto both = [&] {
        a.service();
        b.service();
    };
    if (!a.enter(true, nullptr) || !b.enter(false, [&] { a.service(); }) ||
        !a.wait([&] { return a.client().currentRoom()->playerCount() == 2; }, [&] { b.service(); })) {
        state.SkipWithError("could not set up the room");
        return;
    }
    const net::Player other = *a.client().currentRoom()->player(2);
    std::unique_ptr<Attack> attack;
    if (attacked) {
        attack = std::make_unique<Attack>(service.address());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // under way before the clock starts
    }
    std::int32_t seq = 0;
    auto started = Clock::now();
    for (auto _ : state) {
        ++seq;
        if (paced)
            while (Clock::now() - started < std::chrono::milliseconds(2)) both();
        started = Clock::now();
        a.run([&](net::Client&, net::NetworkView& view, Pinger&) { view.rpc("ping", other, {Value(seq)}); });
        while (a.pinger().lastPong != seq) {
            both();
            if (!a.client().inRoom() || !b.client().inRoom()) return state.SkipWithError("left the room");
        }
        if (paced) state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
    }
    if (attack) state.counters["attackers closed"] = static_cast<double>(attack->closed());
    state.SetLabel(attacked ? "the same, while hostile clients attack from another room"
                            : "player -> service -> player -> service -> player");
}

void BM_RpcRoundTrip(benchmark::State& state) { roundTrip(state, unlimited(), false); }

// With the service's default limits (the attackers, all on 127.0.0.1, may hold 64 connections).
net::ServerSettings defaults() {
    net::ServerSettings settings;
    settings.maxConnectionsPerAddress = 64;
    return settings;
}
void BM_PacedRoundTrip(benchmark::State& state) { roundTrip(state, defaults(), false, true); }
void BM_PacedRoundTripUnderAttack(benchmark::State& state) { roundTrip(state, defaults(), true, true); }
BENCHMARK(BM_PacedRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PacedRoundTripUnderAttack)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(3)->ReportAggregatesOnly(true);
// Medians of several runs, interleaved with the other round trip's (see main).
BENCHMARK(BM_RpcRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);

// The same trip with bare ENet: a relay that forwards every packet to the other peer, and a packet
// of the same size as the call.
void BM_RawEnetRoundTrip(benchmark::State& state) {
    enet_initialize();
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    enet_address_set_host_ip(&any, "127.0.0.1");
    any.port = 0;
    ENetHost* relay = enet_host_create(&any, 4, 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(relay->socket, &bound);
    std::atomic<bool> stop{false};
    std::atomic<int> joined{0};
    std::thread relayThread([&] {
        std::vector<ENetPeer*> peers;
        ENetEvent event;
        while (!stop) {
            int got = enet_host_service(relay, &event, 1);
            while (got > 0) {
                if (event.type == ENET_EVENT_TYPE_CONNECT) {
                    peers.push_back(event.peer);
                    joined.fetch_add(1);
                }
                if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                    for (ENetPeer* p : peers)
                        if (p != event.peer) {
                            ENetPacket* copy = enet_packet_create(event.packet->data, event.packet->dataLength,
                                                                  ENET_PACKET_FLAG_RELIABLE);
                            enet_peer_send(p, 0, copy);
                        }
                    enet_packet_destroy(event.packet);
                }
                got = enet_host_check_events(relay, &event);
            }
            enet_host_flush(relay);
        }
    });

    ENetAddress target{};
    enet_address_set_host_ip(&target, "127.0.0.1");
    target.port = bound.port;
    ENetHost* hosts[2];
    ENetPeer* peers[2];
    for (int i = 0; i < 2; ++i) {
        hosts[i] = enet_host_create(nullptr, 1, 2, 0, 0);
        peers[i] = enet_host_connect(hosts[i], &target, 2, 0);
        ENetEvent event;
        while (enet_host_service(hosts[i], &event, 100) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
        }
    }
    while (joined.load() < 2) {
        for (ENetHost* h : hosts) {
            ENetEvent event;
            enet_host_service(h, &event, 1);
        }
    }
    std::uint8_t payload[24] = {};  // about the size of the call's frame
    auto send = [&](int from, std::uint32_t seq) {
        std::memcpy(payload, &seq, sizeof seq);
        enet_peer_send(peers[from], 0, enet_packet_create(payload, sizeof payload, ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(hosts[from]);
    };
    std::uint32_t seq = 0;
    for (auto _ : state) {
        ++seq;
        send(0, seq);
        bool back = false;
        while (!back) {
            for (int i = 0; i < 2 && !back; ++i) {
                ENetEvent event;
                while (enet_host_service(hosts[i], &event, 0) > 0) {
                    if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
                    std::uint32_t got = 0;
                    std::memcpy(&got, event.packet->data, sizeof got);
                    enet_packet_destroy(event.packet);
                    if (i == 1) send(1, got);
                    else if (got == seq) back = true;
                }
            }
        }
    }
    stop = true;
    relayThread.join();
    for (ENetHost* h : hosts) enet_host_destroy(h);
    enet_host_destroy(relay);
    state.SetLabel("peer -> relay -> peer -> relay -> peer");
}
BENCHMARK(BM_RawEnetRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9)->ReportAggregatesOnly(true);

// Ten players, each sending calls to the others as fast as the service takes them; counts the
// calls that arrive at a player (each call is nine deliveries).
void BM_RelayToARoomOfTen(benchmark::State& state) {
    constexpr int kPlayers = 10;
    constexpr int kCallsPerPlayer = 20000;
    ServiceThread service(unlimited());

    std::atomic<std::int64_t> delivered{0};
    std::atomic<int> ready{0};
    std::atomic<int> round{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        threads.emplace_back([&, i] {
            Player p("p" + std::to_string(i), service.address());
            p.pinger().relayed = &delivered;
            // Players enter one after another, the first one making the room.
            while (ready.load() != i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!p.enter(i == 0, nullptr)) failed = true;
            ready.fetch_add(1);
            int done = 0;
            while (!stop) {
                if (round.load() > done) {
                    ++done;
                    for (int sent = 0; sent < kCallsPerPlayer; ++sent) {
                        p.run([&](net::Client&, net::NetworkView& view, Pinger&) {
                            view.rpc("relay", net::RpcTarget::Others, {Value(sent), Value(1.5f)});
                        });
                        if (sent % 64 == 0) p.service();
                    }
                }
                p.service();
            }
        });
    }
    while (ready.load() < kPlayers && !failed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::int64_t perRound = std::int64_t{kPlayers} * kCallsPerPlayer * (kPlayers - 1);
    double seconds = 0;
    if (failed) state.SkipWithError("could not set up the room");
    for (auto _ : state) {
        if (failed) break;
        const std::int64_t target = delivered.load() + perRound;
        const auto start = Clock::now();
        round.fetch_add(1);
        while (delivered.load() < target) {
            if (Clock::now() - start > std::chrono::seconds(60)) {
                state.SkipWithError("calls went missing");
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += elapsed;
        state.SetIterationTime(elapsed);
    }
    stop = true;
    for (auto& t : threads) t.join();
    if (seconds > 0)
        state.counters["deliveries/s"] =
            benchmark::Counter(static_cast<double>(perRound) * static_cast<double>(state.iterations()) / seconds);
    state.SetLabel("10 players, calls to others");
}
BENCHMARK(BM_RelayToARoomOfTen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Prints the targets next to the results.
class TargetReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name().substr(0, run.benchmark_name().find('/'));
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                times_[name] = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("deliveries/s"); it != run.counters.end()) deliveries_ = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printTargets() const {
        const auto rpc = times_.find("BM_RpcRoundTrip");
        const auto raw = times_.find("BM_RawEnetRoundTrip");
        const auto paced = times_.find("BM_PacedRoundTrip");
        const auto attacked = times_.find("BM_PacedRoundTripUnderAttack");
        if (rpc != times_.end() && raw != times_.end() && raw->second > 0)
            std::printf("RPC round trip / raw ENet round trip: %.3f (target <= 1.25)\n", rpc->second / raw->second);
        if (paced != times_.end() && attacked != times_.end() && paced->second > 0)
            std::printf("RPC round trip under attack from another room / without: %.0f us / %.0f us = %.3f (target <= 1.5)\n",
                        attacked->second, paced->second, attacked->second / paced->second);
        if (deliveries_ > 0)
            std::printf("relayed deliveries per second in a room of 10: %.0f (target >= 500000)\n", deliveries_);
    }

private:
    std::map<std::string, double> times_;
    double deliveries_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // The two round trips are compared with each other: their repetitions run interleaved, so a
    // change in the machine's load hits both alike. A flag given on the command line wins.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTargets();
    benchmark::Shutdown();
    return 0;
}
