// The zombie's state machine on a host playing alone: chase, attack with damage and infection,
// stagger, giving up, the tall zombie's pound and search, death that stops it all, and the start-up
// placement on the navigation mesh.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "data/game_settings.h"
#include "engine/animation/animator_controller.h"
#include "engine/audio/audio.h"
#include "content/layers.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "player/enemy_alerter.h"
#include "player/player_fixture.h"
#include "world/zombie_controller.h"
#include "world/zombie_states.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

// Tests on single zombies around a character that stands still. Most of them make a zombie, give
// it a target by hand, step frames and read the state's name and the values it leaves on the
// zombie and the character.
class ZombieStatesTest : public SoloTest {
protected:
    ZombieStatesTest() {
        // The character stands on the first flat, still, and quiet: the tests alert by hand.
        run([&] {
            player->transform().setPosition(kSpawnA);
            // With the component disabled, no zombie finds the character by itself. AlertEnemies()
            // can still be called on it directly, as the alerter test does.
            player->gameObject().getComponent<EnemyAlerter>()->setEnabled(false);
        });
        frames(2);
    }

    // A zombie of the zone (0 regular, 1 tall) `offset` away from the character, after its first frame.
    ZombieController* make(glm::vec3 offset, std::int32_t zoneNr = 0, std::int32_t slot = 0) {
        ZombieController* z = run([&]() -> ZombieController* {
            zombieSpawnZone* zone = ZombieZonesManager::instance->get()->zoneAt(zoneNr);
            engine::GameObject* made = zone->createZombie(slot, player->transform().position() + offset);
            return made ? made->getComponent<ZombieController>() : nullptr;
        });
        frames(1);
        return z;
    }
    // A zombie made straight from its prefab at `at`, its death events counted in `deaths`.
    ZombieController* makeAt(glm::vec3 at, int& deaths) {
        ZombieController* z = run([&] {
            engine::GameObject* made =
                net::Client::current().instantiateRoomObject("pref_zombie", at, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
            auto* controller = made->getComponent<ZombieController>();
            controller->onDeath.add([&deaths](std::uint8_t, std::uint8_t) { ++deaths; });
            return controller;
        });
        frames(1);
        return z;
    }
    static std::string state(const ZombieController* z) {
        return z->currentState ? z->currentState->stateName : "<none>";
    }
    // Counts all active routines on the device and not just the zombie's, so tests compare two
    // readings and never rely on the number itself.
    std::size_t running() {
        return run([] { return engine::Device::current().scheduler().activeCount(); });
    }
    void alert(ZombieController* z) {
        run([&] { z->setTarget(&player->transform()); });
    }
    // Frames until the zombie is in `name` or `limit` frames have passed; whether it got there.
    bool until(ZombieController* z, const std::string& name, int limit = 600) {
        for (int i = 0; i < limit && state(z) != name; ++i) frames(1);
        return state(z) == name;
    }
};

// The chase starts inside setTarget(), with its destination already set, so the first checks need
// no frame in between. The bite comes later, at a set point of the attack animation.
TEST_F(ZombieStatesTest, AnAlertedZombieChasesThenBitesWithDamageAndInfection) {
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(state(z), "Idle");
    EXPECT_TRUE(z->_animator->getBool("idle"));

    alert(z);
    EXPECT_EQ(state(z), "Chase");
    EXPECT_TRUE(z->_animator->getBool("walking"));
    EXPECT_FALSE(z->_animator->getBool("idle")) << "one bool at a time";
    EXPECT_EQ(z->_agent->destination(), player->transform().position());
    run([&] { z->setTarget(&player->transform()); });
    EXPECT_EQ(state(z), "Chase") << "a new target while chasing changes no state";

    ASSERT_TRUE(until(z, "Attack"));
    EXPECT_LE(z->_distance, z->attackDistance);
    frames(1);
    EXPECT_TRUE(z->_animator->getBool("attacking"));
    // The cast cuts off a part of a frame, and the two extra frames make up for it, so the damage
    // point has surely passed while only one bite has landed.
    frames(static_cast<int>(z->attackAnimDamagePoint * 60.0f) + 2);
    EXPECT_EQ(player->health, 100 - z->attackDamage);
    // Infection counts down from 100, so a bite lowers it just as it lowers health.
    EXPECT_FLOAT_EQ(player->infection, 100.0f - static_cast<float>(z->infectionDeal));
}

// Steps of 0.25 s add up to 0.5 without any rounding, which lets the test hit the stun time
// exactly and show that the stagger ends at that moment and not a frame later.
TEST_F(ZombieStatesTest, AStunningHitStaggersUntilTheStunTimeHasPassed) {
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    z->takeDmgStuntTime = 0.5f;
    run([&] { z->takeDamage(10, true); });
    EXPECT_EQ(state(z), "Stagger");
    EXPECT_TRUE(z->_animator->getBool("takingDamage"));
    frames(1, 0.25f);
    EXPECT_EQ(state(z), "Stagger");
    frames(1, 0.25f);
    EXPECT_EQ(state(z), "Idle") << "at exactly the stun time, without a target";

    alert(z);
    // Staggering breaks off the chase but keeps the target, so the zombie goes back to chasing
    // instead of idling. The two hits of 10 leave 80 of its 100 health.
    run([&] { z->takeDamage(10, true); });
    frames(2, 0.25f);
    EXPECT_EQ(state(z), "Chase") << "with a target within aggro distance";
    EXPECT_FLOAT_EQ(z->health, 80.0f);
}

TEST_F(ZombieStatesTest, AChaseGivesUpBeyondAggroDistanceAndOnADeadTarget) {
    ZombieController* far = make({6.0f, 0.0f, 0.0f}, 0, 0);
    // Below the 6 m at which the zombie stands, so the chase begins out of range and has to end at
    // one of its own checks. The 70 frames give it a little over a second for that.
    far->aggroDistance = 3.0f;
    alert(far);
    frames(70);
    EXPECT_EQ(state(far), "Idle");
    EXPECT_FALSE(far->_hasTarget);

    ZombieController* near = make({-6.0f, 0.0f, 0.0f}, 0, 1);
    alert(near);
    // The character dies only after the chase has begun, so it is the running chase that must
    // notice and drop the target.
    run([&] { player->alive = false; });
    frames(70);
    EXPECT_EQ(state(near), "Idle");
    EXPECT_EQ(near->target.get(), nullptr);
}

// Low-end mode changes only the first wait. Once that has run out, both modes go on with half of
// destinationUpdateInterval.
TEST_F(ZombieStatesTest, TheChaseLooksAgainEveryHalfIntervalAndLaterInLowEndSinglePlayer) {
    for (const bool potato : {false, true}) {
        // Set before the alert, because the chase picks its first interval on entering the state.
        run([&] { GameSettings::potatoMode = potato; });
        ZombieController* z = make({7.0f, 0.0f, 0.0f}, 0, potato ? 1 : 0);
        alert(z);
        auto* chase = dynamic_cast<ChaseState*>(z->currentState.get());
        ASSERT_NE(chase, nullptr);
        EXPECT_FLOAT_EQ(chase->currentInterval, potato ? z->potatoModeDestUpdInterval : z->destinationUpdateInterval);
        frames(static_cast<int>(chase->currentInterval * 60.0f) + 2);
        // Checked before the interval is read again, since `chase` describes the zombie only while
        // that is still its current state.
        ASSERT_EQ(state(z), "Chase");
        EXPECT_FLOAT_EQ(chase->currentInterval, z->destinationUpdateInterval * 0.5f) << "potato " << potato;
    }
}

// Uses zone 1 for the tall zombie, which answers a stunning hit with a search where the regular
// one staggers. The alerter is off, so only the search can supply the target that leads on to the
// pound.
TEST_F(ZombieStatesTest, TheTallZombieSearchesOnceWhenHitWithoutATargetThenPounds) {
    ZombieController* tall = make({4.0f, 0.0f, 0.0f}, 1);
    ASSERT_NE(tall, nullptr);
    run([&] { tall->takeDamage(10, true); });
    EXPECT_EQ(state(tall), "Search") << "it resists the stun but searches";
    EXPECT_TRUE(tall->_animator->getBool("aggro"));
    // Read once the first search is under way; the second hit must leave the number as it is, or
    // two searches would run side by side.
    const std::size_t routines = running();
    run([&] { tall->takeDamage(10, false); });
    auto* search = dynamic_cast<TakeDamageTallState*>(tall->currentState.get());
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->searching);
    EXPECT_EQ(running(), routines) << "one search";

    frames(static_cast<int>(search->searchAnimDuration * 60.0f) + 2);
    EXPECT_EQ(tall->target.get(), &player->transform()) << "the search found the character";
    EXPECT_FALSE(search->searching);
    ASSERT_TRUE(until(tall, "Pound"));
    const int before = player->health;
    frames(120);
    // Only a drop is checked and no exact figure, because area damage depends on how far away the
    // character stands.
    EXPECT_LT(player->health, before) << "the ground pound hurts";
    EXPECT_LT(player->infection, 100.0f);
}

// Death is asked for twice in a row. The second call must neither raise the event again nor undo
// the choice of the first to drop no loot.
TEST_F(ZombieStatesTest, ADeadZombieStopsItsStatesAndRoutines) {
    ZombieController* z = make({1.0f, 0.0f, 0.0f});
    alert(z);
    ASSERT_TRUE(until(z, "Attack"));
    frames(2);
    const int health = player->health;
    int deaths = 0;
    // Read while the attack's routine is active, so that its end shows as exactly one routine
    // fewer.
    const std::size_t routines = running();
    run([&] {
        z->onDeath.add([&](std::uint8_t, std::uint8_t) { ++deaths; });
        z->DieNoDrop();
        z->die();
    });
    EXPECT_EQ(deaths, 1);
    EXPECT_FALSE(z->dropLoot);
    EXPECT_EQ(running(), routines - 1) << "the attack's routine";
    frames(120);
    EXPECT_EQ(player->health, health) << "the attack under way was stopped";
}

// The message is held back while the zombie stays without a state, and entering a state arms it
// again. Two losses of 30 frames each thus give two lines in all, not sixty.
TEST_F(ZombieStatesTest, AStateThatCannotBeEnteredIsLoggedOnceUntilAStateIsSetAgain) {
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    ASSERT_EQ(state(z), "Idle");
    int logged = 0;
    const auto counting = run([&] {
        return engine::Device::current().log().messageReceived.add([&logged](const std::string& line, const std::string&,
                                                                              engine::LogType) {
            if (line.find("zombie has no state error!") != std::string::npos) ++logged;
        });
    });
    ZombieState* idle = z->defaultState.get();
    // The owner's zombie loses its state and has none to enter, frame after frame.
    run([&] {
        // The default state is cleared along with the current one; otherwise the zombie would
        // simply enter it at the next frame, as it does further down.
        z->currentState = nullptr;
        z->defaultState = nullptr;
    });
    frames(30);
    EXPECT_EQ(logged, 1);
    EXPECT_EQ(state(z), "<none>");

    run([&] { z->defaultState = idle; });
    frames(1);
    EXPECT_EQ(state(z), "Idle") << "entered at the next frame, without another word";
    EXPECT_EQ(logged, 1);
    run([&] {
        z->currentState = nullptr;
        z->defaultState = nullptr;
    });
    frames(30);
    EXPECT_EQ(logged, 2) << "lost again after a state was set: said again, once";
    // The handler writes to the local `logged`, while the device's log lives on after the test
    // body, so it has to be taken off before the variable goes away.
    run([&] { engine::Device::current().log().messageReceived.remove(counting); });
}

// makeAt() includes the zombie's first frame, so placement is already decided when the checks run.
// Both zombies share one counter: it stays 0 for the one set down from 20 m up and becomes 1 for
// the one with no mesh near it.
TEST_F(ZombieStatesTest, AZombieOffTheMeshIsSetOnTheGroundBelowOrDiesOnce) {
    int deaths = 0;
    ZombieController* high = makeAt(kSpawnA + glm::vec3(4.0f, 20.0f, 0.0f), deaths);
    EXPECT_TRUE(high->alive);
    EXPECT_TRUE(high->_agent->isOnNavMesh());
    EXPECT_NEAR(high->transform().position().y, kSpawnA.y, 1.0f);
    EXPECT_EQ(state(high), "Idle");
    EXPECT_EQ(deaths, 0);

    ZombieController* nowhere = makeAt({500.0f, 10.0f, 500.0f}, deaths);
    EXPECT_FALSE(nowhere->alive);
    EXPECT_EQ(deaths, 1);
    frames(5);
    EXPECT_EQ(deaths, 1);
}

// Sounds are requested as a code and an on flag, both bytes. 'w' plays the walking clip and 'a'
// one from the attack list, while an unknown code such as 'x' plays nothing, and so does 'a' once
// its list is empty.
TEST_F(ZombieStatesTest, SoundsFollowTheirCodesAndAnEmptyListPlaysNothing) {
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    const auto sound = [&](char code, std::uint8_t on) {
        run([&] {
            z->view->rpc("SetSoundRpc", net::RpcTarget::All,
                         {engine::Value(static_cast<std::uint8_t>(code)), engine::Value(on)});
        });
    };
    sound('w', 1);
    EXPECT_TRUE(z->audioPlayer->isPlaying());
    EXPECT_EQ(z->audioPlayer->clip, z->walkSound);
    sound('a', 0);
    EXPECT_FALSE(z->audioPlayer->isPlaying()) << "off stops whatever the code";
    sound('x', 1);
    EXPECT_FALSE(z->audioPlayer->isPlaying());
    z->attackSounds.clear();
    sound('a', 1);
    EXPECT_FALSE(z->audioPlayer->isPlaying());
    EXPECT_TRUE(game.errors.empty());
}

// Attacks are numbered from 0, and a big one falls on each multiple of the interval except 0
// itself: 2 and 4 for an interval of 2, 3 and 6 for an interval of 3. An interval of zero or less
// gives no big attacks.
TEST(TallAttackRules, BigAttacksComeEveryIntervalAfterTheFirst) {
    const std::vector<bool> interval2 = {false, false, true, false, true};
    for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(TallAttackState::isBigAttack(i, 2), interval2[i]) << i;
    for (std::int32_t i = 0; i < 7; ++i) EXPECT_EQ(TallAttackState::isBigAttack(i, 3), i == 3 || i == 6) << i;
    for (std::int32_t interval : {0, -1})
        for (std::int32_t i = 0; i < 5; ++i) EXPECT_FALSE(TallAttackState::isBigAttack(i, interval));
}

// Damage falls in a straight line with distance and is rounded up: at 1 m of 4 it is 40 × 3/4 =
// 30, and at 3.9 m the remaining fortieth comes to 1. Results are held between 0 and 255.
TEST(TallAttackRules, AreaDamageFallsToNothingAtTheEdge) {
    struct Case {
        float distance, radius;
        std::int32_t damage;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {0.0f, 4.0f, 40, 40},     // the centre takes it all
        {1.0f, 4.0f, 40, 30},
        {3.9f, 4.0f, 40, 1},      // the ceiling keeps a scratch
        {4.0f, 4.0f, 40, 0},      // the edge: infected, unhurt
        {6.0f, 4.0f, 40, 0},
        {0.0f, 0.0f, 40, 0},      // no area, no damage
        {0.0f, 4.0f, 1000, 255},  // kept to a byte
        {0.0f, 4.0f, -5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TallAttackState::areaDamage(c.distance, c.radius, c.damage), c.expected)
            << c.distance << " of " << c.radius << ", " << c.damage;
}

// The body's material list is cut to one entry before the attire is set, so the slot for the
// attire is gone. The call must leave the list at that length and log no error.
TEST_F(ZombieStatesTest, AnAttireWithoutASlotOnTheBodyIsSkipped) {
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    zombieNetworkManager& identity = *z->networkManager;
    run([&] {
        auto only = identity.rend->sharedMaterials();
        only.resize(1);
        identity.rend->setSharedMaterials(only);
        identity.setAttireRpc();
    });
    EXPECT_EQ(identity.rend->sharedMaterials().size(), 1u);
    EXPECT_TRUE(game.errors.empty());
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The stray object has the zombie layer and a collider but no controller, and at 1 m it is nearer
// than the real zombie at 6 m. Both lie within the radius of 12, so the alerter has to skip the
// one and still reach the other.
TEST_F(ZombieStatesTest, TheAlerterPassesOverAColliderWithoutAZombie) {
    run([&] {
        engine::GameObject& stray = engine::Device::current().world().createObject("Stray");
        stray.setLayer(content::kLayerZombie);
        stray.transform().setPosition(player->transform().position() + glm::vec3(1.0f, 0.5f, 0.0f));
        stray.addComponent<engine::BoxCollider>();
    });
    ZombieController* z = make({6.0f, 0.0f, 0.0f});
    frames(1);
    run([&] { player->gameObject().getComponent<EnemyAlerter>()->AlertEnemies(12.0f); });
    EXPECT_EQ(state(z), "Chase");
    EXPECT_TRUE(game.errors.empty());
}

}  // namespace
}  // namespace game_test

namespace game_test {
namespace {

// The threshold itself counts as a hit: 9 leaves the dummy standing and 10 sets off the reaction.
TEST_F(ZombieStatesTest, TheDummyReactsToHitsFromItsThresholdOn) {
    run([&] {
        engine::GameObject& object = engine::Device::current().world().createObject("Dummy");
        auto& anim = object.addComponent<engine::Animator>();
        auto controller = std::make_shared<engine::AnimatorController>("Dummy");
        controller->addLayer("Base").states = {{"Stand", {"stand", 1.0f, true}}, {"GetHit", {"hit", 0.5f, false}}};
        anim.setRuntimeAnimatorController(controller);
        auto& dummy = object.addComponent<DummyScript>();
        dummy.anim = &anim;
        dummy.hitTreshold = 10;
        for (const auto& [damage, hit] : {std::pair{9, false}, std::pair{10, true}}) {
            // Puts the animator back into its resting state, so that each damage value is tested
            // from the same start.
            anim.play("Stand");
            dummy.takeDamage(damage, false);
            // No frame passes between the hit and this check, so the dummy must switch the
            // animation within takeDamage() itself.
            EXPECT_EQ(anim.currentState(0).name, hit ? "GetHit" : "Stand") << damage;
        }
    });
}

}  // namespace
}  // namespace game_test
