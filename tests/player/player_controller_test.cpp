// The character's own rules on one device: damage through armour, the hunger and thirst warnings,
// starvation, the heartbeat and blood overlay, infection, death and the walking state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/save/player_profile.h"
#include "data/save/serialization_manager.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/transform.h"
#include "player/character_parts.h"
#include "player/low_health_sfx.h"
#include "player/player_fixture.h"
#include "content/layers.h"
#include "world/effects.h"

namespace game_test {
namespace {

// Checks the character's rules on one device, first the armour formula as a pure function and then
// the live player that the SoloTest fixture has already spawned. A test changes the player inside
// run(), which makes the device current, advances time with frames() where a rule depends on it,
// and then reads the player, the canvas, the sounds or the saved data. Most tests walk a table of
// cases in order on the same player, so what one row leaves behind is the starting point of the
// next.
TEST(DamageAfterArmor, EachArmourPointTakesHalfAPercentAndTheResultFitsAByte) {
    struct Case {
        std::uint8_t amount;
        std::int32_t armor;
        std::uint8_t expected;
    };
    // The result is amount * (1 - armor / 200), cut to a whole number and held within 0 to 255. So
    // 25 against 30 is 21.25 and gives 21, and 7 against 1 is 6.965 and gives 6, where rounding
    // would give 7. Armour of 300 makes the factor negative and ends at 0; armour of -400 triples
    // 200 to 600, which ends at 255.
    const Case cases[] = {
        {25, 0, 25},      {25, 30, 21},    {100, 40, 80},  {100, 100, 50}, {7, 1, 6},
        {255, 160, 51},   {254, 160, 50},  // a hit of 255 and one of 254 differ here
        {10, 200, 0},     {200, 300, 0},   // armour beyond 200 would heal
        {200, -400, 255}, {255, -1000000, 255},  // negative armour would overflow the byte
    };
    // The amount is cast to int for the message because a uint8_t would be streamed as a
    // character.
    for (const Case& c : cases)
        EXPECT_EQ(PlayerController::damageAfterArmor(c.amount, c.armor), c.expected)
            << int(c.amount) << " against armour " << c.armor;
}

// Blood decals that are showing.
int decalsShown() {
    // Pool slots can be null and shown decals are told apart by being active, so both are checked.
    // Callers wrap this in run() because the particle manager is looked up through its instance.
    int shown = 0;
    for (const auto& decal : ParticleManager::instance->get()->bloodSplattersPool.particlePool)
        if (decal && decal->activeSelf()) ++shown;
    return shown;
}

TEST_F(SoloTest, HitsOnTheOwnCopyGoThroughArmourUnlessTheyIgnoreIt) {
    ASSERT_NE(player, nullptr);
    struct Case {
        std::int32_t armor;
        std::uint8_t amount;
        bool ignoreArmor;
        std::int32_t healthAfter;
    };
    // The row with 255 tells the two formula results apart: 254 against 160 armour costs 50 and
    // leaves 50 health, while 255 would cost 51 and leave 49. The last row loses no health at all,
    // yet the overlay must still flash.
    const Case cases[] = {
        {0, 25, false, 75},
        {30, 25, false, 79},
        {30, 25, true, 75},     // starvation and falls
        {160, 255, false, 50},  // on its own device a hit of 255 counts as 254
        {300, 90, false, 100},
    };
    for (const Case& c : cases) {
        // Health, armour and overlay are set afresh before the hit, so neither the damage nor the
        // flash of an earlier row can satisfy this one.
        run([&] {
            player->setHealth(100);
            player->SetArmor(c.armor);
            canvas().bloodColor.a = 0.0f;
            player->takeDamage(c.amount, c.ignoreArmor);
        });
        EXPECT_EQ(player->health, c.healthAfter) << int(c.amount) << " against armour " << c.armor;
        EXPECT_EQ(canvas().bloodColor.a, 1.0f) << "the overlay flashes";
    }
    // The last row ended at full health, so the label has to read 100 again after the lower values
    // before it.
    EXPECT_EQ(canvas().healthPercentage->text(), "100");
    EXPECT_GT(run([] { return decalsShown(); }), 0) << "the ground under the body";
}

TEST_F(SoloTest, HitsOnADeadCopyDoNothingNotEvenBlood) {
    ASSERT_NE(player, nullptr);
    run([&] { player->setHealth(0); });
    ASSERT_FALSE(player->alive);
    // Counted after the death, so blood that the death itself may have shown is not taken for
    // blood from the later hit.
    const int decals = run([] { return decalsShown(); });
    run([&] { player->takeDamageRpc(30, false); });
    // Health is 100 and not 0 because dying resets the stats; a hit that still counted would have
    // lowered it from there.
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(run([] { return decalsShown(); }), decals);
}

TEST_F(SoloTest, HungerAndThirstWarnOncePerFallTo15OrBelow) {
    ASSERT_NE(player, nullptr);
    struct Step {
        float value;
        bool warns;
    };
    // A warning needs a fall from above 15 to 15 or below. 16 to 15 warns, 15 to 10 does not
    // because the value was already low, 20 arms it again so that 14 warns, and 0 follows 14 in
    // silence. The closing 100 leaves hunger full before the thirst round starts.
    const Step steps[] = {{16, false}, {15, true}, {10, false}, {20, false}, {14, true}, {0, false}, {100, false}};
    for (const bool hunger : {true, false}) {
        const std::string warning = hunger ? "You are starving!" : "You are dehydrated!";
        for (const Step& step : steps) {
            engine::Text& note = *run([] { return PlayerNotifications::instance->get()->notificationText.get(); });
            // Emptied before the step, so text found afterwards was written by this step and an
            // empty note means that no warning came.
            note.setText("");
            run([&] { hunger ? player->SetHunger(step.value) : player->SetThirst(step.value); });
            EXPECT_EQ(note.text(), step.warns ? warning : "") << warning << " at " << step.value;
        }
    }
}

// Hunger and thirst feed one shared timer, which stands still while neither is at zero and is not
// reset by a recovery. Frames of 0.5 s add up exactly in floating point, so the hit falls on a
// known frame: nine make 4.5 s and the tenth reaches the interval of 5 s.
TEST_F(SoloTest, StarvationTakesTenHealthEveryIntervalAndTheTimerIsKeptAcrossARecovery) {
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->healthLossInterval, 5.0f);
    run([&] { player->SetHunger(0.0f); });
    EXPECT_TRUE(canvas().effectShown(EffectType::hunger));
    frames(9, 0.5f);
    EXPECT_EQ(player->health, 100);
    frames(1, 0.5f);
    EXPECT_EQ(player->health, 90);
    frames(10, 0.5f);
    EXPECT_EQ(player->health, 80);
    EXPECT_EQ(canvas().healthPercentage->text(), "80");

    frames(4, 0.5f);  // 2 s toward the next hit, then the hunger recovers
    run([&] { player->SetHunger(50.0f); });
    EXPECT_FALSE(canvas().effectShown(EffectType::hunger));
    // These 10 s would be long enough for two more hits if the timer still ran after the recovery.
    frames(20, 0.5f);
    EXPECT_EQ(player->health, 80);
    run([&] { player->SetThirst(0.0f); });
    // The 2 s kept from hunger plus five frames make 4.5 s, just short of a hit; the sixth frame
    // reaches 5 s. A timer started afresh would stand at 3 s there and take nothing.
    frames(5, 0.5f);
    EXPECT_EQ(player->health, 80);
    frames(1, 0.5f);
    EXPECT_EQ(player->health, 70) << "the 2 s already counted are kept";
}

TEST_F(SoloTest, TheHeartbeatAndBloodOverlayStartAt30Health) {
    ASSERT_NE(player, nullptr);
    LowHealthSFX& heartbeat = *player->lowHealthSound;
    struct Case {
        std::int32_t health;
        bool beating;
        float bloodAlpha;
    };
    // From 30 down to 10 health the overlay's target rises in a straight line from 0.05 to 1: at
    // 20 it is halfway, 0.05 + 0.95 / 2 = 0.525. Above 30 it is zero. The second 31 comes after
    // 10, to prove that the effects also switch off.
    const Case cases[] = {{31, false, 0.0f}, {30, true, 0.05f}, {20, true, 0.525f},
                          {10, true, 1.0f},  {31, false, 0.0f}, {100, false, 0.0f}};
    for (const Case& c : cases) {
        run([&] { player->setHealth(c.health); });
        EXPECT_EQ(heartbeat.effectOn, c.beating) << c.health;
        EXPECT_EQ(heartbeat.heartbeatSource->isPlaying(), c.beating) << c.health;
        EXPECT_EQ(heartbeat.muffleEffect->enabled(), c.beating) << c.health;
        EXPECT_FLOAT_EQ(canvas().targetBloodAlpha, c.bloodAlpha) << c.health;
    }

    // The table ended at 100 with the effect off, so health is lowered again to start the
    // heartbeat anew.
    run([&] { player->setHealth(10); });
    EXPECT_FLOAT_EQ(heartbeat.targetVolume, 1.0f - heartbeat.volumeOffset);
    // Half a second: enough for the volume to leave zero, too short for it to reach the target.
    frames(30);
    EXPECT_GT(heartbeat.currentVolume, 0.0f);
    EXPECT_LT(heartbeat.currentVolume, heartbeat.targetVolume) << "it creeps toward its target";
    EXPECT_FLOAT_EQ(heartbeat.heartbeatSource->volume(), heartbeat.currentVolume);
}

TEST_F(SoloTest, BitesLowerInfectionAndAtZeroItStarves) {
    ASSERT_NE(player, nullptr);
    int infections = 0;
    run([&] { player->OnInfection.add([&] { ++infections; }); });
    run([&] { player->GetInfected(30); });
    EXPECT_EQ(infections, 1);
    EXPECT_EQ(player->infection, 70.0f);
    EXPECT_EQ(canvas().infectionPercentage->text(), "70");
    // Takes more than the 70 that are left, so the value must stop at 0 and not go to -130.
    run([&] { player->GetInfected(200); });
    EXPECT_EQ(player->infection, 0.0f);
    EXPECT_TRUE(canvas().effectShown(EffectType::infection));
    // Ten frames of 0.5 s make one loss interval of 5 s, so infection at zero costs the same 10
    // health as hunger or thirst.
    frames(10, 0.5f);
    EXPECT_EQ(player->health, 90);
}

TEST_F(SoloTest, DeathRunsOnceResetsTheStatsAtASpawnPointAndSaves) {
    ASSERT_NE(player, nullptr);
    int deaths = 0;
    int saves = 0;
    // Both listeners are added before the kill so that they count it, and hunger is lowered first
    // so that its later value of 100 can come from nothing but the reset.
    run([&] {
        player->OnDeath.add([&] { ++deaths; });
        SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++saves; });
        player->SetHunger(5.0f);
        player->setHealth(0);
    });
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(player->alive);
    EXPECT_FALSE(player->gameObject().activeSelf()) << "the player manager hides it";
    EXPECT_EQ(player->health, 100);
    EXPECT_EQ(player->hunger, 100.0f);
    // Either spawn point is accepted. The place found here is kept, since the saved file and the
    // later respawn must both agree with it.
    const glm::vec3 at = player->transform().position();
    EXPECT_TRUE(at == kSpawnA || at == kSpawnB) << at.x << " " << at.y << " " << at.z;
    EXPECT_TRUE(run([] { return PlayerCanvas::instance->get()->reviveScreen->activeSelf(); })) << "single player";

    // Reads the world back from storage under the name the fixture gave it; an empty result stops
    // the test before it is dereferenced.
    const std::optional<SaveRecord> file = run([] { return SerializationManager::Load("solo"); });
    ASSERT_TRUE(file.has_value());
    const SaveData& world = std::get<SaveData>(*file);
    ASSERT_EQ(world.AllPlayerData.size(), 1u);
    // Hunger was 5 at the moment of death, so 100 in the file shows that the stats were reset
    // before the save. The position below shows the same for the move to the spawn point.
    EXPECT_EQ(world.AllPlayerData[0].hunger, 100);
    EXPECT_EQ(world.AllPlayerData[0].position, at);

    // Pool objects exist whether in use or not, so a ragdoll counts when its object is active and
    // its physics has been switched on as well.
    const bool ragdollFalls = run([] {
        for (const auto& body : ParticleManager::instance->get()->humanRagdollPool.particlePool)
            if (body->activeSelf() && body->getComponent<ZombieRagdoll>()->ragdollActive) return true;
        return false;
    });
    EXPECT_TRUE(ragdollFalls);

    // The reset put health back to 100, so this is a real drop to 0 on a character that is already
    // dead; neither listener may run again.
    run([&] { player->setHealth(0); });
    EXPECT_EQ(deaths, 1) << "no second death while dead";
    EXPECT_EQ(saves, 1);

    // Spawning revives the same character object, at the place chosen when it died.
    run([] { SaveLoadManager::instance->get()->spawnPlayer(); });
    EXPECT_TRUE(player->alive);
    EXPECT_TRUE(player->gameObject().activeSelf());
    EXPECT_EQ(player->transform().position(), at);
    EXPECT_FALSE(run([] { return PlayerCanvas::instance->get()->reviveScreen->activeSelf(); }));
    // The message is evaluated when the check fails, that is when there is at least one error, so
    // front() is not called on an empty list.
    EXPECT_TRUE(game.errors.empty()) << game.errors.front();
}

TEST_F(SoloTest, TheWalkingStatePlaysItsFootstepsAndLegs) {
    ASSERT_NE(player, nullptr);
    FirstPersonController& legs = *player->fpsControllerComponent;
    engine::AudioSource& feet = *player->feetAudio;
    engine::Animator& body = *player->gameObject().getComponent<engine::Animator>();
    struct Case {
        WalkingState state;
        const char* clip;  // empty: silent
        bool walking;
    };
    // Walking appears before and after standing, to prove that the footsteps start again once they
    // have been silenced.
    const Case cases[] = {{WalkingState::running, "footsteps_run", true},
                          {WalkingState::walking, "footsteps_walk", true},
                          {WalkingState::standing, "", false},
                          {WalkingState::walking, "footsteps_walk", true}};
    for (const Case& c : cases) {
        legs.walkingState = c.state;
        // The state is written straight into the controller; the player takes it over during the
        // next frame, so one has to pass before the checks.
        frames(1);
        EXPECT_EQ(player->lastWalkingState, c.state);
        // Standing may leave no clip at all, and a null clip is read as an empty name here.
        EXPECT_EQ(feet.clip ? feet.clip->name : "", std::string(c.clip));
        EXPECT_EQ(feet.isPlaying(), c.walking);
        EXPECT_EQ(body.getBool("Walking"), c.walking);
        EXPECT_EQ(body.getBool("Standing"), !c.walking);
    }
}

TEST_F(SoloTest, ASaveTakesTheStatsTruncatedAndThePlace) {
    ASSERT_NE(player, nullptr);
    run([&] {
        // Fractions that rounding would turn into 43 and 8; the profile must hold 42 and 7.
        player->SetHunger(42.9f);
        player->SetThirst(7.5f);
        player->setHealth(64);
        player->transform().setPosition({3.0f, 4.5f, -2.0f});
        player->transform().setEulerAngles({0.0f, 90.0f, 0.0f});
        SaveLoadManager::instance->get()->savePlayerData();
    });
    // The lambda would return a copy of the profile by value; std::cref carries a reference out of
    // run() instead.
    const PlayerProfile& saved = run([] { return std::cref(PlayerProfile::current()); }).get();
    EXPECT_EQ(saved.hunger, 42);
    EXPECT_EQ(saved.thirst, 7);
    EXPECT_EQ(saved.health, 64);
    EXPECT_EQ(saved.position, glm::vec3(3.0f, 4.5f, -2.0f));
    EXPECT_NEAR(saved.rotation.y, 90.0f, 1e-3f);
}

TEST_F(SoloTest, SnapToGroundLiftsAPositionUnderTheTerrainOntoTheSceneryStandingThere) {
    run([&] {
        engine::GameObject& floor = game.device().world().createObject("Floor");
        floor.setLayer(content::kLayerStatic);
        floor.transform().setPosition({-20.0f, 5.5f, 15.0f});  // its top 0.5 above the flat at height 5
        floor.addComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(4.0f, 1.0f, 4.0f));
    });
    struct Case {
        glm::vec3 saved;
        glm::vec3 spawned;
    };
    // A position below the ground is put 0.2 above whatever stands there: 4 + 0.2 on the open
    // flat, and 6 + 0.2 on the box, which is 1 high and centred at 5.5. The rows at 3.99 and 4.01
    // sit on either side of the limit, and the one at 30 shows that a high position is not pulled
    // down.
    const Case cases[] = {
        {{10.0f, -1.0f, -5.0f}, {10.0f, 4.2f, -5.0f}},   // under the flat at height 4
        {{10.0f, 3.99f, -5.0f}, {10.0f, 4.2f, -5.0f}},
        {{10.0f, 4.01f, -5.0f}, {10.0f, 4.01f, -5.0f}},  // above the ground: where it was
        {{-20.0f, 0.0f, 15.0f}, {-20.0f, 6.2f, 15.0f}},  // onto the floor built there
        {{-20.0f, 30.0f, 15.0f}, {-20.0f, 30.0f, 15.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec3 at = run([&] { return SaveLoadManager::snapToGround(c.saved); });
        EXPECT_EQ(at.x, c.spawned.x);
        EXPECT_NEAR(at.y, c.spawned.y, 1e-4f) << c.saved.y;
        EXPECT_EQ(at.z, c.spawned.z);
    }
}

}  // namespace
}  // namespace game_test
