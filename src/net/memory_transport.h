// The in-memory transport: a room server and any number of client connections in one process,
// delivering in the order things were sent, only when stepped. Tests run the real server core on it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/log.h"
#include "net/server.h"
#include "net/transport.h"

namespace net {

// A room service in the process. Nothing moves until step(): then the server handles, in order,
// every connect, message and goodbye sent since the last step, and its answers wait for the
// clients' next poll. Everything is delivered reliably and in order.
//
// Connections may outlive the service (they then report a lost connection) and the service may
// outlive its connections.
class MemoryRoomService {
public:
    explicit MemoryRoomService(ServerSettings settings = {});
    ~MemoryRoomService();
    MemoryRoomService(const MemoryRoomService&) = delete;
    MemoryRoomService& operator=(const MemoryRoomService&) = delete;

    // Connects to this service whatever the address says. Each connection comes from an address of
    // its own ("memory-<n>"), as if every client were on its own machine.
    Connector connector();
    // A connection the service sees as coming from `address` (empty: one of its own).
    std::unique_ptr<ClientConnection> connect(const std::string& address = {});

    // Moves the server's clock on by `seconds`, then delivers everything queued for it.
    void step(double seconds = 0.0);

    RoomServer& server() { return *server_; }
    engine::Log& log() { return log_; }

private:
    struct Shared;
    class Connection;
    class Output;

    engine::Log log_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<Output> output_;
    std::unique_ptr<RoomServer> server_;
    double now_ = 0.0;
};

}  // namespace net
