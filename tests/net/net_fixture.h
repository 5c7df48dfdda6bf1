// Several devices and one in-memory room service in a test, stepped in turn: each device has the
// same scene ("Arena", with scene views 5 and 6) and prefab ("Avatar"), and a journal of every
// call its Probe components received.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/scenes.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/memory_transport.h"
#include "net/network_view.h"
#include "net/replicator.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace net::testing_net {

using Journal = std::vector<std::string>;

// Writes "<object>.<handler>(<arguments>)" for every call it receives, with "<-<sender nick>"
// for the handlers that ask who sent the call.
class Probe : public engine::Component, public RpcHandlers {
public:
    // Keeps only the address of the journal, so the journal must outlive the component. The tag
    // goes between object name and dot, which tells two probes on one object apart:
    // "Manager.nothing()" and "Manager#2.nothing()".
    explicit Probe(Journal& journal, std::string tag = {}) : journal_(&journal), tag_(std::move(tag)) {
        registerRpc("hit", &Probe::hitByte);
        // The same name is registered for a byte and for an int handler; the differing texts show
        // a test which overload a call reached.
        registerRpc("hit", &Probe::hitInt);
        registerRpc("note", &Probe::note);
        registerRpc("noteFrom", &Probe::noteFrom);
        registerRpc("record", &Probe::record);
        registerRpc("anything", &Probe::anything);
        registerRpc("nothing", &Probe::nothing);
    }

    bool mineAtAwake = false;  // what the view said in awake: components ask "is it mine?" there

protected:
    void awake() override {
        // The view has to be on the object before the probe wakes. Without one, as on "Child",
        // mineAtAwake stays false.
        if (auto* view = gameObject().getComponent<NetworkView>()) mineAtAwake = view->isMine();
    }

private:
    void write(const std::string& line) { journal_->push_back(gameObject().name() + tag_ + "." + line); }
    void hitByte(std::uint8_t amount) { write("hit(byte " + std::to_string(amount) + ")"); }
    void hitInt(std::int32_t amount) { write("hit(int " + std::to_string(amount) + ")"); }
    void note(const std::string& text) { write("note(" + text + ")"); }
    void noteFrom(const std::string& text, const RpcInfo& info) {
        // Written as "note", not "noteFrom": text "hi" from "anna", actor 1, gives
        // "note(hi)<-anna#1" after the object's name.
        write("note(" + text + ")<-" + info.sender.nickName + "#" + std::to_string(info.sender.actorNumber));
    }
    void record(const engine::ObjectArray& list) { write("record" + engine::Value(list).toString()); }
    void anything(const engine::Value& v) { write("anything(" + v.toString() + ")"); }
    void nothing() { write("nothing()"); }

    Journal* journal_;
    std::string tag_;
};

// One device of the test with its client.
class Peer {
public:
    Peer(const std::string& name, Connector connector, const std::string& address = "memory")
        : device_({.dataDir = dir_.path(), .name = name}) {
        testing_support::keepMessages(device_.log(), errors, {engine::LogType::Error, engine::LogType::Warning});
        // Client::current() depends on the current device, so the scope must be open before the
        // client is fetched and set up.
        engine::Device::Scope in(device_);
        Client& c = Client::current();
        c.setConnector(std::move(connector));
        c.setRegions({{"local", address}});
        c.setGameVersion("1.0");
        c.setNickName(name);
        c.automaticallySyncScene = true;  // as the game does: room events wait for the room's scene
        // These handlers capture this, as do the scene and prefab builders below, so a Peer must
        // stay at one address for its whole life.
        c.onConnectedToMaster.add([this] { events.push_back("connected"); });
        c.onJoinedLobby.add([this] { events.push_back("joinedLobby"); });
        c.onLeftLobby.add([this] { events.push_back("leftLobby"); });
        c.onRoomListUpdate.add([this](const std::vector<RoomInfo>& list) {
            // The event says only that a list came; its content is in rooms, where each update
            // replaces the one before.
            rooms = list;
            events.push_back("roomList");
        });
        c.onCreateRoomFailed.add([this](std::int32_t code, const std::string& m) {
            events.push_back("createFailed " + std::to_string(code) + ": " + m);
        });
        c.onJoinRoomFailed.add([this](std::int32_t code, const std::string& m) {
            events.push_back("joinFailed " + std::to_string(code) + ": " + m);
        });
        c.onJoinedRoom.add([this] { events.push_back("joinedRoom"); });
        c.onLeftRoom.add([this] { events.push_back("leftRoom"); });
        c.onPlayerEnteredRoom.add([this](const Player& p) { events.push_back("entered " + p.nickName); });
        c.onPlayerLeftRoom.add([this](const Player& p) { events.push_back("left " + p.nickName); });
        c.onMasterClientSwitched.add([this](const Player& p) { events.push_back("master " + p.nickName); });
        c.onDisconnected.add([this](DisconnectCause cause) { events.push_back(std::string("disconnected: ") + causeName(cause)); });

        device_.scenes().add("Arena", [this](engine::World& world) {
            engine::GameObject& manager = world.createObject("Manager");
            // Scene views have fixed ids, the same on every device, so an id names the matching
            // object everywhere. The view is added ahead of the probes, which look for it in
            // awake.
            manager.addComponent<NetworkView>().setViewId(5);
            manager.addComponent<Probe>(journal);
            manager.addComponent<Probe>(journal, "#2");
            engine::GameObject& child = world.createObject("Child", &manager);
            // This probe sits on an object without a view of its own, below one that has a view.
            child.addComponent<Probe>(journal);
            engine::GameObject& other = world.createObject("Other");
            other.addComponent<NetworkView>().setViewId(6);
            other.addComponent<Probe>(journal);
        });
        device_.prefabs().add("Avatar", [this](engine::GameObject& root) {
            // No id is set here, unlike for the scene's views: one prefab can be built many times,
            // and a fixed id would repeat.
            root.addComponent<NetworkView>();
            root.addComponent<Probe>(journal);
            auto controller = std::make_shared<engine::AnimatorController>("Avatar");
            controller->addParameter({"Speed", engine::AnimatorParameterType::Float});
            controller->addParameter({"Crouching", engine::AnimatorParameterType::Bool});
            controller->addParameter({"Jump", engine::AnimatorParameterType::Trigger});
            controller->addLayer("Base").states.push_back({"Idle", {"idle", 1.0f, true}});
            engine::GameObject& body = root.world().createObject("Body", &root);
            // The Animator is on the child while the Replicator is on the root. The names given to
            // the Replicator must match the parameters declared above, which cover a float, a bool
            // and a trigger.
            body.addComponent<engine::Animator>().setRuntimeAnimatorController(controller);
            root.addComponent<Replicator>().animatorParameters = {"Speed", "Crouching", "Jump"};
        });
    }

    // Runs `f` with this device current.
    template <class F>
    decltype(auto) run(F&& f) {
        // The device stays current until f has returned; the result is passed on exactly as f
        // gives it, references included.
        engine::Device::Scope in(device_);
        return f(Client::current());
    }
    Client& client() {
        // The scope ends on return, so the device is no longer made current by it when the caller
        // uses the reference. Code that needs the current device belongs in run().
        engine::Device::Scope in(device_);
        return Client::current();
    }
    engine::Device& device() { return device_; }
    // A fixed step keeps game time independent of the real clock: six steps are a tenth of a
    // second.
    void step() { device_.step(1.0f / 60.0f); }
    void loadArena() {
        run([](Client&) { EXPECT_TRUE(engine::Device::current().scenes().loadScene("Arena")); });
    }
    NetworkView* view(std::int32_t id) {
        return run([&](Client& c) { return c.view(id); });
    }
    // Takes the events raised since the last call.
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }
    // Leaves the journal empty, so the next check sees only later calls.
    std::vector<std::string> takeJournal() { return std::exchange(journal, {}); }

    // Declared before device_, so it is destroyed after it: probes and handlers in the device
    // point into these members.
    Journal journal;
    std::vector<std::string> events;
    std::vector<std::string> errors;
    std::vector<RoomInfo> rooms;

private:
    // Must stay above device_, whose constructor takes this directory's path.
    testing_support::TempDir dir_;
    engine::Device device_;
};

// Base for tests with several devices on one service: peer() makes a device, connected() also
// connects it, inRoom() also brings it into a room with the scene loaded. Time moves only through
// pump().
class NetTest : public ::testing::Test {
protected:
    explicit NetTest(ServerSettings settings = {}) : service(std::move(settings)) {}

    Peer& peer(const std::string& name) {
        // Held by pointer, so references handed out earlier stay valid when the vector grows.
        peers.push_back(std::make_unique<Peer>(name, service.connector()));
        return *peers.back();
    }

    // Steps every device and the service in turn, `frames` times.
    void pump(int frames = 6) {
        for (int i = 0; i < frames; ++i) {
            // Devices go first, so what the service sends in its step is seen by them in the next
            // round at the earliest. A request and its answer therefore need at least two frames.
            for (auto& p : peers) p->step();
            service.step(1.0 / 60.0);
        }
    }

    Peer& connected(const std::string& name) {
        Peer& p = peer(name);
        EXPECT_TRUE(p.run([](Client& c) { return c.connectUsingSettings(); }));
        pump();
        // Compares the whole list, so an extra event fails too, and empties it for the test that
        // follows.
        EXPECT_EQ(p.takeEvents(), std::vector<std::string>{"connected"}) << name;
        return p;
    }

    // A connected peer in room `room` (created when it does not exist), with the Arena loaded.
    Peer& inRoom(const std::string& name, const std::string& room = "room", RoomOptions options = {}) {
        Peer& p = connected(name);
        // Asks the server directly, under the version each Peer sets. The first peer thus creates
        // the room and later ones join it, in which case options are ignored.
        const bool exists = service.server().roomStats("1.0", room).has_value();
        p.run([&](Client& c) { return exists ? c.joinRoom(room) : c.createRoom(room, options); });
        pump();
        // Takes the events of this peer only; those raised for others in the room stay in their
        // lists.
        EXPECT_EQ(p.takeEvents(), std::vector<std::string>{"joinedRoom"}) << name;
        p.loadArena();
        // Events from this second pump are not taken, so a test may find them in its first
        // takeEvents().
        pump();
        return p;
    }

    // Declared before peers, so the devices are destroyed while the service they connect to still
    // exists.
    MemoryRoomService service;
    std::vector<std::unique_ptr<Peer>> peers;
};

}  // namespace net::testing_net
