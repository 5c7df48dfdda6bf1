// ItemsManager: what a player holds in hand and does with it — the interaction ray, picking up,
// equipping, putting away and dropping items, the held model on every copy of the character, the
// clean-up at death; and the use of the held item: punches, melee swings, consuming, and the hit
// test that fists, melee weapons and guns share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/items/item.h"
#include "data/items/item_holder.h"
#include "data/items/item_instance.h"
#include "engine/audio/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "net/network_view.h"
#include "net/senders.h"

namespace engine {
class Transform;
struct RaycastHit;
}  // namespace engine

class AnimationManager;
class ClothingManager;
class GunsManager;
class IDamageable;
class PlayerCanvas;
class PlayerController;
class itemScript;

using EquipHandler = engine::Event<std::shared_ptr<ItemInstance>, engine::GameObject*>;
using DequipHandler = engine::Event<>;
using WearHandler = engine::Event<std::shared_ptr<ItemInstance>>;
using ConsumedHandler = engine::Event<const ConsumableItem&>;

// On the player object of every copy. The own copy (whose view this device owns) runs input,
// interaction, pick-up, equipping, use and saving; the other copies only replay the equip calls, so
// every player sees the model in each other player's hand.
//
// Calls, on the character's network view:
//   "itemEquipRequest" (string Item.id)  others, kept  the copies load the item's animation set and
//                                                      put its model in the hand
//   "itemDequipRequest" ()               all, kept     every copy stops the use routines and empties
//                                                      the hand; the sender's own copy at once
//   "hitEnemyEffects" (vec3 point)       all           the next punch sound and a blood effect at the
//                                                      point, turned towards the attacker
// Only the character's owner may send them. Each kept call replaces its sender's earlier one in the
// room's buffer, so a player who joins later replays the latest dequip and equip in the order they
// were sent and sees what is in the hand now, however often the item was switched.
//
// The hand is empty (heldItem null, no model under itemParent, the default animations, "HasItem"
// false) or holds one inventory item (its model the only child of itemParent, its set active,
// "HasItem" true). Every equip passes through the empty hand; clothing is worn, never held.
class ItemsManager : public engine::Component, public net::RpcHandlers, public IItemHolder {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    engine::Ref<net::NetworkView> netView;
    engine::Ref<AnimationManager> animator;
    bool isAttacking = false;  // a punch, swing or consume is running; no new attack starts
    int punchDamage = 15;
    int punchRange = 3;  // metres: the ray of punches and of every melee swing
    engine::Ref<engine::Transform> cameraTransform;  // of the character's first-person camera
    engine::Ref<PlayerController> playerController;
    engine::Ref<PlayerCanvas> playerCanvas;
    engine::Ref<engine::Transform> itemParent;  // the hand anchor; scene data
    float itemCheckDistance = 0.0f;             // metres of the interaction ray; scene data
    std::shared_ptr<ItemInstance> heldItem;     // own copy only; never clothing
    engine::Ref<ClothingManager> clothingManager;
    engine::Ref<GunsManager> gunsManager;
    EquipHandler onEquip;  // after a local equip: the held item and its model
    DequipHandler onDequip;
    WearHandler OnWear;  // a clothing item was "equipped": it is worn instead
    std::string interactTitle;      // the title in the interact prompt; "" for none
    int interactCheckInterval = 5;  // frames between interaction rays; below 1 counts as 1
    engine::Ref<engine::AudioSource> meleeAudioSource;  // pick-up, equip, drop and every use sound
    std::vector<Clip> punchSfx;  // played in turn by hits on players and zombies
    Clip airHitSfx;              // a hit test that found nothing
    int punchSoundIndex = 0;
    std::string punchIndexParam = "PunchIndex";  // animator int: the punch variant 0, 1, 2
    int punchIndex = 0;
    std::string useSpeedParam = "UseSpeed";  // animator float: the speed of the "Use" animation
    ConsumedHandler OnConsumed;              // after a consumable took effect

    ItemsManager();

    // Equips an inventory item: the hand empties first, always. A null item is logged; an
    // unequippable one leaves the hand empty; clothing is worn through OnWear.
    void equipItem(std::shared_ptr<ItemInstance> item);
    // The inventory item at `index`; nothing for a negative index or one that holds no item.
    void equipItem(int index);
    // Empties the hand on every copy; the own copy is empty before this returns.
    void dequipCurrentItem();
    // The inventory drops an item: the hand is emptied first when it holds it, then the item goes
    // into the world 2 m in front of the player. An item that cannot be placed stays in the inventory.
    void dropItem(const std::shared_ptr<ItemInstance>& item);
    void dropAllItems();
    // Puts an item that belongs to this player into the world in front of the player. False (and
    // logged) when there is nowhere to put it.
    bool dropItemToWorld(const std::shared_ptr<ItemInstance>& item);
    // Stops every use, empties the hand, takes off the clothing and drops every item.
    void handleDeath();
    // On every save: the held item's inventory index, or -1 for an empty hand.
    void saveEquippedItem();

    // The attack button, every frame on the own copy: a punch with an empty hand, the held item's
    // use otherwise.
    void attackInput();
    void attackMelee() override;
    void consumeItem() override;
    IGunHolder* gunHolder() override;

    // The hit test along the first-person camera, or along the given ray; in third person both
    // start 2 m in front of the third-person camera and follow its forward direction. `flag` is the
    // stun flag passed to a zombie. Damage is kept within 0..255.
    void checkForEnemies(int damage, int range, bool flag);
    void checkForEnemies(int damage, int range, bool flag, glm::vec3 origin, glm::vec3 direction);
    void hitEnemy(PlayerController* target, const engine::RaycastHit& hit, int damage);
    void hitEnemy(IDamageable* target, const engine::RaycastHit& hit, int damage, bool flag);

    // The interaction ray and its prompt; a pick-up when the interact button was pressed.
    void checkInteract();
    void clearInteractDisplay();
    // Asks the master for the world item. When it is granted it enters the inventory and, with an
    // empty hand, is worn (clothing whose slot is free) or equipped; a full inventory refuses it.
    void pickUpItem(itemScript& world);

    // The call handlers.
    void itemEquipRequest(const std::string& id, const net::RpcInfo& info);
    void itemDequipRequest(const net::RpcInfo& info);
    void hitEnemyEffects(glm::vec3 point, const net::RpcInfo& info);

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    engine::Routine PunchRoutine();
    engine::Routine MeleeUseRoutine();
    engine::Routine ConsumeRoutine(std::shared_ptr<const ConsumableItem> consumable);

    // Every copy's part of a dequip: the use routines stop and the hand empties.
    void emptyHand();
    // A granted pick-up; false sends it back into the world.
    bool receivePickedUp(std::shared_ptr<ItemInstance> item);
    void equipLocal(const std::shared_ptr<ItemInstance>& item);
    void dequipLocal();
    engine::GameObject* spawnItemModel(const Item& item);
    void setItemAnimations(const Item& item);
    void playOnce(const Clip& clip);
    void playPunchSound();
    void playSurfaceHit(const engine::RaycastHit& hit, engine::GameObject& object);
    // The nearest hit along the ray that is not this character's own body.
    bool castPastSelf(glm::vec3 origin, glm::vec3 direction, float range, engine::RaycastHit& hit) const;
    // The third-person replacement of a ray's origin and direction; false in first person.
    bool thirdPersonRay(glm::vec3& origin, glm::vec3& direction) const;
    bool own() const { return netView && netView->isMine(); }

    int handDequips_ = 0;  // hands emptied on this copy, to tell whether a dequip call ran here

    // How often the other copies obey the owner's equip calls and hit effects: each one builds a
    // model or plays a sound and an effect on every device, so a flood costs only the flooder's
    // own calls. Honest play stays far below: a few switches a second, one effect per hit.
    static constexpr float kEquipsPerSecond = 10.0f;
    static constexpr float kEquipBurst = 40.0f;
    static constexpr float kHitEffectsPerSecond = 30.0f;
    static constexpr float kHitEffectBurst = 60.0f;
    SenderAllowance equips_{kEquipsPerSecond, kEquipBurst, "equip calls"};
    SenderAllowance hitEffects_{kHitEffectsPerSecond, kHitEffectBurst, "hit effects"};
};
