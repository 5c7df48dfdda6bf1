// Network views and RPC handlers: how a game object is known on every device of a room, and how
// its components call each other's methods by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/value.h"
#include "net/protocol.h"
#include "net/room.h"

namespace net {

class NetworkView;

// What a handler may learn about the call it is running: who sent it (as stamped by the room
// service; the local player for calls that run here at once) and on which view.
struct RpcInfo {
    Player sender;
    NetworkView* view = nullptr;
};

namespace detail {

// The argument kinds a handler parameter accepts; an engine::Value parameter takes any argument.
inline constexpr std::uint8_t kAnyKind = 0xFF;

template <class T>
struct RpcParam;
#define KORVALIS_RPC_PARAM(Type, KindName)                                                        \
    template <>                                                                                   \
    struct RpcParam<Type> {                                                                       \
        static constexpr std::uint8_t kind = static_cast<std::uint8_t>(engine::Value::Kind::KindName); \
        static const Type& get(const engine::ObjectArray& args, std::size_t i, const RpcInfo&) {  \
            return *args[i].getIf<Type>();                                                        \
        }                                                                                         \
    };
KORVALIS_RPC_PARAM(std::string, Text)
KORVALIS_RPC_PARAM(std::int32_t, Int)
KORVALIS_RPC_PARAM(std::uint8_t, Byte)
KORVALIS_RPC_PARAM(bool, Bool)
KORVALIS_RPC_PARAM(float, Float)
KORVALIS_RPC_PARAM(glm::vec3, Vec3)
KORVALIS_RPC_PARAM(engine::ObjectArray, ObjectArray)
KORVALIS_RPC_PARAM(engine::IntArray, IntArray)
KORVALIS_RPC_PARAM(engine::StringArray, StringArray)
#undef KORVALIS_RPC_PARAM

template <>
struct RpcParam<engine::Value> {
    static constexpr std::uint8_t kind = kAnyKind;
    static const engine::Value& get(const engine::ObjectArray& args, std::size_t i, const RpcInfo&) { return args[i]; }
};

template <>
struct RpcParam<RpcInfo> {
    static const RpcInfo& get(const engine::ObjectArray&, std::size_t, const RpcInfo& info) { return info; }
};

template <class... T>
struct LastIsInfo : std::false_type {};
template <class T>
struct LastIsInfo<T> : std::is_same<T, RpcInfo> {};
template <class T, class U, class... R>
struct LastIsInfo<T, U, R...> : LastIsInfo<U, R...> {};

}  // namespace detail

// Base of every component that receives remote procedure calls. A component registers its
// handlers by name and parameter list, usually in its constructor:
//
//     ZombieController() { registerRpc("takeDamageRpc", &ZombieController::takeDamageRpc); }
//     void takeDamageRpc(std::uint8_t damage, bool stun);
//
// Parameters are std::string, std::int32_t, std::uint8_t, bool, float, glm::vec3,
// engine::ObjectArray, engine::IntArray, engine::StringArray or engine::Value (any argument), each
// matching exactly one argument kind: an int32 argument never reaches a byte parameter. A last
// parameter of type `const RpcInfo&` is not matched; it tells the handler who sent the call. Two
// handlers may share a name with different parameter lists.
//
// The table holds no pointer to the component, so a copied component (a prefab instance) carries
// working handlers.
class RpcHandlers {
public:
    RpcHandlers() = default;
    RpcHandlers(const RpcHandlers&) = default;
    RpcHandlers& operator=(const RpcHandlers&) = default;
    virtual ~RpcHandlers() = default;

    // Runs this component's handler for a call and returns true, or false when none fits. The
    // handler is the first of that name whose parameters take the arguments exactly, preferring
    // typed parameters over engine::Value ones; failing that, one that declares a single
    // object-array parameter, which receives the whole argument list as that array.
    bool invokeRpc(std::string_view method, const engine::ObjectArray& args, const RpcInfo& info);

    // "name(text, int)" for the handlers of `method`, for error messages.
    std::string describeRpc(std::string_view method) const;

protected:
    template <class C, class... P>
    void registerRpc(std::string name, void (C::*method)(P...)) {
        static_assert(std::is_base_of_v<RpcHandlers, C>, "the handler's class must derive from net::RpcHandlers");
        constexpr bool withInfo = detail::LastIsInfo<std::decay_t<P>...>::value;
        static_assert(((std::is_same_v<std::decay_t<P>, RpcInfo> ? 1 : 0) + ... + 0) == (withInfo ? 1 : 0),
                      "RpcInfo may only be the last parameter");
        Handler h;
        h.name = std::move(name);
        addKinds<withInfo, std::decay_t<P>...>(h.kinds);
        h.invoke = [method](RpcHandlers& self, const engine::ObjectArray& args, const RpcInfo& info) {
            call(static_cast<C&>(self), method, args, info, std::index_sequence_for<P...>{});
        };
        handlers_.push_back(std::move(h));
    }

private:
    struct Handler {
        std::string name;
        std::vector<std::uint8_t> kinds;  // one per matched parameter
        std::function<void(RpcHandlers&, const engine::ObjectArray&, const RpcInfo&)> invoke;
    };

    template <bool WithInfo, class... T>
    static void addKinds(std::vector<std::uint8_t>& kinds) {
        (kinds.push_back(kindOf<T>()), ...);
        if constexpr (WithInfo) kinds.pop_back();
    }
    template <class T>
    static constexpr std::uint8_t kindOf() {
        if constexpr (std::is_same_v<T, RpcInfo>) return detail::kAnyKind;
        else return detail::RpcParam<T>::kind;
    }
    template <class C, class... P, std::size_t... I>
    static void call(C& self, void (C::*method)(P...), const engine::ObjectArray& args, const RpcInfo& info,
                     std::index_sequence<I...>) {
        (self.*method)(detail::RpcParam<std::decay_t<P>>::get(args, I, info)...);
    }

    std::vector<Handler> handlers_;
};

// A game object's identity in the room. Scene views get their id from the scene builder (1..9999,
// the same on every device); the views of network-instantiated objects get theirs from the
// creating device, in its own range (see protocol.h). The id of a view is fixed once it is awake.
//
// Ownership: a player's object belongs to the player that instantiated it; scene views and room
// objects belong to the room and are controlled by its master client, as are objects whose owner
// has left. isMine() tells whether this device is the controller.
class NetworkView final : public engine::Component {
public:
    std::int32_t viewId() const { return viewId_; }
    // For scene builders: a scene view's id, the same on every device. Refused (logged) for an id
    // outside 1..kMaxSceneViewId or once the view has one in use.
    bool setViewId(std::int32_t id);

    bool isSceneView() const { return !instantiated_; }
    bool isRoomObject() const { return instantiated_ && owner_ == 0; }
    // 0 for scene views and room objects.
    std::int32_t ownerActorNr() const { return owner_; }
    std::int32_t creatorActorNr() const { return viewCreator(viewId_); }
    // The owning player; for scene views and room objects the master client. Empty outside a room
    // or when the owner has left.
    std::optional<Player> owner() const;
    bool isMine() const;
    // The prefab an instantiated view was made from; empty for scene views.
    const std::string& prefabName() const { return prefab_; }

    // Calls `method` on every component of this object (active or not) that has a handler taking
    // `args`, on the devices `target` names. A target that includes this device runs here before
    // rpc returns.
    void rpc(std::string_view method, RpcTarget target, engine::ObjectArray args = {});
    void rpc(std::string_view method, const Player& target, engine::ObjectArray args = {});
    // A buffered call that replaces this device's earlier buffered call of `method` on this view
    // in the room's buffer, so state-like calls keep only their latest value for late joiners.
    void rpcReplacingBuffered(std::string_view method, RpcTarget target, engine::ObjectArray args = {});

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend class Client;

    std::int32_t viewId_ = 0;
    std::int32_t owner_ = 0;
    bool instantiated_ = false;
    bool registered_ = false;
    bool awake_ = false;
    std::string prefab_;
};

}  // namespace net
