// ENet over UDP: the server host with per-peer batching, and the client connection.
#include "net/enet_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <deque>
#include <unordered_map>
#include <vector>

namespace net {

namespace {

constexpr std::size_t kChannels = 2;  // 0 reliable, 1 unreliable sequenced
constexpr enet_uint32 kClosedOnPurpose = 1;  // disconnect data: the service closed the connection itself
constexpr std::uint16_t kDefaultPort = 5055;
constexpr std::size_t kClientMaxPacket = 4 * 1024 * 1024;
constexpr std::size_t kClientBatchBytes = 16 * 1024;  // a client's batch leaves early once this big
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;   // asked of the system; it may grant less
// The work a peer may cost in one service round, in bytes: those of its messages, those sent to
// answer them, and kMessageCost for each (decoding, logging). A message always costs what it
// costs; a peer that goes past its share pays it off in the rounds after.
constexpr std::int64_t kRoundShare = 64 * 1024;
constexpr std::size_t kMessageCost = 128;
// A round that does much work (many peers at once) sends what it has answered every so often.
constexpr std::int64_t kWorkPerFlush = 256 * 1024;
// Bytes of one peer's packets ENet holds at most (new ones are handed over while it holds less):
// twice its largest window, so a fast reader is never kept waiting by it.
constexpr std::size_t kEnetShareBytes = 128 * 1024;

enet_uint8 channelOf(Delivery d) { return d == Delivery::Reliable ? 0 : 1; }

bool initializeEnet(std::string& error) {
    // Idempotent and global by ENet's design; there is nothing to undo on the platforms we run on.
    if (enet_initialize() != 0) {
        error = "could not initialise ENet";
        return false;
    }
    return true;
}

bool parseAddress(const std::string& text, std::uint16_t defaultPort, ENetAddress& out, std::string& error) {
    std::string host = text;
    std::uint16_t port = defaultPort;
    if (auto colon = text.rfind(':'); colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string digits = text.substr(colon + 1);
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
            error = "bad port in address \"" + text + "\"";
            return false;
        }
        port = static_cast<std::uint16_t>(value);
    }
    if (host.empty()) {
        error = "no host in address \"" + text + "\"";
        return false;
    }
    if (enet_address_set_host(&out, host.c_str()) != 0) {
        error = "unknown host \"" + host + "\"";
        return false;
    }
    out.port = port;
    return true;
}

// Bytes of a peer's packets that ENet still holds (queued, or sent and not yet acknowledged). ENet
// frees a packet once it is done with it, possibly after the peer is gone, so the tally is freed by
// whichever comes last: the peer's end or its last packet.
struct Tally {
    std::size_t bytes = 0;
    std::size_t packets = 0;
    bool orphan = false;  // its peer is gone
};

void packetFreed(ENetPacket* packet) {
    auto* tally = static_cast<Tally*>(packet->userData);
    if (!tally) return;
    tally->bytes -= packet->dataLength;
    if (--tally->packets == 0 && tally->orphan) delete tally;
}

void retire(Tally* tally) {
    if (tally->packets == 0) delete tally;
    else tally->orphan = true;
}

bool isHandshaking(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

void* idToData(ConnectionId id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id)); }
ConnectionId dataToId(void* data) { return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(data)); }

}  // namespace

// ---- Server host ----------------------------------------------------------------------------

struct EnetServerHost::Impl {
    struct Peer {
        ENetPeer* peer = nullptr;
        Tally* tally = new Tally;
        Bytes batch[kChannels];
        bool dirty = false;
        // Reliable packets not handed to ENet yet: ENet holds at most kEnetShareBytes of a peer's.
        std::deque<Bytes> waiting;
        std::size_t waitingBytes = 0;
        bool closing = false;  // the service is done with it: it leaves once `waiting` is sent
        // Received packets the server has not had yet (the front one from `readAt` on), and the
        // work it may still cost this round (in debt after an expensive message).
        std::deque<ENetPacket*> inbox;
        std::size_t readAt = 0;
        std::size_t inboxBytes = 0;
        std::int64_t credit = 0;
        bool scheduled = false;  // in `fresh` or `owing`

        Peer() = default;
        Peer(const Peer&) = delete;
        Peer& operator=(const Peer&) = delete;
        ~Peer() {
            dropInbox();
            retire(tally);
        }
        void dropInbox() {
            for (ENetPacket* packet : inbox) enet_packet_destroy(packet);
            inbox.clear();
            inboxBytes = 0;
            readAt = 0;
        }
    };

    ENetHost* host = nullptr;
    std::unordered_map<ConnectionId, Peer> peers;
    std::vector<ConnectionId> dirty;    // peers with queued batches
    std::vector<ConnectionId> unfed;    // peers with packets waiting for ENet to take more
    // Peers with messages for the server: those that had nothing pending are served first in a
    // round, then those left over from earlier rounds or paying off what they cost.
    std::vector<ConnectionId> fresh;
    std::vector<ConnectionId> owing;
    std::size_t sentBytes = 0;     // handed to send() so far: what answering a message cost
    std::int64_t workSinceFlush = 0;  // messages handled and answered since the answers last left
    std::size_t maxInboxBytes = 2 * 1024 * 1024;  // two of the largest packets
    ConnectionId nextId = 1;
    std::size_t batchBytes = 32 * 1024;  // a batch is sent once it would grow past this
    std::uint32_t peerTimeoutMs = 10000;
    std::uint32_t handshakeTimeoutMs = 3000;
    double handshakesCheckedAt = 0;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    void hand(Peer& p, ByteView bytes, std::size_t channel) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet) return;
        packet->userData = p.tally;
        packet->freeCallback = packetFreed;
        p.tally->bytes += packet->dataLength;
        ++p.tally->packets;
        if (enet_peer_send(p.peer, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
    }
    // ENet walks all of a peer's queued packets each time it sends anything to anyone, so a peer
    // with megabytes queued (one that reads slowly, or a flood of answers) would slow every other
    // peer's sends. Reliable packets past a peer's share wait here and are handed over as ENet
    // sends the earlier ones.
    void sendBatch(ConnectionId id, Peer& p, std::size_t channel) {
        Bytes& batch = p.batch[channel];
        if (batch.empty()) return;
        if (channel != 0 || (p.waiting.empty() && p.tally->bytes < kEnetShareBytes)) {
            hand(p, batch, channel);
            batch.clear();
            return;
        }
        if (p.waiting.empty()) unfed.push_back(id);
        p.waitingBytes += batch.size();
        p.waiting.push_back(std::move(batch));
        batch = Bytes();
        batch.reserve(batchBytes);  // a backlogged peer is likely to fill the next one too
    }
    void sendBatches(ConnectionId id, Peer& p) {
        for (std::size_t ch = 0; ch < kChannels; ++ch) sendBatch(id, p, ch);
        p.dirty = false;
    }
    // Hands every queued batch to ENet (or to the peer's waiting packets).
    void sendDirty() {
        for (ConnectionId id : dirty)
            if (auto it = peers.find(id); it != peers.end()) sendBatches(id, it->second);
        dirty.clear();
    }
    bool isClosing(ConnectionId id) const {
        auto it = peers.find(id);
        return it != peers.end() && it->second.closing;
    }
    // Hands waiting packets to ENet as far as each peer's share allows (all of them when
    // `everything`); a closing peer whose last packet is handed over says goodbye.
    void feed(bool everything) {
        std::erase_if(unfed, [&](ConnectionId id) {
            auto it = peers.find(id);
            if (it == peers.end()) return true;
            Peer& p = it->second;
            while (!p.waiting.empty() && (everything || p.tally->bytes < kEnetShareBytes)) {
                hand(p, p.waiting.front(), 0);
                p.waitingBytes -= p.waiting.front().size();
                p.waiting.pop_front();
            }
            if (!p.waiting.empty()) return false;
            if (p.closing) {
                enet_peer_disconnect_later(p.peer, kClosedOnPurpose);
                p.peer->data = nullptr;
                peers.erase(it);
            }
            return true;
        });
    }

    Peer* serving(ConnectionId id) {
        auto it = peers.find(id);
        return it == peers.end() || it->second.closing ? nullptr : &it->second;
    }
    // A packet arrived: its messages wait for the peer's turn. A peer with more unread than
    // maxInboxBytes is served at once instead (the server's byte rate limit then deals with it),
    // so what waits here stays bounded.
    void take(RoomServer& server, ConnectionId id, ENetPacket* packet) {
        Peer* p = serving(id);
        if (!p) return enet_packet_destroy(packet);
        p->inbox.push_back(packet);
        p->inboxBytes += packet->dataLength;
        if (!p->scheduled) {
            p->scheduled = true;
            fresh.push_back(id);
        }
        if (p->inboxBytes > maxInboxBytes) serve(server, id, true);
    }
    // Hands the server a peer's messages while it has credit (all of them when `everything`), and
    // charges it for each. Stops when the server closes it.
    void serve(RoomServer& server, ConnectionId id, bool everything) {
        for (Peer* p = serving(id); p && !p->inbox.empty() && (everything || p->credit > 0); p = serving(id)) {
            // Held here while the server has the message: closing the peer drops only what is left.
            ENetPacket* packet = p->inbox.front();
            p->inbox.pop_front();
            const ByteView data(packet->data, packet->dataLength);
            std::size_t at = p->readAt;
            ByteView message;
            std::string error;
            const bool whole = nextFrame(data, at, message, error);
            const std::size_t sentBefore = sentBytes;
            if (whole) server.received(id, message);
            else server.malformed(id, error);
            const auto cost = static_cast<std::int64_t>(kMessageCost + message.size() + sentBytes - sentBefore);
            // Whoever is served, in its turn or at once, the answers leave every kWorkPerFlush.
            workSinceFlush += cost;
            if (workSinceFlush >= kWorkPerFlush) sendNow();
            if ((p = serving(id)) != nullptr) {
                p->credit -= cost;
                if (whole && at < data.size()) {
                    p->inbox.push_front(packet);
                    p->readAt = at;
                    continue;
                }
                p->inboxBytes -= packet->dataLength;
                p->readAt = 0;
            }
            enet_packet_destroy(packet);
        }
    }
    void sendNow() {
        workSinceFlush = 0;
        sendDirty();
        feed(false);
        enet_host_flush(host);
    }
    // One round of work: every peer with messages gets a share of it, those that had nothing
    // waiting first, and their answers leave before the others are served. A peer whose message
    // cost more than its share waits rounds until it has paid for it.
    void serveRound(RoomServer& server) {
        auto turn = [&](const std::vector<ConnectionId>& ids) {
            for (ConnectionId id : ids) {
                Peer* p = serving(id);
                if (!p) continue;
                p->credit = std::min(p->credit + kRoundShare, kRoundShare);
                serve(server, id, false);
                if ((p = serving(id)) == nullptr) continue;
                if (!p->inbox.empty() || p->credit < 0) owing.push_back(id);
                else p->scheduled = false;
            }
        };
        const std::vector<ConnectionId> first = std::exchange(fresh, {});
        const std::vector<ConnectionId> rest = std::exchange(owing, {});
        turn(first);
        if (workSinceFlush > 0 && !rest.empty()) sendNow();
        turn(rest);
    }
    bool hasWork() const {
        return std::any_of(owing.begin(), owing.end(), [&](ConnectionId id) {
            auto it = peers.find(id);
            return it != peers.end() && !it->second.inbox.empty();
        });
    }
};

EnetServerHost::EnetServerHost() : impl_(std::make_unique<Impl>()) {}

EnetServerHost::~EnetServerHost() {
    if (impl_->host) {
        flush();
        enet_host_destroy(impl_->host);
    }
}

bool EnetServerHost::open(const EnetHostSettings& settings, std::string& error) {
    if (impl_->host) {
        error = "already open";
        return false;
    }
    if (!initializeEnet(error)) return false;
    ENetAddress address{};
    if (settings.bindAddress.empty() || settings.bindAddress == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
    } else if (enet_address_set_host_ip(&address, settings.bindAddress.c_str()) != 0) {
        error = "bad bind address \"" + settings.bindAddress + "\" (an IPv4 address)";
        return false;
    }
    address.port = settings.port;
    const std::size_t peers = std::clamp<std::size_t>(settings.maxPeers, 1, ENET_PROTOCOL_MAXIMUM_PEER_ID);
    impl_->host = enet_host_create(&address, peers, kChannels, 0, 0);
    if (!impl_->host) {
        error = "could not listen on " + settings.bindAddress + ":" + std::to_string(settings.port) +
                " (is the port in use?)";
        return false;
    }
    impl_->host->maximumPacketSize = settings.maxPacketBytes;
    // Bursts from many players at once must not overflow the socket while a round is handled.
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(impl_->host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    // ENet refuses the connect of an address that already holds this many peers (half-open ones
    // included) before the service hears of it.
    if (settings.maxPeersPerAddress > 0) impl_->host->duplicatePeers = settings.maxPeersPerAddress;
    impl_->batchBytes = std::min<std::size_t>(impl_->batchBytes, settings.maxPacketBytes / 2);
    impl_->maxInboxBytes = 2 * settings.maxPacketBytes;
    impl_->peerTimeoutMs = settings.peerTimeoutMs;
    impl_->handshakeTimeoutMs = settings.handshakeTimeoutMs;
    return true;
}

std::uint16_t EnetServerHost::port() const {
    if (!impl_->host) return 0;
    ENetAddress address{};
    if (enet_socket_get_address(impl_->host->socket, &address) != 0) return impl_->host->address.port;
    return address.port;
}

void EnetServerHost::send(ConnectionId connection, ByteView message, Delivery delivery) {
    auto it = impl_->peers.find(connection);
    if (it == impl_->peers.end() || it->second.closing) return;
    Impl::Peer& p = it->second;
    impl_->sentBytes += message.size();
    const std::size_t channel = channelOf(delivery);
    Bytes& batch = p.batch[channel];
    if (!batch.empty() && batch.size() + message.size() + 5 > impl_->batchBytes)
        impl_->sendBatch(connection, p, channel);
    appendFrame(batch, message);
    if (!p.dirty) {
        p.dirty = true;
        impl_->dirty.push_back(connection);
    }
}

std::size_t EnetServerHost::queuedBytes(ConnectionId connection) const {
    auto it = impl_->peers.find(connection);
    if (it == impl_->peers.end() || it->second.closing) return 0;
    const Impl::Peer& p = it->second;
    return p.tally->bytes + p.waitingBytes + p.batch[0].size() + p.batch[1].size();
}

void EnetServerHost::close(ConnectionId connection, CloseMode mode) {
    auto it = impl_->peers.find(connection);
    if (it == impl_->peers.end() || it->second.closing) return;
    Impl::Peer& p = it->second;
    p.dropInbox();  // what it sent after this is not the server's business
    if (mode == CloseMode::AfterQueued) {
        impl_->sendBatches(connection, p);
        if (!p.waiting.empty()) {
            // Its events are not the server's business any more; it goes once the rest is handed
            // to ENet (or when ENet gives up on it).
            p.closing = true;
            return;
        }
        enet_peer_disconnect_later(p.peer, kClosedOnPurpose);
    } else {
        enet_peer_disconnect(p.peer, kClosedOnPurpose);  // drops what waits for it
    }
    p.peer->data = nullptr;  // events of this peer are not the server's business any more
    impl_->peers.erase(it);
}

void EnetServerHost::flush() {
    impl_->sendDirty();
    impl_->feed(true);
    if (impl_->host) enet_host_flush(impl_->host);
}

void EnetServerHost::service(RoomServer& server, int timeoutMs) {
    if (!impl_->host) return;
    ENetEvent event;
    // Messages left over from the last round are served without waiting for more traffic.
    const int wait = impl_->hasWork() ? 0 : std::max(timeoutMs, 0);
    int got = enet_host_service(impl_->host, &event, static_cast<enet_uint32>(wait));
    server.setTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - impl_->start).count());
    while (got > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const ConnectionId id = impl_->nextId++;
                event.peer->data = idToData(id);
                enet_peer_timeout(event.peer, 0, impl_->peerTimeoutMs, impl_->peerTimeoutMs);
                impl_->peers[id].peer = event.peer;
                char host[64] = {};
                if (enet_address_get_host_ip(&event.peer->address, host, sizeof host) != 0) host[0] = '\0';
                server.connected(id, host);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE:
                impl_->take(server, dataToId(event.peer->data), event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT: {
                const ConnectionId id = dataToId(event.peer->data);
                event.peer->data = nullptr;
                if (id != 0) {
                    // What it sent before it went still counts.
                    const bool closing = impl_->isClosing(id);
                    if (!closing) impl_->serve(server, id, true);
                    impl_->peers.erase(id);
                    if (!closing) server.disconnected(id);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
        got = enet_host_check_events(impl_->host, &event);
    }
    impl_->serveRound(server);
    // A peer that never finishes connecting would hold its slot for ENet's default 30 s: once it is
    // seen half-open, it gets the short handshake timeout instead (ENet frees it silently then).
    if (server.time() - impl_->handshakesCheckedAt >= 0.1) {
        impl_->handshakesCheckedAt = server.time();
        for (std::size_t i = 0; i < impl_->host->peerCount; ++i) {
            ENetPeer& peer = impl_->host->peers[i];
            if (isHandshaking(peer) && peer.timeoutMaximum != impl_->handshakeTimeoutMs)
                enet_peer_timeout(&peer, 0, impl_->handshakeTimeoutMs, impl_->handshakeTimeoutMs);
        }
    }
    // Hand the answers to ENet; the next service() sends them as its first step. ENet walks every
    // peer slot on each send, so one walk per round instead of two keeps the relay quick.
    impl_->sendDirty();
    impl_->feed(false);
}

// ---- Client connection ----------------------------------------------------------------------

namespace {

class EnetConnection final : public ClientConnection {
public:
    EnetConnection(ENetHost* host, ENetPeer* peer) : host_(host), peer_(peer) {}
    ~EnetConnection() override {
        close();
        enet_host_destroy(host_);
    }

    bool send(ByteView message, Delivery delivery) override {
        if (!connected_ || closed_ || over_) return false;
        Bytes& batch = batch_[channelOf(delivery)];
        appendFrame(batch, message);
        if (batch.size() >= kClientBatchBytes) flush();
        return true;
    }

    void flush() override {
        bool sent = false;
        for (enet_uint8 channel = 0; channel < kChannels; ++channel) {
            Bytes& batch = batch_[channel];
            if (batch.empty()) continue;
            if (connected_ && !closed_ && !over_) {
                ENetPacket* packet =
                    enet_packet_create(batch.data(), batch.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
                if (packet && enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
                sent = true;
            }
            batch.clear();
        }
        if (sent) enet_host_flush(host_);
    }

    void poll(ConnectionEvents& events) override {
        ENetEvent event;
        while (!closed_ && !over_ && enet_host_service(host_, &event, 0) > 0) {
            switch (event.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    enet_peer_timeout(peer_, 0, 0, 0);  // back to ENet's timeouts for a live link
                    events.onConnected();
                    break;
                case ENET_EVENT_TYPE_RECEIVE: {
                    std::string error;
                    ByteView packet(event.packet->data, event.packet->dataLength);
                    bool ok = splitFrames(
                        packet,
                        [&](ByteView message) {
                            if (!closed_) events.onMessage(message);
                        },
                        error);
                    enet_packet_destroy(event.packet);
                    if (!ok && !closed_) {
                        // The service never sends this; the connection cannot be trusted any more.
                        over_ = true;
                        enet_peer_reset(peer_);
                        events.onDisconnected(DisconnectCause::ProtocolViolation);
                    }
                    break;
                }
                case ENET_EVENT_TYPE_DISCONNECT:
                    over_ = true;
                    events.onDisconnected(!connected_ ? DisconnectCause::ConnectFailed
                                          : event.data == kClosedOnPurpose ? DisconnectCause::None
                                                                           : DisconnectCause::Timeout);
                    break;
                case ENET_EVENT_TYPE_NONE: break;
            }
        }
    }

    void close() override {
        if (closed_) return;
        flush();  // what was sent before the goodbye still goes
        closed_ = true;
        if (over_) return;
        if (connected_) {
            enet_peer_disconnect(peer_, 0);
            enet_host_flush(host_);
        } else {
            enet_peer_reset(peer_);
        }
    }

private:
    ENetHost* host_;
    ENetPeer* peer_;
    Bytes batch_[kChannels];
    bool connected_ = false;
    bool closed_ = false;
    bool over_ = false;  // disconnected: no more events
};

}  // namespace

std::unique_ptr<ClientConnection> connectEnet(const std::string& address, std::string& error,
                                              std::uint32_t connectTimeoutMs) {
    if (!initializeEnet(error)) return nullptr;
    ENetAddress target{};
    if (!parseAddress(address, kDefaultPort, target, error)) return nullptr;
    ENetHost* host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host) {
        error = "could not open a UDP socket";
        return nullptr;
    }
    host->maximumPacketSize = kClientMaxPacket;
    ENetPeer* peer = enet_host_connect(host, &target, kChannels, 0);
    if (!peer) {
        enet_host_destroy(host);
        error = "could not start connecting to " + address;
        return nullptr;
    }
    // ENet alone retries a connect for about half a minute; a player at the menu should hear sooner.
    enet_peer_timeout(peer, 0, connectTimeoutMs, connectTimeoutMs);
    enet_host_flush(host);
    return std::make_unique<EnetConnection>(host, peer);
}

Connector enetConnector() {
    return [](const std::string& address, std::string& error) { return connectEnet(address, error); };
}

}  // namespace net
