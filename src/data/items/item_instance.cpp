// Owned items and the item record's writer and reader. See item_instance.h.
#include "data/items/item_instance.h"

#include <algorithm>

#include "data/items/instance_ids_manager.h"
#include "engine/math.h"

namespace {

std::string kindOf(const engine::Value& value) { return engine::Value::kindName(value.kind()); }

// The rounds of a gun or magazine record, kept within 0..capacity.
std::int32_t readRounds(const engine::ObjectArray* extra, std::int32_t capacity) {
    if (!extra) throw ItemDataError("item record: element 2 (extra data) is none; rounds are required");
    if (extra->empty()) throw ItemDataError("item record: element 2 (extra data) is empty; rounds are required");
    const std::int32_t* rounds = (*extra)[0].getIf<std::int32_t>();
    if (!rounds) throw ItemDataError("item record: rounds are " + kindOf((*extra)[0]) + ", not an int");
    return std::clamp(*rounds, 0, std::max(capacity, 0));
}

}  // namespace

ItemInstance::ItemInstance(std::shared_ptr<const Item> definition)
    : item(std::move(definition)), instanceId(InstanceIdsManager::getId()) {}

void ItemInstance::ApplyExtraData(const engine::ObjectArray*) {}

engine::Value ItemInstance::GetExtraData() const { return {}; }

engine::ObjectArray ItemInstance::SerializeData() const {
    if (!item) throw ItemDataError("an item instance without a definition cannot be written");
    engine::ObjectArray record(4);
    record[0] = item->id;
    record[1] = instanceId;
    record[2] = GetExtraData();
    return record;
}

void ItemInstance::ReadRecord(const engine::ObjectArray& record) {
    if (record.size() < 3)
        throw ItemDataError("item record: " + std::to_string(record.size()) +
                            " elements; at least three are needed");
    const engine::Value& id = record[1];
    if (id.isNone()) {
        instanceId = InstanceIdsManager::getId();
    } else if (const std::int32_t* saved = id.getIf<std::int32_t>()) {
        instanceId = *saved;
    } else {
        throw ItemDataError("item record: element 1 (instance id) is " + kindOf(id) + ", not an int");
    }
    const engine::Value& extra = record[2];
    if (extra.isNone()) {
        ApplyExtraData(nullptr);
    } else if (const engine::ObjectArray* data = extra.getIf<engine::ObjectArray>()) {
        ApplyExtraData(data);
    } else {
        throw ItemDataError("item record: element 2 (extra data) is " + kindOf(extra) +
                            ", not an object array");
    }
}

GunInstance::GunInstance(std::shared_ptr<const GunItem> definition) : ItemInstance(definition) {
    const std::int32_t capacity = definition->maxAmmo;
    // Six tenths rounded toward zero; in 64 bits so that no authored capacity overflows.
    const auto least = static_cast<std::int32_t>(static_cast<std::int64_t>(capacity) * 6 / 10);
    ammo = engine::random().range(least, capacity);
}

void GunInstance::ApplyExtraData(const engine::ObjectArray* extra) {
    ammo = readRounds(extra, static_cast<const GunItem&>(*item).maxAmmo);
}

engine::Value GunInstance::GetExtraData() const { return engine::ObjectArray{ammo}; }

std::string GunInstance::GetCountText() const { return std::to_string(ammo); }

MagazineInstance::MagazineInstance(std::shared_ptr<const magItem> definition) : ItemInstance(definition) {
    // The random source gives minAmmo itself when the two bounds are equal.
    ammo = engine::random().range(definition->minAmmo, definition->maxAmmo);
}

void MagazineInstance::ApplyExtraData(const engine::ObjectArray* extra) {
    ammo = readRounds(extra, static_cast<const magItem&>(*item).maxAmmo);
}

engine::Value MagazineInstance::GetExtraData() const { return engine::ObjectArray{ammo}; }

std::string MagazineInstance::GetCountText() const {
    return std::to_string(ammo) + "/" + std::to_string(static_cast<const magItem&>(*item).maxAmmo);
}
