// Owned items: ItemInstance and its gun and magazine kinds, and the four-element item record that
// carries them through saves, loot calls and the inventory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/items/item.h"
#include "engine/value.h"

// An item record is an engine::ObjectArray of four elements:
//
//   [0] text          the definition's id
//   [1] int32         the instance id
//   [2] object array  the kind's extra data: none for a plain instance, [ammo (int32)] for guns
//       or none         and magazines
//   [3] none          always none; never read
//
// Records are values: the writer builds a new array each time and a reader keeps nothing of the
// array it was given. They come from files and from other players, so the reader checks every
// element and throws ItemDataError for anything out of shape.

// Instances whose inventory slot shows a count box.
class IItemCountText {
public:
    virtual ~IItemCountText() = default;
    virtual std::string GetCountText() const = 0;
};

// One owned item. Instances are told apart by object identity, never by instanceId, so they are
// not copyable; they are made only by itemsDatabase::ConstructItemInstance and shared by whatever
// holds them (inventory, slot, hand, world item).
class ItemInstance {
public:
    virtual ~ItemInstance() = default;
    ItemInstance(const ItemInstance&) = delete;
    ItemInstance& operator=(const ItemInstance&) = delete;

    // Takes a record's extra data (null for none). A plain instance ignores it.
    virtual void ApplyExtraData(const engine::ObjectArray* extra);
    // The extra data of this instance's record: none for a plain instance.
    virtual engine::Value GetExtraData() const;

    // A new record of this instance. Throws ItemDataError for an instance without a definition.
    engine::ObjectArray SerializeData() const;
    // Restores the instance id and the extra data from a record (at least three elements). Throws
    // ItemDataError on a malformed record; the instance may then be partly read and is discarded.
    void ReadRecord(const engine::ObjectArray& record);
    // Throws ItemDataError where ReadRecord of an instance of `definition` would, and changes
    // nothing: no instance id is drawn.
    static void CheckRecord(const engine::ObjectArray& record, const Item& definition);

    const std::shared_ptr<const Item> item;  // may be null; never changes
    // Drawn from InstanceIdsManager at construction; replaced by the saved id when read from a record.
    std::int32_t instanceId;

protected:
    explicit ItemInstance(std::shared_ptr<const Item> definition);
    friend class itemsDatabase;
};

// A gun and the rounds loaded in it. Rounds stay within 0..the definition's maxAmmo when read.
class GunInstance : public ItemInstance, public IItemCountText {
public:
    // Requires a record's extra data holding the rounds as an int32 at index 0.
    void ApplyExtraData(const engine::ObjectArray* extra) override;
    engine::Value GetExtraData() const override;
    // The rounds as decimal text.
    std::string GetCountText() const override;

    std::int32_t ammo = 0;

private:
    // Starts with a random fill of at least six tenths of maxAmmo, below maxAmmo.
    explicit GunInstance(std::shared_ptr<const GunItem> definition);
    friend class itemsDatabase;
};

// A magazine and the rounds in it. Rounds stay within 0..the definition's maxAmmo when read.
class MagazineInstance : public ItemInstance, public IItemCountText {
public:
    // Requires a record's extra data holding the rounds as an int32 at index 0.
    void ApplyExtraData(const engine::ObjectArray* extra) override;
    engine::Value GetExtraData() const override;
    // Rounds and capacity: "7/30".
    std::string GetCountText() const override;

    std::int32_t ammo = 0;

private:
    // Starts with minAmmo..maxAmmo-1 rounds, or exactly minAmmo when the two are equal.
    explicit MagazineInstance(std::shared_ptr<const magItem> definition);
    friend class itemsDatabase;
};
