// The room server core: dispatch table, lobby, rooms, cache and relaying.
#include "net/server.h"

#include <algorithm>

namespace net {

namespace {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

struct RoomServer::Connection {
    ConnectionId id = 0;
    bool ready = false;  // hello accepted
    bool gone = false;   // closed or disconnected; erased once the current event is handled
    double connectedAt = 0;
    double tokens = 0;  // message allowance of the rate limit
    double refilledAt = 0;
    std::string nickName;
    Space* space = nullptr;  // the game version's lobby and rooms, once ready
    bool inLobby = false;
    Room* room = nullptr;
    std::int32_t actor = 0;
    bool warnedReplication = false;

    std::string label() const {
        std::string s = "connection " + std::to_string(id);
        if (ready) s += " " + quoted(nickName);
        return s;
    }
};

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
    std::vector<Member> members;  // by actor number: actors only grow, so joins append
    std::int32_t master = 0;
    std::int32_t nextActor = 1;
    std::unordered_map<std::int32_t, View> views;  // instantiated views; scene views are implicit
    std::vector<Cached> cache;                     // in the order it is replayed
    std::size_t cacheBytes = 0;

    Member* member(std::int32_t actor) {
        for (Member& m : members)
            if (m.actor == actor) return &m;
        return nullptr;
    }
    const Member* member(std::int32_t actor) const { return const_cast<Room*>(this)->member(actor); }

    Properties lobbyProperties() const {
        Properties out;
        for (const std::string& key : lobbyKeys)
            if (auto it = properties.find(key); it != properties.end()) out.emplace(it->first, it->second);
        return out;
    }
};

struct RoomServer::Space {
    std::string gameVersion;
    std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms;
    std::vector<Connection*> lobby;  // in joining order
};

// What a message needs of its sender before its handler runs.
enum class RoomServer::Need : std::uint8_t {
    Hello,    // nothing yet: the first message
    Ready,    // hello accepted
    Outside,  // hello accepted, not in a room
    InRoom,
    Master,   // in a room as its master client
};

struct RoomServer::Route {
    ClientOp op;
    Need need;
    void (RoomServer::*handle)(Connection&, const ClientMessage&);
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
    {ClientOp::Instantiate, Need::InRoom, &RoomServer::route<toServer::Instantiate>},  // room objects: master
    {ClientOp::Destroy, Need::InRoom, &RoomServer::route<toServer::Destroy>},          // owner or master
    {ClientOp::Rpc, Need::InRoom, &RoomServer::route<toServer::RpcView>},
    {ClientOp::Replicate, Need::InRoom, &RoomServer::route<toServer::Replicate>},      // controller only
};

template <class M>
void RoomServer::route(Connection& c, const ClientMessage& message) {
    on(c, std::get<M>(message));
}

RoomServer::RoomServer(ServerSettings settings, ServerOutput& output, engine::Log& log)
    : settings_(std::move(settings)), output_(output), log_(log) {
    static_assert(std::size(kRoutes) == kLastClientOp, "one route per client message");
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
    now_ = std::max(now_, seconds);
    std::vector<Connection*> silent;
    for (auto& [id, c] : connections_)
        if (!c->ready && !c->gone && now_ - c->connectedAt > settings_.helloTimeoutSeconds) silent.push_back(c.get());
    for (Connection* c : silent) closeConnection(*c, DisconnectCause::ProtocolViolation, "no hello in time");
    std::erase_if(connections_, [](const auto& entry) { return entry.second->gone; });
}

void RoomServer::connected(ConnectionId id) {
    if (connections_.count(id)) return;
    auto made = std::make_unique<Connection>();
    Connection& c = *made;
    c.id = id;
    c.connectedAt = now_;
    c.refilledAt = now_;
    c.tokens = settings_.messageBurst;
    connections_.emplace(id, std::move(made));
    if (connections_.size() > settings_.maxConnections) {
        closeConnection(c, DisconnectCause::ServerFull, "The room service is full; try again later.");
        connections_.erase(id);
    }
}

void RoomServer::malformed(ConnectionId id, std::string_view problem) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second->gone) return;
    closeConnection(*it->second, DisconnectCause::ProtocolViolation, "malformed data: " + std::string(problem));
    connections_.erase(it);
}

void RoomServer::disconnected(ConnectionId id) {
    auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    if (!c.gone) {
        info(c.label() + " disconnected");
        forget(c);
    }
    connections_.erase(it);
}

void RoomServer::received(ConnectionId id, ByteView message) {
    auto it = connections_.find(id);
    if (it == connections_.end() || it->second->gone) return;
    Connection& c = *it->second;

    if (message.size() > settings_.maxMessageBytes) {
        closeConnection(c, DisconnectCause::ProtocolViolation,
                        "message of " + std::to_string(message.size()) + " bytes over the limit of " +
                            std::to_string(settings_.maxMessageBytes));
    } else {
        c.tokens = std::min(settings_.messageBurst, c.tokens + (now_ - c.refilledAt) * settings_.messagesPerSecond);
        c.refilledAt = now_;
        if (c.tokens < 1.0) {
            closeConnection(c, DisconnectCause::ProtocolViolation, "too many messages");
        } else {
            c.tokens -= 1.0;
            ClientMessage decoded;
            std::string error;
            if (!decodeClientMessage(message, decoded, error)) {
                closeConnection(c, DisconnectCause::ProtocolViolation, "malformed message: " + error);
            } else {
                const Route& r = *std::find_if(std::begin(kRoutes), std::end(kRoutes),
                                               [&](const Route& row) { return row.op == ClientOp{message[0]}; });
                const bool inRoom = c.room != nullptr;
                if (r.need == Need::Hello) {
                    if (c.ready) closeConnection(c, DisconnectCause::ProtocolViolation, "second hello");
                    else (this->*r.handle)(c, decoded);
                } else if (!c.ready) {
                    closeConnection(c, DisconnectCause::ProtocolViolation, "the first message must be Hello");
                } else if (r.need == Need::Outside && inRoom) {
                    refuse(c, r.op, "not possible inside a room");
                } else if ((r.need == Need::InRoom || r.need == Need::Master) && !inRoom) {
                    refuse(c, r.op, "not in a room");
                } else if (r.need == Need::Master && c.room->master != c.actor) {
                    info("refused " + std::string(opName(r.op)) + " from " + c.label() + ": not the master client");
                    refuse(c, r.op, "only the master client may do this");
                } else {
                    (this->*r.handle)(c, decoded);
                }
            }
        }
    }
    std::erase_if(connections_, [](const auto& entry) { return entry.second->gone; });
}

void RoomServer::shutdown() {
    for (auto& [id, c] : connections_)
        if (!c->gone) closeConnection(*c, DisconnectCause::ServerShutdown, "The room service is shutting down.");
    connections_.clear();
}

// ---- Sending ----------------------------------------------------------------------------------

template <class M>
void RoomServer::send(const Connection& c, const M& message, Delivery delivery) {
    encode(message, scratch_);
    output_.send(c.id, scratch_, delivery);
}

void RoomServer::sendBytes(const Connection& c, ByteView bytes, Delivery delivery) {
    output_.send(c.id, bytes, delivery);
}

void RoomServer::refuse(Connection& c, ClientOp op, std::string reason) {
    toClient::Refused m;
    m.request = op;
    m.reason = std::move(reason);
    if (m.reason.size() > kMaxReason) m.reason.resize(kMaxReason);
    send(c, m);
}

void RoomServer::closeConnection(Connection& c, DisconnectCause cause, std::string reason) {
    if (c.gone) return;
    info("closing " + c.label() + ": " + causeName(cause) + ": " + reason);
    toClient::Closing m;
    m.cause = cause;
    m.reason = std::move(reason);
    if (m.reason.size() > kMaxReason) m.reason.resize(kMaxReason);
    send(c, m);
    forget(c);
    output_.close(c.id);
}

// Takes a connection out of its room and lobby; it is erased after the current event.
void RoomServer::forget(Connection& c) {
    if (c.room) leaveRoom(c);
    if (c.inLobby) leaveLobby(c);
    c.gone = true;
}

// ---- Lobby ------------------------------------------------------------------------------------

void RoomServer::leaveLobby(Connection& c) {
    if (!c.inLobby) return;
    std::erase(c.space->lobby, &c);
    c.inLobby = false;
}

void RoomServer::sendRoomList(Connection& c) {
    toClient::RoomList list;
    for (const auto& [name, room] : c.space->rooms) {
        if (!room->visible) continue;
        list.rooms.push_back({room->name, static_cast<std::uint8_t>(room->members.size()), room->maxPlayers,
                              room->lobbyProperties(), false});
        if (list.rooms.size() == kMaxRoomsPerList) {
            send(c, list);
            list.rooms.clear();
        }
    }
    if (!list.rooms.empty()) send(c, list);
}

void RoomServer::listChanged(const Room& room, bool removed) {
    if (!room.visible || room.space->lobby.empty()) return;
    toClient::RoomList list;
    list.rooms.push_back({room.name, static_cast<std::uint8_t>(room.members.size()), room.maxPlayers,
                          room.lobbyProperties(), removed});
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
    if (!settings_.gameVersion.empty() && m.gameVersion != settings_.gameVersion) {
        closeConnection(c, DisconnectCause::VersionMismatch,
                        "The room service runs game version " + settings_.gameVersion + ", this game is version " +
                            m.gameVersion + ".");
        return;
    }
    auto& space = spaces_[m.gameVersion];
    if (!space) {
        space = std::make_unique<Space>();
        space->gameVersion = m.gameVersion;
    }
    c.space = space.get();
    c.nickName = m.nickName;
    c.ready = true;
    info(c.label() + " connected (game version " + quoted(m.gameVersion) + ")");
    send(c, toClient::Welcome{});
}

void RoomServer::on(Connection& c, const toServer::JoinLobby&) {
    if (!c.inLobby) c.space->lobby.push_back(&c);
    c.inLobby = true;
    send(c, toClient::LobbyJoined{});
    sendRoomList(c);
}

void RoomServer::on(Connection& c, const toServer::LeaveLobby&) {
    leaveLobby(c);
    send(c, toClient::LobbyLeft{});
}

void RoomServer::on(Connection& c, const toServer::SetNickName& m) {
    c.nickName = m.nickName;
    if (!c.room) return;
    toClient::PlayerRenamed renamed;
    renamed.player = {c.actor, c.nickName};
    encode(renamed, scratch_);
    for (const Room::Member& member : c.room->members)
        if (member.actor != c.actor) sendBytes(*member.connection, scratch_);
}

// ---- Rooms ------------------------------------------------------------------------------------

void RoomServer::on(Connection& c, const toServer::CreateRoom& m) {
    auto fail = [&](RoomError code, std::string message) {
        info("refused to create room " + quoted(m.name) + " for " + c.label() + ": " + message);
        send(c, toClient::CreateRoomFailed{static_cast<std::int32_t>(code), std::move(message)});
    };
    if (c.room) return fail(RoomError::InvalidOperation, "Already in a room.");
    if (std::string problem = checkRoomProperties(m.customProperties); !problem.empty())
        return fail(RoomError::InvalidOptions, problem);
    const std::uint8_t maxPlayers = m.maxPlayers == 0 ? settings_.maxPlayersPerRoom : m.maxPlayers;
    if (maxPlayers > settings_.maxPlayersPerRoom)
        return fail(RoomError::InvalidOptions, "At most " + std::to_string(settings_.maxPlayersPerRoom) +
                                                   " players per room on this service.");
    if (c.space->rooms.count(m.name)) return fail(RoomError::RoomNameTaken, "A room with that name already exists.");
    if (rooms_ >= settings_.maxRooms) return fail(RoomError::TooManyRooms, "The room service has no room for more rooms.");

    auto made = std::make_unique<Room>();
    Room& room = *made;
    room.name = m.name;
    room.space = c.space;
    room.visible = m.visible;
    room.maxPlayers = maxPlayers;
    room.cleanupCacheOnLeave = m.cleanupCacheOnLeave;
    room.properties = m.customProperties;
    room.lobbyKeys = m.lobbyKeys;
    c.space->rooms.emplace(room.name, std::move(made));
    ++rooms_;
    info("room " + quoted(room.name) + " created by " + c.label() + " (" + std::to_string(maxPlayers) +
         " players" + (room.visible ? "" : ", not listed") + ")");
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
    if (room.members.size() >= room.maxPlayers || room.nextActor > kMaxActorNumber)
        return fail(RoomError::RoomFull, "The room is full.");

    leaveLobby(c);
    c.room = &room;
    c.actor = room.nextActor++;
    room.members.push_back({c.actor, &c});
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
    for (const Room::Member& member : room.members)
        joined.players.push_back({member.actor, member.connection->nickName});
    send(c, joined);
    for (const Room::Cached& cached : room.cache) sendBytes(c, cached.message);

    toClient::PlayerEntered entered;
    entered.player = {c.actor, c.nickName};
    encode(entered, scratch_);
    for (const Room::Member& member : room.members)
        if (member.actor != c.actor) sendBytes(*member.connection, scratch_);
    listChanged(room, false);
}

void RoomServer::on(Connection& c, const toServer::LeaveRoom&) {
    leaveRoom(c);
    send(c, toClient::LeftRoom{});
}

void RoomServer::leaveRoom(Connection& c) {
    Room& room = *c.room;
    const std::int32_t actor = c.actor;
    c.room = nullptr;
    c.actor = 0;
    std::erase_if(room.members, [&](const Room::Member& m) { return m.actor == actor; });
    info(c.label() + " left room " + quoted(room.name) + " (actor " + std::to_string(actor) + ")");

    if (room.members.empty()) {
        listChanged(room, true);
        info("room " + quoted(room.name) + " closed");
        const std::string name = room.name;
        room.space->rooms.erase(name);  // frees `room`
        --rooms_;
        return;
    }

    if (room.cleanupCacheOnLeave) {
        std::vector<std::int32_t> owned;
        for (const auto& [viewId, view] : room.views)
            if (view.owner == actor) owned.push_back(viewId);
        std::sort(owned.begin(), owned.end());
        for (std::int32_t viewId : owned) {
            dropCachedView(room, viewId);
            toClient::Destroyed destroyed;
            destroyed.viewId = viewId;
            encode(destroyed, scratch_);
            for (const Room::Member& member : room.members) sendBytes(*member.connection, scratch_);
        }
        std::erase_if(room.cache, [&](const Room::Cached& e) {
            const bool drop = !e.instantiation && e.sender == actor;
            if (drop) room.cacheBytes -= e.message.size();
            return drop;
        });
    }

    toClient::PlayerLeft left;
    left.actor = actor;
    encode(left, scratch_);
    for (const Room::Member& member : room.members) sendBytes(*member.connection, scratch_);

    if (room.master == actor) {
        room.master = room.members.front().actor;  // the lowest remaining actor number
        info("room " + quoted(room.name) + ": actor " + std::to_string(room.master) + " is the master client now");
        toClient::MasterChanged changed;
        changed.actor = room.master;
        encode(changed, scratch_);
        for (const Room::Member& member : room.members) sendBytes(*member.connection, scratch_);
    }
    listChanged(room, false);
}

void RoomServer::on(Connection& c, const toServer::SetRoomProperties& m) {
    Room& room = *c.room;
    Properties merged = room.properties;
    for (const auto& [key, value] : m.properties) merged[key] = value;
    if (std::string problem = checkRoomProperties(merged); !problem.empty()) return refuse(c, m.op, problem);
    room.properties = std::move(merged);
    toClient::RoomPropertiesChanged changed;
    changed.properties = m.properties;
    encode(changed, scratch_);
    for (const Room::Member& member : room.members)
        if (member.actor != c.actor) sendBytes(*member.connection, scratch_);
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
    closeConnection(*target->connection, DisconnectCause::Kicked, "The host removed you from the room.");
}

// ---- Objects, calls and replication ------------------------------------------------------------

bool RoomServer::cacheFits(Connection& c, Room& room, std::size_t bytes) {
    if (room.cache.size() + 1 > settings_.roomBufferCalls || room.cacheBytes + bytes > settings_.roomBufferBytes) {
        closeConnection(c, DisconnectCause::ProtocolViolation, "the room's buffer of cached calls is full");
        return false;
    }
    return true;
}

void RoomServer::dropCachedView(Room& room, std::int32_t viewId) {
    std::erase_if(room.cache, [&](const Room::Cached& e) {
        const bool drop = e.viewId == viewId;
        if (drop) room.cacheBytes -= e.message.size();
        return drop;
    });
    room.views.erase(viewId);
}

// The actor that may act for a view: its owner, or the master client for scene views, room
// objects and objects whose owner has left.
bool RoomServer::controls(const Room& room, std::int32_t actor, std::int32_t viewId) const {
    if (isSceneViewId(viewId)) return actor == room.master;
    auto it = room.views.find(viewId);
    if (it == room.views.end()) return false;
    const std::int32_t owner = it->second.owner;
    if (owner == actor) return true;
    return actor == room.master && (owner == 0 || !room.member(owner));
}

void RoomServer::on(Connection& c, const toServer::Instantiate& m) {
    Room& room = *c.room;
    const InstantiateBody& body = m.body;
    if (viewCreator(body.viewId) != c.actor)
        return refuse(c, m.op, "view id " + std::to_string(body.viewId) + " is not in this player's range");
    if (body.roomObject && c.actor != room.master) {
        info("refused a room object from " + c.label() + ": not the master client");
        return refuse(c, m.op, "only the master client may create room objects");
    }
    if (room.views.count(body.viewId)) return refuse(c, m.op, "view id " + std::to_string(body.viewId) + " is in use");

    toClient::Instantiated out;
    out.owner = body.roomObject ? 0 : c.actor;
    out.body = body;
    Bytes message = encode(out);
    if (!cacheFits(c, room, message.size())) return;
    room.views.emplace(body.viewId, Room::View{out.owner});
    for (const Room::Member& member : room.members)
        if (member.actor != c.actor) sendBytes(*member.connection, message);
    room.cacheBytes += message.size();
    room.cache.push_back({true, c.actor, body.viewId, {}, std::move(message)});
}

void RoomServer::on(Connection& c, const toServer::Destroy& m) {
    Room& room = *c.room;
    auto it = room.views.find(m.viewId);
    if (it == room.views.end()) return;  // already gone: removals may cross in flight
    const std::int32_t owner = it->second.owner;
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
    for (const Room::Member& member : room.members)
        if (member.actor != c.actor) sendBytes(*member.connection, scratch_);
}

// The hot path: the call is checked by the decoder, stamped with its sender and copied out without
// building its arguments.
void RoomServer::on(Connection& c, const toServer::RpcView& m) {
    Room& room = *c.room;
    const RpcBodyView& body = m.body;
    if (!isSceneViewId(body.viewId) && !room.views.count(body.viewId)) return;  // the object is gone

    scratch_.clear();
    Writer w(scratch_);
    w.u8(static_cast<std::uint8_t>(ServerOp::Rpc));
    w.i32(c.actor);
    FieldWriter f(w);
    RpcBodyView::fields(body, f);

    if (isBuffered(body.target)) {
        if (body.replaceBuffered) {
            std::erase_if(room.cache, [&](const Room::Cached& e) {
                const bool drop =
                    !e.instantiation && e.sender == c.actor && e.viewId == body.viewId && e.method == body.method;
                if (drop) room.cacheBytes -= e.message.size();
                return drop;
            });
        }
        if (!cacheFits(c, room, scratch_.size())) return;
        room.cacheBytes += scratch_.size();
        room.cache.push_back({false, c.actor, body.viewId, std::string(body.method), scratch_});
    }

    switch (body.target) {
        case RpcTarget::All:
        case RpcTarget::Others:
        case RpcTarget::AllBuffered:
        case RpcTarget::OthersBuffered:
            for (const Room::Member& member : room.members)
                if (member.actor != c.actor) sendBytes(*member.connection, scratch_);
            return;
        case RpcTarget::MasterClient:
            if (const Room::Member* master = room.member(room.master)) sendBytes(*master->connection, scratch_);
            return;
        case RpcTarget::Player:
            if (const Room::Member* target = room.member(body.targetActor)) sendBytes(*target->connection, scratch_);
            return;
    }
}

void RoomServer::on(Connection& c, const toServer::Replicate& m) {
    Room& room = *c.room;
    toClient::Replicated out;
    out.sender = c.actor;
    out.body.views.reserve(m.body.views.size());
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
    for (const Room::Member& member : room.members)
        if (member.actor != c.actor) sendBytes(*member.connection, scratch_, Delivery::Unreliable);
}

}  // namespace net
