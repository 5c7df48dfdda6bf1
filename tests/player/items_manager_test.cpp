// The item in hand on one device: equipping and putting away, the saved held item, punches and
// swings with their timing and stun flag, consuming, and what the hit test finds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/damageable.h"
#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "engine/animation/animator.h"
#include "engine/audio/audio.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/transform.h"
#include "player/animation_manager.h"
#include "player/clothing.h"
#include "player/inventory.h"
#include "player/items_manager.h"
#include "player/mobile_input.h"
#include "player/perspective.h"
#include "player/surfaces_manager.h"
#include "world/destructible_prop.h"
#include "world/effects.h"
#include "world/item_zones.h"
#include "player/player_fixture.h"

namespace game_test {
namespace {

// Something that takes damage and writes down every hit.
class HitRecorder : public engine::Component, public IDamageable {
public:
    std::vector<std::pair<int, bool>> hits;  // amount, flag
    // The amount is widened from a byte to int, so a recorded hit compares directly with pairs
    // such as make_pair(15, false).
    void takeDamage(std::uint8_t amount, bool flag) override { hits.emplace_back(amount, flag); }
};

// Fixture for one character's hands. World access goes through run(), and simulated time passes
// only in frames(). A step whose effect comes with the next frame, such as a model leaving the
// hand, therefore needs a frame before its result is read.
class Hands : public SoloTest {
protected:
    // The three pointers are looked up once and own nothing. They point at components of the
    // running device and must not be used after the character is destroyed.
    Hands() {
        run([&] {
            inv = InventoryManager::instance->get();
            hands = player->gameObject().getComponent<ItemsManager>();
            body = player->gameObject().getComponent<engine::Animator>();
        });
    }

    // Ids in inventory order. A held item stays listed here, while worn clothing does not.
    std::vector<std::string> carried() {
        std::vector<std::string> ids;
        for (const auto& item : inv->inventoryItems) ids.push_back(item->item->id);
        return ids;
    }
    // Returns the very instance that went into the inventory, so tests can compare heldItem and
    // wornItems with it by identity. The check inside names the id when the inventory refuses the
    // item, for example because it is full.
    std::shared_ptr<ItemInstance> carry(const std::string& id) {
        return run([&] {
            auto item = itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id));
            EXPECT_TRUE(inv->addItem(item)) << id;
            return item;
        });
    }
    // The same for a definition built in the test, which has no entry in the items database.
    std::shared_ptr<ItemInstance> carry(std::shared_ptr<const Item> definition) {
        return run([&] {
            auto item = itemsDatabase::ConstructItemInstance(std::move(definition));
            EXPECT_TRUE(inv->addItem(item));
            return item;
        });
    }
    // Goes through the inventory, as opposed to calling hands->equipItem directly. The frame
    // afterwards lets the previous model disappear, so inHand() sees the new one alone.
    void equip(const std::shared_ptr<ItemInstance>& item) {
        run([&] { inv->equipItem(item); });
        frames(1);
    }
    // Writes the flag itself instead of going through SetButton, so an open screen cannot block
    // it. It stays down until the test lets go or the game clears it, as using a consumable does.
    void hold(bool down) {
        run([&] { MobileInput::current().primaryAction = down; });
    }
    // The models in the hand (read after a frame, when put-away models are gone).
    std::vector<std::string> inHand() {
        // Tests compare the whole list, so a model left over from an earlier item shows up as an
        // extra entry.
        return run([&] {
            std::vector<std::string> names;
            for (engine::Transform* child : hands->itemParent->children()) names.push_back(child->gameObject().name());
            return names;
        });
    }
    // A box that takes damage, `distance` metres in front of the first-person camera, on the root of
    // an object tagged `tag`.
    HitRecorder& target(const std::string& tag, float distance = 1.5f) {
        // The recorder belongs to the created object, so the reference dies with it. box() calls
        // run() again from inside this run(), so nested calls must keep working.
        return run([&]() -> HitRecorder& { return box(tag, distance).addComponent<HitRecorder>(); });
    }
    // The same box without anything that takes damage.
    engine::GameObject& box(const std::string& tag, float distance = 1.5f) {
        return run([&]() -> engine::GameObject& {
            engine::Transform& eye = *hands->cameraTransform;
            engine::GameObject& thing = game.device().world().createObject("Target");
            thing.setTag(tag);
            // Placed along the view and turned with the eye, so the box's thin 0.2 side lies along
            // the ray and its broad face meets it, whichever way the character looks.
            thing.transform().setPosition(eye.position() + eye.forward() * distance);
            thing.transform().setRotation(eye.rotation());
            thing.addComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(0.6f, 0.6f, 0.2f));
            // Tests may cast a ray at the box without a frame in between, so the physics has to
            // learn the new pose right now.
            engine::physics().syncTransforms();
            return thing;
        });
    }
    // Clips started by the named object, in playing order, since the backend was last cleared.
    // Tests that expect an exact list clear it first or count on everything played so far.
    std::vector<std::string> played(const std::string& source) {
        return run([&] {
            std::vector<std::string> clips;
            for (const engine::AudioPlay& p : engine::nullAudioBackend()->played())
                if (p.object == source) clips.push_back(p.clip);
            return clips;
        });
    }
    // All times are in seconds. useAnimTime is how long the swing lasts; with shared animations
    // the clip of defaultAnimTime is sped up to fit it, and hitAnimTime shrinks by the same
    // factor. The model is borrowed from the bat, and every weapon made here has the same id, so
    // tell them apart by instance.
    static std::shared_ptr<MeleeItem> melee(float useAnimTime, float defaultAnimTime, float hitAnimTime, bool shares,
                                            MeleeType type = MeleeType::blunt, int damage = 40) {
        auto m = std::make_shared<MeleeItem>();
        m->id = "test_melee";
        m->go = "baseball_bat";
        m->useAnimTime = useAnimTime;
        m->defaultAnimTime = defaultAnimTime;
        m->hitAnimTime = hitAnimTime;
        m->sharesAnimations = shares;
        m->type = type;
        m->damage = damage;
        return m;
    }

    InventoryManager* inv = nullptr;
    ItemsManager* hands = nullptr;
    engine::Animator* body = nullptr;
};

// Follows the hand from bat to knife to nothing. After each step three things must agree: the held
// instance, the models under the hand and the body's animation set.
TEST_F(Hands, EquippingHoldsOneModelWithItsSetAndEveryEquipPassesThroughTheEmptyHand) {
    ASSERT_NE(hands, nullptr);
    const auto bat = carry("baseball_bat");
    const auto knife = carry("kitchen_knife");
    equip(bat);
    EXPECT_EQ(hands->heldItem, bat);
    EXPECT_EQ(inHand(), std::vector<std::string>{"baseball_bat"});
    EXPECT_TRUE(body->getBool("HasItem"));
    EXPECT_EQ(body->runtimeAnimatorController()->name(), "melee_two_handed");

    // The pose survives the swap of animation sets.
    run([&] { body->setInteger("Pose", 2); });
    equip(knife);
    EXPECT_EQ(hands->heldItem, knife);
    EXPECT_EQ(inHand(), std::vector<std::string>{"kitchen_knife"}) << "the old model left the hand";
    EXPECT_EQ(body->runtimeAnimatorController()->name(), "melee_one_handed");
    // A value other than zero is needed here, because a zero would look just like an integer reset
    // by the new animation set.
    EXPECT_EQ(body->getInteger("Pose"), 2);

    // Without an item the body goes back to its own set, PlayerBody, and HasItem drops with it.
    run([&] { hands->dequipCurrentItem(); });
    frames(1);
    EXPECT_EQ(hands->heldItem, nullptr);
    EXPECT_TRUE(inHand().empty());
    EXPECT_FALSE(body->getBool("HasItem"));
    EXPECT_EQ(body->runtimeAnimatorController()->name(), "PlayerBody");
    EXPECT_TRUE(game.takeErrors().empty());
}

// Three ways to ask for an item that cannot be held. In all of them the bat is put away first and
// does not come back; only the null item is also logged as an error.
TEST_F(Hands, UnequippableClothingAndLostItemsLeaveTheHandEmpty) {
    const auto bat = carry("baseball_bat");
    const auto cap = carry("beanie");
    auto unequippable = std::make_shared<MaterialItem>();
    unequippable->id = "test_heavy";
    unequippable->go = "rope";
    unequippable->unequippable = true;
    const auto heavy = carry(unequippable);

    struct Case {
        const char* what;
        std::shared_ptr<ItemInstance> item;
        bool logged;
    } cases[] = {{"unequippable", heavy, false}, {"clothing", cap, false}, {"lost", nullptr, true}};
    for (const Case& c : cases) {
        // Each case starts with the bat in hand, so the empty hand found afterwards is the work of
        // that case and not left from the one before.
        equip(bat);
        ASSERT_EQ(hands->heldItem, bat) << c.what;
        // Called on the hands directly, so the null item reaches the method under test without
        // passing through the inventory.
        run([&] { hands->equipItem(c.item); });
        frames(1);
        EXPECT_EQ(hands->heldItem, nullptr) << c.what;
        EXPECT_TRUE(inHand().empty()) << c.what;
        // Taking the errors also empties the list, so each case counts only its own.
        EXPECT_EQ(game.takeErrors().size(), c.logged ? 1u : 0u) << c.what;
    }
    // The cap is worn instead, and out of the inventory.
    ClothingManager* clothing = run([&] { return player->gameObject().getComponent<ClothingManager>(); });
    // wornItems has one slot per clothing type, indexed by the enum's value. The cap was put on in
    // the second case and has to survive the third, which touches only the hand.
    EXPECT_EQ(clothing->wornItems[static_cast<std::size_t>(ClothingType::head)], cap);
    EXPECT_EQ(std::count(inv->inventoryItems.begin(), inv->inventoryItems.end(), cap), 0);
}

// Picking up first puts the item into the inventory, then equips it if its place is free: the hand
// for the bat, the head slot for the beanie. An occupied place is never swapped.
TEST_F(Hands, APickUpFillsAnEmptyHandOrAFreeClothingSlotAndOtherwiseOnlyTheInventory) {
    // Lays an item in the world and picks it up; the grant arrives a frame later.
    const auto pickUp = [&](const std::string& id) {
        run([&] {
            ItemSpawnZone* holding = ItemZonesManager::instance->get()->holdingSpawnZone.get();
            // A failed ASSERT leaves only this lambda. The rest of the test goes on and fails at
            // its own checks.
            ASSERT_NE(holding, nullptr);
            holding->addItem(itemsDatabase::ConstructItemInstance(itemsDatabase::getItemById(id)), player->transform().position());
            // Picks up every world item with this id, so the test must not leave another one of
            // the same id lying about.
            for (itemScript* world : game.device().world().findObjectsOfType<itemScript>())
                if (world->id == id) hands->pickUpItem(*world);
        });
        frames(3);
    };
    ClothingManager* clothing = run([&] { return player->gameObject().getComponent<ClothingManager>(); });
    // A reference to the slot, not a copy, so it shows what is worn after each later pick-up.
    auto& head = clothing->wornItems[static_cast<std::size_t>(ClothingType::head)];

    pickUp("beanie");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->item->id, "beanie") << "worn into the free slot";
    EXPECT_TRUE(carried().empty());
    pickUp("beanie");
    EXPECT_EQ(carried(), std::vector<std::string>{"beanie"}) << "the slot was taken: it stays in the inventory";
    pickUp("baseball_bat");
    ASSERT_NE(hands->heldItem, nullptr);
    EXPECT_EQ(hands->heldItem->item->id, "baseball_bat");
    pickUp("kitchen_knife");
    EXPECT_EQ(hands->heldItem->item->id, "baseball_bat") << "the hand keeps what it holds";
    // The first beanie is missing because it is worn. The bat is listed although it is in the
    // hand, since holding an item does not take it out of the inventory.
    EXPECT_EQ(carried(), (std::vector<std::string>{"beanie", "baseball_bat", "kitchen_knife"}));
    EXPECT_TRUE(game.takeErrors().empty());
}

// Clothing taken off normally needs an inventory slot again. With none free it must end up on the
// ground, neither lost nor squeezed in as an eleventh item.
TEST_F(Hands, WornClothingTakenOffWithAFullInventoryLandsInTheWorld) {
    const auto beanie = carry("beanie");
    equip(beanie);  // worn, and out of the inventory
    // Ten apples fit only because the worn beanie takes up no slot. If it still did, the last
    // carry would fail.
    for (int i = 0; i < 10; ++i) carry("apple");
    ASSERT_TRUE(inv->full());
    ClothingManager* clothing = run([&] { return player->gameObject().getComponent<ClothingManager>(); });
    run([&] { clothing->RemoveAllClothing(); });
    frames(2);
    EXPECT_EQ(clothing->wornItems[static_cast<std::size_t>(ClothingType::head)], nullptr);
    EXPECT_EQ(std::count(inv->inventoryItems.begin(), inv->inventoryItems.end(), beanie), 0);
    const std::vector<std::string> lying = run([&] {
        std::vector<std::string> ids;
        for (itemScript* world : game.device().world().findObjectsOfType<itemScript>()) ids.push_back(world->id);
        return ids;
    });
    // The list covers the whole world, so a beanie dropped twice would fail here as well as one
    // not dropped.
    EXPECT_EQ(lying, std::vector<std::string>{"beanie"});
    EXPECT_TRUE(game.takeErrors().empty());
}

// The index is worked out afresh at every save, because removing an earlier item shifts the ones
// behind it. An empty hand is saved as -1.
TEST_F(Hands, TheHeldItemIsSavedAsItsInventoryIndex) {
    // The apple goes in first so that the bat sits at index 1; at 0 the later shift could not be
    // seen.
    carry("apple");
    const auto bat = carry("baseball_bat");
    const auto savedIndex = [&] {
        return run([&] {
            hands->saveEquippedItem();
            return PlayerProfile::current().equippedItem;
        });
    };
    EXPECT_EQ(savedIndex(), -1);
    equip(bat);
    EXPECT_EQ(savedIndex(), 1);
    run([&] { inv->removeItem(inv->inventoryItems[0]); });  // the apple goes; the bat moves up
    EXPECT_EQ(savedIndex(), 0);
}

// One press held down keeps punching, and PunchIndex steps through three variants before starting
// over.
TEST_F(Hands, HoldingTheButtonWithAnEmptyHandPunchesOnCyclingTheVariants) {
    HitRecorder& zombie = target("NPC");
    std::vector<int> variants;
    hold(true);
    // Only what the animator records from here on counts, so the first PunchIndex found belongs to
    // the first punch of this hold.
    run([&] { body->clearHistory(); });
    frames(60 * 3);  // three seconds: five punches of 0.6 s
    hold(false);
    for (const engine::AnimatorRecord& r : body->history())
        if (r.kind == engine::AnimatorRecord::Kind::SetInt && r.name == "PunchIndex") variants.push_back(r.value.get<std::int32_t>());
    // Four are asked for out of about five, which leaves room for frame rounding. The check must
    // also stop the test here, since begin() + 4 would run past the end of a shorter list.
    ASSERT_GE(variants.size(), 4u);
    EXPECT_EQ(std::vector<int>(variants.begin(), variants.begin() + 4), (std::vector<int>{0, 1, 2, 0}));
    ASSERT_GE(zombie.hits.size(), 4u);
    EXPECT_EQ(zombie.hits[0], std::make_pair(15, false)) << "a punch never stuns";
    EXPECT_TRUE(run([] { return MobileInput::current().primaryAction; }) == false);
}

TEST_F(Hands, ASwingHitsAtItsScaledMomentAndOnlyBluntWeaponsStun) {
    // Shared animations of 1 s played in 0.5 s: speed 2, the hit at 0.4 / 2 = 0.2 s.
    HitRecorder& zombie = target("NPC");
    equip(carry(melee(0.5f, 1.0f, 0.4f, true)));
    hold(true);
    // Frames of 0.05 s make the sum plain: this one starts the swing, three more reach 0.15 s and
    // the fourth reaches the hit at 0.2 s.
    frames(1, 0.05f);  // the swing starts
    // Released at once, so that no second swing follows and the single recorded hit is
    // unambiguous. The swing under way still runs to its end.
    hold(false);
    EXPECT_FLOAT_EQ(body->getFloat("UseSpeed"), 2.0f);
    EXPECT_TRUE(body->getBool("Use"));
    frames(3, 0.05f);
    EXPECT_TRUE(zombie.hits.empty()) << "0.15 s into the swing";
    frames(1, 0.05f);
    ASSERT_EQ(zombie.hits.size(), 1u) << "0.2 s into the swing";
    EXPECT_EQ(zombie.hits[0], std::make_pair(40, true));
    // Half a second more brings the swing to 0.7 s, past its length of 0.5 s.
    frames(10, 0.05f);
    EXPECT_FALSE(hands->isAttacking);

    // The stun flag depends on the weapon's type alone: of the three, only blunt sets it.
    const struct {
        MeleeType type;
        bool stuns;
    } kinds[] = {{MeleeType::sharp, false}, {MeleeType::weak, false}, {MeleeType::blunt, true}};
    for (const auto& k : kinds) {
        zombie.hits.clear();
        // Here the animation is not shared. The ten frames below cover 0.5 s, more than the 0.3 s
        // swing. A damage of 300 does not fit the byte that takeDamage accepts: it has to stop at
        // 255, where plain truncation would give 44.
        equip(carry(melee(0.3f, 1.0f, 0.1f, false, k.type, 300)));
        hold(true);
        frames(1, 0.05f);
        hold(false);
        frames(10, 0.05f);
        ASSERT_EQ(zombie.hits.size(), 1u);
        EXPECT_EQ(zombie.hits[0], std::make_pair(255, k.stuns)) << "damage is kept within a byte";
    }
}

// With all times zero the animation speed would be 0 / 0. The swing must still start, hit exactly
// once and end, or the character would stay stuck in isAttacking.
TEST_F(Hands, SwingsWithZeroTimesEndAndNothingDividesByZero) {
    HitRecorder& zombie = target("NPC");
    run([&] {
        // An empty sound list and an interval of zero are two more values that could end up as a
        // divisor, so they are tried in the same swing.
        hands->punchSfx.clear();
        hands->interactCheckInterval = 0;
    });
    equip(carry(melee(0.0f, 0.0f, 0.0f, true)));
    hold(true);
    frames(1);
    hold(false);
    frames(5);
    EXPECT_FALSE(hands->isAttacking) << "the swing ended";
    EXPECT_EQ(zombie.hits.size(), 1u);
    EXPECT_TRUE(game.takeErrors().empty());
}

// The stats change only when the use has run its full time. Leaving the hand before that cancels
// it, and the item stays whole.
TEST_F(Hands, ConsumingChangesTheStatsOnceAndAnInterruptedUseKeepsTheItem) {
    run([&] {
        // All three start at 50, far enough from either end that no gain is cut off by a limit.
        player->setHealth(50);
        player->SetHunger(50.0f);
        player->SetThirst(50.0f);
    });
    const auto apple = carry("apple");     // food 10, water 5, 1.5 s
    const auto bandage = carry("bandage");  // health 20, 3 s
    equip(apple);
    hold(true);
    frames(1);
    // The test never lets go of the button itself; the use clears the flag. Otherwise a held press
    // would go on to the next item.
    EXPECT_FALSE(run([] { return MobileInput::current().primaryAction; })) << "one press, one use";
    frames(60 * 2);
    // The apple takes 1.5 s, so two seconds see it eaten: 50 + 10 and 50 + 5, with a tolerance for
    // what hunger and thirst lose meanwhile.
    EXPECT_NEAR(player->hunger, 60.0f, 0.1f) << "less what two seconds drained";
    EXPECT_NEAR(player->thirst, 55.0f, 0.1f);
    EXPECT_EQ(std::count(inv->inventoryItems.begin(), inv->inventoryItems.end(), apple), 0) << "eaten";
    EXPECT_EQ(hands->heldItem, nullptr);
    EXPECT_FALSE(hands->isAttacking);

    // Swapped away halfway: nothing happens and the bandage stays.
    const auto bat = carry("baseball_bat");
    equip(bandage);
    hold(true);
    // One second into a use of three. The four seconds with the bat then go well past the moment
    // the bandage would have healed, so a use that was not cancelled would show in the health.
    frames(60);
    equip(bat);
    frames(60 * 4);
    EXPECT_EQ(player->health, 50);
    EXPECT_EQ(std::count(inv->inventoryItems.begin(), inv->inventoryItems.end(), bandage), 1);

    // The same bandage again, this time for four seconds without a swap: 50 + 20 = 70, and only
    // now is it used up.
    equip(bandage);
    hold(true);
    frames(60 * 4);
    EXPECT_EQ(player->health, 70);
    EXPECT_EQ(std::count(inv->inventoryItems.begin(), inv->inventoryItems.end(), bandage), 0);
}

// What the ray meets decides the outcome: nothing gives the air swing, a surface its own sound and
// effect, and an "NPC" tag counts as an enemy only if something there takes damage.
TEST_F(Hands, TheHitTestTellsBodiesPropsAndAirApartAndSkipsWhatTakesNoDamage) {
    run([] { engine::nullAudioBackend()->clear(); });
    hold(true);
    frames(1);  // one punch into the air
    hold(false);
    frames(60);
    EXPECT_EQ(played("HandsAudio"), std::vector<std::string>{"swing_air"});

    // A metal thing that takes damage itself: hit without the stun flag, with the metal sound and
    // a metal effect switched on at the hit point.
    HitRecorder& wall = target("Metal");
    run([] { engine::nullAudioBackend()->clear(); });
    // Calls the hit test directly with damage 30, a reach of 3 m and the stun flag set, so no
    // swing timing is involved. The flag must arrive as false, since surfaces are never stunned.
    run([&] { hands->checkForEnemies(30, 3, true); });
    EXPECT_EQ(wall.hits, (std::vector<std::pair<int, bool>>{{30, false}}));
    EXPECT_EQ(played("HandsAudio"), std::vector<std::string>{"metal_impact"});
    const int shown = run([&] {
        int on = 0;
        // Effects come from a pool and are switched on, not created. So the test counts active
        // ones, and only within half a metre of the wall, to see that the effect was also moved
        // there.
        for (const auto& effect : ParticleManager::instance->get()->metalHit.particlePool)
            if (effect && effect->activeSelf() &&
                glm::distance(effect->transform().position(), wall.transform().position()) < 0.5f)
                ++on;
        return on;
    });
    EXPECT_EQ(shown, 1);

    // An "NPC" without anything that takes damage is no enemy: no hit sound, no effect, no error.
    run([] { engine::nullAudioBackend()->clear(); });
    // The wall stands exactly where the next box goes and would be hit in its place. The frame
    // lets the removal take effect.
    run([&] { game.device().world().destroy(wall.gameObject()); });
    frames(1);
    box("NPC");
    run([&] { hands->checkForEnemies(30, 3, false); });
    EXPECT_TRUE(played("HandsAudio").empty());
    EXPECT_TRUE(game.takeErrors().empty());

    // A hit effect at a point that is not finite is refused.
    run([&] {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Sent as the network call that also runs on this device, because the position arrives as
        // data from a caller. It must be refused with one logged error, before any sound or
        // effect.
        hands->netView->rpc("hitEnemyEffects", net::RpcTarget::All, {engine::Value(glm::vec3(nan, 0.0f, 0.0f))});
    });
    EXPECT_TRUE(played("HandsAudio").empty());
    EXPECT_EQ(game.takeErrors().size(), 1u);
}

// The prop handles its own break, so the hands add neither a surface sound nor the air swing.
TEST_F(Hands, APunchBreaksAPropWithoutASurfaceEffect) {
    engine::GameObject& piece = box("Destructible");
    DestructibleProp* prop = run([&] {
        engine::GameObject& root = game.device().world().createObject("Crate");
        root.transform().setPosition(piece.transform().position());
        // The collider and tag sit on the piece while DestructibleProp is on the root above it, so
        // the hit has to find its way from the one to the other.
        piece.transform().setParent(&root.transform());
        auto* p = &root.addComponent<DestructibleProp>();
        p->gfx = &piece;
        p->destroyTime = 100.0f;  // the broken prop stays to be looked at
        return p;
    });
    run([] { engine::nullAudioBackend()->clear(); });
    hold(true);
    frames(1);
    hold(false);
    // 40 frames are about 0.67 s, enough for one whole punch of 0.6 s.
    frames(40);
    EXPECT_TRUE(prop->broken());
    EXPECT_TRUE(played("HandsAudio").empty()) << "the prop shows its own break";

    // A piece tagged breakable whose root has no prop: nothing happens.
    box("Destructible", 1.0f);
    // The new piece stands at 1 m, in front of the first one at 1.5 m, so the ray meets it first.
    run([&] { hands->checkForEnemies(15, 3, false); });
    EXPECT_TRUE(played("HandsAudio").empty());
    EXPECT_TRUE(game.takeErrors().empty());
}

// Blood and sound are independent: the effect needs a free pooled object, the sound does not.
TEST_F(Hands, HitEffectsShowBloodFromThePoolAndAnEmptyPoolShowsNone) {
    const auto blood = [&] {
        return run([&] {
            int on = 0;
            for (const auto& effect : ParticleManager::instance->get()->bloodPool.particlePool)
                if (effect && effect->activeSelf()) ++on;
            return on;
        });
    };
    const glm::vec3 point = run([&] { return player->transform().position() + glm::vec3(1.0f, 1.5f, 0.0f); });
    run([&] { hands->netView->rpc("hitEnemyEffects", net::RpcTarget::All, {engine::Value(point)}); });
    EXPECT_EQ(blood(), 1);
    // The backend is not cleared in between, so the later list holds both sounds and shows that
    // the punch clips are played in turn.
    EXPECT_EQ(played("HandsAudio"), std::vector<std::string>{"punch_1"});

    run([&] {
        ParticleManager::instance->get()->bloodPool.particlePool.clear();
        hands->netView->rpc("hitEnemyEffects", net::RpcTarget::All, {engine::Value(point)});
    });
    EXPECT_EQ(played("HandsAudio"), (std::vector<std::string>{"punch_1", "punch_2"})) << "the sound still plays";
    EXPECT_TRUE(game.takeErrors().empty());
}

// Interaction is checked at intervals, not in every frame, and a check uses up the press whether
// or not it found something. Six frames are enough to include one.
TEST_F(Hands, TheInteractPressIsForgottenAtTheNextCheckAndNoCheckRunsWhileAScreenIsOpen) {
    const auto pressed = [&] { return run([] { return MobileInput::current().interact; }); };
    run([] { MobileInput::current().interact = true; });
    frames(6);
    EXPECT_FALSE(pressed()) << "nothing under the crosshair, and the press is gone";

    run([] { InventoryManager::instance->get()->toggleInventory(); });
    // Set directly, because SetButton would refuse a press while the screen is open.
    run([] { MobileInput::current().interact = true; });
    frames(6);
    EXPECT_TRUE(pressed()) << "the inventory screen is open: no check ran";
    run([] { InventoryManager::instance->get()->toggleInventory(); });
    frames(6);
    // Closing the screen does not clear the waiting press; the first check afterwards does.
    EXPECT_FALSE(pressed());
}

// Tags are matched by exact spelling: "metal" in lower case gets the general "impact", just like
// "Untagged". Even that fallback comes with an effect.
TEST_F(Hands, SurfacesGiveTheSoundAndEffectOfTheirExactTag) {
    const struct {
        const char* tag;
        const char* clip;
    } cases[] = {{"Wood", "wood_impact"},   {"Tree", "wood_impact"},   {"Ground", "dirt_impact"},
                 {"Stone", "rock_impact"},  {"Metal", "metal_impact"}, {"WaterContainer", "water_impact"},
                 {"metal", "impact"},       {"Untagged", "impact"}};
    run([&] {
        const SurfacesManager& surfaces = *SurfacesManager::instance->get();
        engine::GameObject& thing = game.device().world().createObject("Thing");
        for (const auto& c : cases) {
            thing.setTag(c.tag);
            // A fresh clip per case, so one left from the previous tag cannot pass for this one.
            SurfacesManager::Clip clip;
            engine::GameObject* effect = surfaces.GetTagEffects(thing, clip);
            ASSERT_TRUE(clip) << c.tag;
            EXPECT_EQ(clip->name, c.clip) << c.tag;
            EXPECT_NE(effect, nullptr) << c.tag;
        }
    });
}

// The reach is counted from where the ray starts, not from the camera. The start is 0.5 m behind
// the eyes and the target 1 m in front, so about 1.5 m of the 3 m is used. From the camera it
// would be about 3.5 m and the target out of reach.
TEST_F(Hands, InThirdPersonTheRayStartsBeforeTheThirdPersonCameraAndPassesTheOwnBody) {
    HitRecorder& zombie = target("NPC", 1.0f);
    run([&] {
        *PerspectiveManager::perspective = PerspectiveManager::kThirdPerson;
        // The third-person camera 2.5 m behind the eyes: its ray starts half a metre behind them,
        // outside the own body, and must pass through it.
        engine::Transform& eye = *hands->cameraTransform;
        player->tpsCamera->transform().setPosition(eye.position() - eye.forward() * 2.5f);
        player->tpsCamera->transform().setRotation(eye.rotation());
        engine::physics().syncTransforms();
        // Any direction given is replaced by the camera's.
        hands->checkForEnemies(20, 3, false, glm::vec3(0.0f, -100.0f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f));
    });
    EXPECT_EQ(zombie.hits, (std::vector<std::pair<int, bool>>{{20, false}}));
    EXPECT_EQ(player->health, 100) << "the own body is never hit";
}

}  // namespace
}  // namespace game_test
