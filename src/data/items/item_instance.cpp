// Owned items and the item record's writer and reader. See item_instance.h.
#include "data/items/item_instance.h"

#include <algorithm>

#include "data/items/instance_ids_manager.h"
#include "engine/math.h"

namespace {

std::string kindOf(const engine::Value& value) { return engine::Value::kindName(value.kind()); }

// The rounds of a gun or magazine record, kept within 0..capacity.
std::int32_t readRounds(const engine::ObjectArray* extra, std::int32_t capacity) {
    // A null extra means element 2 was none. Guns and magazines cannot be read without their
    // rounds, so this throws instead of assuming an empty weapon.
    if (!extra) throw ItemDataError("item record: element 2 (extra data) is none; rounds are required");
    if (extra->empty()) throw ItemDataError("item record: element 2 (extra data) is empty; rounds are required");
    const std::int32_t* rounds = (*extra)[0].getIf<std::int32_t>();
    if (!rounds) throw ItemDataError("item record: rounds are " + kindOf((*extra)[0]) + ", not an int");
    // The inner max keeps the bounds in order, because std::clamp is undefined when the upper
    // bound is below the lower. With a capacity of 30, 45 rounds read as 30 and -2 as 0; a
    // capacity of -5 gives 0.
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
    // Virtual call: a gun or magazine puts its rounds here, a plain instance none. Element 3 keeps
    // its default, none.
    record[2] = GetExtraData();
    return record;
}

namespace {

struct RecordFields {
    const std::int32_t* instanceId;    // null: none, a new id is drawn
    const engine::ObjectArray* extra;  // null: none
};

// Shared by ReadRecord and CheckRecord so that both refuse the same shapes. The returned pointers
// point into the record and are valid only while it lives unchanged.
RecordFields readFields(const engine::ObjectArray& record) {
    if (record.size() < 3)
        throw ItemDataError("item record: " + std::to_string(record.size()) +
                            " elements; at least three are needed");
    RecordFields fields{nullptr, nullptr};
    const engine::Value& id = record[1];
    // None leaves the pointer null, which is allowed; a value of another kind also gives null, but
    // through getIf, and throws.
    if (!id.isNone() && !(fields.instanceId = id.getIf<std::int32_t>()))
        throw ItemDataError("item record: element 1 (instance id) is " + kindOf(id) + ", not an int");
    const engine::Value& extra = record[2];
    if (!extra.isNone() && !(fields.extra = extra.getIf<engine::ObjectArray>()))
        throw ItemDataError("item record: element 2 (extra data) is " + kindOf(extra) +
                            ", not an object array");
    return fields;
}

}  // namespace

void ItemInstance::ReadRecord(const engine::ObjectArray& record) {
    const RecordFields fields = readFields(record);
    // The constructor has already drawn an id, so a record without one makes this a second draw.
    // The id is set before the extra data is applied and stays changed if that throws.
    instanceId = fields.instanceId ? *fields.instanceId : InstanceIdsManager::getId();
    ApplyExtraData(fields.extra);
}

void ItemInstance::CheckRecord(const engine::ObjectArray& record, const Item& definition) {
    const RecordFields fields = readFields(record);
    // Called only for its exceptions; the rounds are dropped. These branches mirror the
    // ApplyExtraData overrides, so a new kind that can refuse its extra data needs a branch here
    // too.
    if (const auto* gun = dynamic_cast<const GunItem*>(&definition)) readRounds(fields.extra, gun->maxAmmo);
    else if (const auto* mag = dynamic_cast<const magItem*>(&definition)) readRounds(fields.extra, mag->maxAmmo);
}

// The definition must not be null. It is copied to the base, not moved, because the body still
// reads it.
GunInstance::GunInstance(std::shared_ptr<const GunItem> definition) : ItemInstance(definition) {
    const std::int32_t capacity = definition->maxAmmo;
    // Six tenths rounded toward zero; in 64 bits so that no authored capacity overflows.
    const auto least = static_cast<std::int32_t>(static_cast<std::int64_t>(capacity) * 6 / 10);
    // The upper bound is exclusive: a capacity of 30 gives a least of 18 and a fill of 18 to 29.
    ammo = engine::random().range(least, capacity);
}

void GunInstance::ApplyExtraData(const engine::ObjectArray* extra) {
    // The static cast holds because the constructor takes only a GunItem and item never changes
    // afterwards.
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
