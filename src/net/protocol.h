// The room protocol: every message between a client and the room service, with its fields and their
// legal ranges, and the one encoder and decoder derived from those field lists.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/value.h"
#include "net/wire.h"

namespace net {

// Raised whenever a message's layout or meaning changes; the service refuses any other number in
// the first message, so old and new programs never misread each other.
inline constexpr std::uint16_t kProtocolVersion = 2;

// ---- Identities ----------------------------------------------------------------------------------
//
// Actor numbers are given by the service to each player joining a room: the lowest number that no
// one in the room holds. A number is held by a present player and by whatever a player left in the
// room (an object it created, a buffered call it made), so a newcomer never takes over another's
// objects or calls.
// View ids are split into ranges of kViewIdsPerActor: range 0 (ids 1..9999) holds scene views, which
// have the same id on every device; range n holds the views created by actor n. A creator picks ids
// in its own range only, so ids never collide and the service can check who made a view.
inline constexpr std::int32_t kViewIdsPerActor = 10000;
inline constexpr std::int32_t kMaxActorNumber = 214747;  // (kMaxActorNumber + 1) * kViewIdsPerActor fits int32
inline constexpr std::int32_t kMaxViewId = (kMaxActorNumber + 1) * kViewIdsPerActor - 1;
inline constexpr std::int32_t kMaxSceneViewId = kViewIdsPerActor - 1;

constexpr std::int32_t viewCreator(std::int32_t viewId) { return viewId / kViewIdsPerActor; }
constexpr bool isSceneViewId(std::int32_t viewId) { return viewId >= 1 && viewId <= kMaxSceneViewId; }

// ---- Field limits (bytes of UTF-8 text, counts of entries) ----------------------------------------
inline constexpr std::uint32_t kMaxNickName = 64;
inline constexpr std::uint32_t kMaxGameVersion = 32;
inline constexpr std::uint32_t kMaxRoomName = 64;
inline constexpr std::uint32_t kMaxPropertyKey = 32;
inline constexpr std::uint32_t kMaxPropertyText = 256;
inline constexpr std::uint32_t kMaxProperties = 32;
inline constexpr std::uint32_t kMaxPrefabName = 128;
inline constexpr std::uint32_t kMaxMethodName = 64;
inline constexpr std::uint32_t kMaxRpcArgs = 64;
inline constexpr std::uint32_t kMaxReplicatedViews = 256;
inline constexpr std::uint32_t kMaxAnimatorParams = 32;
inline constexpr std::uint32_t kMaxReason = 256;
inline constexpr std::uint32_t kMaxPlayers = 255;
inline constexpr std::uint32_t kMaxRoomsPerList = 64;
// Every text field of the protocol is valid UTF-8 without control characters (C0, DEL, C1): names
// reach other players' screens and the service's log. The problem with a text, or empty.
std::string textProblem(std::string_view text);
// `text` cut to at most `maxBytes` bytes without splitting a character, with invalid bytes and
// control characters left out: what a sender does with text typed by a player.
std::string cleanText(std::string_view text, std::size_t maxBytes);

// Bounds of RPC argument values (nesting, text and array sizes).
inline constexpr ValueLimits kArgLimits{8, 16 * 1024, 16 * 1024};

// Room properties: typed values by key, kept in key order so every device lists them alike. Custom
// room properties hold text or int32 only.
using Properties = std::map<std::string, engine::Value, std::less<>>;

// Who receives a remote procedure call. A target that includes the sender runs on the sender at
// once; the buffered ones are also kept by the room and replayed to players who join later.
enum class RpcTarget : std::uint8_t { All, Others, MasterClient, AllBuffered, OthersBuffered, Player };
inline constexpr std::uint8_t kMaxRpcTarget = static_cast<std::uint8_t>(RpcTarget::Player);
constexpr bool isBuffered(RpcTarget t) { return t == RpcTarget::AllBuffered || t == RpcTarget::OthersBuffered; }

// Why a connection ended; the service sends it in toClient::Closing and the client reports it.
enum class DisconnectCause : std::uint8_t {
    None,
    DisconnectByClientLogic,  // this device asked
    ConnectFailed,            // the service could not be reached, or the region is unknown
    Timeout,                  // the connection was lost
    VersionMismatch,          // the service refused this protocol or game version
    Kicked,                   // the room's master client closed this connection
    ProtocolViolation,        // a malformed or over-limit message
    ServerFull,
    ServerShutdown,
};
inline constexpr std::uint8_t kMaxDisconnectCause = static_cast<std::uint8_t>(DisconnectCause::ServerShutdown);
const char* causeName(DisconnectCause cause);

// Codes of CreateRoomFailed and JoinRoomFailed.
enum class RoomError : std::int32_t {
    InvalidOperation = 1,  // not connected, already in a room, or another request is running
    InvalidOptions = 2,
    RoomNameTaken = 3,
    RoomNotFound = 4,
    RoomFull = 5,
    TooManyRooms = 6,
    Busy = 7,  // this connection asked for too much at once; it may try again in a few seconds
};

// A float in a position or rotation must be finite: one NaN would spread through every copy.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// An argument list checked by the decoder but kept as its bytes (count included), so the service
// relays calls without building their values.
struct RawValues {
    ByteView bytes;
};

// ---- Message bodies shared by both directions --------------------------------------------------
// A client sends a body; the service relays it unchanged behind the fields it stamps itself (the
// sender, the owner), so relaying is a copy and the sender can never be chosen by the client.

template <class Text, class Args>
struct RpcBodyT {
    std::int32_t viewId = 0;      // [1, kMaxViewId]
    Text method{};                // 1..kMaxMethodName bytes
    RpcTarget target = RpcTarget::All;
    std::int32_t targetActor = 0; // [0, kMaxActorNumber]: the player of RpcTarget::Player, else 0
    bool replaceBuffered = false; // buffered only: drop this sender's earlier call of `method` on the view
    Args args{};                  // up to kMaxRpcArgs values within kArgLimits

    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("viewId", s.viewId, 1, kMaxViewId);
        f.text("method", s.method, 1, kMaxMethodName);
        f.enumeration("target", s.target, kMaxRpcTarget);
        f.i32("targetActor", s.targetActor, 0, kMaxActorNumber);
        f.flag("replaceBuffered", s.replaceBuffered);
        f.values("args", s.args, kMaxRpcArgs);
    }
};
using RpcBody = RpcBodyT<std::string, engine::ObjectArray>;
using RpcBodyView = RpcBodyT<std::string_view, RawValues>;

struct InstantiateBody {
    std::int32_t viewId = 0;  // [kViewIdsPerActor, kMaxViewId]: in the creator's own range
    std::string prefab;       // 1..kMaxPrefabName bytes
    Pose pose;
    bool roomObject = false;  // owned by the room (its master client) instead of the creator

    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("viewId", s.viewId, kViewIdsPerActor, kMaxViewId);
        f.text("prefab", s.prefab, 1, kMaxPrefabName);
        f.pose("pose", s.pose);
        f.flag("roomObject", s.roomObject);
    }
};

struct AnimatorParam {
    std::string name;     // 1..kMaxPropertyKey bytes
    engine::Value value;  // float, int32 or bool

    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("name", s.name, 1, kMaxPropertyKey);
        f.value("value", s.value, kindBit(engine::Value::Kind::Float) | kindBit(engine::Value::Kind::Int) |
                                      kindBit(engine::Value::Kind::Bool));
    }
    static constexpr std::uint32_t kindBit(engine::Value::Kind k) { return 1u << static_cast<unsigned>(k); }
};

struct ViewState {
    std::int32_t viewId = 0;  // [1, kMaxViewId]
    Pose pose;
    std::vector<AnimatorParam> params;  // up to kMaxAnimatorParams

    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("viewId", s.viewId, 1, kMaxViewId);
        f.pose("pose", s.pose);
        f.list("params", s.params, kMaxAnimatorParams);
    }
};

struct ReplicateBody {
    std::vector<ViewState> views;  // up to kMaxReplicatedViews, all controlled by the sender

    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.list("views", s.views, kMaxReplicatedViews);
    }
};

// A message whose op says everything: it has no fields.
struct NoFields {
    template <class Self, class F>
    static void fields(Self&, F&) {}
};

// ---- Client -> room service ----------------------------------------------------------------------
//
// Every message is one op byte followed by its fields in the order listed. The service's dispatch
// table (server.cpp) says for each op what state the sender must be in and who may send it.

enum class ClientOp : std::uint8_t {
    Hello = 1,          // must be first, and only first
    JoinLobby,
    LeaveLobby,
    CreateRoom,
    JoinRoom,
    LeaveRoom,
    SetNickName,
    SetRoomProperties,  // master client only
    CloseConnection,    // master client only
    Instantiate,        // room objects: master client only
    Destroy,            // the owner; room objects: master client only
    Rpc,
    Replicate,          // unreliable, sequenced
    KeepAlive,          // nothing to say: keeps an idle connection open (see toClient::Welcome)
};
inline constexpr std::uint8_t kLastClientOp = static_cast<std::uint8_t>(ClientOp::KeepAlive);
const char* opName(ClientOp op);

namespace toServer {

struct Hello {
    static constexpr ClientOp op = ClientOp::Hello;
    static constexpr const char* kName = "Hello";
    std::uint16_t protocolVersion = kProtocolVersion;
    std::string gameVersion;  // 0..kMaxGameVersion bytes
    std::string nickName;     // 0..kMaxNickName bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.u16("protocolVersion", s.protocolVersion);
        f.text("gameVersion", s.gameVersion, 0, kMaxGameVersion);
        f.text("nickName", s.nickName, 0, kMaxNickName);
    }
};

struct JoinLobby : NoFields {
    static constexpr ClientOp op = ClientOp::JoinLobby;
    static constexpr const char* kName = "JoinLobby";
};

struct LeaveLobby : NoFields {
    static constexpr ClientOp op = ClientOp::LeaveLobby;
    static constexpr const char* kName = "LeaveLobby";
};

struct CreateRoom {
    static constexpr ClientOp op = ClientOp::CreateRoom;
    static constexpr const char* kName = "CreateRoom";
    std::string name;                    // 1..kMaxRoomName bytes
    bool visible = true;                 // listed in the lobby
    std::uint8_t maxPlayers = 0;         // [0, kMaxPlayers]; 0: the service's own limit
    bool cleanupCacheOnLeave = true;     // a leaver's buffered calls and objects go with it
    Properties customProperties;         // text or int32 values
    std::vector<std::string> lobbyKeys;  // keys of customProperties shown in the room list
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("name", s.name, 1, kMaxRoomName);
        f.flag("visible", s.visible);
        f.u8("maxPlayers", s.maxPlayers, 0, kMaxPlayers);
        f.flag("cleanupCacheOnLeave", s.cleanupCacheOnLeave);
        f.properties("customProperties", s.customProperties);
        f.texts("lobbyKeys", s.lobbyKeys, kMaxProperties, 1, kMaxPropertyKey);
    }
};

struct JoinRoom {
    static constexpr ClientOp op = ClientOp::JoinRoom;
    static constexpr const char* kName = "JoinRoom";
    std::string name;  // 1..kMaxRoomName bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("name", s.name, 1, kMaxRoomName);
    }
};

struct LeaveRoom : NoFields {
    static constexpr ClientOp op = ClientOp::LeaveRoom;
    static constexpr const char* kName = "LeaveRoom";
};

struct SetNickName {
    static constexpr ClientOp op = ClientOp::SetNickName;
    static constexpr const char* kName = "SetNickName";
    std::string nickName;  // 0..kMaxNickName bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("nickName", s.nickName, 0, kMaxNickName);
    }
};

struct SetRoomProperties {
    static constexpr ClientOp op = ClientOp::SetRoomProperties;
    static constexpr const char* kName = "SetRoomProperties";
    Properties properties;  // merged into the room's; text or int32 values
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.properties("properties", s.properties);
    }
};

struct CloseConnection {
    static constexpr ClientOp op = ClientOp::CloseConnection;
    static constexpr const char* kName = "CloseConnection";
    std::int32_t actor = 0;  // [1, kMaxActorNumber], another player of the room
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("actor", s.actor, 1, kMaxActorNumber);
    }
};

struct Instantiate {
    static constexpr ClientOp op = ClientOp::Instantiate;
    static constexpr const char* kName = "Instantiate";
    InstantiateBody body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.nested(s.body);
    }
};

struct Destroy {
    static constexpr ClientOp op = ClientOp::Destroy;
    static constexpr const char* kName = "Destroy";
    std::int32_t viewId = 0;  // [kViewIdsPerActor, kMaxViewId]: an instantiated view
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("viewId", s.viewId, kViewIdsPerActor, kMaxViewId);
    }
};

template <class Body>
struct RpcT {
    static constexpr ClientOp op = ClientOp::Rpc;
    static constexpr const char* kName = "Rpc";
    Body body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.nested(s.body);
    }
};
using Rpc = RpcT<RpcBody>;
using RpcView = RpcT<RpcBodyView>;  // what the service decodes: checked, not built

struct Replicate {
    static constexpr ClientOp op = ClientOp::Replicate;
    static constexpr const char* kName = "Replicate";
    ReplicateBody body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.nested(s.body);
    }
};

struct KeepAlive : NoFields {
    static constexpr ClientOp op = ClientOp::KeepAlive;
    static constexpr const char* kName = "KeepAlive";
};

}  // namespace toServer

// ---- Room service -> client ----------------------------------------------------------------------

enum class ServerOp : std::uint8_t {
    Welcome = 1,            // the hello was accepted: connected to the service
    Closing,                // the service is about to close this connection, and why
    Refused,                // a request was refused; the connection stays
    LobbyJoined,
    LobbyLeft,
    RoomList,               // changed entries of the lobby's room list
    CreateRoomFailed,
    JoinRoomFailed,
    JoinedRoom,             // followed by the room's cached events, in order
    LeftRoom,
    PlayerEntered,
    PlayerLeft,
    PlayerRenamed,
    MasterChanged,
    RoomPropertiesChanged,
    Instantiated,
    Destroyed,
    Rpc,
    Replicated,
};
inline constexpr std::uint8_t kLastServerOp = static_cast<std::uint8_t>(ServerOp::Replicated);
const char* opName(ServerOp op);

namespace toClient {

struct Welcome {
    static constexpr ServerOp op = ServerOp::Welcome;
    static constexpr const char* kName = "Welcome";
    std::uint16_t protocolVersion = kProtocolVersion;
    // The service closes a welcomed connection it hears nothing from for a while; a client sends
    // something (a KeepAlive when it has nothing else) at least this often.
    std::int32_t keepAliveMs = 15000;  // [100, 3600000]
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.u16("protocolVersion", s.protocolVersion);
        f.i32("keepAliveMs", s.keepAliveMs, 100, 3600000);
    }
};

struct Closing {
    static constexpr ServerOp op = ServerOp::Closing;
    static constexpr const char* kName = "Closing";
    DisconnectCause cause = DisconnectCause::None;
    std::string reason;  // 0..kMaxReason bytes, for the player to read
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.enumeration("cause", s.cause, kMaxDisconnectCause);
        f.text("reason", s.reason, 0, kMaxReason);
    }
};

struct Refused {
    static constexpr ServerOp op = ServerOp::Refused;
    static constexpr const char* kName = "Refused";
    ClientOp request = ClientOp::Hello;  // [1, kLastClientOp]
    std::string reason;                  // 0..kMaxReason bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.enumeration("request", s.request, kLastClientOp, 1);
        f.text("reason", s.reason, 0, kMaxReason);
    }
};

struct LobbyJoined : NoFields {
    static constexpr ServerOp op = ServerOp::LobbyJoined;
    static constexpr const char* kName = "LobbyJoined";
};

struct LobbyLeft : NoFields {
    static constexpr ServerOp op = ServerOp::LobbyLeft;
    static constexpr const char* kName = "LobbyLeft";
};

struct RoomEntry {
    std::string name;           // 1..kMaxRoomName bytes
    std::uint8_t playerCount = 0;
    std::uint8_t maxPlayers = 0;
    Properties lobbyProperties;  // the room's properties whose keys it lists for the lobby
    bool removed = false;        // gone from the list: closed, emptied or hidden
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("name", s.name, 1, kMaxRoomName);
        f.u8("playerCount", s.playerCount, 0, kMaxPlayers);
        f.u8("maxPlayers", s.maxPlayers, 0, kMaxPlayers);
        f.properties("lobbyProperties", s.lobbyProperties);
        f.flag("removed", s.removed);
    }
};

struct RoomList {
    static constexpr ServerOp op = ServerOp::RoomList;
    static constexpr const char* kName = "RoomList";
    std::vector<RoomEntry> rooms;  // up to kMaxRoomsPerList; a long list comes in several messages
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.list("rooms", s.rooms, kMaxRoomsPerList);
    }
};

struct CreateRoomFailed {
    static constexpr ServerOp op = ServerOp::CreateRoomFailed;
    static constexpr const char* kName = "CreateRoomFailed";
    std::int32_t code = 0;  // RoomError
    std::string message;    // 0..kMaxReason bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("code", s.code, INT32_MIN, INT32_MAX);
        f.text("message", s.message, 0, kMaxReason);
    }
};

struct JoinRoomFailed {
    static constexpr ServerOp op = ServerOp::JoinRoomFailed;
    static constexpr const char* kName = "JoinRoomFailed";
    std::int32_t code = 0;  // RoomError
    std::string message;    // 0..kMaxReason bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("code", s.code, INT32_MIN, INT32_MAX);
        f.text("message", s.message, 0, kMaxReason);
    }
};

struct PlayerEntry {
    std::int32_t actor = 0;  // [1, kMaxActorNumber]
    std::string nickName;    // 0..kMaxNickName bytes
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("actor", s.actor, 1, kMaxActorNumber);
        f.text("nickName", s.nickName, 0, kMaxNickName);
    }
};

struct JoinedRoom {
    static constexpr ServerOp op = ServerOp::JoinedRoom;
    static constexpr const char* kName = "JoinedRoom";
    std::string name;                    // 1..kMaxRoomName bytes
    std::uint8_t maxPlayers = 0;         // [1, kMaxPlayers]
    bool visible = true;
    bool cleanupCacheOnLeave = true;
    Properties customProperties;
    std::vector<std::string> lobbyKeys;  // up to kMaxProperties
    std::int32_t localActor = 0;         // this client's actor number
    std::int32_t masterActor = 0;
    std::vector<PlayerEntry> players;    // everyone in the room, this client included, by actor number
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.text("name", s.name, 1, kMaxRoomName);
        f.u8("maxPlayers", s.maxPlayers, 1, kMaxPlayers);
        f.flag("visible", s.visible);
        f.flag("cleanupCacheOnLeave", s.cleanupCacheOnLeave);
        f.properties("customProperties", s.customProperties);
        f.texts("lobbyKeys", s.lobbyKeys, kMaxProperties, 1, kMaxPropertyKey);
        f.i32("localActor", s.localActor, 1, kMaxActorNumber);
        f.i32("masterActor", s.masterActor, 1, kMaxActorNumber);
        f.list("players", s.players, kMaxPlayers);
    }
};

struct LeftRoom : NoFields {
    static constexpr ServerOp op = ServerOp::LeftRoom;
    static constexpr const char* kName = "LeftRoom";
};

struct PlayerEntered {
    static constexpr ServerOp op = ServerOp::PlayerEntered;
    static constexpr const char* kName = "PlayerEntered";
    PlayerEntry player;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.nested(s.player);
    }
};

struct PlayerLeft {
    static constexpr ServerOp op = ServerOp::PlayerLeft;
    static constexpr const char* kName = "PlayerLeft";
    std::int32_t actor = 0;  // [1, kMaxActorNumber]
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("actor", s.actor, 1, kMaxActorNumber);
    }
};

struct PlayerRenamed {
    static constexpr ServerOp op = ServerOp::PlayerRenamed;
    static constexpr const char* kName = "PlayerRenamed";
    PlayerEntry player;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.nested(s.player);
    }
};

struct MasterChanged {
    static constexpr ServerOp op = ServerOp::MasterChanged;
    static constexpr const char* kName = "MasterChanged";
    std::int32_t actor = 0;  // [1, kMaxActorNumber]: the new master client
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("actor", s.actor, 1, kMaxActorNumber);
    }
};

struct RoomPropertiesChanged {
    static constexpr ServerOp op = ServerOp::RoomPropertiesChanged;
    static constexpr const char* kName = "RoomPropertiesChanged";
    Properties properties;  // the changed keys only
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.properties("properties", s.properties);
    }
};

struct Instantiated {
    static constexpr ServerOp op = ServerOp::Instantiated;
    static constexpr const char* kName = "Instantiated";
    std::int32_t owner = 0;  // [0, kMaxActorNumber]: 0 for a room object
    InstantiateBody body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("owner", s.owner, 0, kMaxActorNumber);
        f.nested(s.body);
    }
};

struct Destroyed {
    static constexpr ServerOp op = ServerOp::Destroyed;
    static constexpr const char* kName = "Destroyed";
    std::int32_t viewId = 0;  // [kViewIdsPerActor, kMaxViewId]
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("viewId", s.viewId, kViewIdsPerActor, kMaxViewId);
    }
};

struct Rpc {
    static constexpr ServerOp op = ServerOp::Rpc;
    static constexpr const char* kName = "Rpc";
    std::int32_t sender = 0;  // [1, kMaxActorNumber]: stamped by the service
    RpcBody body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("sender", s.sender, 1, kMaxActorNumber);
        f.nested(s.body);
    }
};

struct Replicated {
    static constexpr ServerOp op = ServerOp::Replicated;
    static constexpr const char* kName = "Replicated";
    std::int32_t sender = 0;  // [1, kMaxActorNumber]: stamped by the service
    ReplicateBody body;
    template <class Self, class F>
    static void fields(Self& s, F& f) {
        f.i32("sender", s.sender, 1, kMaxActorNumber);
        f.nested(s.body);
    }
};

}  // namespace toClient

// ---- Encoding and decoding --------------------------------------------------------------------

// Writes the fields listed by a message's fields() in order.
class FieldWriter {
public:
    explicit FieldWriter(Writer& w) : w_(w) {}
    void u8(const char*, std::uint8_t v, std::uint8_t, std::uint8_t) { w_.u8(v); }
    void u16(const char*, std::uint16_t v) { w_.u16(v); }
    void i32(const char*, std::int32_t v, std::int32_t, std::int32_t) { w_.i32(v); }
    void flag(const char*, bool v) { w_.boolean(v); }
    void text(const char*, std::string_view v, std::uint32_t, std::uint32_t) { w_.text(v); }
    void pose(const char*, const Pose& v) {
        w_.vec3(v.position);
        w_.quat(v.rotation);
    }
    void value(const char*, const engine::Value& v, std::uint32_t) { w_.value(v); }
    void values(const char*, const engine::ObjectArray& v, std::uint32_t) { w_.values(v); }
    void values(const char*, const RawValues& v, std::uint32_t) { w_.raw(v.bytes); }
    template <class E>
    void enumeration(const char*, E v, std::uint8_t, std::uint8_t = 0) {
        w_.u8(static_cast<std::uint8_t>(v));
    }
    void properties(const char*, const Properties& v) {
        w_.varint(static_cast<std::uint32_t>(v.size()));
        for (const auto& [key, value] : v) {
            w_.text(key);
            w_.value(value);
        }
    }
    void texts(const char*, const std::vector<std::string>& v, std::uint32_t, std::uint32_t, std::uint32_t) {
        w_.varint(static_cast<std::uint32_t>(v.size()));
        for (const std::string& e : v) w_.text(e);
    }
    template <class T>
    void list(const char*, const std::vector<T>& v, std::uint32_t) {
        w_.varint(static_cast<std::uint32_t>(v.size()));
        for (const T& e : v) T::fields(e, *this);
    }
    template <class T>
    void nested(const T& v) {
        T::fields(v, *this);
    }

private:
    Writer& w_;
};

// Reads the fields listed by a message's fields(), enforcing each field's range. The first problem
// stops the read; the error names the field ("CreateRoom.customProperties[\"v\"]: ...").
class FieldReader {
public:
    explicit FieldReader(Reader& r) : r_(r) {}

    void u8(const char* name, std::uint8_t& v, std::uint8_t min, std::uint8_t max) {
        if (!r_.ok()) return;
        if (r_.u8(v) && (v < min || v > max)) r_.fail(outOfRange(v, min, max));
        field(name);
    }
    void u16(const char* name, std::uint16_t& v) {
        if (!r_.ok()) return;
        r_.u16(v);
        field(name);
    }
    void i32(const char* name, std::int32_t& v, std::int32_t min, std::int32_t max) {
        if (!r_.ok()) return;
        if (r_.i32(v) && (v < min || v > max)) r_.fail(outOfRange(v, min, max));
        field(name);
    }
    void flag(const char* name, bool& v) {
        if (!r_.ok()) return;
        r_.boolean(v);
        field(name);
    }
    void text(const char* name, std::string& v, std::uint32_t minBytes, std::uint32_t maxBytes) {
        if (!r_.ok()) return;
        if (r_.text(v, maxBytes)) checkText(v, minBytes);
        field(name);
    }
    void text(const char* name, std::string_view& v, std::uint32_t minBytes, std::uint32_t maxBytes) {
        if (!r_.ok()) return;
        if (r_.textView(v, maxBytes)) checkText(v, minBytes);
        field(name);
    }
    void pose(const char* name, Pose& v) {
        if (!r_.ok()) return;
        if (r_.vec3(v.position) && r_.quat(v.rotation)) {
            const float all[7] = {v.position.x, v.position.y, v.position.z, v.rotation.w,
                                  v.rotation.x, v.rotation.y, v.rotation.z};
            for (float x : all)
                if (!std::isfinite(x)) {
                    r_.fail("not a finite number");
                    break;
                }
        }
        field(name);
    }
    void value(const char* name, engine::Value& v, std::uint32_t allowedKinds) {
        if (!r_.ok()) return;
        if (r_.value(v, kArgLimits) && (allowedKinds & (1u << static_cast<unsigned>(v.kind()))) == 0)
            r_.fail(std::string("a value of kind ") + engine::Value::kindName(v.kind()) + " is not allowed here");
        field(name);
    }
    void values(const char* name, engine::ObjectArray& v, std::uint32_t maxCount) {
        if (!r_.ok()) return;
        r_.values(v, kArgLimits, maxCount);
        field(name);
    }
    void values(const char* name, RawValues& v, std::uint32_t maxCount) {
        if (!r_.ok()) return;
        r_.skipValues(v.bytes, kArgLimits, maxCount);
        field(name);
    }
    template <class E>
    void enumeration(const char* name, E& v, std::uint8_t max, std::uint8_t min = 0) {
        if (!r_.ok()) return;
        std::uint8_t raw = 0;
        if (r_.u8(raw)) {
            if (raw < min || raw > max) r_.fail(outOfRange(raw, min, max));
            else v = static_cast<E>(raw);
        }
        field(name);
    }
    void properties(const char* name, Properties& v);
    void texts(const char* name, std::vector<std::string>& v, std::uint32_t maxCount, std::uint32_t minBytes,
               std::uint32_t maxBytes);
    template <class T>
    void list(const char* name, std::vector<T>& v, std::uint32_t maxCount) {
        if (!r_.ok()) return;
        std::uint32_t n = 0;
        if (!readCount(n, maxCount)) return field(name);
        v.clear();
        v.resize(n);
        for (std::uint32_t i = 0; i < n && r_.ok(); ++i) {
            T::fields(v[i], *this);
            if (!r_.ok()) r_.prefixError("[" + std::to_string(i) + "]");
        }
        field(name);
    }
    template <class T>
    void nested(T& v) {
        T::fields(v, *this);
    }

private:
    bool readCount(std::uint32_t& n, std::uint32_t maxCount);
    bool checkText(std::string_view v, std::uint32_t minBytes);
    void field(const char* name) {
        if (!r_.ok()) r_.prefixError(std::string(".") + name);
    }
    static std::string outOfRange(long long v, long long min, long long max) {
        return std::to_string(v) + " outside [" + std::to_string(min) + ", " + std::to_string(max) + "]";
    }

    Reader& r_;
};

// One message to bytes: its op, then its fields. `out` is cleared first and keeps its capacity.
template <class M>
void encode(const M& message, Bytes& out) {
    out.clear();
    Writer w(out);
    w.u8(static_cast<std::uint8_t>(M::op));
    FieldWriter f(w);
    M::fields(message, f);
}

template <class M>
Bytes encode(const M& message) {
    Bytes out;
    encode(message, out);
    return out;
}

// Decodes the fields of a message whose op byte has been read. Trailing bytes are an error: a
// message means exactly what its fields say.
template <class M>
bool decodeFields(Reader& r, M& message, std::string& error) {
    FieldReader f(r);
    M::fields(message, f);
    if (r.ok() && !r.atEnd()) r.fail(std::to_string(r.remaining()) + " bytes after the last field");
    if (!r.ok()) {
        r.prefixError(M::kName);
        error = r.error();
        return false;
    }
    return true;
}

// Every message the service can send, decoded in one place for the client.
using ServerMessage =
    std::variant<toClient::Welcome, toClient::Closing, toClient::Refused, toClient::LobbyJoined, toClient::LobbyLeft,
                 toClient::RoomList, toClient::CreateRoomFailed, toClient::JoinRoomFailed, toClient::JoinedRoom,
                 toClient::LeftRoom, toClient::PlayerEntered, toClient::PlayerLeft, toClient::PlayerRenamed,
                 toClient::MasterChanged, toClient::RoomPropertiesChanged, toClient::Instantiated,
                 toClient::Destroyed, toClient::Rpc, toClient::Replicated>;
bool decodeServerMessage(ByteView bytes, ServerMessage& out, std::string& error);

// Every message a client can send, decoded as the service reads it (calls are checked, not built).
using ClientMessage =
    std::variant<toServer::Hello, toServer::JoinLobby, toServer::LeaveLobby, toServer::CreateRoom, toServer::JoinRoom,
                 toServer::LeaveRoom, toServer::SetNickName, toServer::SetRoomProperties, toServer::CloseConnection,
                 toServer::Instantiate, toServer::Destroy, toServer::RpcView, toServer::Replicate,
                 toServer::KeepAlive>;
bool decodeClientMessage(ByteView bytes, ClientMessage& out, std::string& error);

// The custom room properties rules shared by the client's checks and the service's: text or int32
// values under non-empty keys; lobby keys name properties. Returns the problem, or empty.
std::string checkRoomProperties(const Properties& properties);

}  // namespace net
