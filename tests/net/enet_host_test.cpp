// The ENet host and the room server in this process, with clients over loopback: what waits for a
// client that reads slowly reaches it whole and in order, counts against its limit, and a client
// closed with much still waiting gets all of it before the goodbye; a client whose messages cost
// much is served a share per round, so others' calls do not wait for all of its. A client whose
// service never answers hears so after its connect timeout.
#include "net/enet_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "raw_client.h"

namespace net {
namespace {

using engine::Value;
using testing_net::RawClient;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 100;  // buffered calls of about 48 kB each: some 4.8 MB to replay

// What the service answered to a join (J) or a leave (L), in order.
std::string joinsAndLeaves(const std::vector<ServerMessage>& inbox) {
    std::string out;
    for (const ServerMessage& m : inbox) {
        if (std::holds_alternative<toClient::JoinedRoom>(m) || std::holds_alternative<toClient::JoinRoomFailed>(m))
            out += 'J';
        const auto* refused = std::get_if<toClient::Refused>(&m);
        if (std::holds_alternative<toClient::LeftRoom>(m) || (refused && refused->request == ClientOp::LeaveRoom))
            out += 'L';
    }
    return out;
}

class EnetHostTest : public ::testing::Test {
protected:
    void start(ServerSettings settings) {
        settings.bytesPerSecond = settings.byteBurst = 1e9;  // the cache fills at once
        log.echoToStderr = false;
        log.messageReceived.add([this](const std::string& line, const std::string&, engine::LogType) { lines.push_back(line); });
        EnetHostSettings hostSettings;
        hostSettings.port = 0;
        std::string error;
        ASSERT_TRUE(host.open(hostSettings, error)) << error;
        server = std::make_unique<RoomServer>(std::move(settings), host, log);
    }

    RawClient& connect(const std::string& nick) {
        std::string error;
        auto connection = connectEnet("127.0.0.1:" + std::to_string(host.port()), error);
        EXPECT_TRUE(connection) << error;
        clients.push_back(std::make_unique<RawClient>(std::move(connection)));
        RawClient& c = *clients.back();
        EXPECT_TRUE(until([&] { return c.connected; }));
        c.send(toServer::Hello{kProtocolVersion, "1.0", nick});
        EXPECT_TRUE(until([&] { return !c.take<toClient::Welcome>().empty(); })) << nick;
        return c;
    }

    // Services the host and every client until `done` holds (true) or twenty seconds pass.
    bool until(const std::function<bool()>& done) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < deadline) {
            host.service(*server, 0);
            pollClients();
            if (done()) return true;
        }
        return false;
    }
    void pollClients() {
        for (auto& c : clients) {
            c->flush();
            c->poll();
        }
    }

    // The master of room "big" with `calls` numbered buffered calls in the room's cache.
    RawClient& filledRoom(int calls = kCalls) {
        RawClient& filler = connect("filler");
        toServer::CreateRoom big;
        big.name = "big";
        big.maxPlayers = 2;
        filler.send(big);
        const std::string heavy(16000, 'x');
        for (int i = 0; i < calls; ++i)
            filler.send(toServer::Rpc{{5, "pile", RpcTarget::AllBuffered, 0, false, {Value(i), Value(heavy), Value(heavy), Value(heavy)}}});
        filler.send(toServer::Rpc{{5, "done", RpcTarget::MasterClient, 0, false, {}}});
        EXPECT_TRUE(until([&] { return !filler.take<toClient::Rpc>().empty(); }));
        EXPECT_EQ(server->roomStats("1.0", "big")->cachedEvents, static_cast<std::size_t>(calls));
        return filler;
    }

    engine::Log log{false};
    std::vector<std::string> lines;
    EnetServerHost host;
    std::unique_ptr<RoomServer> server;
    std::vector<std::unique_ptr<RawClient>> clients;
};

TEST_F(EnetHostTest, AClientClosedWithMuchWaitingGetsAllOfItInOrderBeforeTheGoodbye) {
    start({});
    RawClient& filler = filledRoom();
    RawClient& reader = connect("reader");
    reader.reading = false;  // falls behind: the whole replay waits for it
    reader.send(toServer::JoinRoom{"big"});
    ASSERT_TRUE(until([&] { return !filler.take<toClient::PlayerEntered>().empty(); }));
    filler.send(toServer::CloseConnection{2});
    ASSERT_TRUE(until([&] { return server->connectionCount() == 1; }));

    reader.reading = true;
    ASSERT_TRUE(until([&] { return reader.disconnected; }));
    ASSERT_GE(reader.inbox.size(), std::size_t{kCalls + 2});
    EXPECT_TRUE(std::holds_alternative<toClient::JoinedRoom>(reader.inbox.front()));
    int next = 0;
    for (const ServerMessage& m : reader.inbox)
        if (const auto* call = std::get_if<toClient::Rpc>(&m)) {
            EXPECT_EQ(call->body.args.at(0), Value(next++));
        }
    EXPECT_EQ(next, kCalls);
    const auto* closing = std::get_if<toClient::Closing>(&reader.inbox.back());
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->cause, DisconnectCause::Kicked);
}

TEST_F(EnetHostTest, WhatWaitsInTheHostCountsAgainstAClientThatDoesNotRead) {
    ServerSettings settings;
    settings.maxQueuedBytes = 2 * 1024 * 1024;  // under the room's replay
    start(settings);
    RawClient& filler = filledRoom();
    RawClient& sleeper = connect("sleeper");
    sleeper.reading = false;
    sleeper.send(toServer::JoinRoom{"big"});
    ASSERT_TRUE(until([&] { return !filler.take<toClient::PlayerLeft>().empty(); }));
    EXPECT_EQ(server->connectionCount(), 1u);
    EXPECT_EQ(server->roomStats("1.0", "big")->players, 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("\"sleeper\": connection lost: Too much data is waiting") != std::string::npos;
    }));
}

TEST_F(EnetHostTest, ACallIsNotKeptWaitingBehindAnotherClientsCostlyRequests) {
    start({});
    RawClient& filler = filledRoom(20);  // about 1 MB to replay for each join
    RawClient& a = connect("a");
    toServer::CreateRoom small;
    small.name = "small";
    a.send(small);
    RawClient& b = connect("b");
    b.send(toServer::JoinRoom{"small"});
    ASSERT_TRUE(until([&] { return !a.take<toClient::PlayerEntered>().empty(); }));
    RawClient& attacker = connect("attacker");

    // One packet of 250 joins and leaves of the big room, and a's call, reach the host together.
    for (int i = 0; i < 250; ++i) {
        attacker.send(toServer::JoinRoom{"big"});
        attacker.send(toServer::LeaveRoom{});
    }
    attacker.flush();
    a.send(toServer::Rpc{{5, "ping", RpcTarget::Others, 0, false, {}}});
    a.flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    filler.take<toClient::PlayerEntered>();

    // One round: the call is relayed, and the attacker got as far as its first join.
    host.service(*server, 0);
    host.flush();
    for (auto end = Clock::now() + std::chrono::milliseconds(300); Clock::now() < end;) pollClients();
    EXPECT_EQ(b.take<toClient::Rpc>().size(), 1u);
    EXPECT_EQ(filler.take<toClient::PlayerEntered>().size(), 1u);

    // The rest is served in the rounds after, every request in order.
    std::string expected;
    for (int i = 0; i < 250; ++i) expected += "JL";
    EXPECT_TRUE(until([&] { return joinsAndLeaves(attacker.inbox).size() == expected.size(); }));
    EXPECT_EQ(joinsAndLeaves(attacker.inbox), expected);
}

// Nothing answers on the port any more: the client reports a failed connect after its own short
// timeout, long before ENet's half a minute of retries.
TEST(EnetConnectTest, ASilentAddressIsAFailedConnectAfterTheTimeout) {
    std::uint16_t port = 0;
    {
        EnetServerHost gone;
        EnetHostSettings settings;
        settings.port = 0;
        std::string error;
        ASSERT_TRUE(gone.open(settings, error)) << error;
        port = gone.port();
    }
    std::string error;
    auto connection = connectEnet("127.0.0.1:" + std::to_string(port), error, 300);
    ASSERT_TRUE(connection) << error;
    RawClient client(std::move(connection));
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (!client.disconnected && Clock::now() < deadline) {
        client.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(client.disconnected);
    EXPECT_FALSE(client.connected);
    EXPECT_EQ(client.cause, DisconnectCause::ConnectFailed);
}

}  // namespace
}  // namespace net
