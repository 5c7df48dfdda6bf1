// The room server core: connections, lobby, rooms, master client, cached calls and relaying, with
// no transport of its own. ENet (korvalis-rooms) and the in-memory transport (tests) drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/log.h"
#include "net/protocol.h"
#include "net/wire.h"

namespace net {

// A transport's name for one client connection; never reused while the server knows it.
using ConnectionId = std::uint32_t;

// Reliable messages arrive once and in order. Unreliable ones (replication) may be lost, and one
// older than the last delivered on its channel is dropped, so they never go back in time.
enum class Delivery : std::uint8_t { Reliable, Unreliable };

// Every limit of the service; korvalis-rooms takes each from its command line.
struct ServerSettings {
    // When set, clients of another game version are refused at hello. Rooms of different game
    // versions never see each other either way.
    std::string gameVersion;
    std::size_t maxConnections = 256;
    std::size_t maxConnectionsPerAddress = 8;
    std::size_t maxRooms = 1000;
    std::uint8_t maxPlayersPerRoom = 32;        // also what a room asking for 0 gets
    std::size_t maxMessageBytes = 64 * 1024;     // one message from a client
    double messagesPerSecond = 600;              // sustained rate per client
    double messageBurst = 2000;                  // messages a client may send at once after a pause
    double bytesPerSecond = 1024 * 1024;         // sustained bytes per client
    double byteBurst = 1024 * 1024;              // bytes a client may send at once (at least one message)
    // Bytes the service sends to answer a client's requests (the room list, a room's cached calls
    // for a join, notices to the room and lobby; relayed calls are paid by the byte rate): a lobby
    // or join request made while this allowance is spent is refused as busy, and a client far
    // past it is closed.
    double answerBytesPerSecond = 8 * 1024 * 1024;
    double answerByteBurst = 16 * 1024 * 1024;
    // Bytes waiting to be sent to one client; a client that does not read past this is dropped. It
    // has to hold a whole room's replay, so it is larger than roomBufferBytes.
    std::size_t maxQueuedBytes = 24 * 1024 * 1024;
    // Cached instantiations and buffered calls per room (a player may hold its share: these over
    // the room's player places), and of all rooms together.
    std::size_t roomBufferCalls = 20000;
    std::size_t roomBufferBytes = 16 * 1024 * 1024;
    std::size_t cacheBudgetBytes = 256 * 1024 * 1024;
    double helloTimeoutSeconds = 10;             // a connection that says nothing is closed
    double idleTimeoutSeconds = 60;              // a welcomed connection that goes silent is closed
    // After a connection is closed for breaking the rules, its address may not connect again for
    // this long, so a client cannot renew its allowances by reconnecting (0: no pause).
    double violationCooldownSeconds = 10;
};

// How a transport ends a connection the server has given up on.
enum class CloseMode : std::uint8_t {
    AfterQueued,    // what was sent before still goes
    DiscardQueued,  // the client does not read: what waits for it is dropped
};

// What the server asks of its transport.
class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    // Queues one message for a connection. The bytes are copied before the call returns.
    virtual void send(ConnectionId connection, ByteView message, Delivery delivery) = 0;
    // Bytes sent to the connection that it has not taken yet (still queued, or not acknowledged).
    virtual std::size_t queuedBytes(ConnectionId connection) const = 0;
    // Closes the connection (after what was queued for it, or dropping that). The server has
    // forgotten the connection when it calls this: later events for it are ignored.
    virtual void close(ConnectionId connection, CloseMode mode) = 0;
};

// One room server. Not thread-safe: one thread drives it, in the order events happen.
//
// Authority: the server is the only source of identity. It stamps the sender on every relayed
// call and replication, the owner on every instantiation; only the master client may close other
// connections, create room objects or change room properties; a client may remove only objects
// it owns (room objects and orphans: the master). A request that breaks these rules is refused with
// toClient::Refused and changes nothing. A message that is malformed, too large, too frequent,
// too many bytes, or that would take its sender past its share of the room's buffer closes its
// sender's connection with the reason; the room goes on without it.
//
// Costs: every client pays for what it asks. Its messages and bytes are rate limited; a lobby or
// join request is charged the bytes of its answer; a client that does not read what it is sent is
// dropped once too much waits for it. Cached calls are bounded per player, per room and across the
// service, so no client's misuse costs another client its calls or connection.
class RoomServer {
public:
    RoomServer(ServerSettings settings, ServerOutput& output, engine::Log& log);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Transport events. `address` names the client's host (connections per address are limited).
    void connected(ConnectionId connection, std::string_view address);
    void received(ConnectionId connection, ByteView message);
    void disconnected(ConnectionId connection);
    // The transport could not even split the connection's data into messages.
    void malformed(ConnectionId connection, std::string_view problem);

    // The server's clock in seconds (monotonic): rates and timeouts are measured with it. The
    // transport sets it before each batch of events; tests move it by hand.
    void setTime(double seconds);
    double time() const { return now_; }

    // Closes every connection with DisconnectCause::ServerShutdown.
    void shutdown();

    const ServerSettings& settings() const { return settings_; }
    std::size_t connectionCount() const { return connections_.size(); }
    std::size_t roomCount() const;
    // Game versions with a connection or room (each has its own lobby and rooms).
    std::size_t spaceCount() const { return spaces_.size(); }
    // Bytes of cached calls across all rooms (charged against cacheBudgetBytes).
    std::size_t cachedBytes() const { return cachedBytes_; }

    struct RoomStats {
        std::size_t players = 0;
        std::int32_t masterActor = 0;
        std::size_t cachedEvents = 0;
        std::size_t cachedBytes = 0;
        std::size_t views = 0;
    };
    std::optional<RoomStats> roomStats(std::string_view gameVersion, std::string_view name) const;

private:
    struct Connection;
    struct Room;
    struct Space;
    struct Route;
    enum class Need : std::uint8_t;
    static const Route kRoutes[];

    template <class M>
    void route(Connection& c, const ClientMessage& message);

    void on(Connection& c, const toServer::Hello& m);
    void on(Connection& c, const toServer::JoinLobby& m);
    void on(Connection& c, const toServer::LeaveLobby& m);
    void on(Connection& c, const toServer::CreateRoom& m);
    void on(Connection& c, const toServer::JoinRoom& m);
    void on(Connection& c, const toServer::LeaveRoom& m);
    void on(Connection& c, const toServer::SetNickName& m);
    void on(Connection& c, const toServer::SetRoomProperties& m);
    void on(Connection& c, const toServer::CloseConnection& m);
    void on(Connection& c, const toServer::Instantiate& m);
    void on(Connection& c, const toServer::Destroy& m);
    void on(Connection& c, const toServer::RpcView& m);
    void on(Connection& c, const toServer::Replicate& m);
    void on(Connection& c, const toServer::KeepAlive& m);

    template <class M>
    void send(Connection& c, const M& message, Delivery delivery = Delivery::Reliable);
    void sendBytes(Connection& c, ByteView bytes, Delivery delivery = Delivery::Reliable);
    // To every member of `room` but the actor `except` (0, which no player holds: to all of them).
    void sendToMembers(const Room& room, ByteView bytes, std::int32_t except = 0,
                       Delivery delivery = Delivery::Reliable);
    void refuse(Connection& c, ClientOp op, std::string reason);
    void closeConnection(Connection& c, DisconnectCause cause, std::string reason,
                         CloseMode mode = CloseMode::AfterQueued);
    void forget(Connection& c);
    void finishEvent();
    bool answerAllowed(Connection& c);
    void leaveRoom(Connection& c);
    void leaveLobby(Connection& c);
    std::size_t sendRoomList(Connection& c);
    void listChanged(const Room& room, bool removed);
    bool cacheFits(Connection& c, ClientOp op, Room& room, std::size_t cost);
    template <class Entry>
    void addCached(Room& room, Entry entry);
    template <class Drop>
    void dropCached(Room& room, Drop&& drop);
    void dropCachedView(Room& room, std::int32_t viewId);
    bool controls(const Room& room, std::int32_t actor, std::int32_t viewId) const;
    void info(std::string_view message) { log_.write(engine::LogType::Info, message); }

    ServerSettings settings_;
    ServerOutput& output_;
    engine::Log& log_;
    double now_ = 0;
    std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::map<std::string, std::size_t, std::less<>> perAddress_;          // open connections by address
    std::map<std::string, double, std::less<>> cooldownUntil_;            // addresses closed for misuse
    std::map<std::string, std::unique_ptr<Space>, std::less<>> spaces_;  // by game version
    std::vector<ConnectionId> overfull_;  // connections that stopped reading; dropped after the event
    std::size_t rooms_ = 0;
    std::size_t cachedBytes_ = 0;
    Connection* charged_ = nullptr;  // whose message is being handled: it pays for what is sent
    std::size_t answered_ = 0;       // bytes sent for it so far
    Bytes scratch_;  // one encoded message at a time; reused so relaying does not allocate
};

}  // namespace net
