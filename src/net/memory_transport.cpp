// The in-memory transport: queues between client connections and one RoomServer.
#include "net/memory_transport.h"

#include <deque>
#include <unordered_map>
#include <utility>

namespace net {

namespace {

// One client's link as both ends see it: the Connection shares ownership of it with queued events
// and, once accepted, with the server's open map. It can therefore outlive either end, and the
// flags tell each side what the other has done. serverClosed stops new traffic but leaves messages
// already in toClient readable.
struct Pipe {
    ConnectionId id = 0;
    std::string address;
    std::deque<Bytes> toClient;
    std::size_t queuedBytes = 0;  // of toClient
    bool accepted = false;          // the server has seen the connect
    bool connectReported = false;
    bool serverClosed = false;
    bool clientClosed = false;
    bool disconnectReported = false;
};

}  // namespace

// Owned jointly by the service and its connections, so a connection can still look at alive after
// the service is destroyed.
struct MemoryRoomService::Shared {
    struct Event {
        enum class Kind { Connect, Message, Goodbye } kind;
        std::shared_ptr<Pipe> pipe;
        Bytes bytes;
    };
    bool alive = true;
    ConnectionId nextId = 1;
    std::deque<Event> toServer;  // in the order the clients did things
    // Holds a pipe from its accepted connect until either side closes; Output reaches clients only
    // through this map.
    std::unordered_map<ConnectionId, std::shared_ptr<Pipe>> open;
};

class MemoryRoomService::Connection final : public ClientConnection {
public:
    Connection(std::shared_ptr<Shared> shared, std::string address)
        : shared_(std::move(shared)), pipe_(std::make_shared<Pipe>()) {
        // Ids start at 1 and are used up by named connections too: after one with an explicit
        // address, the next unnamed one is "memory-2".
        pipe_->id = shared_->nextId++;
        pipe_->address = address.empty() ? "memory-" + std::to_string(pipe_->id) : std::move(address);
        shared_->toServer.push_back({Shared::Event::Kind::Connect, pipe_, {}});
    }
    ~Connection() override { close(); }

    bool send(ByteView message, Delivery) override {
        // Fails until a step() has accepted the connect, even though the Connection object already
        // exists.
        if (!shared_->alive || !pipe_->accepted || pipe_->serverClosed || pipe_->clientClosed) return false;
        shared_->toServer.push_back({Shared::Event::Kind::Message, pipe_, Bytes(message.begin(), message.end())});
        return true;
    }

    void flush() override {}  // every message is queued for the server as it is sent

    void poll(ConnectionEvents& events) override {
        if (pipe_->disconnectReported || pipe_->clientClosed) return;
        if (pipe_->accepted && !pipe_->connectReported) {
            pipe_->connectReported = true;
            events.onConnected();
        }
        // clientClosed is tested again on each pass because onMessage may call close(), after
        // which nothing more is delivered.
        while (!pipe_->toClient.empty() && !pipe_->clientClosed) {
            Bytes message = std::move(pipe_->toClient.front());
            pipe_->toClient.pop_front();
            // The message leaves the queue and the count before the callback runs: with 100 and 50
            // bytes waiting, queuedBytes is already 50 during the first onMessage.
            pipe_->queuedBytes -= message.size();
            events.onMessage(message);
        }
        if (pipe_->clientClosed || pipe_->disconnectReported) return;
        // A server close is reported only once toClient is drained, so final messages arrive
        // before onDisconnected.
        if (pipe_->serverClosed && pipe_->toClient.empty()) {
            pipe_->disconnectReported = true;
            events.onDisconnected(DisconnectCause::None);
        } else if (!shared_->alive) {
            pipe_->disconnectReported = true;
            // A connect still waiting when the service went away was never in the open map, so its
            // pipe is not marked serverClosed and it ends here as ConnectFailed.
            events.onDisconnected(pipe_->accepted ? DisconnectCause::Timeout : DisconnectCause::ConnectFailed);
        }
    }

    void close() override {
        if (pipe_->clientClosed) return;
        pipe_->clientClosed = true;
        if (shared_->alive) shared_->toServer.push_back({Shared::Event::Kind::Goodbye, pipe_, {}});
    }

private:
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<Pipe> pipe_;
};

class MemoryRoomService::Output final : public ServerOutput {
public:
    explicit Output(Shared& shared) : shared_(shared) {}

    void send(ConnectionId connection, ByteView message, Delivery) override {
        auto it = shared_.open.find(connection);
        if (it == shared_.open.end() || it->second->clientClosed) return;
        it->second->toClient.emplace_back(message.begin(), message.end());
        it->second->queuedBytes += message.size();
    }

    std::size_t queuedBytes(ConnectionId connection) const override {
        auto it = shared_.open.find(connection);
        return it == shared_.open.end() ? 0 : it->second->queuedBytes;
    }

    void close(ConnectionId connection, CloseMode mode) override {
        auto it = shared_.open.find(connection);
        if (it == shared_.open.end()) return;
        if (mode == CloseMode::DiscardQueued) {
            it->second->toClient.clear();
            it->second->queuedBytes = 0;
        }
        it->second->serverClosed = true;
        // Later sends to this id are dropped and queuedBytes gives 0, while the client keeps its
        // pipe and can read what is left.
        shared_.open.erase(it);
    }

private:
    Shared& shared_;
};

MemoryRoomService::MemoryRoomService(ServerSettings settings)
    : log_(false), shared_(std::make_shared<Shared>()), output_(std::make_unique<Output>(*shared_)) {
    log_.prefix = "rooms";
    log_.echoToStderr = false;
    server_ = std::make_unique<RoomServer>(std::move(settings), *output_, log_);
}

MemoryRoomService::~MemoryRoomService() {
    // The server goes first, while the output, log and pipes it was given still exist.
    server_.reset();
    shared_->alive = false;
    shared_->toServer.clear();
    for (auto& [id, pipe] : shared_->open) pipe->serverClosed = true;
    shared_->open.clear();
}

Connector MemoryRoomService::connector() {
    // The connector must not keep Shared alive by itself; since connections may, the lambda checks
    // alive as well as the lock.
    std::weak_ptr<Shared> weak = shared_;
    return [weak](const std::string&, std::string& error) -> std::unique_ptr<ClientConnection> {
        auto shared = weak.lock();
        if (!shared || !shared->alive) {
            error = "the in-memory room service is gone";
            return nullptr;
        }
        return std::make_unique<Connection>(std::move(shared), std::string());
    };
}

std::unique_ptr<ClientConnection> MemoryRoomService::connect(const std::string& address) {
    return std::make_unique<Connection>(shared_, address);
}

void MemoryRoomService::step(double seconds) {
    now_ += seconds;
    server_->setTime(now_);
    while (!shared_->toServer.empty()) {
        // Taken out before handling, so the event's own pointer keeps the pipe valid even when
        // Goodbye erases the map's entry.
        Shared::Event event = std::move(shared_->toServer.front());
        shared_->toServer.pop_front();
        Pipe& pipe = *event.pipe;
        switch (event.kind) {
            case Shared::Event::Kind::Connect:
                // Opened and closed between two steps: the server never hears of it, and the
                // Goodbye that follows finds accepted false.
                if (pipe.clientClosed) break;
                pipe.accepted = true;
                // Registered before connected() is called, so the server can already answer or
                // close this id from inside that call.
                shared_->open.emplace(pipe.id, event.pipe);
                server_->connected(pipe.id, pipe.address);
                break;
            case Shared::Event::Kind::Message:
                // Messages sent before the client's close still arrive, as they precede its
                // Goodbye; those queued before a server close are dropped.
                if (!pipe.serverClosed) server_->received(pipe.id, event.bytes);
                break;
            case Shared::Event::Kind::Goodbye:
                // The server is not told of a disconnect it made itself.
                if (pipe.accepted && !pipe.serverClosed) server_->disconnected(pipe.id);
                shared_->open.erase(pipe.id);
                break;
        }
    }
}

}  // namespace net
