// itemsDatabase: the loaded item catalogue, lookups by id, and the making of owned items from
// definitions and from item records.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "data/items/item.h"
#include "data/items/item_instance.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/resources.h"
#include "engine/status.h"
#include "engine/value.h"

// A scene component: creating it in a scene (re)loads the catalogue. The catalogue itself is per
// device and outlives the component and its scene.
class itemsDatabase : public engine::Component {
public:
    // Every definition of the resource folder "Items", in file-name order; empty until the first
    // load. Replaced as a whole by each load: instances made earlier keep their own definitions.
    static inline engine::DeviceLocal<std::vector<std::shared_ptr<const Item>>> allItems;

    // Loads allItems from <root>/Items. A file that cannot be read, has an unknown kind or a
    // missing, mistyped or unknown field is skipped; a second definition with an id already taken is
    // kept but never found. Each problem is logged at error level; the failure lists them all,
    // each naming its file.
    static engine::Status loadItems(const std::filesystem::path& root = engine::assetsRoot());

    // The first definition whose id equals `id` exactly (case-sensitive); null when none does.
    static std::shared_ptr<const Item> getItemById(std::string_view id);

    // A new owned item of the class fitting the definition: a GunInstance for a GunItem, a
    // MagazineInstance for a magItem, a plain ItemInstance otherwise (also for null). Draws the
    // next instance id.
    static std::shared_ptr<ItemInstance> ConstructItemInstance(std::shared_ptr<const Item> definition);

    // The owned item of an item record. Null when element 0 is none or names no definition; then no
    // instance id is drawn. Otherwise a constructed instance (drawing an id) restored by ReadRecord.
    // Throws ItemDataError for a record that is empty, is not an object array, has an element 0
    // that is neither text nor none, or that ReadRecord rejects.
    static std::shared_ptr<ItemInstance> deserializeData(const engine::ObjectArray& record);
    static std::shared_ptr<ItemInstance> deserializeData(const engine::Value& record);

    // The owned items of a list of records (an inventory, the worn clothing), in order. None
    // elements and records naming no definition give nothing; a record that does not read is
    // skipped and logged, naming `list`, so the rest still arrives.
    static std::vector<std::shared_ptr<ItemInstance>> deserializeEach(const engine::ObjectArray& records,
                                                                      std::string_view list);
    // Throws ItemDataError for the first element of the list, other than none, that deserializeData
    // would refuse. Makes nothing and draws no instance id.
    static void checkRecords(const engine::ObjectArray& records);

protected:
    // Problems are in the log; the definitions that loaded are usable.
    void awake() override;
};
