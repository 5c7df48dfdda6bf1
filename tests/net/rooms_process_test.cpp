// The real korvalis-rooms process on 127.0.0.1 with a free port, reached over ENet: players in a
// room exchange calls, the service outlives a client that vanishes, and it stops cleanly.
#include <enet/enet.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/enet_transport.h"
#include "net_fixture.h"

namespace net {
namespace {

using engine::Value;
using testing_net::Peer;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

// korvalis-rooms as a child process, asked for any free port; the port is read from the line it
// prints once it listens.
class RoomsProcess {
public:
    explicit RoomsProcess(std::vector<std::string> extra = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {KORVALIS_ROOMS_BINARY, "--port", "0", "--peer-timeout-ms", "500"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && line.find('\n') == std::string::npos) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        const auto colon = line.rfind(':');
        if (line.rfind("korvalis-rooms listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
            port_ = std::stoi(line.substr(colon + 1));
    }
    ~RoomsProcess() { stop(); }

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // SIGTERM, then the exit status (-1 when it had to be killed).
    int stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return status_ = -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
};

class RoomsProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(rooms.port(), 0) << "korvalis-rooms did not start"; }

    Peer& peer(const std::string& name) {
        peers.push_back(std::make_unique<Peer>(name, enetConnector(), rooms.address()));
        return *peers.back();
    }

    // Steps the devices in real time until `done` holds (true) or ten seconds pass (false).
    bool until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            for (auto& p : peers) p->step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static bool has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    Peer& inRoom(const std::string& name) {
        Peer& p = peer(name);
        p.run([](Client& c) { c.connectUsingSettings(); });
        EXPECT_TRUE(until([&] { return has(p.events, "connected"); })) << name;
        const bool first = peers.size() == 1;
        p.run([&](Client& c) { return first ? c.createRoom("lan party") : c.joinRoom("lan party"); });
        EXPECT_TRUE(until([&] { return has(p.events, "joinedRoom"); })) << name;
        p.loadArena();
        p.takeEvents();
        return p;
    }

    RoomsProcess rooms;
    std::vector<std::unique_ptr<Peer>> peers;
};

TEST_F(RoomsProcessTest, ThreePlayersExchangeCalls) {
    Peer& a = inRoom("a");
    Peer& b = inRoom("b");
    Peer& c = inRoom("c");
    ASSERT_TRUE(until([&] { return a.client().currentRoom()->playerCount() == 3; }));

    b.run([&](Client&) { b.view(6)->rpc("noteFrom", RpcTarget::All, {Value("from b")}); });
    c.run([&](Client& cl) { c.view(6)->rpc("note", *cl.currentRoom()->player(1), {Value("c to a")}); });
    a.run([&](Client&) { a.view(6)->rpc("hit", RpcTarget::Others, {Value(std::uint8_t{7})}); });
    ASSERT_TRUE(until([&] { return a.journal.size() >= 2 && b.journal.size() >= 2 && c.journal.size() >= 2; }));
    EXPECT_TRUE(has(a.journal, "Other.note(from b)<-b#2"));
    EXPECT_TRUE(has(a.journal, "Other.note(c to a)"));
    EXPECT_TRUE(has(b.journal, "Other.hit(byte 7)"));
    EXPECT_TRUE(has(c.journal, "Other.note(from b)<-b#2"));
    EXPECT_TRUE(has(c.journal, "Other.hit(byte 7)"));
    EXPECT_FALSE(has(b.journal, "Other.note(c to a)"));
}

// A client that speaks the protocol over raw ENet and then disappears without a goodbye.
class VanishingClient {
public:
    explicit VanishingClient(int port) {
        enet_initialize();
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        peer_ = enet_host_connect(host_, &address, 2, 0);
    }
    ~VanishingClient() { vanish(); }

    bool waitFor(ENetEventType type) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        ENetEvent event;
        while (Clock::now() < deadline)
            if (enet_host_service(host_, &event, 10) > 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                if (event.type == type) return true;
            }
        return false;
    }
    template <class M>
    void send(const M& message) {
        Bytes packet;
        appendFrame(packet, encode(message));
        enet_peer_send(peer_, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // Gone: the socket closes with no disconnect sent.
    void vanish() {
        if (host_) enet_host_destroy(host_);
        host_ = nullptr;
    }

private:
    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
};

TEST_F(RoomsProcessTest, TheServiceSurvivesAClientThatVanishes) {
    Peer& a = inRoom("a");
    VanishingClient ghost(rooms.port());
    ASSERT_TRUE(ghost.waitFor(ENET_EVENT_TYPE_CONNECT));
    ghost.send(toServer::Hello{kProtocolVersion, "1.0", "ghost"});
    ghost.send(toServer::JoinRoom{"lan party"});
    ASSERT_TRUE(until([&] { return has(a.events, "entered ghost"); }));
    ghost.vanish();

    Peer& b = inRoom("b");
    b.run([&](Client&) { b.view(6)->rpc("note", RpcTarget::Others, {Value("still here")}); });
    ASSERT_TRUE(until([&] { return has(a.journal, "Other.note(still here)"); }));
    // The service notices the silence and lets the room know.
    EXPECT_TRUE(until([&] { return has(a.events, "left ghost"); }));
    EXPECT_EQ(a.client().currentRoom()->playerCount(), 2u);
}

TEST_F(RoomsProcessTest, SigtermStopsItCleanlyAndTellsThePlayers) {
    Peer& a = inRoom("a");
    EXPECT_EQ(rooms.stop(), 0);
    EXPECT_TRUE(until([&] { return !a.client().isConnected(); }));
    EXPECT_EQ(a.client().disconnectCause(), DisconnectCause::ServerShutdown);
}

}  // namespace
}  // namespace net
