// Loot in the world: the zones whose slots hold world items, the loot tables they roll from, the
// world item itself (itemScript), the manager that numbers the zones, runs the respawn and keeps the
// holding zone, and the zombie's drop on death.
//
// The room's master client owns the loot. It alone rolls, places and removes world items; every
// other device asks it. How the held-item code uses this (on the owner's device):
//
//   Pick up the world item under the crosshair:
//       ItemZonesManager::instance->get()->pickUp(world, *this, [this](std::shared_ptr<ItemInstance> item) {
//           return InventoryManager::instance->get()->addItem(item);   // false: it goes back to the world
//       });
//   pickUp sends the request and returns at once (false when it could not ask: the world item is not
//   in a zone, or this device already asked for it). The answer comes on a later frame (on the
//   master, and when playing alone, at once, inside the call): the granted
//   item is handed to the receiver, which returns whether it took it; an item it did not take (the
//   inventory filled meanwhile), or whose requester is gone by then, is dropped back into the world
//   at the place it lay. A refused request (another player was first, or the item is gone) calls
//   nothing. The world copy disappears on every device when the master grants it.
//
//   Drop an inventory item at a point (the OnItemDropped handler):
//       if (!ItemZonesManager::instance->get()->addItemToHolding(item, point))
//           InventoryManager::instance->get()->keepDroppedItem();
//   true: the item has left its owner (the master places it in the holding zone for everyone);
//   false: it cannot be placed (no holding zone, not in a room), the fault is logged, and the owner
//   keeps it.
//
// Zone calls, on each zone's scene view (the same id on every device):
//
//   "setIndexRpc"        (int zone)                           master -> all, buffered
//   "spawnItemRpc"       (object[] record, int slot, vec3)    master -> all
//   "deleteItemRequestRpc" (int slot)                         master -> all
//   "requestItemsRpc"    (int playerId)                       a device when its zone starts -> master
//   "receiveItemsRpc"    (object[] records, object[] positions, int playerId)
//                                                             master -> the requester alone
//   "pickUpRequestRpc"   (int slot, int instanceId)           a picking device -> master
//   "grantPickUpRpc"     (object[] record, int slot, vec3)    master -> the requester alone
//   "refusePickUpRpc"    (int slot, int instanceId)           master -> the requester alone
//   "dropItemRequestRpc" (object[] record, vec3)              a dropping device -> master (holding zone)
//
// Everything the master sends is obeyed only from the master. The master answers "requestItemsRpc"
// to the sender the room service stamped (the playerId in the call is not trusted), at most once
// per zone and player every few seconds, and within its loot message budget. Every world item carries an instance id the master drew,
// so a pick-up request names exactly one item: a stale one (the slot was emptied or refilled since)
// is refused.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/items/item.h"
#include "data/items/item_instance.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/value.h"
#include "net/network_view.h"
#include "net/senders.h"

class ItemSpawnZone;
class ItemZonesManager;

using ItemPickUpHandler = engine::Event<std::int32_t>;
// Takes a granted item; false when it cannot (the item then goes back to the world).
using PickUpReceiver = std::function<bool(std::shared_ptr<ItemInstance>)>;

// A loot table: the items of each rarity. A table with an empty list rolls among the others; one
// with every list empty rolls nothing.
struct ItemLootZone {
    std::vector<std::shared_ptr<const Item>> commonItems;
    std::vector<std::shared_ptr<const Item>> uncommonItems;
    std::vector<std::shared_ptr<const Item>> rareItems;

    bool empty() const { return commonItems.empty() && uncommonItems.empty() && rareItems.empty(); }
};

// The roll of a loot table: a draw a in 0..99 picks the common list while a < commonChance, the
// uncommon one while a < commonChance + uncommonChance, else the rare one; an empty list's share
// goes to the lists that have items. Then a uniform element of the list. Null for an empty table.
std::shared_ptr<const Item> rollLoot(const ItemLootZone& table, float commonChance, float uncommonChance);

// One world item, on the root of its model. Made by the zone that places it; the zone removes it.
class itemScript : public engine::Component {
public:
    std::shared_ptr<ItemInstance> item;
    std::string id;
    std::string title;
    std::int32_t slotIndex = -1;
    // Raised on the picking device with the slot when the master granted this item to it.
    ItemPickUpHandler onPickUp;
    engine::Ref<ItemSpawnZone> zone;  // the zone whose slot holds it

    void updateItem(std::shared_ptr<ItemInstance> instance, std::int32_t slot);
    // Asks the master for this item; see the top of this file.
    bool pickUp(engine::Component& requester, PickUpReceiver receive);
};

// A zone of `maxItems` slots on a square grid around its object. The master fills empty slots from
// the loot table at start and at every respawn, up to `targetItems`; the holding zone is never
// filled by rolls: it takes dropped items and zombie loot and, when full, replaces its oldest item.
class ItemSpawnZone : public engine::Component, public net::RpcHandlers {
public:
    // No zone has more slots: a zone's whole list goes in one message to a joining player.
    static constexpr std::int32_t kMaxSlots = 256;
    // Seconds before the master sends the same player a zone's list again.
    static constexpr double kAnswerInterval = 5.0;

    std::int32_t maxItems = 0;
    float spawnChance = 0.0f;      // percent per slot, times the loot multiplier once created
    float respawnMinutes = 15.0f;  // from the settings on the master (the timer is the manager's)
    glm::vec2 spacing{5.0f, 5.0f};  // cell size along the zone's right (x) and forward (y) axes
    float maxRandomOffset = 1.0f;   // 0: items lie 0.5 m into their cell; else anywhere in it
    bool holdingZone = false;
    std::int32_t zoneIndex = -1;
    std::shared_ptr<const ItemLootZone> lootZone;
    float commonChance = 0.0f;
    float uncommonChance = 0.0f;
    float rareChance = 0.0f;  // not read: the rare list takes what the other two leave
    std::vector<engine::Ref<engine::GameObject>> allItems;  // the world item in each slot
    std::int32_t itemCount = 0;
    std::int32_t targetItems = 0;
    std::shared_ptr<const Item> pickedItem;
    engine::Ref<net::NetworkView> view;
    std::int32_t overwriteCursor = 0;  // the slot a full holding zone replaces next

    ItemSpawnZone();

    // Master: numbers the zone on every device.
    void setIndex(std::int32_t zone);
    // Master: rolls items into empty slots while the zone is below its target; returns how many
    // were sent. The holding zone never rolls.
    std::int32_t respawnItems();
    // Master: puts an item into the first empty slot; a full holding zone replaces its oldest item
    // (true), any other full zone takes nothing (false). The item gets a new instance id.
    bool addItem(const std::shared_ptr<ItemInstance>& instance, glm::vec3 position);
    // Asks the master for the item in `slot`; see the top of this file.
    bool requestPickUp(itemScript& world, engine::Component& requester, PickUpReceiver receive);
    // Asks the master to put an item into this (holding) zone; on the master it is put at once.
    bool dropItem(const std::shared_ptr<ItemInstance>& instance, glm::vec3 position);
    // The record of the item in `slot`, or none.
    engine::Value recordAt(std::int32_t slot) const;
    // Master: sends the zone's list as it is now to a player who asked for it (nothing when the
    // player has left meanwhile), charged to the loot budget by the items it lists.
    void answerItems(std::int32_t actorNumber);

protected:
    void awake() override;
    void start() override;

private:
    struct Pending {
        std::int32_t instanceId = 0;
        engine::Ref<engine::Component> requester;
        PickUpReceiver receive;
    };

    void setIndexRpc(std::int32_t zone, const net::RpcInfo& info);
    void spawnItemRpc(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position, const net::RpcInfo& info);
    void deleteItemRequestRpc(std::int32_t slot, const net::RpcInfo& info);
    void requestItemsRpc(std::int32_t playerId, const net::RpcInfo& info);
    void receiveItemsRpc(const engine::ObjectArray& records, const engine::ObjectArray& positions,
                         std::int32_t playerId, const net::RpcInfo& info);
    void pickUpRequestRpc(std::int32_t slot, std::int32_t instanceId, const net::RpcInfo& info);
    void grantPickUpRpc(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position,
                        const net::RpcInfo& info);
    void refusePickUpRpc(std::int32_t slot, std::int32_t instanceId, const net::RpcInfo& info);
    void dropItemRequestRpc(const engine::ObjectArray& record, glm::vec3 position, const net::RpcInfo& info);

    // allItems gets maxItems (at most kMaxSlots) empty slots.
    void sizeSlots();
    bool validSlot(std::int32_t slot) const { return slot >= 0 && static_cast<std::size_t>(slot) < allItems.size(); }
    // Places the item of a record in a slot on this device (replacing what the slot held); false for
    // a record that names no item or does not read.
    bool placeItem(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position);
    void removeAt(std::int32_t slot);
    itemScript* worldItem(std::int32_t slot) const;
    // Master: sends an item to every device in a slot, with a new instance id.
    // `newId`: the item gets an instance id drawn here (a drop), else it keeps its own (a roll).
    void spawnInSlot(const std::shared_ptr<ItemInstance>& instance, std::int32_t slot, glm::vec3 position, bool newId);
    std::int32_t oldestSlot() const;

    std::map<std::int32_t, Pending> pending_;        // this device's open pick-up requests, by slot
    std::vector<std::uint64_t> placedAt_;            // master: when each slot's item was placed
    std::uint64_t placements_ = 0;
    std::map<std::int32_t, double> answeredAt_;      // master: the last item list sent to each player
    std::set<std::int32_t> queued_;                  // master: players whose list waits for the budget
};

// Numbers the scene's loot zones (the same order on every device), knows the holding zone, runs the
// master's respawn, and spreads the master's loot messages so its traffic stays within the room
// service's limits.
class ItemZonesManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<ItemZonesManager>> instance;
    // The master sends at most this many loot messages a second, after a first burst of this many.
    static constexpr float kLootMessagesPerSecond = 200.0f;
    static constexpr float kLootMessageBurst = 400.0f;

    std::vector<engine::Ref<ItemSpawnZone>> allZones;
    engine::Ref<ItemSpawnZone> holdingSpawnZone;
    float respawnTimer = 0.0f;
    float respawnMinutes = 15.0f;

    // Every zone of the scene in order; the master numbers them. The last holding zone listed is
    // the holding zone.
    void IndexZones();
    // See the top of this file.
    bool pickUp(itemScript& world, engine::Component& requester, PickUpReceiver receive);
    bool addItemToHolding(const std::shared_ptr<ItemInstance>& instance, glm::vec3 position);
    // Stores an item object in a slot of zone number `zone`; false (logged "invalid zone, restart
    // the world") for a zone or slot that does not exist.
    bool setItemIndex(engine::GameObject* item, std::int32_t slot, std::int32_t zone);
    // Master: the zone rolls its loot when the message budget allows (at once while it lasts).
    void queueRespawn(ItemSpawnZone& zone);
    // Master: the zone's list goes to the player when the budget allows. The players who wait are
    // answered in turn, one list each, so one player's many requests delay no one else's.
    void queueAnswer(ItemSpawnZone& zone, std::int32_t actorNumber);
    // Master: one more loot message is going out now.
    void spend(float messages) { budget_ -= messages; }
    // Master: whether a player's pick-up or drop request is answered. Each player has kRequestBurst
    // requests at once and kRequestsPerSecond after that; the rest are dropped (logged once a burst),
    // so no player can make the master send more than the room service lets it.
    bool admitRequest(std::int32_t actorNumber) { return requests_.admit(actorNumber); }
    static constexpr float kRequestsPerSecond = 10.0f;
    static constexpr float kRequestBurst = 80.0f;  // a death drops a full inventory and the clothing at once
    ItemSpawnZone* zoneAt(std::int32_t zone) const;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void runQueue();

    std::vector<engine::Ref<ItemSpawnZone>> queue_;
    std::map<std::int32_t, std::deque<engine::Ref<ItemSpawnZone>>> answers_;  // by player: the lists it waits for
    std::int32_t lastAnswered_ = 0;  // the player whose list went last
    float budget_ = kLootMessageBurst;
    SenderAllowance requests_{kRequestsPerSecond, kRequestBurst, "loot requests"};
};

// On a zombie: when it dies, the master drops its loot into the holding zone in front of it.
class DropOnDeath : public engine::Component {
public:
    std::shared_ptr<const ItemLootZone> dropPool;
    std::int32_t uncommonItems = 0;
    std::int32_t commonItems = 0;
    std::int32_t rareItems = 0;

    void DropItems(std::uint8_t slot, std::uint8_t zombieType);

protected:
    void start() override;
};
