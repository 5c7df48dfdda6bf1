// The real korvalis-rooms process on 127.0.0.1 with a free port, reached over ENet: players in a
// room exchange calls, the service outlives a client that vanishes, and it stops cleanly.
#include <enet/enet.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
    // Starts the service and waits up to ten seconds for its first output line. Failure is not
    // reported here: port_ stays 0, which the fixture's SetUp turns into a failed test.
    explicit RoomsProcess(std::vector<std::string> extra = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        // Port 0 lets the system choose, so parallel runs do not collide. The short peer timeout
        // lets a silent client be noticed well within the ten seconds that a test waits. Extra
        // flags follow these.
        std::vector<std::string> args = {KORVALIS_ROOMS_BINARY, "--port", "0", "--peer-timeout-ms", "500"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output becomes the pipe. Both original descriptors can then be
            // closed, since the duplicate keeps the write end open.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            // execv finds the end of the argument list by this null pointer.
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which exit would run and flush a second time.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or read would never report end of file
        // when the child dies early.
        close(out[1]);
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline && line.find('\n') == std::string::npos) {
            // Waits in slices of 100 ms so that the deadline is checked again even while the child
            // prints nothing.
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            // Zero means the child closed its output, a negative value an error; either way no
            // complete line will come.
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        // The port follows the last colon. For a line ending in ":40123" and a newline, stoi reads
        // 40123 and stops at the newline. The prefix test rejects other output before it is parsed
        // as a number.
        const auto colon = line.rfind(':');
        if (line.rfind("korvalis-rooms listening on 127.0.0.1:", 0) == 0 && colon != std::string::npos)
            port_ = std::stoi(line.substr(colon + 1));
    }
    // Harmless after a test has called stop itself, because the second call just returns the
    // stored status.
    ~RoomsProcess() { stop(); }

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // SIGTERM, then the exit status (-1 when it had to be killed).
    int stop() {
        // Covers a process that never started and one already reaped. It also keeps kill from
        // getting -1 or 0, which would signal many processes instead of one child.
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        while (Clock::now() < deadline) {
            // WNOHANG makes this a check and not a wait, so the five-second deadline holds even if
            // the child ignores the signal.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                // A child ended by a signal has no exit code and counts as -1, so a crash during
                // shutdown cannot pass for a clean stop.
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        kill(pid_, SIGKILL);
        // SIGKILL cannot be ignored, so this blocking wait ends, and it reaps the child so that no
        // zombie is left.
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return status_ = -1;
    }

private:
    // Positive only while there is a child to stop; -1 before a successful fork and 0 once reaped.
    pid_t pid_ = -1;
    // 0 means that no valid listening line was read.
    int port_ = 0;
    int status_ = -1;
};

class RoomsProcessTest : public ::testing::Test {
protected:
    explicit RoomsProcessTest(std::vector<std::string> flags = {}) : rooms(std::move(flags)) {}
    // The check sits here and not in the constructor because a fatal gtest assertion returns from
    // its function, which a constructor does not allow.
    void SetUp() override { ASSERT_GT(rooms.port(), 0) << "korvalis-rooms did not start"; }

    // Peers are held by pointer, so the reference returned stays valid when later calls make the
    // vector grow.
    Peer& peer(const std::string& name) {
        peers.push_back(std::make_unique<Peer>(name, enetConnector(), rooms.address()));
        return *peers.back();
    }

    // Steps the devices in real time until `done` holds (true) or ten seconds pass (false).
    bool until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            // Every peer is stepped on this one thread, and before the condition is checked, so
            // done sees the effects of the latest messages without any locking.
            for (auto& p : peers) p->step();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static bool has(const Lines& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Connects a peer and puts it in the shared room. The first peer of a test creates the room
    // and later ones join it, so the order of calls decides the actor numbers: the first is 1, the
    // second 2.
    Peer& inRoom(const std::string& name) {
        Peer& p = peer(name);
        p.run([](Client& c) { c.connectUsingSettings(); });
        EXPECT_TRUE(until([&] { return has(p.events, "connected"); })) << name;
        // The peer has already been added by peer(), so a size of 1 means that it is the first.
        const bool first = peers.size() == 1;
        p.run([&](Client& c) { return first ? c.createRoom("lan party") : c.joinRoom("lan party"); });
        EXPECT_TRUE(until([&] { return has(p.events, "joinedRoom"); })) << name;
        p.loadArena();
        // Drops the events of getting in, so later waits on this peer's events cannot be met by
        // old entries.
        p.takeEvents();
        return p;
    }

    // Declared before the peers and so destroyed after them: the service is still running while
    // the peers are torn down.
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
    // Two entries are due on each device: a gets the calls of b and c; b runs its own call, which
    // targets All, and gets the hit from a; c gets the call of b and the hit.
    ASSERT_TRUE(until([&] { return a.journal.size() >= 2 && b.journal.size() >= 2 && c.journal.size() >= 2; }));
    EXPECT_TRUE(has(a.journal, "Other.note(from b)<-b#2"));
    EXPECT_TRUE(has(a.journal, "Other.note(c to a)"));
    EXPECT_TRUE(has(b.journal, "Other.hit(byte 7)"));
    EXPECT_TRUE(has(c.journal, "Other.note(from b)<-b#2"));
    EXPECT_TRUE(has(c.journal, "Other.hit(byte 7)"));
    EXPECT_FALSE(has(b.journal, "Other.note(c to a)"));
}

// A client that speaks the protocol over raw ENet, packs messages as it likes and may disappear
// without a goodbye.
class VanishingClient {
public:
    explicit VanishingClient(int port) {
        enet_initialize();
        // One outgoing connection, two channels and no bandwidth limits. The connect call below
        // only starts the handshake; waitFor has to service the host before it can complete.
        host_ = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(port);
        peer_ = enet_host_connect(host_, &address, 2, 0);
    }
    ~VanishingClient() { vanish(); }

    // Events of other types that arrive meanwhile are consumed and lost. Received packets are
    // destroyed even when they are what was waited for, so use waitForMessage when the content
    // matters.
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
        sendPacket({encode(message)});
    }
    // Several messages in one packet.
    void sendPacket(const std::vector<Bytes>& messages) {
        Bytes packet;
        // A single message is framed as well, since send passes through here; the receiver splits
        // every packet the same way.
        for (const Bytes& m : messages) appendFrame(packet, m);
        // ENet copies the data into its packet, so the local buffer may go away. The flush sends
        // it at once, because nothing services this host between the waits.
        enet_peer_send(peer_, 0, enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(host_);
    }
    // Services the connection until a received message satisfies `wanted` (true) or twenty seconds
    // pass (false).
    bool waitForMessage(const std::function<bool(const ServerMessage&)>& wanted) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        ENetEvent event;
        // Set inside the frame callback, so the remaining frames of the packet are still read and
        // the packet is destroyed before the loop ends. Messages that do not match are discarded
        // and cannot be waited for later.
        bool found = false;
        while (!found && host_ && Clock::now() < deadline)
            if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                std::string error;
                splitFrames(
                    ByteView(event.packet->data, event.packet->dataLength),
                    [&](ByteView bytes) {
                        ServerMessage m;
                        if (decodeServerMessage(bytes, m, error) && wanted(m)) found = true;
                    },
                    error);
                enet_packet_destroy(event.packet);
            }
        return found;
    }
    // Gone: the socket closes with no disconnect sent.
    void vanish() {
        // The destructor calls this again, hence the null check. The peer belongs to the host and
        // goes with it, so nothing may be sent after this.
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
    // The ghost must be seen in the room first; otherwise it could vanish before joining and there
    // would be no departure to observe.
    ASSERT_TRUE(until([&] { return has(a.events, "entered ghost"); }));
    ghost.vanish();

    Peer& b = inRoom("b");
    b.run([&](Client&) { b.view(6)->rpc("note", RpcTarget::Others, {Value("still here")}); });
    ASSERT_TRUE(until([&] { return has(a.journal, "Other.note(still here)"); }));
    // The service notices the silence and lets the room know.
    EXPECT_TRUE(until([&] { return has(a.events, "left ghost"); }));
    // The players a and b remain; the ghost is no longer counted.
    EXPECT_EQ(a.client().currentRoom()->playerCount(), 2u);
}

TEST_F(RoomsProcessTest, SigtermStopsItCleanlyAndTellsThePlayers) {
    Peer& a = inRoom("a");
    EXPECT_EQ(rooms.stop(), 0);
    // Peer a was not stepped while stop waited, so the shutdown notice is picked up only now,
    // after the process has ended.
    EXPECT_TRUE(until([&] { return !a.client().isConnected(); }));
    EXPECT_EQ(a.client().disconnectCause(), DisconnectCause::ServerShutdown);
}

// The service with room to fill a cache quickly: a test cannot wait for the normal byte rate.
class AttackedRoomsTest : public RoomsProcessTest {
protected:
    AttackedRoomsTest()
        : RoomsProcessTest({"--max-bytes-per-second", "100000000", "--byte-burst", "100000000"}) {}
};

TEST_F(AttackedRoomsTest, RejoiningARoomWithAFullCacheNeitherCrashesTheServiceNorStallsOthers) {
    Peer& a = inRoom("a");
    Peer& b = inRoom("b");
    ASSERT_TRUE(until([&] { return a.client().currentRoom()->playerCount() == 2; }));

    // One player fills its share of a two-player room's buffer: some 7.7 MB of cached calls.
    VanishingClient filler(rooms.port());
    ASSERT_TRUE(filler.waitFor(ENET_EVENT_TYPE_CONNECT));
    filler.send(toServer::Hello{kProtocolVersion, "1.0", "filler"});
    toServer::CreateRoom big;
    big.name = "big";
    big.maxPlayers = 2;
    filler.send(big);
    const engine::ObjectArray heavy = {Value(std::string(16000, 'x')), Value(std::string(16000, 'y')),
                                       Value(std::string(16000, 'z'))};
    // Each call carries 48000 bytes of text. Sixteen calls to a packet and ten packets make 160
    // calls, or 7.68 MB.
    for (int packet = 0; packet < 10; ++packet) {
        std::vector<Bytes> calls;
        for (int i = 0; i < 16; ++i)
            calls.push_back(encode(toServer::Rpc{{5, "pile", RpcTarget::AllBuffered, 0, false, heavy}}));
        filler.sendPacket(calls);
    }
    // Sent last on the same reliable, ordered channel. The filler is alone in its room and so its
    // master client; getting this call back shows that the service has worked through the calls
    // before it.
    filler.send(toServer::Rpc{{5, "done", RpcTarget::MasterClient, 0, false, {}}});
    ASSERT_TRUE(filler.waitForMessage([](const ServerMessage& m) {
        const auto* call = std::get_if<toClient::Rpc>(&m);
        return call && call->body.method == "done";
    }));

    // Then one 2 kB packet of 250 joins and leaves of that room, from a client that never reads.
    VanishingClient attacker(rooms.port());
    ASSERT_TRUE(attacker.waitFor(ENET_EVENT_TYPE_CONNECT));
    attacker.send(toServer::Hello{kProtocolVersion, "1.0", "attacker"});
    std::vector<Bytes> pairs;
    // If each join were answered with the full cache, 250 replays of 7.68 MB would come to about
    // 1.9 GB queued for one connection that is never serviced again.
    for (int i = 0; i < 250; ++i) {
        pairs.push_back(encode(toServer::JoinRoom{"big"}));
        pairs.push_back(encode(toServer::LeaveRoom{}));
    }
    attacker.sendPacket(pairs);

    // The players of the other room go on talking.
    for (int round = 0; round < 20; ++round) {
        // The round number makes each text unique, so a wait cannot be satisfied by the line of an
        // earlier round.
        const std::string text = "ping " + std::to_string(round);
        a.run([&](Client&) { a.view(6)->rpc("note", RpcTarget::Others, {Value(text)}); });
        ASSERT_TRUE(until([&] { return has(b.journal, "Other.note(" + text + ")"); })) << round;
    }
    EXPECT_TRUE(a.client().isConnected() && b.client().isConnected());
    // A newcomer still gets in, and the service stops cleanly when asked.
    Peer& late = peer("late");
    late.run([](Client& c) { c.connectUsingSettings(); });
    EXPECT_TRUE(until([&] { return has(late.events, "connected"); }));
    // Exit status 0 also shows that the process was still running: one that had crashed earlier
    // would give -1.
    EXPECT_EQ(rooms.stop(), 0);
}

// A service with a single client place (and so a small ENet peer table).
class TinyRoomsTest : public RoomsProcessTest {
protected:
    TinyRoomsTest() : RoomsProcessTest({"--max-clients", "1"}) {}
};

TEST_F(TinyRoomsTest, HalfOpenConnectsDoNotHoldTheSlotsForLong) {
    // Each starts connecting and is gone before it can finish.
    enet_initialize();
    // A new host each time makes the service see twenty separate connection attempts, far more
    // than its single client place. The flush sends the connect request, and destroying the host
    // leaves the handshake unanswered.
    for (int i = 0; i < 20; ++i) {
        ENetHost* ghost = enet_host_create(nullptr, 1, 2, 0, 0);
        ASSERT_NE(ghost, nullptr);
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(rooms.port());
        enet_host_connect(ghost, &address, 2, 0);
        enet_host_flush(ghost);
        enet_host_destroy(ghost);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the service has taken them all in
    Peer& honest = peer("honest");
    honest.run([](Client& c) { c.connectUsingSettings(); });
    // The honest peer has ten seconds to get in, which is long beside the 500 ms peer timeout the
    // process was started with.
    EXPECT_TRUE(until([&] { return has(honest.events, "connected"); })) << honest.takeEvents().size();
}

TEST(RoomsProcessHelp, ListsEveryLimit) {
    // The macro is a string literal, so it joins with the option into one shell command.
    FILE* help = popen(KORVALIS_ROOMS_BINARY " --help", "r");
    ASSERT_NE(help, nullptr);
    std::string text;
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, help)) text.append(buffer, n);
    // 0 means that the shell and the program both ended normally, so printing help counts as
    // success.
    EXPECT_EQ(pclose(help), 0);
    // The space after the first flag matters: without it, the text of --max-clients-per-address
    // would satisfy the search for --max-clients.
    for (const char* flag :
         {"--max-clients ", "--max-clients-per-address", "--max-rooms", "--max-players", "--max-message-bytes",
          "--max-messages-per-second", "--message-burst", "--max-bytes-per-second", "--byte-burst",
          "--answer-bytes-per-second", "--answer-byte-burst", "--max-queued-bytes", "--room-buffer-calls",
          "--room-buffer-bytes", "--cache-budget-bytes", "--peer-timeout-ms", "--handshake-timeout-ms",
          "--hello-timeout", "--idle-timeout", "--violation-cooldown"})
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
}

}  // namespace
}  // namespace net
