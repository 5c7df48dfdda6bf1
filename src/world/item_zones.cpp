// Loot zones, world items, the zones' manager and the zombie's drop: see item_zones.h.
#include "world/item_zones.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "data/game_settings.h"
#include "data/items/instance_ids_manager.h"
#include "data/items/items_database.h"
#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/prefabs.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "net/client.h"
#include "net/senders.h"
#include "world/zombie_controller.h"

namespace {

// Fills loot zones with random items, keeps the slots of all devices in step with the master's,
// and settles who gets an item. The master rolls and sends out spawns and deletions, which each
// device applies through placeItem and removeAt, so a slot number has to mean the same everywhere.
// Pick-ups and drops begin as requests that the master answers or carries out. ItemZonesManager
// paces the traffic: respawns and item lists wait in its queues while its message budget is used
// up. Zombie drops enter through the holding zone like any other dropped item.
constexpr float kGroundRay = 40.0f;        // metres a placed item looks down for the ground
constexpr float kAboveGround = 0.1f;
constexpr float kBareTrigger = 0.3f;       // the pick-up box of an item whose model is missing

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isMaster() { return net::Client::current().isMasterClient(); }

std::int32_t localActor() {
    const net::Player* me = net::Client::current().localPlayer();
    return me ? me->actorNumber : 0;
}

// The object that receives an item's pick-up box: the first child drawing a mesh, else the first
// child, else the root itself.
engine::GameObject& triggerHolder(engine::GameObject& root) {
    for (engine::Transform* child : root.transform().children())
        if (auto* r = child->gameObject().getComponent<engine::Renderer>(); r && r->mesh()) return child->gameObject();
    if (root.transform().childCount() > 0) return root.transform().child(0).gameObject();
    return root;
}

// A value other than 0 or 1 means the rare list, so the result is never null and rollLoot can
// dereference it unchecked.
const std::vector<std::shared_ptr<const Item>>* listOf(const ItemLootZone& table, int rarity) {
    switch (rarity) {
        case 0: return &table.commonItems;
        case 1: return &table.uncommonItems;
        default: return &table.rareItems;
    }
}

}  // namespace

// Draws a rarity first, then an item evenly from that rarity's list. With chances 60 and 30, a
// draw of 0 to 59 is common, 60 to 89 uncommon and 90 to 99 rare. An empty table gives null.
std::shared_ptr<const Item> rollLoot(const ItemLootZone& table, float commonChance, float uncommonChance) {
    if (table.empty()) return nullptr;
    const std::int32_t a = engine::random().range(0, 100);
    int rarity = 2;
    if (commonChance > static_cast<float>(a)) rarity = 0;
    else if (static_cast<float>(a) < commonChance + uncommonChance) rarity = 1;
    if (listOf(table, rarity)->empty()) {
        // The empty list's share goes to the others, in proportion to their own shares; lists that
        // have items but no share are drawn evenly when nothing else has one.
        const float rare = std::max(0.0f, 100.0f - std::max(0.0f, commonChance) - std::max(0.0f, uncommonChance));
        // Negative chances count as 0 here, so no share can pull the total down.
        const float shares[3] = {std::max(0.0f, commonChance), std::max(0.0f, uncommonChance), rare};
        float total = 0.0f;
        for (int k = 0; k < 3; ++k)
            if (!listOf(table, k)->empty()) total += shares[k];
        std::vector<int> candidates;
        for (int k = 0; k < 3; ++k)
            if (!listOf(table, k)->empty() && (total <= 0.0f || shares[k] > 0.0f)) candidates.push_back(k);
        // This happens, for example, with chances 100 and 0 when the common list is empty: the
        // shares are 100, 0 and 0, so the lists that do have items add up to nothing.
        if (total <= 0.0f) {
            rarity = candidates[static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(candidates.size())))];
        } else {
            // With chances 60 and 30 and an empty common list, total is 30 + 10 = 40: a draw below
            // 30 gives uncommon, and one of 35 is reduced to 5, which is below 10 and gives rare.
            float draw = engine::random().range(0.0f, total);
            // Preset to the last candidate, because the draw may equal the total or rounding in
            // the subtractions may leave it just past the final share.
            rarity = candidates.back();
            for (int k : candidates) {
                if (draw < shares[k]) {
                    rarity = k;
                    break;
                }
                draw -= shares[k];
            }
        }
    }
    const auto& list = *listOf(table, rarity);
    return list[static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(list.size())))];
}

// ---- itemScript ----

void itemScript::updateItem(std::shared_ptr<ItemInstance> instance, std::int32_t slot) {
    id = instance && instance->item ? instance->item->id : std::string();
    title = instance && instance->item ? instance->item->title : std::string();
    slotIndex = slot;
    // Moved last, since the id and title above are still read through instance.
    item = std::move(instance);
}

// Hands the request to the zone that placed the item. Without one the result is false and receive
// is not called.
bool itemScript::pickUp(engine::Component& requester, PickUpReceiver receive) {
    ItemSpawnZone* home = zone.get();
    return home && home->requestPickUp(*this, requester, std::move(receive));
}

// ---- ItemSpawnZone ----

ItemSpawnZone::ItemSpawnZone() {
    // These strings have to match the names used in the rpc calls of this class, because a message
    // finds its handler by name.
    registerRpc("setIndexRpc", &ItemSpawnZone::setIndexRpc);
    registerRpc("spawnItemRpc", &ItemSpawnZone::spawnItemRpc);
    registerRpc("deleteItemRequestRpc", &ItemSpawnZone::deleteItemRequestRpc);
    registerRpc("requestItemsRpc", &ItemSpawnZone::requestItemsRpc);
    registerRpc("receiveItemsRpc", &ItemSpawnZone::receiveItemsRpc);
    registerRpc("pickUpRequestRpc", &ItemSpawnZone::pickUpRequestRpc);
    registerRpc("grantPickUpRpc", &ItemSpawnZone::grantPickUpRpc);
    registerRpc("refusePickUpRpc", &ItemSpawnZone::refusePickUpRpc);
    registerRpc("dropItemRequestRpc", &ItemSpawnZone::dropItemRequestRpc);
}

void ItemSpawnZone::awake() {
    // Scaled once, before start derives targetItems from it: a chance of 40 with a multiplier of
    // 1.5 becomes 60.
    spawnChance *= *GameSettings::lootMultiplier;
    view = gameObject().getComponent<net::NetworkView>();
    if (!view) {
        engine::logError("The loot zone \"" + gameObject().name() + "\" has no network view");
        // view stays null from here on; start and the methods that send test it before use.
        gameObject().world().destroy(gameObject());
        return;
    }
    sizeSlots();
    // A player who leaves may come back under the same number: the next list is answered at once.
    net::Client::current().onPlayerLeftRoom.add(*this, [this](const net::Player& p) {
        answeredAt_.erase(p.actorNumber);
        queued_.erase(p.actorNumber);
    });
}

// Brings maxItems into 0 to kMaxSlots and sizes both slot arrays to it. A change of size throws
// away all entries, so this has to run before anything is placed; an unchanged size leaves the
// arrays alone.
void ItemSpawnZone::sizeSlots() {
    if (maxItems > kMaxSlots) {
        engine::logError("The loot zone \"" + gameObject().name() + "\" has " + std::to_string(maxItems) +
                         " slots; it keeps " + std::to_string(kMaxSlots));
        maxItems = kMaxSlots;
    }
    if (maxItems < 0) maxItems = 0;
    const auto slots = static_cast<std::size_t>(maxItems);
    if (allItems.size() == slots) return;
    allItems.assign(slots, {});
    placedAt_.assign(slots, 0);
}

void ItemSpawnZone::start() {
    if (!view) return;
    // The slots follow maxItems as it stands now: code that made the zone may have set it after
    // creation. Nothing is placed before the first frame.
    sizeSlots();
    net::Client& client = net::Client::current();
    if (!client.inRoom()) return;
    if (!client.isMasterClient()) {
        // A client rolls nothing itself. It asks for the master's list, which comes back through
        // receiveItemsRpc.
        view->rpc("requestItemsRpc", net::RpcTarget::MasterClient, {engine::Value(localActor())});
        return;
    }
    respawnMinutes = *GameSettings::lootRespawnMinutes;
    // The number of items at which respawnItems stops. A chance of 50 over 9 slots gives 4.5, and
    // halves go to the even neighbour, so the target is 4.
    targetItems = engine::roundToIntHalfEven(spawnChance * 0.01f * static_cast<float>(maxItems));
    // The holding zone is filled by drops, not by rolled loot.
    if (holdingZone) return;
    // With a manager the zone waits its turn in the message budget; without one it is filled at
    // once.
    if (ItemZonesManager* manager = ItemZonesManager::instance->get()) manager->queueRespawn(*this);
    else respawnItems();
}

// The number is set here directly because the message skips its sender. It is buffered so that
// players who join later receive it as well.
void ItemSpawnZone::setIndex(std::int32_t zone) {
    zoneIndex = zone;
    if (view && net::Client::current().inRoom()) view->rpc("setIndexRpc", net::RpcTarget::OthersBuffered, {engine::Value(zone)});
}

void ItemSpawnZone::setIndexRpc(std::int32_t zone, const net::RpcInfo& info) {
    if (!sentByMaster(info, "setIndexRpc")) return;
    zoneIndex = zone;
}

// Walks the slots as a square grid centred on the zone and gives each empty one a single chance
// per call, until itemCount reaches targetItems. The count rises in placeItem, when the master
// handles its own spawn message. Returns the number of items sent.
std::int32_t ItemSpawnZone::respawnItems() {
    if (holdingZone || !lootZone || !view || !isMaster() || itemCount >= targetItems) return 0;
    // Rounded up so that the grid has room for all slots: 10 slots give a side of 4, of which the
    // last 6 cells stay unused.
    const auto n = static_cast<std::int32_t>(std::ceil(std::sqrt(static_cast<float>(maxItems))));
    if (n <= 0) return 0;
    const engine::Transform& t = transform();
    const glm::vec3 forward = t.forward();
    const glm::vec3 right = t.right();
    // Half the grid's width back along both axes. With a side of 3 and a spacing of 2, the corner
    // lies 3 metres from the centre each way.
    const glm::vec3 corner = t.position() - (forward * spacing.y + right * spacing.x) * static_cast<float>(n) * 0.5f;
    std::int32_t sent = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            const std::int32_t s = i * n + j;
            // Leaves only the inner loop. With 10 slots and a side of 4, row 2 stops at slot 10,
            // and row 3 starts at 12 and stops at once.
            if (s >= static_cast<std::int32_t>(allItems.size())) break;
            if (itemCount >= targetItems) return sent;
            if (allItems[static_cast<std::size_t>(s)]) continue;
            // Draws 0 to 100, and the comparison is strict: a chance of 0 never passes, and a
            // chance of 60 passes on 0 to 59.
            const std::int32_t r = engine::random().range(0, 101);
            if (!(spawnChance > static_cast<float>(r))) continue;
            // The try sits inside the loops so that an item that fails to build costs only its own
            // slot and the rest of the zone is still filled.
            try {
                pickedItem = rollLoot(*lootZone, commonChance, uncommonChance);
                if (!pickedItem) continue;
                float u = 0.5f;
                float v = 0.5f;
                // maxRandomOffset acts as a switch here: any value but 0 spreads the item over its
                // whole cell, while 0 keeps it 0.5 metres from the cell's corner along both axes.
                if (maxRandomOffset != 0.0f) {
                    u = engine::random().range(0.0f, spacing.x);
                    v = engine::random().range(0.0f, spacing.y);
                }
                const glm::vec3 spot = corner + right * spacing.x * static_cast<float>(i) +
                                       forward * spacing.y * static_cast<float>(j) + right * u + forward * v;
                spawnInSlot(itemsDatabase::ConstructItemInstance(pickedItem), s, spot, false);
                sent += 1;
            } catch (const std::exception& e) {
                engine::logError(std::string("Error spawning new item: ") + e.what());
            }
        }
    }
    return sent;
}

// Announces an item to all devices, the master included, whose own copy of the message fills its
// slot. Serialising comes first, so a failure throws before budget is spent or a message is sent;
// respawnItems and addItem catch it.
void ItemSpawnZone::spawnInSlot(const std::shared_ptr<ItemInstance>& instance, std::int32_t slot, glm::vec3 position,
                                bool newId) {
    engine::ObjectArray record = instance->SerializeData();
    // World items carry ids the master drew, so no two items in the world share one.
    if (newId) record[1] = engine::Value(InstanceIdsManager::getId());
    // The cost is booked whether or not the budget covers it. The queues test the budget between
    // entries, so one zone can overdraw it and the next then waits for update to refill it.
    if (ItemZonesManager* manager = ItemZonesManager::instance->get()) manager->spend(1.0f);
    view->rpc("spawnItemRpc", net::RpcTarget::All,
              {engine::Value(std::move(record)), engine::Value(slot), engine::Value(position)});
}

void ItemSpawnZone::spawnItemRpc(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position,
                                 const net::RpcInfo& info) {
    if (!sentByMaster(info, "spawnItemRpc")) return;
    // placeItem indexes the slot arrays without a check of its own, so the range has to be settled
    // here. The finite test keeps a NaN out of the transform and the ground ray.
    if (!validSlot(slot) || !finite(position)) {
        engine::logError("Refused an item for slot " + std::to_string(slot) + " of a zone with " +
                         std::to_string(allItems.size()));
        return;
    }
    placeItem(record, slot, position);
}

// Builds the object for a record and enters it in the slot, replacing what stood there. The caller
// must pass a valid slot. Decoding comes before removeAt, so an unreadable record returns false
// and leaves the slot as it was.
bool ItemSpawnZone::placeItem(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position) {
    std::shared_ptr<ItemInstance> instance;
    try {
        instance = itemsDatabase::deserializeData(record);
    } catch (const ItemDataError& e) {
        engine::logError(std::string("Refused an item record: ") + e.what());
        return false;
    }
    if (!instance || !instance->item) return false;
    if (allItems[static_cast<std::size_t>(slot)]) removeAt(slot);

    const Item& definition = *instance->item;
    const std::string& model = definition.differentGoOnMap ? definition.mapGo : definition.go;
    engine::Prefabs& prefabs = engine::Device::current().prefabs();
    const glm::quat noTurn(1.0f, 0.0f, 0.0f, 0.0f);
    engine::GameObject* made = !model.empty() && prefabs.has(model) ? prefabs.instantiate(model, position, noTurn) : nullptr;
    // An item without a usable model still gets a plain object, so its slot is filled and it can
    // be picked up through the box added below.
    if (!made) {
        made = &gameObject().world().createObject(definition.id);
        made->transform().setPosition(position);
    }
    auto& script = made->addComponent<itemScript>();
    script.updateItem(std::move(instance), slot);
    script.zone = this;

    // The pick-up box: twice the model's own size, so the interaction ray finds small items.
    engine::GameObject& holder = triggerHolder(*made);
    auto* renderer = holder.getComponent<engine::Renderer>();
    auto& box = holder.addComponent<engine::BoxCollider>();
    if (renderer && renderer->mesh()) {
        box.setCenter(renderer->mesh()->bounds().center);
        box.setSize(renderer->mesh()->bounds().size * 2.0f);
    } else {
        box.setSize(glm::vec3(kBareTrigger));
    }
    box.setTrigger(true);
    GameUtils::SetLayerRecursive(&made->transform(), "Item");
    GameUtils::SetTagRecursive(&made->transform(), "Item");
    GameUtils::SetStaticRecursive(&made->transform(), true);

    engine::RaycastHit hit;
    // On a hit the item rests just above the ground, turned about its own up axis first and then
    // tilted to the slope. On a miss it stays at the given position, unturned. The turn is drawn
    // on each device and not sent, so headings can differ between players.
    if (engine::physics().raycast(position, glm::vec3(0.0f, -1.0f, 0.0f), hit, kGroundRay, *LayerMasks::staticStuffMask)) {
        made->transform().setPosition(hit.point + glm::vec3(0.0f, kAboveGround, 0.0f));
        const float yaw = glm::radians(engine::random().range(0.0f, 360.0f));
        made->transform().setRotation(engine::upTo(hit.normal) * glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)));
    }

    allItems[static_cast<std::size_t>(slot)] = made;
    // The counter only rises, so a smaller number means an earlier placement; oldestSlot relies on
    // that.
    placedAt_[static_cast<std::size_t>(slot)] = ++placements_;
    itemCount += 1;
    return true;
}

// Gives null for a slot out of range, an empty slot, an object that is gone or one without the
// script, so callers may pass slot numbers straight from a message.
itemScript* ItemSpawnZone::worldItem(std::int32_t slot) const {
    if (!validSlot(slot)) return nullptr;
    engine::GameObject* object = allItems[static_cast<std::size_t>(slot)].get();
    return object ? object->getComponent<itemScript>() : nullptr;
}

// The caller must have checked that the slot is valid and filled, because itemCount goes down
// unconditionally.
void ItemSpawnZone::removeAt(std::int32_t slot) {
    engine::Ref<engine::GameObject>& entry = allItems[static_cast<std::size_t>(slot)];
    if (engine::GameObject* object = entry.get()) gameObject().world().destroy(*object);
    // Cleared now, not when the object goes at the frame's end: a second request in the same frame
    // already finds the slot empty.
    entry = nullptr;
    itemCount -= 1;
}

void ItemSpawnZone::deleteItemRequestRpc(std::int32_t slot, const net::RpcInfo& info) {
    if (!sentByMaster(info, "deleteItemRequestRpc")) return;
    // Testing for an empty slot keeps a repeated deletion from lowering itemCount twice for one
    // item.
    if (!validSlot(slot) || !allItems[static_cast<std::size_t>(slot)]) {
        engine::logError("item couldn't be deleted");
        return;
    }
    removeAt(slot);
}

// An empty value stands for an empty slot or an item that can't be serialised. receiveItemsRpc
// sees that it is not a record array and clears the slot.
engine::Value ItemSpawnZone::recordAt(std::int32_t slot) const {
    itemScript* s = worldItem(slot);
    if (!s || !s->item) return {};
    try {
        return engine::Value(s->item->SerializeData());
    } catch (const ItemDataError&) {
        return {};
    }
}

void ItemSpawnZone::requestItemsRpc(std::int32_t playerId, const net::RpcInfo& info) {
    (void)playerId;  // the answer goes to the stamped sender, whatever the call says
    const std::int32_t asker = info.sender.actorNumber;
    if (!isMaster() || asker == localActor()) return;
    const double now = engine::currentTime().unscaledTimeAsDouble();
    // Only the players in the room are remembered, so the table stays small.
    std::erase_if(answeredAt_, [now](const auto& entry) { return now - entry.second >= ItemSpawnZone::kAnswerInterval; });
    // queued_ covers the wait for budget and answeredAt_ the interval after the answer, so asking
    // again in either period adds no second list.
    if (answeredAt_.contains(asker) || queued_.contains(asker)) {
        engine::logInfo("Player " + std::to_string(asker) + " asked again for the items of zone " +
                        std::to_string(zoneIndex) + "; not answered");
        return;
    }
    ItemZonesManager* manager = ItemZonesManager::instance->get();
    if (!manager) return answerItems(asker);
    // Marked before queueing, because queueAnswer may answer inside the call. answerItems takes
    // the mark away again; set afterwards, it would stay and block the player's later requests.
    queued_.insert(asker);
    manager->queueAnswer(*this, asker);
}

void ItemSpawnZone::answerItems(std::int32_t actorNumber) {
    // Cleared ahead of the checks, so an answer that can't be sent doesn't leave the player marked
    // as waiting.
    queued_.erase(actorNumber);
    const net::Room* room = net::Client::current().currentRoom();
    const net::Player* asker = room ? room->player(actorNumber) : nullptr;
    if (!asker || !view || !isMaster()) return;
    answeredAt_[actorNumber] = engine::currentTime().unscaledTimeAsDouble();
    // Both arrays get one entry per slot, empty ones included, because the receiver matches them
    // to its own slots by index.
    engine::ObjectArray records;
    engine::ObjectArray positions;
    records.reserve(allItems.size());
    positions.reserve(allItems.size());
    // Counts the items for the price below: 12 items cost 12, and an empty zone still costs 1 for
    // the message itself.
    std::int32_t listed = 0;
    for (std::size_t s = 0; s < allItems.size(); ++s) {
        records.push_back(recordAt(static_cast<std::int32_t>(s)));
        engine::GameObject* object = allItems[s].get();
        const bool here = object && !records.back().isNone();
        positions.emplace_back(here ? object->transform().position() : glm::vec3(0.0f));
        listed += here ? 1 : 0;
    }
    // Each listed item costs about what its own spawn message would.
    if (ItemZonesManager* manager = ItemZonesManager::instance->get()) manager->spend(static_cast<float>(std::max(1, listed)));
    view->rpc("receiveItemsRpc", *asker,
              {engine::Value(std::move(records)), engine::Value(std::move(positions)), engine::Value(actorNumber)});
}

void ItemSpawnZone::receiveItemsRpc(const engine::ObjectArray& records, const engine::ObjectArray& positions,
                                    std::int32_t playerId, const net::RpcInfo& info) {
    if (!sentByMaster(info, "receiveItemsRpc")) return;
    if (playerId != localActor()) return;
    // Entries are matched by index, so a list of another length could not be assigned to slots and
    // is refused whole, before any slot is touched.
    if (records.size() != allItems.size() || positions.size() != allItems.size()) {
        engine::logError("Refused an item list of " + std::to_string(records.size()) + " records and " +
                         std::to_string(positions.size()) + " positions for a zone of " +
                         std::to_string(allItems.size()) + " slots");
        return;
    }
    // The list is the zone as the master has it now: each slot is made to match.
    for (std::size_t s = 0; s < allItems.size(); ++s) {
        const auto slot = static_cast<std::int32_t>(s);
        const auto* record = records[s].getIf<engine::ObjectArray>();
        const glm::vec3* position = positions[s].getIf<glm::vec3>();
        if (!record || !position || !finite(*position)) {
            if (allItems[s]) removeAt(slot);
            continue;
        }
        itemScript* here = worldItem(slot);
        // The first two elements of a record are the item id and the instance id. Reading them
        // directly avoids decoding, and when both match, the object already standing there is kept
        // rather than rebuilt.
        const auto* instanceId = record->size() > 1 ? (*record)[1].getIf<std::int32_t>() : nullptr;
        const auto* itemId = !record->empty() ? (*record)[0].getIf<std::string>() : nullptr;
        if (here && here->item && instanceId && itemId && here->item->instanceId == *instanceId && here->id == *itemId)
            continue;
        placeItem(*record, slot, *position);
    }
}

// Asks the master for an item. True means only that the request went out: the item arrives later
// through receive, and a refusal drops the request without calling it.
bool ItemSpawnZone::requestPickUp(itemScript& world, engine::Component& requester, PickUpReceiver receive) {
    const std::int32_t slot = world.slotIndex;
    // The item must still be the one in its slot, and a slot takes one request at a time, so
    // pressing twice sends nothing more.
    if (!view || !receive || worldItem(slot) != &world || !world.item || pending_.contains(slot)) return false;
    if (!net::Client::current().inRoom()) return false;
    // Stored before sending, since on the master the grant or refusal looks this entry up before
    // rpc returns.
    pending_[slot] = Pending{world.item->instanceId, engine::Ref<engine::Component>(&requester), std::move(receive)};
    world.onPickUp.raise(slot);
    // On the master the answer runs at once, inside this call.
    view->rpc("pickUpRequestRpc", net::RpcTarget::MasterClient, {engine::Value(slot), engine::Value(world.item->instanceId)});
    return true;
}

// Settles the race for an item on the master. Of two players asking for it, the first finds it and
// the deletion empties the slot, so the second is refused. Comparing the instance id also refuses
// a request for an item that has since been replaced in the same slot.
void ItemSpawnZone::pickUpRequestRpc(std::int32_t slot, std::int32_t instanceId, const net::RpcInfo& info) {
    if (!isMaster()) return;
    if (ItemZonesManager* manager = ItemZonesManager::instance->get(); manager && !manager->admitRequest(info.sender.actorNumber))
        return;
    itemScript* s = worldItem(slot);
    if (!s || !s->item || s->item->instanceId != instanceId) {
        view->rpc("refusePickUpRpc", info.sender, {engine::Value(slot), engine::Value(instanceId)});
        return;
    }
    // Record and position are read before the deletion goes out, because the master's own copy of
    // that message clears the slot.
    engine::Value record = recordAt(slot);
    const glm::vec3 position = allItems[static_cast<std::size_t>(slot)]->transform().position();
    view->rpc("deleteItemRequestRpc", net::RpcTarget::All, {engine::Value(slot)});
    view->rpc("grantPickUpRpc", info.sender, {std::move(record), engine::Value(slot), engine::Value(position)});
}

void ItemSpawnZone::grantPickUpRpc(const engine::ObjectArray& record, std::int32_t slot, glm::vec3 position,
                                   const net::RpcInfo& info) {
    if (!sentByMaster(info, "grantPickUpRpc")) return;
    std::shared_ptr<ItemInstance> instance;
    try {
        instance = itemsDatabase::deserializeData(record);
    } catch (const ItemDataError& e) {
        engine::logError(std::string("Refused a granted item: ") + e.what());
    }
    // Stays empty when no request matches both slot and instance id; the item then takes the way
    // back into the world below.
    Pending asked;
    if (auto found = pending_.find(slot); found != pending_.end() && instance && found->second.instanceId == instance->instanceId) {
        // Taken out of the map before receive runs, so a receiver that starts another pick-up
        // finds no stale entry for this slot.
        asked = std::move(found->second);
        pending_.erase(found);
    }
    if (!instance) return;
    // The requester may have been destroyed while the request was under way; receive is then not
    // called. A false result from it means the item was not taken.
    if (asked.receive && asked.requester && asked.receive(instance)) return;
    // Not taken (the inventory filled meanwhile, or nobody asked any more): back into the world.
    if (!finite(position)) position = transform().position();
    if (ItemZonesManager* manager = ItemZonesManager::instance->get(); manager && manager->addItemToHolding(instance, position))
        return;
    engine::logError("couldn't drop item");
}

// Forgets the request without calling its receiver. The instance id must match, so a late refusal
// for an earlier item leaves a newer request for the slot in place.
void ItemSpawnZone::refusePickUpRpc(std::int32_t slot, std::int32_t instanceId, const net::RpcInfo& info) {
    if (!sentByMaster(info, "refusePickUpRpc")) return;
    if (auto found = pending_.find(slot); found != pending_.end() && found->second.instanceId == instanceId)
        pending_.erase(found);
}

// On the master the result says whether the item was given a slot. Elsewhere true says only that
// the request was sent, as the master decides later and sends no reply.
bool ItemSpawnZone::dropItem(const std::shared_ptr<ItemInstance>& instance, glm::vec3 position) {
    if (!instance || !view || !finite(position)) return false;
    net::Client& client = net::Client::current();
    if (!client.inRoom()) return false;
    if (client.isMasterClient()) return addItem(instance, position);
    engine::ObjectArray record;
    try {
        record = instance->SerializeData();
    } catch (const ItemDataError& e) {
        engine::logError(std::string("couldn't drop item: ") + e.what());
        return false;
    }
    view->rpc("dropItemRequestRpc", net::RpcTarget::MasterClient, {engine::Value(std::move(record)), engine::Value(position)});
    return true;
}

// Carries out another player's drop on the master. Position and record are checked before addItem,
// which gives the item a slot and a new instance id.
void ItemSpawnZone::dropItemRequestRpc(const engine::ObjectArray& record, glm::vec3 position, const net::RpcInfo& info) {
    if (!isMaster()) return;
    if (ItemZonesManager* manager = ItemZonesManager::instance->get(); manager && !manager->admitRequest(info.sender.actorNumber))
        return;
    if (!holdingZone || !finite(position)) {
        engine::logError("Refused a drop from player " + std::to_string(info.sender.actorNumber) +
                         (holdingZone ? ": the position is not finite" : ": this zone holds no drops"));
        return;
    }
    std::shared_ptr<ItemInstance> instance;
    try {
        instance = itemsDatabase::deserializeData(record);
    } catch (const ItemDataError& e) {
        engine::logError("Refused a drop from player " + std::to_string(info.sender.actorNumber) + ": " + e.what());
        return;
    }
    if (!instance) {
        engine::logError("Refused a drop from player " + std::to_string(info.sender.actorNumber) + ": no such item");
        return;
    }
    addItem(instance, position);
}

// Equal numbers go to the lower slot: placements of 7, 3 and 5 give slot 1. Removed items leave
// their number behind, so the result only means something when all slots are filled, as in
// addItem.
std::int32_t ItemSpawnZone::oldestSlot() const {
    std::int32_t oldest = 0;
    for (std::size_t s = 1; s < placedAt_.size(); ++s)
        if (placedAt_[s] < placedAt_[static_cast<std::size_t>(oldest)]) oldest = static_cast<std::int32_t>(s);
    return oldest;
}

// Puts the item in the first free slot, under a new instance id. When no slot is free an ordinary
// zone returns false, while the holding zone gives up its oldest item. A zone without slots is
// turned away first, since there would be nothing to replace.
bool ItemSpawnZone::addItem(const std::shared_ptr<ItemInstance>& instance, glm::vec3 position) {
    if (!instance || !view || allItems.empty() || !isMaster()) return false;
    try {
        for (std::size_t s = 0; s < allItems.size(); ++s) {
            if (allItems[s]) continue;
            spawnInSlot(instance, static_cast<std::int32_t>(s), position, true);
            return true;
        }
        if (!holdingZone) return false;
        // Full: the item placed longest ago makes room, so a burst of drops no larger than the
        // zone never replaces one of its own.
        const std::int32_t slot = oldestSlot();
        overwriteCursor = slot + 1 < static_cast<std::int32_t>(allItems.size()) ? slot + 1 : 0;
        // The deletion has to go out before the spawn: it names only a slot, so sent afterwards it
        // would remove the new item.
        view->rpc("deleteItemRequestRpc", net::RpcTarget::All, {engine::Value(slot)});
        spawnInSlot(instance, slot, position, true);
        return true;
    } catch (const ItemDataError& e) {
        engine::logError(std::string("couldn't drop item: ") + e.what());
        return false;
    }
}

// ---- ItemZonesManager ----

void ItemZonesManager::awake() {
    instance = engine::Ref<ItemZonesManager>(this);
    respawnMinutes = *GameSettings::lootRespawnMinutes;
    // Dropping a leaver's waiting lists keeps them from taking turns in runQueue.
    net::Client::current().onPlayerLeftRoom.add(*this, [this](const net::Player& p) {
        requests_.forget(p.actorNumber);
        answers_.erase(p.actorNumber);
    });
}

void ItemZonesManager::start() { IndexZones(); }

// Rebuilds the list from the scene, so it can be called again. A zone's number is its place in the
// master's list, which the master then sends out. If several zones are marked as holding, the last
// one found is used.
void ItemZonesManager::IndexZones() {
    allZones.clear();
    holdingSpawnZone = nullptr;
    for (ItemSpawnZone* zone : gameObject().world().findObjectsOfType<ItemSpawnZone>(true)) {
        allZones.emplace_back(zone);
        if (zone->holdingZone) holdingSpawnZone = zone;
    }
    if (!isMaster()) return;
    for (std::size_t i = 0; i < allZones.size(); ++i) allZones[i]->setIndex(static_cast<std::int32_t>(i));
}

// Gives null for a number out of range and for a zone that has since been destroyed.
ItemSpawnZone* ItemZonesManager::zoneAt(std::int32_t zone) const {
    if (zone < 0 || static_cast<std::size_t>(zone) >= allZones.size()) return nullptr;
    return allZones[static_cast<std::size_t>(zone)].get();
}

bool ItemZonesManager::pickUp(itemScript& world, engine::Component& requester, PickUpReceiver receive) {
    return world.pickUp(requester, std::move(receive));
}

bool ItemZonesManager::addItemToHolding(const std::shared_ptr<ItemInstance>& item, glm::vec3 position) {
    if (!item) return false;
    ItemSpawnZone* holding = holdingSpawnZone.get();
    if (!holding) {
        engine::logError("couldn't drop item: the scene has no holding zone");
        return false;
    }
    if (holding->dropItem(item, position)) return true;
    engine::logError("couldn't drop item");
    return false;
}

bool ItemZonesManager::setItemIndex(engine::GameObject* item, std::int32_t slot, std::int32_t zone) {
    ItemSpawnZone* home = zoneAt(zone);
    if (!home || slot < 0 || static_cast<std::size_t>(slot) >= home->allItems.size()) {
        engine::logError("invalid zone, restart the world");
        return false;
    }
    home->allItems[static_cast<std::size_t>(slot)] = item;
    return true;
}

// A zone waits in the queue at most once. The queue runs straight away, so with budget left the
// zone is filled before this returns.
void ItemZonesManager::queueRespawn(ItemSpawnZone& zone) {
    for (const auto& queued : queue_)
        if (queued.get() == &zone) return;
    queue_.emplace_back(&zone);
    runQueue();
}

void ItemZonesManager::queueAnswer(ItemSpawnZone& zone, std::int32_t actorNumber) {
    answers_[actorNumber].emplace_back(&zone);
    runQueue();
}

// Spends the budget on respawns first and on item lists with what remains. It is tested between
// entries only: with 3 left, a zone that sends 5 items still finishes, and the next one waits.
void ItemZonesManager::runQueue() {
    std::size_t done = 0;
    while (done < queue_.size() && budget_ > 0.0f) {
        if (ItemSpawnZone* zone = queue_[done].get()) zone->respawnItems();
        done += 1;
    }
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
    // The waiting players in turn, by actor number, starting after the one answered last.
    while (budget_ > 0.0f && !answers_.empty()) {
        // With players 2, 5 and 9 waiting and 5 answered last, 9 comes next and then 2. Each turn
        // sends one zone's list, so a player waiting for many zones does not hold up the others.
        auto next = answers_.upper_bound(lastAnswered_);
        if (next == answers_.end()) next = answers_.begin();
        const std::int32_t actor = next->first;
        lastAnswered_ = actor;
        // Copied out first, because pop_front destroys the entry and the erase may remove the
        // player's whole queue.
        engine::Ref<ItemSpawnZone> zone = next->second.front();
        next->second.pop_front();
        if (next->second.empty()) answers_.erase(next);
        if (ItemSpawnZone* z = zone.get()) z->answerItems(actor);
    }
}

void ItemZonesManager::update() {
    if (!isMaster()) return;
    // Refilled by elapsed time and capped, so a quiet spell saves up no more than one burst.
    budget_ = std::min(kLootMessageBurst, budget_ + engine::deltaTime() * kLootMessagesPerSecond);
    respawnTimer += engine::deltaTime();
    // The setting is in minutes and the timer in seconds: 10 minutes make 600. Zones already at
    // their target return from respawnItems without sending, so queueing them all costs little.
    if (respawnTimer >= respawnMinutes * 60.0f) {
        respawnTimer = 0.0f;
        for (const auto& zone : allZones)
            if (ItemSpawnZone* z = zone.get()) queueRespawn(*z);
    }
    // Runs on every frame, to take up whatever was left when the budget last ran out.
    runQueue();
}

// ---- DropOnDeath ----

void DropOnDeath::start() {
    if (auto* zombie = gameObject().getComponent<ZombieController>())
        zombie->onDeath.add(*this, [this](std::uint8_t slot, std::uint8_t kind) { DropItems(slot, kind); });
}

void DropOnDeath::DropItems(std::uint8_t slot, std::uint8_t zombieType) {
    (void)slot;
    (void)zombieType;
    // Only the master drops, so a death noticed on several devices still gives one set of items.
    if (!isMaster()) return;
    if (auto* zombie = gameObject().getComponent<ZombieController>(); zombie && !zombie->dropLoot) return;
    ItemZonesManager* manager = ItemZonesManager::instance->get();
    if (!dropPool || !manager) {
        engine::logError("couldn't drop item");
        return;
    }
    const engine::Transform& t = transform();
    const std::pair<std::int32_t, const std::vector<std::shared_ptr<const Item>>*> drops[] = {
        {commonItems, &dropPool->commonItems}, {uncommonItems, &dropPool->uncommonItems}, {rareItems, &dropPool->rareItems}};
    for (const auto& [count, list] : drops) {
        for (std::int32_t k = 0; k < count; ++k) {
            // An empty list with a count above 0 ends the whole drop, later lists included. With a
            // count of 0 the list is not looked at.
            if (list->empty()) {
                engine::logError("couldn't drop item");
                return;
            }
            const auto& item = (*list)[static_cast<std::size_t>(engine::random().range(0, static_cast<std::int32_t>(list->size())))];
            const float w1 = engine::random().range(-1.5f, 1.5f);
            const float w2 = engine::random().range(-1.5f, 1.5f);
            // Lands 0.5 to 3.5 metres ahead and up to 1.5 to either side, 2 metres up; the ray in
            // placeItem then brings the item down to the ground.
            const glm::vec3 at = t.position() + t.forward() * 2.0f + glm::vec3(0.0f, 2.0f, 0.0f) + t.forward() * w1 + t.right() * w2;
            // The first item that can't be handed over ends the drop.
            if (!manager->addItemToHolding(itemsDatabase::ConstructItemInstance(item), at)) return;
        }
    }
}
