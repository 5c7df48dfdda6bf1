// The room server core: dispatch table, lobby, rooms, cache and relaying.
#include "net/server.h"

#include <algorithm>

#include "net/allowance.h"

namespace net {

namespace {

// Outside text in a log line: in quotes, with quotes, backslashes and anything unprintable escaped,
// so a name can never pose as more of the line than itself.
std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative there and
        // count as below 0x20. As unsigned it passes through, so UTF-8 names stay readable, while
        // a newline becomes \x0a.
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// One cached event's charge against the buffers: its bytes and what keeping it costs besides.
struct Share {
    std::size_t calls = 0;
    std::size_t bytes = 0;
};

}  // namespace

// The connection table owns this object, while rooms and lobbies hold raw pointers to it. forget()
// must therefore unlink it from both before finishEvent() erases it. A connection is never in the
// lobby and in a room at once: joining a room leaves the lobby, and JoinLobby is refused inside a
// room.
struct RoomServer::Connection {
    ConnectionId id = 0;
    bool ready = false;    // hello accepted
    bool gone = false;     // closed or disconnected; erased once the current event is handled
    bool overfull = false; // stopped reading: nothing more is sent, it is dropped after the event
    std::string address;
    double connectedAt = 0;
    double heardAt = 0;    // when its last message arrived
    Allowance messages;    // the rate limits: messages and bytes it sends,
    Allowance bytes;
    Allowance answers;     // and bytes the service sends for it
    std::string nickName;
    Space* space = nullptr;  // the game version's lobby and rooms, once ready
    bool inLobby = false;
    Room* room = nullptr;
    // Meaningful while room is set; leaveRoom() puts it back to 0, a number no member holds.
    std::int32_t actor = 0;
    bool warnedReplication = false;

    std::string label() const {
        std::string s = "connection " + std::to_string(id);
        if (ready) s += " " + quoted(nickName);
        return s;
    }
};

// Owned by its Space under its name and freed when the last member leaves. It is empty just
// between its creation and its creator's join, both within one event. cacheBytes and shares are
// running totals over cache, so entries must go in and out through addCached() and dropCached().
struct RoomServer::Room {
    struct Member {
        std::int32_t actor;
        Connection* connection;
    };
    // One cached event, kept as the exact message a late joiner receives.
    struct Cached {
        bool instantiation;
        std::int32_t sender;
        std::int32_t viewId;
        std::string method;  // buffered calls: the replace mode matches on it
        Bytes message;
        std::size_t cost = 0;  // what it is charged against the buffers
    };
    struct View {
        std::int32_t owner;  // 0: a room object, controlled by the master client
    };

    std::string name;
    Space* space = nullptr;
    bool visible = true;
    std::uint8_t maxPlayers = 0;
    bool cleanupCacheOnLeave = true;
    Properties properties;
    std::vector<std::string> lobbyKeys;
    std::vector<Member> members;  // by actor number
    std::int32_t master = 0;
    std::unordered_map<std::int32_t, View> views;  // instantiated views; scene views are implicit
    std::vector<Cached> cache;                     // in the order it is replayed
    std::size_t cacheBytes = 0;
    std::unordered_map<std::int32_t, Share> shares;  // the cache by sender: present players and leavers

    // The lowest actor number that no player holds, present or through what it left; 0 if none.
    std::int32_t freeActor() const {
        // A leaver's cached events still carry its number. Handing that number to a newcomer would
        // make those calls look like the newcomer's and charge them to its share, so the number
        // stays taken until the last of them is dropped.
        std::vector<std::int32_t> held;
        held.reserve(members.size() + shares.size());
        for (const Member& m : members) held.push_back(m.actor);
        for (const auto& [actor, share] : shares) held.push_back(actor);
        std::sort(held.begin(), held.end());
        std::int32_t next = 1;
        // Walks the sorted numbers to the first gap: 1, 1, 2, 4 gives 3. A player who is present
        // and has cached events is listed twice; the second copy is below next and changes
        // nothing.
        for (std::int32_t actor : held) {
            if (actor > next) break;
            if (actor == next) ++next;
        }
        return next <= kMaxActorNumber ? next : 0;
    }

    Member* member(std::int32_t actor) {
        for (Member& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
    const Member* member(std::int32_t actor) const { return const_cast<Room*>(this)->member(actor); }

    Properties lobbyProperties() const {
        Properties out;
        // A lobby key whose property has not been set is left out rather than sent empty.
        for (const std::string& key : lobbyKeys)
            if (auto it = properties.find(key); it != properties.end()) out.emplace(it->first, it->second);
        return out;
    }
};

// Rooms and lobby of one game version, so players of different versions neither see nor join each
// other's rooms. The transparent comparison on rooms lets roomStats() look a name up by
// string_view.
struct RoomServer::Space {
    std::string gameVersion;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;
    std::vector<Connection*> lobby;  // in joining order
    std::size_t connections = 0;     // welcomed ones; the space goes with the last (and so its rooms)
};

// What a message needs of its sender before its handler runs.
enum class RoomServer::Need : std::uint8_t {
    Hello,    // nothing yet: the first message
    Ready,    // hello accepted
    Outside,  // hello accepted, not in a room
    InRoom,
    Master,   // in a room as its master client
};

// Relays (calls, replication, objects) are paid for by the byte rate of what comes in: their copies
// are bounded by that times the room's size, and a busy host relays much. Every other request pays
// for the bytes its answer sends out (the room list, a room's replay, notices to a room or lobby).
enum class Pays : std::uint8_t { BytesIn, BytesOut };

// One row of the dispatch table. received() finds the row by op, checks need, lets pays decide
// whether the bytes sent are charged to the sender, then calls handle.
struct RoomServer::Route {
    ClientOp op;
    Need need;
    void (RoomServer::*handle)(Connection&, const ClientMessage&);
    Pays pays = Pays::BytesOut;
};

// The dispatch table: one row per client message, with the state it needs and who may send it.
const RoomServer::Route RoomServer::kRoutes[] = {
    {ClientOp::Hello, Need::Hello, &RoomServer::route<toServer::Hello>},
    {ClientOp::JoinLobby, Need::Outside, &RoomServer::route<toServer::JoinLobby>},
    {ClientOp::LeaveLobby, Need::Ready, &RoomServer::route<toServer::LeaveLobby>},
    {ClientOp::CreateRoom, Need::Ready, &RoomServer::route<toServer::CreateRoom>},  // answers failures itself
    {ClientOp::JoinRoom, Need::Ready, &RoomServer::route<toServer::JoinRoom>},      // answers failures itself
    {ClientOp::LeaveRoom, Need::InRoom, &RoomServer::route<toServer::LeaveRoom>},
    {ClientOp::SetNickName, Need::Ready, &RoomServer::route<toServer::SetNickName>},
    {ClientOp::SetRoomProperties, Need::Master, &RoomServer::route<toServer::SetRoomProperties>},
    {ClientOp::CloseConnection, Need::Master, &RoomServer::route<toServer::CloseConnection>},
    {ClientOp::Instantiate, Need::InRoom, &RoomServer::route<toServer::Instantiate>, Pays::BytesIn},  // room objects: master
    {ClientOp::Destroy, Need::InRoom, &RoomServer::route<toServer::Destroy>, Pays::BytesIn},          // owner or master
    {ClientOp::Rpc, Need::InRoom, &RoomServer::route<toServer::RpcView>, Pays::BytesIn},
    {ClientOp::Replicate, Need::InRoom, &RoomServer::route<toServer::Replicate>, Pays::BytesIn},      // controller only
    {ClientOp::KeepAlive, Need::Ready, &RoomServer::route<toServer::KeepAlive>},
};

template <class M>
void RoomServer::route(Connection& c, const ClientMessage& message) {
    // std::get throws if the decoded message holds another type, so a row's op and its message
    // type must belong together.
    on(c, std::get<M>(message));
}

RoomServer::RoomServer(ServerSettings settings, ServerOutput& output, engine::Log& log)
    : settings_(std::move(settings)), output_(output), log_(log) {
    // This compares counts alone. Each op still needs a row of its own, because received() uses
    // the row it finds without testing for a miss.
    static_assert(std::size(kRoutes) == kLastClientOp, "one route per client message");
    // A relayed message is somewhat longer than the one that came in, as it gains its sender, so
    // the shared buffer starts with space beyond the message limit.
    scratch_.reserve(settings_.maxMessageBytes + 64);
}

RoomServer::~RoomServer() = default;

std::size_t RoomServer::roomCount() const { return rooms_; }

std::optional<RoomServer::RoomStats> RoomServer::roomStats(std::string_view gameVersion, std::string_view name) const {
    auto space = spaces_.find(gameVersion);
    if (space == spaces_.end()) return std::nullopt;
    auto it = space->second->rooms.find(name);
    if (it == space->second->rooms.end()) return std::nullopt;
    const Room& room = *it->second;
    return RoomStats{room.members.size(), room.master, room.cache.size(), room.cacheBytes, room.views.size()};
}

void RoomServer::setTime(double seconds) {
    // Time never runs backwards here: an earlier reading is ignored, so timeouts and allowances
    // don't see negative spans.
    now_ = std::max(now_, seconds);
    std::vector<Connection*> silent;
    for (auto& [id, c] : connections_) {
        if (c->gone) continue;
        // Before its hello a connection is timed from when it connected, afterwards from its last
        // message. A silence of exactly the limit is still tolerated.
        if (c->ready ? now_ - c->heardAt > settings_.idleTimeoutSeconds
                     : now_ - c->connectedAt > settings_.helloTimeoutSeconds)
            silent.push_back(c.get());
    }
    // Dropping cooldowns that have run out keeps the table from growing with each address that was
    // ever closed for a violation.
    std::erase_if(cooldownUntil_, [&](const auto& entry) { return entry.second <= now_; });
    // The collected pointers stay valid through this loop, since closing a connection just marks
    // it gone; finishEvent() does the erasing.
    for (Connection* c : silent) {
        if (c->ready)
            closeConnection(*c, DisconnectCause::Timeout,
                            "Nothing heard from this connection for " +
                                std::to_string(static_cast<long long>(settings_.idleTimeoutSeconds)) + " seconds.");
        else
            closeConnection(*c, DisconnectCause::ProtocolViolation, "no hello in time");
    }
    finishEvent();
}

void RoomServer::connected(ConnectionId id, std::string_view address) {
    // A repeated id is ignored, so the existing connection keeps its state and its address is not
    // counted twice.
    if (connections_.count(id)) return;
    auto made = std::make_unique<Connection>();
    Connection& c = *made;
    c.id = id;
    c.address = std::string(address);
    c.connectedAt = now_;
    c.heardAt = now_;
    c.messages = {settings_.messageBurst, now_};
    c.bytes = {settings_.byteBurst, now_};
    c.answers = {settings_.answerByteBurst, now_};
    // The connection is registered and counted before the limits are tested, so a refused one
    // takes the same way out as others: closeConnection() tells it why, forget() takes back the
    // address count and finishEvent() erases it.
    connections_.emplace(id, std::move(made));
    const std::size_t fromAddress = ++perAddress_[c.address];
    // The table already includes the newcomer: with maxConnections at 100, the 101st is refused.
    // These refusals use ServerFull, which starts no cooldown.
    if (connections_.size() > settings_.maxConnections) {
        closeConnection(c, DisconnectCause::ServerFull, "The room service is full; try again later.");
    } else if (auto until = cooldownUntil_.find(c.address); until != cooldownUntil_.end() && until->second > now_) {
        closeConnection(c, DisconnectCause::ServerFull,
                        "A connection from this address was just closed for breaking the rules; try again later.");
    } else if (fromAddress > settings_.maxConnectionsPerAddress) {
        // fromAddress includes this connection, hence the one subtracted to report those that were
        // there before.
        info("refused " + c.label() + " from " + quoted(c.address) + ": " + std::to_string(fromAddress - 1) +
             " connections from there already");
        closeConnection(c, DisconnectCause::ServerFull, "Too many connections from this address.");
    }
    finishEvent();
}

void RoomServer::malformed(ConnectionId id, std::string_view problem) {
    auto it = connections_.find(id);
    // Data may still arrive for a connection that was closed earlier or never known; it is
    // ignored.
    if (it == connections_.end() || it->second->gone) return;
    closeConnection(*it->second, DisconnectCause::ProtocolViolation, "malformed data: " + std::string(problem));
    finishEvent();
}

void RoomServer::disconnected(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    // The peer is already lost, so nothing is sent to it and the output isn't asked to close it.
    // One that the server closed itself went through forget() before, and a second pass would
    // lower the address count twice.
    if (!c.gone) {
        info(c.label() + " disconnected");
        forget(c);
    }
    finishEvent();
}

void RoomServer::received(ConnectionId id, ByteView message) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second->gone) return;
    Connection& c = *it->second;
    c.heardAt = now_;
    // All three allowances are topped up for the time passed before they are tested, so a sender
    // that paused is judged by what it has regained.
    c.messages.refill(now_, settings_.messagesPerSecond, settings_.messageBurst);
    c.bytes.refill(now_, settings_.bytesPerSecond, settings_.byteBurst);
    c.answers.refill(now_, settings_.answerBytesPerSecond, settings_.answerByteBurst);

    if (message.size() > settings_.maxMessageBytes) {
        closeConnection(c, DisconnectCause::ProtocolViolation,
                        "message of " + std::to_string(message.size()) + " bytes over the limit of " +
                            std::to_string(settings_.maxMessageBytes));
    } else if (c.messages.tokens < 1.0) {
        closeConnection(c, DisconnectCause::ProtocolViolation, "too many messages");
    } else if (c.bytes.tokens < static_cast<double>(message.size())) {
        closeConnection(c, DisconnectCause::ProtocolViolation, "too many bytes");
    } else {
        // A message is paid for once it has passed all three limits, and before it is decoded, so
        // malformed ones cost the sender too.
        c.messages.tokens -= 1.0;
        c.bytes.tokens -= static_cast<double>(message.size());
        ClientMessage decoded;
        std::string error;
        if (!decodeClientMessage(message, decoded, error)) {
            closeConnection(c, DisconnectCause::ProtocolViolation, "malformed message: " + error);
        } else {
            // The row is used unchecked: this relies on the decoder having accepted the message
            // and on the table covering each op it accepts.
            const Route& r = *std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                           [&](const Route& row) { return row.op == ClientOp{message[0]}; });
            const bool inRoom = c.room != nullptr;
            // While charged_ is set, sendBytes() adds up in answered_ what it sends to anyone, not
            // just to this sender. A rename in a room of eight thus costs the seven notices.
            charged_ = r.pays == Pays::BytesOut ? &c : nullptr;
            answered_ = 0;
            if (r.need == Need::Hello) {
                // Running the hello handler twice would count this connection twice in its game
                // version, and the space would then outlive its last player.
                if (c.ready) closeConnection(c, DisconnectCause::ProtocolViolation, "second hello");
                else (this->*r.handle)(c, decoded);
            } else if (!c.ready) {
                // Handlers past this point may rely on c.space being set, which the hello does.
                closeConnection(c, DisconnectCause::ProtocolViolation, "the first message must be Hello");
            } else if (r.need == Need::Outside && inRoom) {
                refuse(c, r.op, "not possible inside a room");
            } else if ((r.need == Need::InRoom || r.need == Need::Master) && !inRoom) {
                // This test comes before the master check below, which reads c.room.
                refuse(c, r.op, "not in a room");
            } else if (r.need == Need::Master && c.room->master != c.actor) {
                info("refused " + std::string(opName(r.op)) + " from " + c.label() + ": not the master client");
                refuse(c, r.op, "only the master client may do this");
            } else {
                (this->*r.handle)(c, decoded);
            }
            // Cleared before the closing below and before finishEvent(), so notices sent from
            // there aren't counted against the sender.
            charged_ = nullptr;
            // What the service answered is the sender's to pay. A join may take a room's whole
            // replay into debt; past that, the sender asks for too much.
            c.answers.tokens -= static_cast<double>(answered_);
            // The sender is still there to be read even if its handler closed it, as erasing waits
            // for finishEvent(). With answerByteBurst at 1000 and roomBufferBytes at 9000, it is
            // closed once its balance falls below -10000.
            if (!c.gone && c.answers.tokens < -(settings_.answerByteBurst + static_cast<double>(settings_.roomBufferBytes)))
                closeConnection(c, DisconnectCause::ProtocolViolation, "asks the service to send too much");
        }
    }
    finishEvent();
}

// A request whose answer is large (the room list, a room's replay) waits until the sender's
// allowance for answers is no longer in debt.
bool RoomServer::answerAllowed(Connection& c) { return c.answers.tokens > 0; }

// Drops the connections that stopped reading (which may leave others with more to read), then
// erases what was closed.
void RoomServer::finishEvent() {
    // Closing one connection sends notices to its room and lobby, which may overfill others, so
    // this repeats until no new ones turn up. It ends because an overfull connection is sent
    // nothing more and so is listed just once. Taking the list out first keeps those additions
    // from disturbing the loop over ids.
    while (!overfull_.empty()) {
        const std::vector<ConnectionId> ids = std::exchange(overfull_, {});
        for (ConnectionId id : ids)
            if (auto it = connections_.find(id); it != connections_.end() && !it->second->gone)
                closeConnection(*it->second, DisconnectCause::Timeout,
                                "Too much data is waiting for this connection: it does not read what it is sent.",
                                CloseMode::DiscardQueued);
    }
    // Erasing comes last, when rooms and lobbies no longer point at the closed connections. Code
    // that runs during an event can therefore keep using a Connection reference after closing it.
    std::erase_if(connections_, [](const auto& entry) { return entry.second->gone; });
}

void RoomServer::shutdown() {
    // Closing marks entries without erasing them, so the table can be walked meanwhile. Rooms and
    // spaces go with their last connection on the way.
    for (auto& [id, c] : connections_)
        if (!c->gone) closeConnection(*c, DisconnectCause::ServerShutdown, "The room service is shutting down.");
    // All connections are closed by now, so those waiting to be dropped for not reading need no
    // second treatment.
    overfull_.clear();
    connections_.clear();
}

// ---- Sending ----------------------------------------------------------------------------------

template <class M>
void RoomServer::send(Connection& c, const M& message, Delivery delivery) {
    // Overwrites scratch_. A caller that has an encoded message there must finish with it before
    // calling send(), or refuse() and closeConnection(), which use it.
    encode(message, scratch_);
    sendBytes(c, scratch_, delivery);
}

void RoomServer::sendBytes(Connection& c, ByteView bytes, Delivery delivery) {
    if (c.overfull) return;
    output_.send(c.id, bytes, delivery);
    // Counted per recipient, so one message to five members adds its size five times.
    if (charged_) answered_ += bytes.size();
    // The connection is just marked and queued here. Closing it at once would remove it from the
    // member or lobby list that the caller may be walking; finishEvent() does it when the event is
    // over.
    if (output_.queuedBytes(c.id) > settings_.maxQueuedBytes) {
        c.overfull = true;
        overfull_.push_back(c.id);
    }
}

void RoomServer::sendToMembers(const Room& room, ByteView bytes, std::int32_t except, Delivery delivery) {
    // Actor numbers start at 1, so 0 for except leaves nobody out.
    for (const Room::Member& member : room.members)
        if (member.actor != except) sendBytes(*member.connection, bytes, delivery);
}

void RoomServer::refuse(Connection& c, ClientOp op, std::string reason) {
    // A refusal leaves the connection open and its state untouched. The request's op goes back
    // with it, so the client can tell which request failed.
    toClient::Refused m;
    m.request = op;
    m.reason = cleanText(reason, kMaxReason);
    send(c, m);
}

void RoomServer::closeConnection(Connection& c, DisconnectCause cause, std::string reason, CloseMode mode) {
    if (c.gone) return;
    info("closing " + c.label() + ": " + causeName(cause) + ": " + reason);
    // Just rule breaking keeps the address out for a while. Timeouts, kicks, version mismatches
    // and a full service let it reconnect at once. A cooldown setting of 0 or less turns this off.
    if (cause == DisconnectCause::ProtocolViolation && settings_.violationCooldownSeconds > 0)
        cooldownUntil_[c.address] = now_ + settings_.violationCooldownSeconds;
    toClient::Closing m;
    m.cause = cause;
    m.reason = cleanText(reason, kMaxReason);
    // The reason must go out before the output is closed. For an overfull connection sendBytes()
    // skips it, as nothing more is queued there.
    send(c, m);
    // May free the room the connection was in, if it was the last member. A handler that closes
    // its sender must return without touching its Room reference again.
    forget(c);
    output_.close(c.id, mode);
}

// Takes a connection out of its room, lobby and game version; it is erased after the current event.
void RoomServer::forget(Connection& c) {
    // Room and lobby come first, since leaving them still uses c.space, which the next step may
    // destroy.
    if (c.room) leaveRoom(c);
    if (c.inLobby) leaveLobby(c);
    if (c.space && --c.space->connections == 0) {
        // No connection, so no room either: rooms close with their last player.
        const std::string version = c.space->gameVersion;
        c.space = nullptr;
        // The version was copied because the key would otherwise be a string inside the Space
        // being destroyed.
        spaces_.erase(version);
    }
    // Entries that reach zero are removed, so the table holds just the addresses with connections.
    if (auto it = perAddress_.find(c.address); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
    c.gone = true;
}

// ---- Lobby ------------------------------------------------------------------------------------

void RoomServer::leaveLobby(Connection& c) {
    if (!c.inLobby) return;
    std::erase(c.space->lobby, &c);
    c.inLobby = false;
}

std::size_t RoomServer::sendRoomList(Connection& c) {
    toClient::RoomList list;
    std::size_t sent = 0;
    // Sends what has been gathered and starts a new list. With a limit of 100 rooms per list, 250
    // visible rooms go out as 100, 100 and 50; with no visible room nothing is sent.
    auto flush = [&] {
        encode(list, scratch_);
        sent += scratch_.size();
        sendBytes(c, scratch_);
        list.rooms.clear();
    };
    for (const auto& [name, room] : c.space->rooms) {
        if (!room->visible) continue;
        // The member count fits in a byte, as joining stops at maxPlayers, itself a byte.
        list.rooms.push_back({room->name, static_cast<std::uint8_t>(room->members.size()), room->maxPlayers,
                              room->lobbyProperties(), false});
        if (list.rooms.size() == kMaxRoomsPerList) flush();
    }
    if (!list.rooms.empty()) flush();
    return sent;
}

void RoomServer::listChanged(const Room& room, bool removed) {
    // Rooms that are not listed are never announced, neither when they change nor when they close.
    if (!room.visible || room.space->lobby.empty()) return;
    toClient::RoomList list;
    list.rooms.push_back({room.name, static_cast<std::uint8_t>(room.members.size()), room.maxPlayers,
                          room.lobbyProperties(), removed});
    // Encoded once for the whole lobby. This overwrites scratch_, and the room must still exist,
    // so leaveRoom() calls it before erasing the room.
    encode(list, scratch_);
    for (Connection* member : room.space->lobby) sendBytes(*member, scratch_);
}

void RoomServer::on(Connection& c, const toServer::Hello& m) {
    if (m.protocolVersion != kProtocolVersion) {
        closeConnection(c, DisconnectCause::VersionMismatch,
                        "The room service speaks protocol " + std::to_string(kProtocolVersion) + ", this game " +
                            std::to_string(m.protocolVersion) + ". Update the game or the service.");
        return;
    }
    // Without a configured version each game version is welcome and gets a space of its own.
    if (!settings_.gameVersion.empty() && m.gameVersion != settings_.gameVersion) {
        closeConnection(c, DisconnectCause::VersionMismatch,
                        "The room service runs game version " + settings_.gameVersion + ", this game is version " +
                            quoted(m.gameVersion) + ".");
        return;
    }
    // The lookup creates an empty slot for a new version, which is filled right below. It comes
    // after the checks above, so a rejected hello leaves no space behind.
    auto& space = spaces_[m.gameVersion];
    if (!space) {
        space = std::make_unique<Space>();
        space->gameVersion = m.gameVersion;
    }
    ++space->connections;
    c.space = space.get();
    c.nickName = m.nickName;
    c.ready = true;
    info(c.label() + " connected (game version " + quoted(m.gameVersion) + ")");
    toClient::Welcome welcome;
    // A quarter of the idle timeout, so several keep-alives fall within one timeout: 60 seconds
    // gives 15000 ms. The bounds keep an extreme setting between a tenth of a second and an hour.
    welcome.keepAliveMs = static_cast<std::int32_t>(std::clamp(settings_.idleTimeoutSeconds * 1000.0 / 4, 100.0, 3600000.0));
    send(c, welcome);
}

void RoomServer::on(Connection&, const toServer::KeepAlive&) {}  // hearing from it is all it is for

void RoomServer::on(Connection& c, const toServer::JoinLobby&) {
    // Already in the lobby: it has the list and hears of every change, so it is not sent again.
    if (c.inLobby) return send(c, toClient::LobbyJoined{});
    // Asked before joining, so a refused player is not left in the lobby without the list.
    if (!answerAllowed(c)) return refuse(c, ClientOp::JoinLobby, "The room service is busy; try again in a few seconds.");
    c.space->lobby.push_back(&c);
    c.inLobby = true;
    // The confirmation precedes the list. Both happen in the same event as the entry above, so no
    // room can change between the list and the first update.
    send(c, toClient::LobbyJoined{});
    sendRoomList(c);
}

void RoomServer::on(Connection& c, const toServer::LeaveLobby&) {
    // Does nothing outside the lobby; the reply is sent either way.
    leaveLobby(c);
    send(c, toClient::LobbyLeft{});
}

void RoomServer::on(Connection& c, const toServer::SetNickName& m) {
    // Later joiners see the new name too, because the player list they get is read from the
    // connections. Outside a room there is nobody to tell.
    c.nickName = m.nickName;
    if (!c.room) return;
    toClient::PlayerRenamed renamed;
    renamed.player = {c.actor, c.nickName};
    encode(renamed, scratch_);
    sendToMembers(*c.room, scratch_, c.actor);
}

// ---- Rooms ------------------------------------------------------------------------------------

void RoomServer::on(Connection& c, const toServer::CreateRoom& m) {
    // Failures are answered with their own message and a code instead of Refused, which is why the
    // table asks just for Ready and the in-room test is made here.
    auto fail = [&](RoomError code, std::string message) {
        info("refused to create room " + quoted(m.name) + " for " + c.label() + ": " + message);
        send(c, toClient::CreateRoomFailed{static_cast<std::int32_t>(code), std::move(message)});
    };
    if (c.room) return fail(RoomError::InvalidOperation, "Already in a room.");
    if (std::string problem = checkRoomProperties(m.customProperties); !problem.empty())
        return fail(RoomError::InvalidOptions, problem);
    // Zero asks for the largest room the service allows: with a limit of 8, 0 becomes 8 and 9 is
    // refused.
    const std::uint8_t maxPlayers = m.maxPlayers == 0 ? settings_.maxPlayersPerRoom : m.maxPlayers;
    if (maxPlayers > settings_.maxPlayersPerRoom)
        return fail(RoomError::InvalidOptions, "At most " + std::to_string(settings_.maxPlayersPerRoom) +
                                                   " players per room on this service.");
    // Names are unique within one game version, whereas rooms_ counts the rooms of all versions
    // together.
    if (c.space->rooms.count(m.name)) return fail(RoomError::RoomNameTaken, "A room with that name already exists.");
    if (rooms_ >= settings_.maxRooms) return fail(RoomError::TooManyRooms, "The room service has no room for more rooms.");
    // Checked here too: a room created for a join that is then refused would stay empty forever.
    if (!answerAllowed(c)) return fail(RoomError::Busy, "The room service is busy; try again in a few seconds.");

    auto made = std::make_unique<Room>();
    Room& room = *made;
    room.name = m.name;
    room.space = c.space;
    room.visible = m.visible;
    room.maxPlayers = maxPlayers;
    room.cleanupCacheOnLeave = m.cleanupCacheOnLeave;
    room.properties = m.customProperties;
    room.lobbyKeys = m.lobbyKeys;
    // Moving the pointer into the map leaves the room where it is, so the reference stays valid.
    c.space->rooms.emplace(room.name, std::move(made));
    ++rooms_;
    info("room " + quoted(room.name) + " created by " + c.label() + " (" + std::to_string(maxPlayers) +
         " players" + (room.visible ? "" : ", not listed") + ")");
    // The creator joins by the same path as others. In the empty room it gets actor number 1 and,
    // as there is no master yet, becomes the master client.
    on(c, toServer::JoinRoom{room.name});
}

void RoomServer::on(Connection& c, const toServer::JoinRoom& m) {
    auto fail = [&](RoomError code, std::string message) {
        info("refused to let " + c.label() + " join room " + quoted(m.name) + ": " + message);
        send(c, toClient::JoinRoomFailed{static_cast<std::int32_t>(code), std::move(message)});
    };
    if (c.room) return fail(RoomError::InvalidOperation, "Already in a room.");
    auto it = c.space->rooms.find(m.name);
    if (it == c.space->rooms.end()) return fail(RoomError::RoomNotFound, "No room with that name exists.");
    Room& room = *it->second;
    // Comes out as 0 when no number is left. As leavers' cached events hold numbers too, a room
    // can be full with fewer than maxPlayers present.
    const std::int32_t actor = room.freeActor();
    if (room.members.size() >= room.maxPlayers || actor == 0) return fail(RoomError::RoomFull, "The room is full.");
    if (!answerAllowed(c)) return fail(RoomError::Busy, "The room service is busy; try again in a few seconds.");

    // Done before the room's change is announced below, so the joining player doesn't get a lobby
    // update it no longer wants.
    leaveLobby(c);
    c.room = &room;
    c.actor = actor;
    // Inserted in order, because leaveRoom() takes the first member as the next master. A freed
    // number can be reused, so appending would not do: 2 joining 1 and 3 goes between them.
    room.members.insert(std::upper_bound(room.members.begin(), room.members.end(), actor,
                                         [](std::int32_t a, const Room::Member& m) { return a < m.actor; }),
                        {actor, &c});
    if (room.master == 0) room.master = c.actor;
    info(c.label() + " joined room " + quoted(room.name) + " as actor " + std::to_string(c.actor));

    toClient::JoinedRoom joined;
    joined.name = room.name;
    joined.maxPlayers = room.maxPlayers;
    joined.visible = room.visible;
    joined.cleanupCacheOnLeave = room.cleanupCacheOnLeave;
    joined.customProperties = room.properties;
    joined.lobbyKeys = room.lobbyKeys;
    joined.localActor = c.actor;
    joined.masterActor = room.master;
    // The newcomer is already a member and so appears in its own list.
    for (const Room::Member& member : room.members)
        joined.players.push_back({member.actor, member.connection->nickName});
    send(c, joined);
    // Replayed after the room's description and in the order cached, so an object is created
    // before the calls made on it. The stored bytes are sent as they are.
    for (const Room::Cached& cached : room.cache) sendBytes(c, cached.message);

    toClient::PlayerEntered entered;
    entered.player = {c.actor, c.nickName};
    encode(entered, scratch_);
    sendToMembers(room, scratch_, c.actor);
    listChanged(room, false);
}

void RoomServer::on(Connection& c, const toServer::LeaveRoom&) {
    // The room may be gone after this, so the reply uses nothing from it.
    leaveRoom(c);
    send(c, toClient::LeftRoom{});
}

void RoomServer::leaveRoom(Connection& c) {
    Room& room = *c.room;
    const std::int32_t actor = c.actor;
    // The leaver is taken off first, so none of the notices below reach it. Its number is kept in
    // actor, as the cleanup and the notices need it. The caller must make sure that c.room is set.
    c.room = nullptr;
    c.actor = 0;
    std::erase_if(room.members, [&](const Room::Member& m) { return m.actor == actor; });
    info(c.label() + " left room " + quoted(room.name) + " (actor " + std::to_string(actor) + ")");

    if (room.members.empty()) {
        // The lobby must be told while the room still exists, as the notice is built from it.
        listChanged(room, true);
        info("room " + quoted(room.name) + " closed");
        // The room takes its cache with it, so its bytes go back to the budget shared by all
        // rooms.
        cachedBytes_ -= room.cacheBytes;
        // Copied, because the erase destroys the room and its own name string with it.
        const std::string name = room.name;
        room.space->rooms.erase(name);  // frees `room`
        --rooms_;
        return;
    }

    if (room.cleanupCacheOnLeave) {
        // The ids are gathered first, as dropping a view erases from the map being walked. Sorting
        // gives the removals a fixed order, which the hash map does not.
        std::vector<std::int32_t> owned;
        for (const auto& [viewId, view] : room.views)
            if (view.owner == actor) owned.push_back(viewId);
        std::sort(owned.begin(), owned.end());
        for (std::int32_t viewId : owned) {
            // Takes the calls other players had buffered on these objects along, not just the
            // leaver's own.
            dropCachedView(room, viewId);
            toClient::Destroyed destroyed;
            destroyed.viewId = viewId;
            encode(destroyed, scratch_);
            sendToMembers(room, scratch_);
        }
        // What remains of the leaver are its calls on scene views or on objects of others. Room
        // objects it created are instantiations with owner 0: they stay, and so keep its actor
        // number taken.
        dropCached(room, [&](const Room::Cached& e) { return !e.instantiation && e.sender == actor; });
    }

    toClient::PlayerLeft left;
    left.actor = actor;
    encode(left, scratch_);
    // Follows the removals, so members hear that the player has left after its objects are gone.
    sendToMembers(room, scratch_);

    if (room.master == actor) {
        // The room isn't empty here and members are sorted, so there is a first one.
        room.master = room.members.front().actor;  // the lowest remaining actor number
        info("room " + quoted(room.name) + ": actor " + std::to_string(room.master) + " is the master client now");
        toClient::MasterChanged changed;
        changed.actor = room.master;
        encode(changed, scratch_);
        sendToMembers(room, scratch_);
    }
    listChanged(room, false);
}

void RoomServer::on(Connection& c, const toServer::SetRoomProperties& m) {
    Room& room = *c.room;
    // The merge is made on a copy and checked as a whole, since new keys may be fine alone but too
    // much together with the present ones. A refusal leaves the room unchanged.
    Properties merged = room.properties;
    for (const auto& [key, value] : m.properties) merged[key] = value;
    if (std::string problem = checkRoomProperties(merged); !problem.empty()) return refuse(c, m.op, problem);
    room.properties = std::move(merged);
    toClient::RoomPropertiesChanged changed;
    // Just the properties in the request are sent on, and not to the sender.
    changed.properties = m.properties;
    encode(changed, scratch_);
    sendToMembers(room, scratch_, c.actor);
    // The lobby sees only the properties named in lobbyKeys, so a change to others is not worth a
    // list update.
    bool listed = false;
    for (const auto& [key, value] : m.properties)
        listed |= std::find(room.lobbyKeys.begin(), room.lobbyKeys.end(), key) != room.lobbyKeys.end();
    if (listed) listChanged(room, false);
}

void RoomServer::on(Connection& c, const toServer::CloseConnection& m) {
    Room& room = *c.room;
    Room::Member* target = room.member(m.actor);
    if (!target) return refuse(c, m.op, "no player " + std::to_string(m.actor) + " in the room");
    if (target->actor == c.actor) return refuse(c, m.op, "the master client cannot close its own connection");
    info("room " + quoted(room.name) + ": the master client closes actor " + std::to_string(m.actor));
    // This closes the target's whole connection, not just its place in the room. It starts no
    // cooldown, as the cause is Kicked. The member record is erased on the way, so target must not
    // be used afterwards.
    closeConnection(*target->connection, DisconnectCause::Kicked, "The host removed you from the room.");
}

// ---- Objects, calls and replication ------------------------------------------------------------

namespace {

// What keeping a cached event costs: its message and its bookkeeping.
std::size_t cacheCost(std::size_t messageBytes, std::size_t methodBytes) {
    // The fixed part keeps very small events from being almost free. With 8-byte sizes, a 100-byte
    // message with a 10-byte method name costs 100 + 10 + 16 + 64 = 190.
    return messageBytes + methodBytes + sizeof(Share) + 64;
}

}  // namespace

// Whether `cost` more of the room's buffer fits. Each player may fill its share of the room's buffer
// (the buffer over the room's player places), so the shares of everyone together fit in the room
// and no player's calls can crowd out another's; going past its own share closes the sender. The
// room's whole buffer (which leavers' calls may still fill) and the service's budget for all rooms
// refuse the request instead: the sender did nothing wrong.
bool RoomServer::cacheFits(Connection& c, ClientOp op, Room& room, std::size_t cost) {
    // At least one place, since it is a divisor below.
    const std::size_t places = std::max<std::size_t>(room.maxPlayers, 1);
    const Share share = room.shares.count(c.actor) ? room.shares.at(c.actor) : Share{};
    // The division rounds down, but one call is always granted: with 1000 calls and 8 places each
    // player may keep 125, and the 126th closes it.
    if (share.calls + 1 > std::max<std::size_t>(settings_.roomBufferCalls / places, 1) ||
        share.bytes + cost > settings_.roomBufferBytes / places) {
        // The closing may free room if the sender was its last member. Callers must return at once
        // when this function says false.
        closeConnection(c, DisconnectCause::ProtocolViolation,
                        "this player's share of the room's buffer of cached calls is full");
        return false;
    }
    // Compares with the whole room, including what leavers left cached, which belongs to no
    // present player's share.
    if (room.cache.size() + 1 > settings_.roomBufferCalls || room.cacheBytes + cost > settings_.roomBufferBytes) {
        info("refused to cache " + std::string(opName(op)) + " of " + c.label() + ": room " + quoted(room.name) +
             "'s buffer is full");
        refuse(c, op, "the room's buffer of cached calls is full");
        return false;
    }
    if (cachedBytes_ + cost > settings_.cacheBudgetBytes) {
        info("refused to cache " + std::string(opName(op)) + " of " + c.label() +
             ": the service's memory for cached calls is used up");
        refuse(c, op, "the room service has no memory left for cached calls");
        return false;
    }
    return true;
}

template <class Entry>
void RoomServer::addCached(Room& room, Entry entry) {
    // The first event of a sender creates its share. The caller must have had cacheFits() accept
    // the same cost, as no limit is checked here.
    Share& share = room.shares[entry.sender];
    ++share.calls;
    share.bytes += entry.cost;
    room.cacheBytes += entry.cost;
    cachedBytes_ += entry.cost;
    room.cache.push_back(std::move(entry));
}

template <class Drop>
void RoomServer::dropCached(Room& room, Drop&& drop) {
    // The exact reverse of addCached(), using the cost stored in the entry so the totals come out
    // even. The remaining entries keep their replay order. Each cached entry has a share, so the
    // lookup can't miss.
    std::erase_if(room.cache, [&](const Room::Cached& e) {
        if (!drop(e)) return false;
        auto share = room.shares.find(e.sender);
        share->second.bytes -= e.cost;
        // A share with no calls left is removed, which frees a leaver's actor number for reuse.
        if (--share->second.calls == 0) room.shares.erase(share);
        room.cacheBytes -= e.cost;
        cachedBytes_ -= e.cost;
        return true;
    });
}

void RoomServer::dropCachedView(Room& room, std::int32_t viewId) {
    // The object's creation and all calls on it go together: a late joiner would otherwise be
    // replayed calls on an object it was never given.
    dropCached(room, [&](const Room::Cached& e) { return e.viewId == viewId; });
    room.views.erase(viewId);
}

// The actor that may act for a view: its owner, or the master client for scene views, room
// objects and objects whose owner has left.
bool RoomServer::controls(const Room& room, std::int32_t actor, std::int32_t viewId) const {
    // Scene views have no entry in views, so they must be settled before the lookup below, which
    // treats an id without an entry as controlled by nobody.
    if (isSceneViewId(viewId)) return actor == room.master;
    auto it = room.views.find(viewId);
    if (it == room.views.end()) return false;
    const std::int32_t owner = it->second.owner;
    if (owner == actor) return true;
    // An owner that is still in the room keeps even the master client out.
    return actor == room.master && (owner == 0 || !room.member(owner));
}

void RoomServer::on(Connection& c, const toServer::Instantiate& m) {
    Room& room = *c.room;
    const InstantiateBody& body = m.body;
    // Each player picks ids from its own range, so two players creating objects at the same moment
    // can't choose the same id.
    if (viewCreator(body.viewId) != c.actor)
        return refuse(c, m.op, "view id " + std::to_string(body.viewId) + " is not in this player's range");
    if (body.roomObject && c.actor != room.master) {
        info("refused a room object from " + c.label() + ": not the master client");
        return refuse(c, m.op, "only the master client may create room objects");
    }
    if (room.views.count(body.viewId)) return refuse(c, m.op, "view id " + std::to_string(body.viewId) + " is in use");

    toClient::Instantiated out;
    // Owner 0 makes it a room object, which survives its creator's leaving and follows whoever is
    // master.
    out.owner = body.roomObject ? 0 : c.actor;
    out.body = body;
    Bytes message = encode(out);
    const std::size_t cost = cacheCost(message.size(), 0);
    // Decided before the view is recorded or relayed, so an object that can't be cached exists for
    // nobody.
    if (!cacheFits(c, m.op, room, cost)) return;
    room.views.emplace(body.viewId, Room::View{out.owner});
    sendToMembers(room, message, c.actor);
    // Comes after the relay because it moves the message away. Room objects are charged to the
    // player that created them, as the sender is kept apart from the owner.
    addCached(room, Room::Cached{true, c.actor, body.viewId, {}, std::move(message), cost});
}

void RoomServer::on(Connection& c, const toServer::Destroy& m) {
    Room& room = *c.room;
    auto it = room.views.find(m.viewId);
    // Scene views end here too, having no entry, so they can't be removed by request.
    if (it == room.views.end()) return;  // already gone: removals may cross in flight
    const std::int32_t owner = it->second.owner;
    // The same rule as controls(): the owner, or the master client for room objects and those of
    // leavers.
    const bool allowed = owner == c.actor || (c.actor == room.master && (owner == 0 || !room.member(owner)));
    if (!allowed) {
        info("refused to let " + c.label() + " remove view " + std::to_string(m.viewId) + " of actor " +
             std::to_string(owner));
        return refuse(c, m.op, "a player may remove only its own objects");
    }
    dropCachedView(room, m.viewId);
    toClient::Destroyed out;
    out.viewId = m.viewId;
    encode(out, scratch_);
    sendToMembers(room, scratch_, c.actor);
}

// The hot path: the call is checked by the decoder, stamped with its sender and copied out without
// building its arguments.
void RoomServer::on(Connection& c, const toServer::RpcView& m) {
    Room& room = *c.room;
    const RpcBodyView& body = m.body;
    // Dropped without a refusal, since the caller may not yet have heard of the removal.
    if (!isSceneViewId(body.viewId) && !room.views.count(body.viewId)) return;  // the object is gone

    scratch_.clear();
    Writer w(scratch_);
    // The message is written by hand: op, sender, then the body's fields. The sender is taken from
    // the connection, so a client can't speak as another player.
    w.u8(static_cast<std::uint8_t>(ServerOp::Rpc));
    w.i32(c.actor);
    FieldWriter f(w);
    RpcBodyView::fields(body, f);

    // Caching is settled before the relay below, so a call that doesn't fit reaches nobody.
    if (isBuffered(body.target)) {
        if (body.replaceBuffered) {
            // Removes this sender's earlier buffered calls of the same method on the same view, so
            // late joiners get the latest one. Doing it before the fit check keeps the replaced
            // call's cost from counting against the new one.
            dropCached(room, [&](const Room::Cached& e) {
                return !e.instantiation && e.sender == c.actor && e.viewId == body.viewId && e.method == body.method;
            });
        }
        const std::size_t cost = cacheCost(scratch_.size(), body.method.size());
        // When this fails, scratch_ has been overwritten by the refusal or the closing notice, so
        // the relay must not go on.
        if (!cacheFits(c, m.op, room, cost)) return;
        // The entry outlives this event, so it gets its own copies of the method name and the
        // message; scratch_ is still needed below.
        addCached(room, Room::Cached{false, c.actor, body.viewId, std::string(body.method), scratch_, cost});
    }

    switch (body.target) {
        case RpcTarget::All:
        case RpcTarget::Others:
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
            // All and Others are relayed alike: the service does not send these calls back to
            // their sender.
            sendToMembers(room, scratch_, c.actor);
            return;
        case RpcTarget::MasterClient:
            // A master client calling this target gets its own call back from the service.
            if (const Room::Member* master = room.member(room.master)) sendBytes(*master->connection, scratch_);
            return;
        case RpcTarget::Player:
            // A target that has left in the meantime gets nothing, and the sender isn't told.
            if (const Room::Member* target = room.member(body.targetActor)) sendBytes(*target->connection, scratch_);
            return;
    }
}

void RoomServer::on(Connection& c, const toServer::Replicate& m) {
    Room& room = *c.room;
    toClient::Replicated out;
    out.sender = c.actor;
    out.body.views.reserve(m.body.views.size());
    // Judged view by view, so one view the sender doesn't control costs just that state and the
    // others still go out.
    for (const ViewState& state : m.body.views) {
        if (controls(room, c.actor, state.viewId)) {
            out.body.views.push_back(state);
        } else if (!c.warnedReplication && (isSceneViewId(state.viewId) || room.views.count(state.viewId))) {
            c.warnedReplication = true;  // once per connection: these come twenty times a second
            info("dropping replication of views " + c.label() + " does not control (view " +
                 std::to_string(state.viewId) + ")");
        }
    }
    if (out.body.views.empty()) return;
    encode(out, scratch_);
    // Sent unreliably and never cached: a lost state is made good by the next one, and late
    // joiners wait for it too.
    sendToMembers(room, scratch_, c.actor, Delivery::Unreliable);
}

}  // namespace net
