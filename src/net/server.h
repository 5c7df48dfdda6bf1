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
    std::size_t maxRooms = 1000;
    std::uint8_t maxPlayersPerRoom = 32;        // also what a room asking for 0 gets
    std::size_t maxMessageBytes = 64 * 1024;     // one message from a client
    double messagesPerSecond = 600;              // sustained rate per client
    double messageBurst = 2000;                  // messages a client may send at once after a pause
    std::size_t roomBufferCalls = 20000;         // cached instantiations and buffered calls per room
    std::size_t roomBufferBytes = 16 * 1024 * 1024;
    double helloTimeoutSeconds = 10;             // a connection that says nothing is closed
};

// What the server asks of its transport.
class ServerOutput {
public:
    virtual ~ServerOutput() = default;
    // Queues one message for a connection. The bytes are copied before the call returns.
    virtual void send(ConnectionId connection, ByteView message, Delivery delivery) = 0;
    // Delivers what was queued for the connection, then closes it. The server has forgotten the
    // connection when it calls this: later events for it are ignored.
    virtual void close(ConnectionId connection) = 0;
};

// One room server. Not thread-safe: one thread drives it, in the order events happen.
//
// Authority: the server is the only source of identity. It stamps the sender on every relayed
// call and replication, the owner on every instantiation; only the master client may close other
// connections, create room objects or change room properties; a client may remove only objects
// it owns (room objects and orphans: the master). A request that breaks these rules is refused with
// toClient::Refused and changes nothing. A message that is malformed, too large, too frequent or
// that would overfill its room's buffer closes its sender's connection with the reason; the room
// goes on without it.
class RoomServer {
public:
    RoomServer(ServerSettings settings, ServerOutput& output, engine::Log& log);
    ~RoomServer();
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Transport events.
    void connected(ConnectionId connection);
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

    template <class M>
    void send(const Connection& c, const M& message, Delivery delivery = Delivery::Reliable);
    void sendBytes(const Connection& c, ByteView bytes, Delivery delivery = Delivery::Reliable);
    void refuse(Connection& c, ClientOp op, std::string reason);
    void closeConnection(Connection& c, DisconnectCause cause, std::string reason);
    void forget(Connection& c);
    void leaveRoom(Connection& c);
    void leaveLobby(Connection& c);
    void sendRoomList(Connection& c);
    void listChanged(const Room& room, bool removed);
    bool cacheFits(Connection& c, Room& room, std::size_t bytes);
    void dropCachedView(Room& room, std::int32_t viewId);
    bool controls(const Room& room, std::int32_t actor, std::int32_t viewId) const;
    void info(std::string_view message) { log_.write(engine::LogType::Info, message); }

    ServerSettings settings_;
    ServerOutput& output_;
    engine::Log& log_;
    double now_ = 0;
    std::unordered_map<ConnectionId, std::unique_ptr<Connection>> connections_;
    std::map<std::string, std::unique_ptr<Space>, std::less<>> spaces_;  // by game version
    std::size_t rooms_ = 0;
    Bytes scratch_;  // one encoded message at a time; reused so relaying does not allocate
};

}  // namespace net
