// ENet over UDP: the room service's host for korvalis-rooms and the client connection for real play.
// ENet's own headers stay inside enet_transport.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/server.h"
#include "net/transport.h"

namespace net {

struct EnetHostSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 5055;  // 0: any free port (see EnetServerHost::port)
    std::size_t maxPeers = 256 + 16;  // ENet walks the whole peer table on every send: keep it near what is used
    std::uint32_t peerTimeoutMs = 10000;  // a client that stops answering is dropped after this
    std::uint32_t handshakeTimeoutMs = 3000;  // a peer that never finishes connecting frees its slot after this
    std::size_t maxPeersPerAddress = 0;       // peers ENet accepts from one address (0: no limit)
    std::size_t maxPacketBytes = 1024 * 1024;
};

// Channel 0 carries reliable messages, channel 1 unreliable sequenced ones. Everything the server
// sends to a peer during one service() is packed into one packet per channel (more when large),
// so relaying to many players costs one ENet packet per player and frame, not per call.
//
// Fairness: each service() serves every peer with messages a share of work (its bytes, the bytes
// sent to answer them), peers that had nothing waiting first; the rest of a peer's messages wait
// for the next rounds. ENet holds only a little of what is queued for each peer, so one peer's big
// backlog does not slow the sends to the others.
class EnetServerHost final : public ServerOutput {
public:
    EnetServerHost();
    ~EnetServerHost() override;
    EnetServerHost(const EnetServerHost&) = delete;
    EnetServerHost& operator=(const EnetServerHost&) = delete;

    bool open(const EnetHostSettings& settings, std::string& error);
    // The port the host listens on (the one chosen when asked for 0).
    std::uint16_t port() const;

    // Sends what the last round answered, waits up to `timeoutMs` for traffic (not at all while
    // messages are left over) and hands the events to `server` (after setting its clock). Meant to
    // be called in a loop.
    void service(RoomServer& server, int timeoutMs);
    // Sends every queued batch now (before stopping, say).
    void flush();

    void send(ConnectionId connection, ByteView message, Delivery delivery) override;
    std::size_t queuedBytes(ConnectionId connection) const override;
    void close(ConnectionId connection, CloseMode mode) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// How long a client waits for a service to answer its connect before it reports "could not
// connect"; once connected, ENet's own timeouts hold.
constexpr std::uint32_t kConnectTimeoutMs = 10000;

// Connects over ENet to "host:port" (default port 5055).
std::unique_ptr<ClientConnection> connectEnet(const std::string& address, std::string& error,
                                              std::uint32_t connectTimeoutMs = kConnectTimeoutMs);
Connector enetConnector();

}  // namespace net
