// The ENet host and the room server in this process, with clients over loopback: what waits for a
// client that reads slowly reaches it whole and in order, counts against its limit, and a client
// closed with much still waiting gets all of it before the goodbye.
#include "net/enet_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raw_client.h"

namespace net {
namespace {

using engine::Value;
using testing_net::RawClient;
using Clock = std::chrono::steady_clock;

constexpr int kCalls = 100;  // buffered calls of about 48 kB each: some 4.8 MB to replay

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
            for (auto& c : clients) {
                c->flush();
                c->poll();
            }
            if (done()) return true;
        }
        return false;
    }

    // The master of room "big" with kCalls numbered buffered calls in the room's cache.
    RawClient& filledRoom() {
        RawClient& filler = connect("filler");
        toServer::CreateRoom big;
        big.name = "big";
        big.maxPlayers = 2;
        filler.send(big);
        const std::string heavy(16000, 'x');
        for (int i = 0; i < kCalls; ++i)
            filler.send(toServer::Rpc{{5, "pile", RpcTarget::AllBuffered, 0, false, {Value(i), Value(heavy), Value(heavy), Value(heavy)}}});
        filler.send(toServer::Rpc{{5, "done", RpcTarget::MasterClient, 0, false, {}}});
        EXPECT_TRUE(until([&] { return !filler.take<toClient::Rpc>().empty(); }));
        EXPECT_EQ(server->roomStats("1.0", "big")->cachedEvents, std::size_t{kCalls});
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

}  // namespace
}  // namespace net
