// Zombies in a room: made by the host and seen everywhere, hit from any device, killed once and
// removed everywhere, replayed to a late joiner, alerted by the characters around them, and deaf to
// calls that only the master may send.
#include <gtest/gtest.h>

#include "engine/render/material.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/server.h"
#include "player/character_parts.h"
#include "player/enemy_alerter.h"
#include "scenarios/room_fixture.h"
#include "world/zombie_controller.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

// Drives whole devices joined to one simulated room and checks that what one of them does to a
// zombie comes out right on the others. The host creates zombies through its zone, and each device
// then looks up its own copy by the shared view id. Calls made inside run() act as that device,
// and nothing is expected on other devices until pump() has carried the messages over. Most tests
// follow that order: join, create, act, pump, then compare the copies. Object pointers belong to a
// single device, so only ids and values are compared between devices.
constexpr std::int32_t kRegularZone = 0;
constexpr std::int32_t kZoneView = 40;  // the regular zone's scene view
const glm::vec3 kZombieSpot{14.0f, 4.0f, -5.0f};  // on the first flat

class ZombieRoomTest : public RoomTest {
protected:
    // The host makes a zombie of `zoneNr` in `slot` and the room hears of it; its view id.
    std::int32_t makeZombie(GameDevice& h, std::int32_t slot, glm::vec3 spot = kZombieSpot,
                            std::int32_t zoneNr = kRegularZone) {
        // Creation runs as the host because the zones manager's instance and Client::current() are
        // resolved for the device that is running. The slot is passed in, so a test decides which
        // place of the zone is taken.
        engine::GameObject* made = h.run([&] {
            return ZombieZonesManager::instance->get()->zoneAt(zoneNr)->createZombie(slot, spot);
        });
        // EXPECT rather than ASSERT, since a gtest ASSERT can't be used in a function that returns
        // a value. A failed creation therefore goes on and returns view id 0.
        EXPECT_NE(made, nullptr);
        pump();
        return made ? h.run([&] { return made->getComponent<net::NetworkView>()->viewId(); }) : 0;
    }
    // This device's copy of the zombie, or null.
    static ZombieController* zombie(GameDevice& d, std::int32_t viewId) {
        // Looks the view up again on each call. Tests rely on this after a death, when the view is
        // gone and the result turns to null, so a pointer from before a pump should not be kept
        // across a removal.
        return d.run([&]() -> ZombieController* {
            net::NetworkView* view = net::Client::current().view(viewId);
            return view ? view->gameObject().getComponent<ZombieController>() : nullptr;
        });
    }
    static std::string stateOf(GameDevice& d, std::int32_t viewId) {
        ZombieController* z = zombie(d, viewId);
        return z && z->currentState ? z->currentState->stateName : "<none>";
    }
    // Events the service holds for the room. Comparing two readings shows whether an action added
    // to what is stored.
    std::size_t cachedCalls() {
        return service.server().roomStats("1.0", "room").value().cachedEvents;
    }
    // Puts the own character of `d` at `at`; the room sees it a few frames later.
    void place(GameDevice& d, glm::vec3 at) {
        // Only the device that owns the character moves it; the ten frames let the other devices'
        // copies catch up.
        d.run([&] { d.own()->transform().setPosition(at); });
        pump(10);
    }
};

TEST_F(ZombieRoomTest, AZombieMadeByTheHostIsSeenOnEveryClientWithItsSlotZoneAndAttire) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    const std::int32_t id = makeZombie(h, 3);

    for (GameDevice* d : {&h, &a, &b}) {
        ZombieController* z = zombie(*d, id);
        ASSERT_NE(z, nullptr) << d->device().name();
        EXPECT_TRUE(z->alive);
        EXPECT_EQ(z->networkManager->indexInZone, 3);
        EXPECT_EQ(z->networkManager->zoneIndex, kRegularZone);
        // The attire is read through the device's own zone, so the index that arrived must point
        // at the right entry there too. The checks inside the lambda are EXPECTs because it
        // returns a string.
        const std::string attire = d->run([&] {
            zombieSpawnZone* zone = ZombieZonesManager::instance->get()->zoneAt(kRegularZone);
            EXPECT_EQ(zone->allZombies[3].get(), &z->gameObject()) << "registered in its slot";
            return zone->zone->zombieAttires[static_cast<std::size_t>(z->networkManager->attireIndex)]->name();
        });
        // Material 1 is the one the attire replaces. Names are compared, so it doesn't matter
        // whether the devices share material objects.
        EXPECT_EQ(z->networkManager->rend->sharedMaterials().at(1)->name(), attire) << d->device().name();
    }
    EXPECT_EQ(stateOf(h, id), "Idle") << "the owner runs the states";
    EXPECT_EQ(stateOf(a, id), "<none>") << "a copy runs none";
    // An enabled agent on a copy would move it against the replicated position.
    EXPECT_FALSE(zombie(a, id)->_agent->enabled()) << "a copy is moved by replication, not by its agent";
    expectNoErrors();
}

TEST_F(ZombieRoomTest, HitsFromAClientLowerHealthEverywhereAndTheFatalOneKillsOnceAndRemovesIt) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    const std::int32_t id = makeZombie(h, 0);
    // Counted per device name, so a death reported twice on one device can't hide one missed on
    // another. The handlers hold a reference to this map, which must outlive the zombies' last
    // death event.
    std::map<std::string, int> deaths;
    for (GameDevice* d : {&h, &a, &b})
        zombie(*d, id)->onDeath.add([&deaths, d](std::uint8_t, std::uint8_t) { ++deaths[d->device().name()]; });

    // Alice is not the owner, so this hit has to travel. Health starts at 100, and 100 - 30 leaves
    // the 70 expected below.
    a.run([&] { zombie(a, id)->takeDamage(30, false); });
    pump();
    // Taken after the first hit on purpose: by now the health has its one stored entry, and later
    // hits must replace it rather than add more.
    const std::size_t afterOneHit = cachedCalls();
    for (GameDevice* d : {&h, &a, &b}) {
        ZombieController* z = zombie(*d, id);
        EXPECT_FLOAT_EQ(z->health, 70.0f) << d->device().name();
        // The layer is found by name, so the check doesn't depend on the order of layers in the
        // animator.
        EXPECT_EQ(z->_animator->currentState(z->_animator->layerIndex("Head")).name, "HeadTakeDamage");
    }
    EXPECT_EQ(stateOf(h, id), "Idle") << "an unstunning hit leaves a regular zombie's state";

    // Three stunning hits of 10 take the health from 70 to 40, which sets up the exact kill below.
    for (int i = 0; i < 3; ++i) a.run([&] { zombie(a, id)->takeDamage(10, true); });
    pump();
    EXPECT_EQ(stateOf(h, id), "Stagger") << "a stunning hit staggers the owner's zombie";
    EXPECT_EQ(stateOf(a, id), "<none>") << "and changes no copy's state";
    EXPECT_EQ(cachedCalls(), afterOneHit) << "hits are not kept; the health replaces its earlier word";

    // Bob's 40 meets the remaining 40, so this covers death at exactly zero, not only below it.
    // There is no pump between the two hits, so alice's is sent before the room has had frames to
    // spread the death.
    b.run([&] { zombie(b, id)->takeDamage(40, false); });  // exactly to 0
    a.run([&] { zombie(a, id)->takeDamage(40, false); });  // after the death: nothing
    // Two frames are enough for the death to be heard everywhere. The longer pump afterwards gives
    // the removal time to happen.
    pump(2);
    for (GameDevice* d : {&h, &a, &b}) EXPECT_EQ(deaths[d->device().name()], 1) << d->device().name();
    pump();
    for (GameDevice* d : {&h, &a, &b}) EXPECT_EQ(zombie(*d, id), nullptr) << "removed on " << d->device().name();
    // Zero also shows that the death was subtracted once: a second subtraction for alice's late
    // hit would give -1.
    EXPECT_EQ(h.run([] { return ZombieZonesManager::instance->get()->zoneAt(kRegularZone)->aliveZombies; }), 0);
    expectNoErrors();
}

TEST_F(ZombieRoomTest, ALateJoinerSeesTheHealthAndIdentityOfALiveZombie) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    const std::int32_t id = makeZombie(h, 5);
    // Hits of 10, 25 and 5 add up to 40, so the late joiner must find 100 - 40 = 60. Several hits
    // are used so that replaying just one of them would give a wrong total.
    for (std::uint8_t hit : {10, 25, 5}) a.run([&] { zombie(a, id)->takeDamage(hit, false); });
    pump();

    // Carol joins after everything has happened, so what she knows comes from what the room gives
    // a newcomer.
    GameDevice& late = join("carol");
    ZombieController* z = zombie(late, id);
    ASSERT_NE(z, nullptr);
    EXPECT_FLOAT_EQ(z->health, 60.0f);
    EXPECT_TRUE(z->alive);
    EXPECT_EQ(z->networkManager->indexInZone, 5);
    expectNoErrors();
}

TEST_F(ZombieRoomTest, KillsSoundsIdentitiesHealthAndBitesFromAClientAreRefused) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    // Alice needs a character before its view id can be read below.
    spawn(a);
    const std::int32_t id = makeZombie(h, 2);
    const std::int32_t aliceView = a.own()->pv->viewId();
    // Sends as bob straight through the view, without the game methods that would normally make
    // the call. Bob is the third to enter, which is why the refusals name player 3.
    const auto call = [&](std::int32_t view, const char* method, net::RpcTarget target, engine::ObjectArray args) {
        b.run([&] { net::Client::current().view(view)->rpc(method, target, std::move(args)); });
    };
    // The slot the zombie really stands in, so the kill is refused for its sender and not for an
    // empty slot.
    const engine::Value slot(std::uint8_t{2});
    call(kZoneView, "killZombieRpc", net::RpcTarget::All, {slot, engine::Value(std::uint8_t{0})});
    call(id, "SetSoundRpc", net::RpcTarget::Others, {engine::Value(std::uint8_t{'a'}), engine::Value(std::uint8_t{1})});
    // Slot 7, zone 0 and attire 0 are all in range for the same reason; accepting the call would
    // show up as a changed indexInZone.
    call(id, "setIndexRpc", net::RpcTarget::Others,
         {engine::Value(std::int32_t{7}), engine::Value(std::int32_t{0}), engine::Value(std::int32_t{0})});
    call(id, "syncHealthRpc", net::RpcTarget::Others, {engine::Value(0.0f)});
    call(aliceView, "GetInfectedRpc", net::RpcTarget::All, {engine::Value(std::uint8_t{50})});
    pump();

    // The host's log is searched for the calls aimed at zombies and zones, and alice's for the
    // sound and the bite. No expectNoErrors() here, since the refusals are themselves logged as
    // errors.
    for (const char* refused : {"killZombieRpc", "setIndexRpc", "syncHealthRpc"})
        EXPECT_TRUE(anyContains(h.errors, std::string("Refused \"") + refused + "\" from player 3")) << refused;
    EXPECT_TRUE(anyContains(a.errors, "Refused \"SetSoundRpc\" from player 3"));
    EXPECT_TRUE(anyContains(a.errors, "Refused \"GetInfectedRpc\" from player 3"));
    // An accepted bite of 50 would have changed this from its full 100.
    EXPECT_FLOAT_EQ(a.own()->infection, 100.0f);
    // Bob is left out: the claim is about the devices that received his calls.
    for (GameDevice* d : {&h, &a}) {
        ZombieController* z = zombie(*d, id);
        ASSERT_NE(z, nullptr);
        EXPECT_TRUE(z->alive);
        EXPECT_FLOAT_EQ(z->health, 100.0f);
        EXPECT_EQ(z->networkManager->indexInZone, 2);
        EXPECT_TRUE(z->gameObject().activeSelf());
    }
}

TEST_F(ZombieRoomTest, TheMastersBadSlotsZonesAndAttiresAreLoggedAndIgnored) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    const std::int32_t id = makeZombie(h, 1);
    // Sent by the host, so the sender is entitled to make these calls and only their values can be
    // refused. The target is Others, so the bad values reach alice and not the host itself.
    const auto send = [&](const char* method, engine::ObjectArray args, std::int32_t view) {
        h.run([&] { net::Client::current().view(view)->rpc(method, net::RpcTarget::Others, std::move(args)); });
    };
    // Order of the arguments: slot, zone, attire.
    const auto ints = [](std::int32_t s, std::int32_t z, std::int32_t t) {
        return engine::ObjectArray{engine::Value(s), engine::Value(z), engine::Value(t)};
    };
    send("setIndexRpc", ints(10, 0, 0), id);   // slot past the zone's ten
    send("setIndexRpc", ints(1, 9, 0), id);    // no such zone
    send("setIndexRpc", ints(1, 0, 99), id);   // no such attire
    // A negative slot needs its own case, because a check of the upper bound alone would let it
    // through.
    send("setIndexRpc", ints(-1, 0, 0), id);
    // 200 fits in the byte that carries the slot but lies far beyond the ten slots of the zone.
    send("killZombieRpc", {engine::Value(std::uint8_t{200}), engine::Value(std::uint8_t{0})}, kZoneView);
    send("setIndexRpc", {engine::Value(std::uint8_t{2})}, kZoneView);  // the scene has two zones
    pump();

    const std::vector<std::string> logged = a.takeErrors();
    // One entry for each of the six calls, so none was dropped silently and none was logged twice.
    EXPECT_EQ(logged.size(), 6u);
    EXPECT_TRUE(anyContains(logged, "Refused zone number 2 for a scene with 2 zones"));
    EXPECT_EQ(a.run([] { return ZombieZonesManager::instance->get()->zoneAt(kRegularZone)->zoneIndex; }), kRegularZone);
    EXPECT_TRUE(anyContains(logged, "invalid zone, restart the world"));
    EXPECT_TRUE(anyContains(logged, "Zombie attire 99"));
    EXPECT_TRUE(anyContains(logged, "Refused a kill for slot 200"));
    // The zombie must keep slot 1 and zone 0: a refused call may not leave some of its values
    // behind.
    ZombieController* z = zombie(a, id);
    EXPECT_EQ(z->networkManager->indexInZone, 1);
    EXPECT_EQ(z->networkManager->zoneIndex, kRegularZone);
    EXPECT_TRUE(z->alive);
}

TEST_F(ZombieRoomTest, ACrouchingCharacterIsNoticedLaterThanAStandingOne) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(h);
    spawn(a);
    place(h, kSpawnA);
    place(a, kSpawnB);
    // Each zombie 8 m from one character: within the standing radius, beyond the crouching one.
    const std::int32_t nearHost = makeZombie(h, 0, kSpawnA + glm::vec3(8.0f, -0.2f, 0.0f));
    const std::int32_t nearAlice = makeZombie(h, 1, kSpawnB + glm::vec3(-8.0f, -0.2f, 0.0f));
    // Set on the host's own device, so the smaller radius can be checked at once, with no pump.
    h.run([&] { h.own()->gameObject().getComponent<PoseManager>()->SetPose(PlayerPose::crouch); });
    EXPECT_FLOAT_EQ(h.own()->gameObject().getComponent<EnemyAlerter>()->alertRadius, 5.0f);
    pump(60);  // a second: two alerts

    EXPECT_EQ(stateOf(h, nearAlice), "Chase") << "the host's copy of a standing visitor alerts";
    // The target is the host's own copy of alice's character. Her original object lives on her
    // device and would never match.
    EXPECT_EQ(zombie(h, nearAlice)->target.get(), &h.copyOf(a.own())->transform());
    EXPECT_EQ(stateOf(h, nearHost), "Idle") << "the crouching host is not heard at 8 m";

    // Nothing but the pose changes between the two halves, so the pose alone explains the new
    // state.
    h.run([&] { h.own()->gameObject().getComponent<PoseManager>()->SetPose(PlayerPose::stand); });
    pump(60);
    EXPECT_EQ(stateOf(h, nearHost), "Chase") << "standing up is heard at the next alert";
    EXPECT_EQ(zombie(h, nearHost)->target.get(), &h.own()->transform());
}

TEST_F(ZombieRoomTest, ACrouchingVisitorIsNoticedLaterThanAStandingOneOnTheHost) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    place(a, kSpawnA);
    place(b, kSpawnB);
    const std::int32_t nearAlice = makeZombie(h, 0, kSpawnA + glm::vec3(8.0f, -0.2f, 0.0f));
    const std::int32_t nearBob = makeZombie(h, 1, kSpawnB + glm::vec3(-8.0f, -0.2f, 0.0f));
    // Same layout as the test above, but the host has no character here. The pose is set on
    // alice's device and has to reach the host's copy of her before it can matter.
    a.run([&] { a.own()->gameObject().getComponent<PoseManager>()->SetPose(PlayerPose::crouch); });
    pump(60);

    EXPECT_FLOAT_EQ(h.copyOf(a.own())->gameObject().getComponent<EnemyAlerter>()->alertRadius, 5.0f)
        << "the host's copy follows the replicated pose";
    EXPECT_EQ(stateOf(h, nearBob), "Chase");
    EXPECT_EQ(zombie(h, nearBob)->target.get(), &h.copyOf(b.own())->transform());
    EXPECT_EQ(stateOf(h, nearAlice), "Idle") << "a crouching visitor is not heard at 8 m";

    a.run([&] { a.own()->gameObject().getComponent<PoseManager>()->SetPose(PlayerPose::stand); });
    pump(60);
    EXPECT_EQ(stateOf(h, nearAlice), "Chase");
    // The target is again the copy on the host, since that is where the zombie's states run.
    EXPECT_EQ(zombie(h, nearAlice)->target.get(), &h.copyOf(a.own())->transform());
}


TEST_F(ZombieRoomTest, FloodsOfHitsCostOnlyTheFloodersHitsAndTheFastestHonestFireIsTakenWhole) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    GameDevice& c = join("carol");
    const std::int32_t id = makeZombie(h, 0);
    // Set directly on each device, so the total can absorb the flood: even 3800 accepted hits of 1
    // would leave 1200, and a death can't blur the count.
    for (GameDevice* d : {&h, &a, &b, &c}) zombie(*d, id)->health = 5000.0f;
    // Calls the RPC directly, and all hits of one call go out within a single run, with no frame
    // between them. Each does 1 damage, so lost health equals hits taken.
    const auto hit = [&](GameDevice& d, int times) {
        d.run([&] {
            net::NetworkView* view = net::Client::current().view(id);
            for (int i = 0; i < times; ++i)
                view->rpc("takeDamageRpc", net::RpcTarget::All, {engine::Value(std::uint8_t{1}), engine::Value(false)});
        });
    };
    // Alice and bob each send nearly as many hits at once as the service lets a client send. The
    // master answers every hit it takes with the health, which together would be more than the
    // service lets the master send: it would be closed.
    hit(a, 1900);
    hit(b, 1900);
    pump(30);
    // Neither the flooders nor the master may have been closed by the service.
    for (GameDevice* d : {&h, &a, &b, &c}) EXPECT_TRUE(d->client().inRoom()) << d->device().name();
    // Each flooder is charged against an allowance of their own, so two bursts are lost in total,
    // not one shared burst and not 3800.
    const float afterFlood = 5000.0f - 2.0f * ZombieZonesManager::kHitBurst;
    for (GameDevice* d : {&h, &b, &c}) EXPECT_FLOAT_EQ(zombie(*d, id)->health, afterFlood) << d->device().name();

    // Carol fires the fastest gun: a shotgun volley, then pellets at 24 a second for five seconds.
    // Every one counts, on every device, while alice's and bob's allowance is still spent.
    hit(c, 8);
    for (int frame = 0; frame < 300; ++frame) {
        // Two frames of every five fire: 300 frames give 120 pellets, at 60 frames a second 24
        // each second. With the volley of 8 that makes the 128 subtracted below.
        if (frame % 5 == 0 || frame % 5 == 2) hit(c, 1);
        pump(1);
    }
    pump();
    // Alice is checked here as well, so all four devices must agree on the final health.
    for (GameDevice* d : {&h, &a, &b, &c})
        EXPECT_FLOAT_EQ(zombie(*d, id)->health, afterFlood - 128.0f) << d->device().name();
    expectNoErrors();
}

}  // namespace
}  // namespace game_test
