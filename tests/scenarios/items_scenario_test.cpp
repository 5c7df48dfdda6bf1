// The item in hand in a room: the held model on every copy and for a late joiner with a buffer that
// stays flat however often the item is switched, a bat swung at a zombie and a fist at another
// player seen on every device, and calls about a character's hand refused from anyone but its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "data/items/items_database.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/math.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/server.h"
#include "player/clothing.h"
#include "player/inventory.h"
#include "player/items_manager.h"
#include "player/mobile_input.h"
#include "scenarios/room_fixture.h"
#include "world/item_zones.h"
#include "world/zombie_controller.h"
#include "world/zombie_zones.h"

namespace game_test {
namespace {

// The helpers work from two ends. carry, equip, attack and interact act as the device's own
// player, through the inventory or the input flags, while inHand, worldItems, carried and played
// read back what a device shows, holds or has sounded. carry and equip run no frames themselves,
// so a test must pump before it looks at another device.
class HandsRoomTest : public RoomTest {
protected:
    // A null character gives null hands, so a device that shows no copy can be reported by inHand
    // instead of crashing. Callers that dereference the result directly need a spawned character.
    static ItemsManager* handsOf(PlayerController* character) {
        return character ? character->gameObject().getComponent<ItemsManager>() : nullptr;
    }
    // The models in the hand of `owner`'s character as device `d` shows it.
    std::vector<std::string> inHand(GameDevice& d, GameDevice& owner) {
        // The owner's own character only identifies whom to look for; the hands read are those of
        // `d`'s copy, which can differ from the owner's.
        PlayerController* copy = d.copyOf(owner.own());
        ItemsManager* hands = handsOf(copy);
        // The marker keeps a missing character apart from an empty hand. With an empty list here,
        // the checks that a hand is empty would pass on a device that shows no character at all.
        if (!hands || !hands->itemParent) return {"<no hands>"};
        std::vector<std::string> names;
        // One name per child, so a model left behind by an earlier switch appears as a second
        // entry and fails the comparison with a single id.
        for (engine::Transform* child : hands->itemParent->children()) names.push_back(child->gameObject().name());
        return names;
    }
    std::shared_ptr<ItemInstance> carry(GameDevice& d, const std::string& id) {
        return d.run([&] {
            auto item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
            // EXPECT and not ASSERT, because ASSERT returns nothing and this lambda must return
            // the item. A refused item is reported and still handed back.
            EXPECT_TRUE(InventoryManager::instance->get()->addItem(item)) << id;
            return item;
        });
    }
    void equip(GameDevice& d, const std::shared_ptr<ItemInstance>& item) {
        d.run([&] { InventoryManager::instance->get()->equipItem(item); });
    }
    // This is the service's own count for the room, so it grows whenever a buffered call is added
    // without an earlier one being removed. The version and room name must be those the fixture's
    // devices joined with.
    std::size_t cachedCalls() { return service.server().roomStats("1.0", "room").value().cachedEvents; }
    // Puts `d`'s character at `at`, looking along +x and a little down.
    void standFacingEast(GameDevice& d, glm::vec3 at) {
        d.run([&] {
            PlayerController* me = d.own();
            me->transform().setPosition(at);
            // The yaw goes on the body and the pitch on the camera alone, so the character stays
            // upright while the view tips down by 12 degrees.
            me->transform().setRotation(engine::euler({0.0f, 90.0f, 0.0f}));
            if (me->fpsCamera) me->fpsCamera->transform().setLocalRotation(engine::euler({12.0f, 0.0f, 0.0f}));
        });
        pump(10);
    }
    void attack(GameDevice& d, int frames) {
        // The flag is held for one frame and then released, so a test gets a single attack.
        // `frames` must outlast the swing: at 60 frames a second, 90 frames are 1.5 s, enough for
        // the bat's 1.1 s.
        d.run([] { MobileInput::current().primaryAction = true; });
        pump(1);
        d.run([] { MobileInput::current().primaryAction = false; });
        pump(frames);
    }
    // The world items every zone of `d` shows, by item id.
    static std::vector<std::string> worldItems(GameDevice& d) {
        return d.run([&] {
            std::vector<std::string> ids;
            for (itemScript* item : d.device().world().findObjectsOfType<itemScript>(true)) ids.push_back(item->id);
            // The search order can differ between devices, so the ids are sorted, and expected
            // lists must be written in alphabetical order.
            std::sort(ids.begin(), ids.end());
            return ids;
        });
    }
    // Unlike worldItems this keeps the inventory's own order, so expected lists follow the order
    // in which items were added.
    static std::vector<std::string> carried(GameDevice& d) {
        return d.run([] {
            std::vector<std::string> ids;
            for (const auto& item : InventoryManager::instance->get()->inventoryItems) ids.push_back(item->item->id);
            return ids;
        });
    }
    // The first-person camera of `d`'s character turned to look at the world item with that id.
    void lookAtItem(GameDevice& d, const std::string& id) {
        d.run([&] {
            for (itemScript* item : d.device().world().findObjectsOfType<itemScript>(true)) {
                if (item->id != id) continue;
                engine::Transform& eye = d.own()->fpsCamera->transform();
                // The item must not be at the eye, where there is no direction to normalize, nor
                // straight above or below it, where the up vector gives no sideways axis.
                const glm::vec3 towards = glm::normalize(item->transform().position() - eye.position());
                // This sets the world rotation, which replaces the downward pitch from
                // standFacingEast. The loop goes on after a match, so with several items of that
                // id the last one found decides the view.
                eye.setRotation(glm::quatLookAtLH(towards, glm::vec3(0.0f, 1.0f, 0.0f)));
            }
        });
    }
    void interact(GameDevice& d) {
        d.run([] { MobileInput::current().interact = true; });
        // A pick-up is a round trip: the request goes to the master and the grant comes back
        // before the item is in the inventory. The tests check the result right after this call,
        // so these frames must cover it.
        pump(12);
    }
    // The match is on the name of the sounding object alone, so the list can't tell whose
    // character made the sound. It holds what was played since the backend was last cleared.
    static std::vector<std::string> played(GameDevice& d, const std::string& source) {
        return d.run([&] {
            std::vector<std::string> clips;
            for (const engine::AudioPlay& p : engine::nullAudioBackend()->played())
                if (p.object == source) clips.push_back(p.clip);
            return clips;
        });
    }
};

TEST_F(HandsRoomTest, TheHeldModelIsOnEveryCopyAndALateJoinerSeesTheLatestWithAFlatBuffer) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    const auto bat = carry(a, "baseball_bat");
    const auto knife = carry(a, "kitchen_knife");
    equip(a, bat);
    pump();
    for (GameDevice* d : {&a, &h}) EXPECT_EQ(inHand(*d, a), std::vector<std::string>{"baseball_bat"}) << d->device().name();
    EXPECT_EQ(handsOf(h.copyOf(a.own()))->heldItem, nullptr) << "only the owner knows the instance";

    // The baseline is read after the first equip has gone out, so it already includes the buffered
    // call that later switches have to replace.
    const std::size_t afterOneEquip = cachedCalls();
    for (int i = 0; i < 20; ++i) {
        // Even turns take the knife and odd ones the bat, so the last turn, 19, leaves the bat in
        // hand, as at the baseline. If switches piled up, the count would have grown by at least
        // 20.
        equip(a, i % 2 ? bat : knife);
        pump(2);
    }
    EXPECT_EQ(cachedCalls(), afterOneEquip) << "each switch replaces the earlier calls";
    for (GameDevice* d : {&a, &h}) EXPECT_EQ(inHand(*d, a), std::vector<std::string>{"baseball_bat"}) << d->device().name();

    GameDevice& b = join("bob");
    EXPECT_EQ(inHand(b, a), std::vector<std::string>{"baseball_bat"}) << "the late joiner replays the latest";
    // The name of the body's animator controller shows which animation set the copy uses,
    // something the model in the hand can't prove.
    const auto setOn = [&](GameDevice& d) {
        return d.run([&] {
            auto* body = d.copyOf(a.own())->gameObject().getComponent<engine::Animator>();
            return body->runtimeAnimatorController()->name();
        });
    };
    EXPECT_EQ(setOn(b), "melee_two_handed") << "with the bat's animations";

    a.run([&] { handsOf(a.own())->dequipCurrentItem(); });
    pump();
    // Carol joins after the hand was emptied, so she relies on the buffer alone. If the last equip
    // still stood there with nothing to undo it, she would show the bat while the others show
    // nothing.
    GameDevice& c = join("carol");
    for (GameDevice* d : {&a, &h, &b, &c}) {
        EXPECT_TRUE(inHand(*d, a).empty()) << d->device().name();
        EXPECT_EQ(setOn(*d), "PlayerBody") << d->device().name();
    }
    expectNoErrors();
}

TEST_F(HandsRoomTest, ALootedBatIsPickedUpIntoTheHandDroppedAndPickedUpAgainAndADeathDropsEverything) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    standFacingEast(a, glm::vec3(10.0f, 4.2f, -5.0f));
    // The master lays a bat 1.5 m in front of alice.
    h.run([&] {
        ItemSpawnZone* holding = ItemZonesManager::instance->get()->holdingSpawnZone.get();
        // A failed ASSERT leaves only this lambda; the test itself goes on and then fails at the
        // checks for the bat.
        ASSERT_NE(holding, nullptr);
        holding->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById("baseball_bat")),
                         glm::vec3(11.5f, 4.5f, -5.0f));
    });
    pump();
    lookAtItem(a, "baseball_bat");
    pump(6);
    // The pointer is used again after the death below, so it relies on the fallen character's
    // object still existing then.
    ItemsManager* hands = handsOf(a.own());
    EXPECT_EQ(hands->interactTitle, "Baseball Bat") << "the prompt names what is under the crosshair";
    EXPECT_EQ(a.label("InteractText"), "Baseball Bat");

    interact(a);
    EXPECT_EQ(carried(a), std::vector<std::string>{"baseball_bat"});
    ASSERT_NE(hands->heldItem, nullptr) << "an empty hand takes what was picked up";
    EXPECT_EQ(hands->heldItem->item->id, "baseball_bat");
    for (GameDevice* d : {&h, &a}) {
        EXPECT_TRUE(worldItems(*d).empty()) << d->device().name();
        EXPECT_EQ(inHand(*d, a), std::vector<std::string>{"baseball_bat"}) << d->device().name();
    }
    EXPECT_TRUE(hands->interactTitle.empty()) << "nothing is under the crosshair any more";

    // Dropped: out of the hand and into the world 2 m in front, for everyone; then picked up again.
    a.run([&] { InventoryManager::instance->get()->DropItem(0); });
    pump();
    for (GameDevice* d : {&h, &a}) {
        EXPECT_EQ(worldItems(*d), std::vector<std::string>{"baseball_bat"}) << d->device().name();
        EXPECT_TRUE(inHand(*d, a).empty()) << d->device().name();
    }
    EXPECT_TRUE(carried(a).empty());
    // The dropped bat lies somewhere other than where it was first picked up, so the camera has to
    // be aimed anew before interacting.
    lookAtItem(a, "baseball_bat");
    interact(a);
    EXPECT_EQ(carried(a), std::vector<std::string>{"baseball_bat"});

    // A death empties the hand, takes off the clothing and drops every item.
    carry(a, "apple");
    const auto beanie = carry(a, "beanie");
    a.run([&] { a.own()->gameObject().getComponent<ClothingManager>()->AddClothing(beanie); });
    // Putting the beanie on took it out of the inventory, so the drop at death has to collect worn
    // clothing as well as carried items.
    EXPECT_EQ(carried(a), (std::vector<std::string>{"baseball_bat", "apple"}));
    a.run([&] { a.own()->setHealth(0); });
    pump();
    EXPECT_TRUE(carried(a).empty());
    EXPECT_EQ(hands->heldItem, nullptr);
    for (GameDevice* d : {&h, &a}) {
        // The three items come from three places: the bat was in the hand, the apple only carried
        // and the beanie worn. The exact list also fails if the bat is dropped twice, once from
        // the hand and once from the inventory.
        EXPECT_EQ(worldItems(*d), (std::vector<std::string>{"apple", "baseball_bat", "beanie"})) << d->device().name();
        EXPECT_TRUE(inHand(*d, a).empty()) << d->device().name();
    }
    ClothingManager* clothing = a.run([&] { return a.own()->gameObject().getComponent<ClothingManager>(); });
    for (const auto& worn : clothing->wornItems) EXPECT_EQ(worn, nullptr);
    expectNoErrors();
}

TEST_F(HandsRoomTest, ABatSwungAtAZombieHitsItOnEveryDeviceAndAFistHitsAnotherPlayer) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    spawn(b);
    engine::GameObject* made = h.run([&] {
        return ZombieZonesManager::instance->get()->zoneAt(0)->createZombie(0, glm::vec3(14.0f, 4.0f, -5.0f));
    });
    ASSERT_NE(made, nullptr);
    // The object pointer belongs to the host's world; the view id is what finds the same zombie on
    // the other devices.
    const std::int32_t zombieView = h.run([&] { return made->getComponent<net::NetworkView>()->viewId(); });
    pump();
    // Bob stands well away, behind alice.
    standFacingEast(b, glm::vec3(4.0f, 4.2f, -5.0f));
    // Alice ends 1.8 m from the zombie at x 14 and looks towards it, with bob 8.2 m behind her.
    standFacingEast(a, glm::vec3(12.2f, 4.2f, -5.0f));
    equip(a, carry(a, "baseball_bat"));  // damage 35, blunt, hit 0.55 s into a 1.1 s swing
    pump();
    // Clearing after the equip and its pump leaves only sounds of the swing in the lists compared
    // below.
    for (GameDevice* d : {&h, &b}) d->run([] { engine::nullAudioBackend()->clear(); });
    attack(a, 90);

    for (GameDevice* d : {&h, &a, &b}) {
        auto* z = d->run([&]() -> ZombieController* {
            net::NetworkView* view = net::Client::current().view(zombieView);
            return view ? view->gameObject().getComponent<ZombieController>() : nullptr;
        });
        ASSERT_NE(z, nullptr) << d->device().name();
        // One hit of 35 taken from 100 leaves 65. A device that applied the hit twice would show
        // 30.
        EXPECT_FLOAT_EQ(z->health, 65.0f) << d->device().name();
    }
    // Every device hears the hit from alice's hands.
    for (GameDevice* d : {&h, &b}) EXPECT_EQ(played(*d, "HandsAudio"), std::vector<std::string>{"punch_1"}) << d->device().name();

    // Alice puts the bat away, turns round and punches bob.
    a.run([&] { handsOf(a.own())->dequipCurrentItem(); });
    // She is moved past bob and still faces +x: from x 2.8 he stands 1.2 m in front of her at x 4.
    standFacingEast(a, glm::vec3(2.8f, 4.2f, -5.0f));
    attack(a, 60);
    EXPECT_EQ(b.own()->health, 85) << "a punch of 15 without armour";
    expectNoErrors();
}

TEST_F(HandsRoomTest, CallsAboutAHandFromAnyoneButItsOwnerAreRefused) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    GameDevice& b = join("bob");
    spawn(a);
    equip(a, carry(a, "baseball_bat"));
    pump();
    const std::int32_t aliceView = a.own()->pv->viewId();
    // Emptying the logs first means that the refusals found later can only come from bob's calls.
    h.takeErrors();
    a.takeErrors();

    b.run([&] {
        net::NetworkView* view = net::Client::current().view(aliceView);
        view->rpc("itemDequipRequest", net::RpcTarget::All);
        view->rpc("hitEnemyEffects", net::RpcTarget::All, {engine::Value(glm::vec3(1.0f, 2.0f, 3.0f))});
        // This call's refusal is not looked for in the logs below; the unchanged bat is its proof,
        // since an accepted call would show the axe.
        view->rpc("itemEquipRequest", net::RpcTarget::Others, {engine::Value(std::string("fire_axe"))});
    });
    pump();
    for (GameDevice* d : {&h, &a}) {
        EXPECT_EQ(inHand(*d, a), std::vector<std::string>{"baseball_bat"}) << d->device().name();
        const std::vector<std::string> refused = d->takeErrors();
        for (const char* call : {"itemDequipRequest", "hitEnemyEffects"})
            EXPECT_TRUE(anyContains(refused, std::string("Refused \"") + call + "\"")) << d->device().name() << " " << call;
    }
    EXPECT_TRUE(played(h, "HandsAudio").empty()) << "no hit sound from a forged effect";

    // The owner's own client naming no item, or one that is never held, changes nothing either.
    for (const char* id : {"no_such_item", "beanie"}) {
        a.run([&] {
            net::Client::current().view(aliceView)->rpc("itemEquipRequest", net::RpcTarget::Others,
                                                        {engine::Value(std::string(id))});
        });
        pump();
        EXPECT_EQ(inHand(h, a), std::vector<std::string>{"baseball_bat"}) << id;
        // takeErrors also empties the log, so the second id can't be matched by a message from the
        // first pass.
        EXPECT_TRUE(anyContains(h.takeErrors(), id)) << "logged: " << id;
    }
}

// A client that floods its own character's equip calls and hit effects makes the other devices
// build models and play effects only for a burst of them; the rest are dropped.
TEST_F(HandsRoomTest, AnOwnersFloodOfEquipCallsAndHitEffectsCostsTheOthersOnlyABurst) {
    GameDevice& h = host();
    GameDevice& a = join("alice");
    spawn(a);
    pump();
    const std::int32_t aliceView = a.own()->pv->viewId();
    // The count is taken before the flood and subtracted at the end, so sounds from spawning don't
    // add to the 60.
    const std::size_t soundsBefore = played(h, "HandsAudio").size();
    a.run([&] {
        net::NetworkView* view = net::Client::current().view(aliceView);
        // The first 40 name the knife, all later ones the axe.
        for (int i = 0; i < 300; ++i)
            view->rpc("itemEquipRequest", net::RpcTarget::Others,
                      {engine::Value(std::string(i < 40 ? "kitchen_knife" : "fire_axe"))});
        // These follow 300 equip calls, yet 60 are still admitted, so the equip flood doesn't use
        // up the allowance for effects.
        for (int i = 0; i < 300; ++i)
            view->rpc("hitEnemyEffects", net::RpcTarget::Others, {engine::Value(glm::vec3(1.0f, 2.0f, 3.0f))});
    });
    pump();
    EXPECT_TRUE(a.client().inRoom());
    // The knife stays only if no call from the 41st on is admitted, which bounds the equip burst
    // at 40. A single later one getting through would put the axe in the hand.
    EXPECT_EQ(inHand(h, a), std::vector<std::string>{"kitchen_knife"}) << "the calls past the burst are dropped";
    EXPECT_EQ(played(h, "HandsAudio").size() - soundsBefore, 60u) << "one hit sound per admitted effect";
}

}  // namespace
}  // namespace game_test
