// What the host and the characters refuse or withstand: calls from players who may not send them,
// saves before the character exists, a world file that cannot be written, a ragdoll that cannot be
// shown.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "player/hud.h"
#include "player/profile_keys.h"
#include "scenarios/room_fixture.h"
#include "world/effects.h"

namespace game_test {
namespace {

// The tests send calls from one device that another has to refuse, or take away something a save
// or a death relies on, and then check that the state stayed as it was and that the refusal was
// logged. callOn sends through the sender's own copy of a view, so the receiving side has to judge
// the call by its sender. itemRecord builds stored items, so that a profile can be compared before
// and after a save. Players are numbered in the order they join: the host is 1, alice 2 and bob 3,
// the number the expected messages name.
engine::ObjectArray itemRecord(const char* id, std::int32_t instanceId) {
    return {engine::Value(id), engine::Value(instanceId), engine::Value(), engine::Value()};
}

// Calls `method` on this device's copy of a view, as a modified client could.
void callOn(GameDevice& from, std::int32_t viewId, const char* method, net::RpcTarget target,
            engine::ObjectArray args = {}) {
    from.run([&] { net::Client::current().view(viewId)->rpc(method, target, std::move(args)); });
}

constexpr std::int32_t kKeeperView = 1;  // SaveLoadManager's scene view

TEST_F(RoomTest, AClientsRecordForAnotherIdIsRefusedAndLogged) {
    GameDevice& h = host({storedProfile("alice", kSpawnA)});
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);

    // Differs from the stored entry in position and health, so a record that slipped through would
    // show in either.
    PlayerProfile forged = storedProfile("alice", glm::vec3(0.0f, -50.0f, 0.0f));
    forged.health = 1;
    for (const char* call : {"saveDataForPlayer", "receiveDataFromPlayer"})
        callOn(b, kKeeperView, call, net::RpcTarget::MasterClient, forged.toObjectArray());
    // Bob asks for alice's profile with his own device's key. He is already bound to his own id,
    // so the host refuses.
    callOn(b, kKeeperView, "sendPlayerData", net::RpcTarget::MasterClient,
           {engine::Value("alice"), engine::Value(b.run([] { return deviceKey(); }))});
    pump();

    const std::vector<std::string> refused = h.takeErrors();
    EXPECT_TRUE(anyContains(refused, "Refused \"saveDataForPlayer\" from player 3"));
    EXPECT_TRUE(anyContains(refused, "Refused \"receiveDataFromPlayer\" from player 3"));
    EXPECT_TRUE(anyContains(refused, "Refused \"sendPlayerData\" for \"alice\" from player 3")) << "bob is bound";
    // Returned by reference wrapper, so the checks below look at the host's live world and not at
    // a copy.
    const SaveData& world = h.run([] { return std::cref(SaveData::current()); }).get();
    EXPECT_EQ(entry(world, "alice")->health, 100);
    EXPECT_EQ(entry(world, "alice")->position, kSpawnA);
    // An accepted record would have led to a write, so the missing file is a second proof beside
    // the values in memory.
    EXPECT_FALSE(worldFile(h).has_value()) << "nothing was stored, so nothing was written";
    EXPECT_TRUE(b.errors.empty());
}

TEST_F(RoomTest, OnlyTheMasterAnswersAndCollectsAndOnlyTheOwnerMovesItsCharacter) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    // A view has the same id on all the devices, so bob can use this number to address his own
    // copy of alice's character.
    const std::int32_t aliceView = a.own()->pv->viewId();
    int aliceSaves = 0;
    a.run([&] { SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++aliceSaves; }); });

    PlayerProfile fake = storedProfile("alice", kSpawnB);
    fake.health = 5;
    // The first three calls belong to the host: handing out a profile, confirming a save and
    // asking for profiles. The two on alice's view belong to alice.
    callOn(b, kKeeperView, "receivePlayerData", net::RpcTarget::All, fake.toObjectArray());
    callOn(b, kKeeperView, "receiveSaveConfirmation", net::RpcTarget::All, {engine::Value("alice")});
    callOn(b, kKeeperView, "sendPlayerData", net::RpcTarget::All);
    callOn(b, aliceView, "DieRpc", net::RpcTarget::Others);
    callOn(b, aliceView, "setWalkingState", net::RpcTarget::Others, {engine::Value(std::int32_t{2})});
    pump();
    EXPECT_TRUE(anyContains(a.errors, "Refused \"receivePlayerData\" from player 3"));
    EXPECT_TRUE(anyContains(a.errors, "Refused \"receiveSaveConfirmation\" from player 3"));
    EXPECT_TRUE(anyContains(a.errors, "Refused \"sendPlayerData\" from player 3"));
    // The listener was added before the forged confirmation, so a count of 0 shows that it was
    // dropped.
    EXPECT_EQ(aliceSaves, 0);
    EXPECT_EQ(a.run([] { return PlayerProfile::current().health; }), 100);
    EXPECT_TRUE(anyContains(h.errors, "Refused \"DieRpc\" from player 3: only the character's owner may send it"));
    EXPECT_TRUE(anyContains(h.errors, "Refused \"setWalkingState\" from player 3"));
    // The host's copy of alice's character. It must still be alive and standing after bob's calls.
    PlayerController* onHost = h.copyOf(a.own());
    EXPECT_TRUE(onHost->gameObject().activeSelf());
    EXPECT_TRUE(onHost->alive);
    EXPECT_EQ(onHost->walkingState, WalkingState::standing);

    callOn(b, aliceView, "SpawnRpc", net::RpcTarget::Others);
    // Alice's own death does reach the host, in contrast to the DieRpc bob sent in her name.
    a.run([&] { a.own()->setHealth(0); });
    pump();
    EXPECT_FALSE(onHost->gameObject().activeSelf()) << "a forged spawn does not bring a dead character back";
}

TEST_F(RoomTest, ASaveBeforeTheCharacterSpawnedKeepsTheStoredItems) {
    PlayerProfile stored = storedProfile("alice", kSpawnA);
    // Instance ids differ for each item, so a swapped or newly made item would fail the
    // comparison.
    stored.inventory = engine::ObjectArray{engine::Value(itemRecord("water_bottle", 12)),
                                           engine::Value(itemRecord("t_shirt", 13))};
    stored.clothing = engine::ObjectArray{engine::Value(itemRecord("jeans", 14)), engine::Value()};
    stored.hotbar = engine::IntArray{1, 0};
    stored.hunger = 70;
    GameDevice& h = host({stored});
    join("alice");

    // Alice has her profile but no character yet. An answer built from a character would hold no
    // items and overwrite the stored ones.
    h.run([] { SaveLoadManager::instance->get()->requestDataFromPlayers(); });  // the autosave
    pump();
    std::optional<SaveData> file = worldFile(h);
    ASSERT_TRUE(file.has_value());
    const PlayerProfile* kept = entry(*file, "alice");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->inventory, stored.inventory);
    EXPECT_EQ(kept->clothing, stored.clothing);
    EXPECT_EQ(kept->hotbar, stored.hotbar);
    EXPECT_EQ(kept->hunger, 70);

    // Alice joined last, so hers is the last device.
    GameDevice& a = *devices.back();
    spawn(a);
    a.run([] { SaveLoadManager::instance->get()->savePlayerData(); });
    pump();
    file = worldFile(h);
    EXPECT_EQ(entry(*file, "alice")->inventory, stored.inventory) << "now the restored inventory answers";
    // The stored bar had two entries. The restored one has five slots, and the ones without an
    // item are written as -1.
    EXPECT_EQ(entry(*file, "alice")->hotbar, (engine::IntArray{1, 0, -1, -1, -1})) << "one entry per quick slot";
    expectNoErrors();
}

TEST_F(RoomTest, AClientThatHasNoProfileYetSendsNoSave) {
    GameDevice& h = host({storedProfile("alice", kSpawnA)});
    GameDevice& a = enter("alice");
    // Alice holds no profile at this point. A save sent now would put default values over the
    // character the host has stored.
    a.run([] { SaveLoadManager::instance->get()->savePlayerData(); });  // before the host's answer
    pump();
    EXPECT_FALSE(worldFile(h).has_value());
    // The button goes back to its normal label, so the player can save later.
    EXPECT_EQ(a.label("SaveButtonText"), "Save");
    EXPECT_TRUE(h.errors.empty()) << h.errors.front();
}

TEST_F(RoomTest, AWorldFileThatCannotBeWrittenIsNotConfirmedAndTheClientHearsWhy) {
    // The name leads into folders that do not exist, so writing the file fails each time.
    GameDevice& h = host({}, "no/such/world");
    GameDevice& a = join("alice");
    spawn(a);
    int hostConfirms = 0, clientConfirms = 0;
    h.run([&] { SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++hostConfirms; }); });
    a.run([&] { SaveLoadManager::instance->get()->onSaveConfirm.add([&] { ++clientConfirms; }); });
    ASSERT_TRUE(press(a, "SaveButton"));
    pump();
    EXPECT_TRUE(anyContains(h.errors, "The world could not be saved"));
    // The host's own listeners stay silent too: a confirmation follows a completed write, not an
    // attempt.
    EXPECT_EQ(hostConfirms, 0);
    EXPECT_EQ(clientConfirms, 0);
    EXPECT_EQ(a.label("SaveButtonText"), "Save") << "the refusal gives the buttons back";
    EXPECT_EQ(a.label("LeaveButtonText"), "Leave server");
    EXPECT_TRUE(a.interactable("SaveButton"));
    EXPECT_TRUE(a.interactable("LeaveButton"));
    EXPECT_EQ(a.label("NotificationText"), "Not saved: the host could not write the world");
}

TEST_F(RoomTest, ADeadCharacterIsHiddenWhereItsRagdollCannotBeShown) {
    host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    // Taken away on bob's device alone, so the ragdoll fails there while alice's death runs as
    // usual.
    b.run([&] { b.device().world().destroy(ParticleManager::instance->get()->gameObject()); });
    // One frame for the destruction to take effect before the death arrives.
    pump(1);
    a.run([&] { a.own()->setHealth(0); });
    pump();
    PlayerController* onBob = b.copyOf(a.own());
    EXPECT_TRUE(anyContains(b.errors, "Could not show the ragdoll"));
    // The failed effect must not stop the rest of the death: the character is still hidden and
    // marked dead.
    EXPECT_FALSE(onBob->gameObject().activeSelf());
    EXPECT_FALSE(onBob->alive);
}

}  // namespace
}  // namespace game_test
