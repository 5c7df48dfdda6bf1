// The item in hand and its use: see items_manager.h.
#include "player/items_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "data/damageable.h"
#include "data/items/items_database.h"
#include "data/save/player_profile.h"
#include "data/shared_statics.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/prefabs.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/senders.h"
#include "player/animation_manager.h"
#include "player/clothing.h"
#include "player/gameplay_sounds.h"
#include "player/hud.h"
#include "player/inventory.h"
#include "player/mobile_input.h"
#include "player/perspective.h"
#include "player/player_controller.h"
#include "player/save_load_manager.h"
#include "player/surfaces_manager.h"
#include "world/destructible_prop.h"
#include "world/effects.h"
#include "world/item_zones.h"
#include "world/zombie_controller.h"

namespace {

constexpr float kDropDistance = 2.0f;         // metres in front of the player a dropped item lands
constexpr float kThirdPersonRayStart = 2.0f;  // metres in front of the third-person camera
constexpr float kSurfaceLift = 0.01f;         // a surface effect sits this far off the surface
constexpr int kPunchVariants = 3;
constexpr int kMaxSelfSkips = 4;  // the own body has a few colliders at most

// True only when all three components are ordinary numbers; one NaN or infinity fails the whole
// vector. Ray casts and hit points that arrive over the network are tested with it before any
// maths uses them.
bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// May be null when there is no inventory, so each use below tests the result first.
InventoryManager* inventory() { return InventoryManager::instance->get(); }

}  // namespace

ItemsManager::ItemsManager() {
    // The names registered here must match the strings passed to rpc and rpcReplacingBuffered
    // further down, letter for letter.
    registerRpc("itemEquipRequest", &ItemsManager::itemEquipRequest);
    registerRpc("itemDequipRequest", &ItemsManager::itemDequipRequest);
    registerRpc("hitEnemyEffects", &ItemsManager::hitEnemyEffects);
}

// ---- Set-up and the frame ----------------------------------------------------------------------

void ItemsManager::awake() {
    engine::GameObject& self = gameObject();
    netView = self.getComponent<net::NetworkView>();
    animator = self.getComponent<AnimationManager>();
    playerController = self.getComponent<PlayerController>();
    // Stays unset without a first-person camera. Drops then measure from the body's own position,
    // and the hit test falls back to a fixed ray.
    if (playerController && playerController->fpsCamera) cameraTransform = &playerController->fpsCamera->transform();
    playerCanvas = self.world().findObjectOfType<PlayerCanvas>();
    gunsManager = self.getComponent<GunsManager>();
    clothingManager = self.getComponent<ClothingManager>();
}

void ItemsManager::start() {
    // Only the owning player's copy listens to the inventory, saving and death. Other copies
    // change their hand through the registered calls alone.
    if (!own()) return;
    if (InventoryManager* items = inventory()) {
        items->onItemEquip.add(*this, [this](std::shared_ptr<ItemInstance> item) { equipItem(std::move(item)); });
        items->OnItemDropped.add(*this, [this](std::shared_ptr<ItemInstance> item) { dropItem(item); });
        // An item that leaves the inventory any other way (consumed, worn, crafted) is put away
        // first when it is the one in hand.
        items->OnItemRemoving.add(*this, [this](std::shared_ptr<ItemInstance> item) {
            // Compares instances, not definitions: using up one of two identical items leaves the
            // other one in the hand.
            if (item && item == heldItem) dequipCurrentItem();
        });
    }
    if (SaveLoadManager* keeper = SaveLoadManager::instance->get())
        keeper->onDataSave.add(*this, [this] { saveEquippedItem(); });
    if (playerController) playerController->OnDeath.add(*this, [this] { handleDeath(); });
    if (GunsManager* guns = gunsManager.get()) {
        // Guns and clothing are attached before the saved item is equipped at the end of start(),
        // because that equip raises onEquip or OnWear and a later listener would miss it.
        onEquip.add(*guns, [guns](std::shared_ptr<ItemInstance> item, engine::GameObject* model) {
            guns->onItemEquip(item, model);
        });
        onDequip.add(*guns, [guns] { guns->OnItemDequip(); });
    }
    if (ClothingManager* clothing = clothingManager.get())
        OnWear.add(*clothing, [clothing](std::shared_ptr<ItemInstance> item) { clothing->AddClothing(std::move(item)); });
    // Takes the index written by saveEquippedItem(). A value of -1, or one outside the list,
    // equips nothing.
    equipItem(PlayerProfile::current().equippedItem);
}

void ItemsManager::update() {
    // The inventory button is the inventory's own (it opens the screen only for a living character).
    if (!own()) return;
    // Runs on each frame, since a press must not wait for the slower item check; it tests for an
    // open screen itself.
    attackInput();
    if (PlayerCanvas::uiMode()) return;
    // With an interval of 5 the ray is cast on frames 0, 5, 10 and so on. The lower bound of 1
    // keeps an interval of zero from dividing by zero.
    if (engine::frameCount() % std::max(interactCheckInterval, 1) == 0) checkInteract();
}

// ---- Looking at items --------------------------------------------------------------------------

void ItemsManager::checkInteract() {
    // The third-person ray is tried first, and the first-person camera serves when that ray is not
    // available. Without either, the ray starts at the world origin and points along +z.
    MobileInput& input = MobileInput::current();
    glm::vec3 origin(0.0f), direction(0.0f, 0.0f, 1.0f);
    if (!thirdPersonRay(origin, direction) && cameraTransform) {
        origin = cameraTransform->position();
        direction = cameraTransform->forward();
    }
    engine::RaycastHit hit;
    itemScript* world = nullptr;
    // Only the first thing hit beyond the own body counts, so an item behind another collider of
    // the same layer mask is not offered.
    if (castPastSelf(origin, direction, itemCheckDistance, hit) && hit.root && hit.root->tag() == "Item")
        world = hit.root->getComponent<itemScript>();
    if (world) {
        // The display is touched only when the title changes. Moving from one item to another with
        // the same title leaves it alone, while the pick-up below still takes the item now looked
        // at.
        if (world->title != interactTitle) {
            interactTitle = world->title;
            if (playerCanvas) playerCanvas->updateInteractDisplay(interactTitle);
        }
        if (input.interact) pickUpItem(*world);
    } else {
        clearInteractDisplay();
    }
    // A press counts for the check that follows it only.
    input.interact = false;
}

void ItemsManager::pickUpItem(itemScript& world) {
    if (!world.item) return;
    InventoryManager* items = inventory();
    if (!items) return;
    // A full inventory refuses at once (and says so); the item stays in the world.
    if (!items->hasRoom()) return;
    // The master grants the item on a later frame; only then does it enter the inventory.
    world.pickUp(*this, [this](std::shared_ptr<ItemInstance> item) { return receivePickedUp(std::move(item)); });
}

// Runs when the grant arrives, so everything is tested again: the inventory may have filled up
// since hasRoom(). addItem() comes last in the condition, so an instance without a definition
// never enters the list.
bool ItemsManager::receivePickedUp(std::shared_ptr<ItemInstance> item) {
    InventoryManager* items = inventory();
    if (!item || !item->item || !items || !items->addItem(item)) return false;  // back into the world
    const Item& definition = *item->item;
    // With something already in hand, the new item just stays in the inventory.
    if (!heldItem) {
        if (dynamic_cast<const ClothingItem*>(&definition)) {
            if (clothingManager) clothingManager->OnClothingPickup(item);
        } else {
            equipItem(item);
        }
    }
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get()) playOnce(sounds->GetPickupAudio(&definition));
    return true;
}

void ItemsManager::clearInteractDisplay() {
    // An empty title means nothing is displayed, so the canvas is not called again on every check
    // that finds no item.
    if (interactTitle.empty()) return;
    interactTitle.clear();
    if (playerCanvas) playerCanvas->hideInteractDisplay();
}

// ---- Equipping ---------------------------------------------------------------------------------

void ItemsManager::equipItem(std::shared_ptr<ItemInstance> item) {
    // The hand is emptied before any test, so a null, unequippable or clothing item also leaves it
    // empty. It also stops a swing or meal in progress, which would otherwise run on with the new
    // item.
    dequipCurrentItem();
    if (!item || !item->item) return engine::logError("Cannot equip item: item reference has been lost on the way");
    const Item& definition = *item->item;
    if (definition.unequippable) return;
    // Clothing is handed to the OnWear listeners and never becomes heldItem, so no model is
    // spawned and no equip call is sent.
    if (dynamic_cast<const ClothingItem*>(&definition)) return OnWear.raise(std::move(item));
    equipLocal(item);
    if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get()) playOnce(sounds->GetEquipAudio(&definition));
    // Has to follow the dequip above, which sets the same flag to false.
    if (animator && animator->playerAnimator) animator->playerAnimator->setBool("HasItem", true);
    // Goes to the others only, because equipLocal() has already done the work here. Just the
    // definition's id travels; each receiver looks the item up in its own database.
    if (netView)
        netView->rpcReplacingBuffered("itemEquipRequest", net::RpcTarget::OthersBuffered, {engine::Value(definition.id)});
}

void ItemsManager::equipItem(int index) {
    if (index < 0) return;
    if (InventoryManager* items = inventory())
        if (std::shared_ptr<ItemInstance> item = items->getItemByIndex(index)) equipItem(std::move(item));
}

void ItemsManager::equipLocal(const std::shared_ptr<ItemInstance>& item) {
    // Set before onEquip is raised, so listeners that read heldItem find the new item. The model
    // they receive is null when the item has no usable prefab.
    heldItem = item;
    setItemAnimations(*item->item);
    engine::GameObject* model = spawnItemModel(*item->item);
    if (animator && animator->playerAnimator) animator->playerAnimator->setTrigger("Equip");
    onEquip.raise(heldItem, model);
}

void ItemsManager::dequipCurrentItem() {
    if (animator && animator->playerAnimator) animator->playerAnimator->setBool("HasItem", false);
    // Remembers the counter to learn whether the call below ran here. If it was 7 and is 8
    // afterwards, itemDequipRequest() has emptied the hand; if it is still 7, the hand is emptied
    // directly.
    const int before = handDequips_;
    if (netView) netView->rpcReplacingBuffered("itemDequipRequest", net::RpcTarget::AllBuffered);
    // The call runs on this copy before it returns; where it could not be sent (no room), the hand
    // still empties here, so a caller's next step always sees an empty hand.
    if (handDequips_ == before) emptyHand();
}

// Runs on the owner's copy as well as on the others, so all of them empty the hand through the
// same code.
void ItemsManager::itemDequipRequest(const net::RpcInfo& info) {
    if (!netView || !sentByOwner(info, *netView, "itemDequipRequest")) return;
    emptyHand();
}

void ItemsManager::emptyHand() {
    ++handDequips_;
    // A stopped routine never reaches its own reset of this flag. Left true, it would make
    // attackInput() refuse every later attack.
    isAttacking = false;
    stopAllRoutines();
    dequipLocal();
}

void ItemsManager::dequipLocal() {
    // Cleared before onDequip is raised, so listeners already see an empty hand.
    heldItem = nullptr;
    onDequip.raise();
    // Does not depend on heldItem, which itemEquipRequest() never sets: other copies have a model
    // to remove while their heldItem is null.
    if (itemParent) GameUtils::DestroyChildren(*itemParent);
    if (animator) {
        animator->setDefaultAnimations();
        animator->setIdleHands();
    }
}

void ItemsManager::itemEquipRequest(const std::string& id, const net::RpcInfo& info) {
    // The conditions are tested in order, so a call that did not come from the owner is turned
    // away before it reaches equips_.
    if (!netView || !sentByOwner(info, *netView, "itemEquipRequest") || !equips_.admit(info.sender.actorNumber)) return;
    if (id.empty()) return;
    const std::shared_ptr<const Item> item = itemsDatabase::getItemById(id);
    if (!item) return engine::logError("An equip call names no item: \"" + id + "\"");
    // The same two kinds that equipItem() keeps out of the hand are refused here, so a received
    // call cannot show them either.
    if (item->unequippable || dynamic_cast<const ClothingItem*>(item.get()))
        return engine::logError("An equip call names an item that is never held: \"" + id + "\"");
    // Other copies get the animations and the model only. heldItem stays unset and onEquip is not
    // raised, so the listeners there do not react.
    setItemAnimations(*item);
    spawnItemModel(*item);
}

engine::GameObject* ItemsManager::spawnItemModel(const Item& item) {
    if (!itemParent) return nullptr;
    // The old model goes first, even when the new item turns out to have no prefab. Two equips in
    // a row therefore never leave two models in the hand.
    GameUtils::DestroyChildren(*itemParent);
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    if (item.go.empty() || !prefabs.has(item.go)) return nullptr;
    engine::GameObject* model =
        prefabs.instantiate(item.go, itemParent->position(), itemParent->rotation(), &itemParent->gameObject());
    if (!model) return nullptr;
    engine::Transform& t = model->transform();
    t.setLocalPosition(glm::vec3(0.0f));
    // glm takes w first, so this is the identity rotation. Together with the zero position and
    // unit scale it makes the model follow the hand exactly, whatever transform the prefab was
    // stored with.
    t.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.setLocalScale(glm::vec3(1.0f));
    return model;
}

void ItemsManager::setItemAnimations(const Item& item) {
    if (animator) animator->setControllerOverride(animator->itemAnimationSet(item.animations));
}

// ---- Dropping, death and saving ----------------------------------------------------------------

void ItemsManager::dropItem(const std::shared_ptr<ItemInstance>& item) {
    // The hand is emptied before the item is placed in the world. If placing it fails, the item
    // stays in the inventory but is no longer held.
    if (item && item == heldItem) dequipCurrentItem();
    // Works only because this method is the OnItemDropped handler: keepDroppedItem() has to be
    // called while that event is being raised.
    if (!dropItemToWorld(item))
        if (InventoryManager* items = inventory()) items->keepDroppedItem();
}

void ItemsManager::dropAllItems() {
    if (InventoryManager* items = inventory()) items->DropAllItems();
}

// True only when a loot zone has taken the item. On false the caller still has it and must keep
// it.
bool ItemsManager::dropItemToWorld(const std::shared_ptr<ItemInstance>& item) {
    if (!item) return false;
    ItemZonesManager* zones = ItemZonesManager::instance->get();
    if (!zones) {
        engine::logError("couldn't drop item: the scene has no loot zones");
        return false;
    }
    // Every drop of one burst (a death, a shrinking inventory) lands at the same point.
    const glm::vec3 eyes = cameraTransform ? cameraTransform->position() : transform().position();
    // The height comes from the camera but the direction from the body, so looking up or down does
    // not move the point. With eyes at (0, 1.7, 0) and the body facing +z, the item lands at (0,
    // 1.7, 2).
    const bool placed = zones->addItemToHolding(item, eyes + transform().forward() * kDropDistance);
    if (placed)
        if (GameplaySoundsManager* sounds = GameplaySoundsManager::instance->get()) playOnce(sounds->dropSound);
    return placed;
}

void ItemsManager::handleDeath() {
    // Done first, so the drops that follow no longer find a held item to put away one by one.
    dequipCurrentItem();  // also stops every use
    if (clothingManager) clothingManager->RemoveAllClothing();
    dropAllItems();
}

void ItemsManager::saveEquippedItem() {
    // Stays -1 for an empty hand and for a held item that the list does not contain. Holding the
    // third item saves 2. The index refers to list order, the order in which serializeData()
    // writes its records.
    int index = -1;
    if (InventoryManager* items = inventory(); items && heldItem) {
        const auto& list = items->inventoryItems;
        const auto it = std::find(list.begin(), list.end(), heldItem);
        if (it != list.end()) index = static_cast<int>(it - list.begin());
    }
    PlayerProfile::current().equippedItem = index;
}

// ---- Use ---------------------------------------------------------------------------------------

IGunHolder* ItemsManager::gunHolder() { return nullptr; }

void ItemsManager::attackInput() {
    MobileInput& input = MobileInput::current();
    // isAttacking lets one use run at a time; a button held down starts the next one as soon as
    // the flag falls.
    if (!input.primaryAction || PlayerCanvas::uiMode() || isAttacking) return;
    if (!heldItem) return startRoutine(PunchRoutine());  // holding the button punches on and on
    // A copy of the pointer, because use() may empty the hand and the definition is still needed
    // for the weapon test below.
    const std::shared_ptr<const Item> definition = heldItem->item;
    definition->use(*this);
    // Weapons keep attacking while the button is held; anything else is used once per press.
    if (!dynamic_cast<const WeaponItem*>(definition.get())) input.primaryAction = false;
}

engine::Routine ItemsManager::PunchRoutine() {
    isAttacking = true;
    const float damagePoint = animator ? animator->punchAnimDamagePoint : 0.0f;
    const float duration = animator ? animator->punchAnimDuration : 0.0f;
    if (animator) {
        animator->setAnimation("Punching", "UpperBody");
        // Passes the variant before it is advanced, so the animator sees 0, 1, 2, 0 and so on.
        // Advancing before the wait means a punch cut short still moves on to the next variant.
        animator->setInt(punchIndexParam, punchIndex);
    }
    punchIndex = (punchIndex + 1) % kPunchVariants;
    co_await engine::seconds(damagePoint);
    checkForEnemies(punchDamage, punchRange, false);
    // The rest of the animation, less a small margin. With the damage at 0.3 s of a 0.8 s punch,
    // this waits 0.45 s and the routine ends at 0.75 s.
    co_await engine::seconds(duration - damagePoint - 0.05f);
    if (animator) animator->setIdleHands();
    isAttacking = false;
}

void ItemsManager::attackMelee() {
    isAttacking = true;
    startRoutine(MeleeUseRoutine());
}

engine::Routine ItemsManager::MeleeUseRoutine() {
    // The hand may be empty or hold something else; the flag set by attackMelee() must then be
    // cleared again before leaving.
    const auto* melee = heldItem ? dynamic_cast<const MeleeItem*>(heldItem->item.get()) : nullptr;
    if (!melee) {
        isAttacking = false;
        co_return;
    }
    // Keep the definition: the hand may change while the swing waits.
    const std::shared_ptr<const Item> keep = heldItem->item;
    // A swing that shares another item's animation plays it faster or slower to last useAnimTime;
    // times of zero (or nonsense) in the asset play it at its own speed.
    float speed = 1.0f;
    if (melee->sharesAnimations && melee->defaultAnimTime > 0.0f && melee->useAnimTime > 0.0f) {
        // A shared animation of 1.2 s that has to last 0.8 s gives a speed of 1.5.
        const float s = melee->defaultAnimTime / melee->useAnimTime;
        if (std::isfinite(s) && s > 0.0f) speed = s;
    }
    if (animator) {
        animator->setFloat(useSpeedParam, speed);
        animator->setAnimation("Use", "UpperBody");
    }
    // The hit moment is scaled like the animation: at speed 1.5, a hit at 0.6 s falls after 0.4 s.
    co_await engine::seconds(melee->hitAnimTime / speed);
    // Melee weapons reach as far as the fist. The blunt flag is passed on to an NPC's
    // takeDamage(), while players and other objects get false.
    checkForEnemies(melee->damage, punchRange, melee->type == MeleeType::blunt);
    co_await engine::seconds(melee->useAnimTime - melee->hitAnimTime - 0.01f);
    isAttacking = false;
    if (animator) animator->setIdleHands();
}

void ItemsManager::consumeItem() {
    if (!heldItem) return;
    // Anything but a consumable is ignored. The routine receives shared ownership of the
    // definition, so it can still read it after the item has left the inventory and the hand.
    const auto consumable = std::dynamic_pointer_cast<const ConsumableItem>(heldItem->item);
    if (consumable) startRoutine(ConsumeRoutine(consumable));
}

engine::Routine ItemsManager::ConsumeRoutine(std::shared_ptr<const ConsumableItem> consumable) {
    isAttacking = true;
    if (animator) animator->setAnimation("Use", "UpperBody");
    // The clip's length follows the use time within limits: a use of 0.1 s gives 0.2 s of sound,
    // one of 5 s gives 3 s.
    if (!consumable->useSound.empty())
        playOnce(engine::AudioClip::make(consumable->useSound, std::clamp(consumable->useDuration, 0.2f, 3.0f)));
    co_await engine::seconds(consumable->useDuration - 0.05f);
    // From here on nothing waits: putting the item away below stops this routine, and a stopped
    // routine still finishes the step it is in, so the item is used and never lost.
    const std::shared_ptr<ItemInstance> used = heldItem;
    // Removing the item raises OnItemRemoving, whose handler in start() empties the hand and
    // clears heldItem. The copy in used keeps the instance alive through that.
    if (InventoryManager* items = inventory(); items && used) items->removeItem(used);
    if (heldItem) dequipCurrentItem();  // removing the held item has usually put it away already
    if (PlayerController* player = playerController.get()) {
        // The amounts are added to the current values and handed to the setters, so a negative
        // amount lowers the value.
        player->setHealth(player->health + consumable->health);
        player->SetHunger(player->hunger + static_cast<float>(consumable->food));
        player->SetThirst(player->thirst + static_cast<float>(consumable->water));
        player->SetInfection(player->infection + static_cast<float>(consumable->infection));
    }
    OnConsumed.raise(*consumable);
    isAttacking = false;
}

// ---- The hit test ------------------------------------------------------------------------------

bool ItemsManager::thirdPersonRay(glm::vec3& origin, glm::vec3& direction) const {
    // On false, origin and direction are left untouched. checkForEnemies() relies on this: it
    // ignores the result and goes on with the ray it was given.
    if (*PerspectiveManager::perspective != PerspectiveManager::kThirdPerson) return false;
    if (!playerController || !playerController->tpsCamera) return false;
    const engine::Transform& camera = playerController->tpsCamera->transform();
    direction = camera.forward();
    // Starting ahead of the camera skips whatever stands right in front of the lens, and the
    // caller's range counts from this point. A camera at z = -3 looking along +z starts the ray at
    // z = -1.
    origin = camera.position() + direction * kThirdPersonRayStart;
    return true;
}

bool ItemsManager::castPastSelf(glm::vec3 origin, glm::vec3 direction, float range, engine::RaycastHit& hit) const {
    // Normalizing a direction of zero length would give NaN, so such a ray counts as a miss. The
    // caller may use hit only when the result is true.
    if (!finite(origin) || !finite(direction) || glm::dot(direction, direction) < 1e-12f) return false;
    direction = glm::normalize(direction);
    const engine::GameObject& self = gameObject();
    // At most five casts: the first one and four skips.
    for (int skip = 0; skip <= kMaxSelfSkips && range > 0.0f; ++skip) {
        if (!engine::physics().raycast(origin, direction, hit, range, *LayerMasks::shootLayerMask)) return false;
        // A collider belongs to the player when its root is this object or when it sits below it
        // in the hierarchy, as a held model does.
        const bool mine = hit.root == &self || (hit.object && hit.object->transform().isChildOf(self.transform()));
        if (!mine) return true;
        // Past the own body: the next cast starts just inside it, where it is not hit again.
        const float step = hit.distance + 1e-3f;
        origin += direction * step;
        // The total reach stays the same: with a range of 3 and the own body hit at 0.4, the next
        // cast has 2.599 left. After a skip, hit.distance counts from the last start, not from the
        // original origin.
        range -= step;
    }
    return false;
}

void ItemsManager::checkForEnemies(int damage, int range, bool flag) {
    // Without a first-person camera a fixed ray is passed on, which the third-person ray replaces
    // when that view is active.
    if (!cameraTransform) return checkForEnemies(damage, range, flag, glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    checkForEnemies(damage, range, flag, cameraTransform->position(), cameraTransform->forward());
}

void ItemsManager::checkForEnemies(int damage, int range, bool flag, glm::vec3 origin, glm::vec3 direction) {
    thirdPersonRay(origin, direction);
    engine::RaycastHit hit;
    // Only a complete miss plays the air sound.
    if (!castPastSelf(origin, direction, static_cast<float>(range), hit)) return playOnce(airHitSfx);
    engine::GameObject* root = hit.root;
    // The root's tag decides before the collider's own, so hitting a limb counts as hitting the
    // player or NPC it belongs to.
    if (root && root->tag() == "Player") return hitEnemy(root->getComponent<PlayerController>(), hit, damage);
    if (root && root->tag() == "NPC") {
        // A root that takes no damage is no enemy: nothing happens.
        if (IDamageable* target = root->getComponent<IDamageable>()) hitEnemy(target, hit, damage, flag);
        return;
    }
    if (!hit.object) return;
    if (hit.object->tag() == "Destructible") {
        // The prop shows its own break; one whose root lacks the prop is left alone.
        DestructibleProp::breakFromHit(*hit.object);
        return;
    }
    // Other damageable objects take the damage and also show the surface effect, but give no hit
    // marker.
    if (IDamageable* target = hit.object->getComponent<IDamageable>()) target->takeDamage(clampToByte(damage), false);
    playSurfaceHit(hit, *hit.object);
}

void ItemsManager::hitEnemy(PlayerController* target, const engine::RaycastHit& hit, int damage) {
    // Armour applies to a player hit by a weapon or a fist.
    hitEnemy(static_cast<IDamageable*>(target), hit, damage, false);
}

void ItemsManager::hitEnemy(IDamageable* target, const engine::RaycastHit& hit, int damage, bool flag) {
    // A null target takes no damage, yet the camera effect, the marker and the call below still
    // follow.
    if (target) target->takeDamage(clampToByte(damage), flag);
    if (animator) animator->playCameraEffect("HitEffect");
    if (playerCanvas) playerCanvas->showHitMarker();
    // Sent to everyone including this copy, so the sound and the blood are not also played here,
    // which would double them.
    if (netView) netView->rpc("hitEnemyEffects", net::RpcTarget::All, {engine::Value(hit.point)});
}

void ItemsManager::hitEnemyEffects(glm::vec3 point, const net::RpcInfo& info) {
    if (!netView || !sentByOwner(info, *netView, "hitEnemyEffects") || !hitEffects_.admit(info.sender.actorNumber)) return;
    if (!finite(point)) return engine::logError("A hit effect at a point that is not finite was refused");
    // Comes before the pool is asked for an effect, so the hit is heard even when no blood can be
    // shown.
    playPunchSound();
    ParticleManager* particles = ParticleManager::instance->get();
    engine::GameObject* blood = particles ? particles->requestBloodEffect() : nullptr;
    if (!blood) return;  // an empty pool shows nothing
    engine::Transform& t = blood->transform();
    t.setPosition(point);
    // Turns the blood towards this player's body. When the two points nearly coincide there is no
    // direction to normalize, and the effect keeps the rotation it had.
    const glm::vec3 towards = transform().position() - point;
    if (glm::dot(towards, towards) > 1e-8f)
        t.setRotation(glm::quatLookAtLH(glm::normalize(towards), glm::vec3(0.0f, 1.0f, 0.0f)));
    blood->setActive(true);
}

void ItemsManager::playPunchSound() {
    if (punchSfx.empty()) return;
    // Brings an index beyond the list back inside: with three sounds, 5 becomes 2, that sound
    // plays, and the next index is 0.
    punchSoundIndex = std::clamp(punchSoundIndex, 0, static_cast<int>(punchSfx.size()) - 1);
    playOnce(punchSfx[static_cast<std::size_t>(punchSoundIndex)]);
    punchSoundIndex = (punchSoundIndex + 1) % static_cast<int>(punchSfx.size());
}

void ItemsManager::playSurfaceHit(const engine::RaycastHit& hit, engine::GameObject& object) {
    const SurfacesManager* surfaces = SurfacesManager::instance->get();
    if (!surfaces) return;
    Clip clip;
    // Supplies two results, the returned effect and the clip it fills in. The sound plays even
    // when there is no effect.
    engine::GameObject* effect = surfaces->GetTagEffects(object, clip);
    playOnce(clip);
    if (!effect) return;
    const glm::quat rotation = engine::upTo(hit.normal);
    effect->transform().setRotation(rotation);
    // The offset is turned with the surface, so the effect is lifted along the normal: 0.01
    // upwards on a floor, 0.01 sideways out of a wall.
    effect->transform().setPosition(hit.point + rotation * glm::vec3(0.0f, kSurfaceLift, 0.0f));
    // Switched on last, so the effect never appears at the place of its previous use.
    effect->setActive(true);
}

void ItemsManager::playOnce(const Clip& clip) {
    // An empty clip or a missing audio source is silence, not an error, so callers pass clips on
    // untested.
    if (clip && meleeAudioSource) meleeAudioSource->playOneShot(clip);
}
