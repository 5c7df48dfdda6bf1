// Item definitions: table rows and the primary use of each kind. See item.h.
#include "data/items/item.h"

#include <charconv>

#include "data/items/item_holder.h"
#include "data/shared_statics.h"

namespace {

const std::string& rowCell(const std::vector<std::string>& row, std::size_t index, const char* field) {
    if (index >= row.size())
        throw ItemDataError("item row: column " + std::to_string(index) + " (" + field + ") is missing");
    return row[index];
}

// A decimal integer with an optional minus sign and nothing around it.
std::int32_t parseDecimal(const std::string& text, const char* field) {
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end)
        throw ItemDataError(std::string("item row: ") + field + " \"" + text + "\" is not a decimal integer");
    return value;
}

}  // namespace

void Item::loadFromRow(const std::vector<std::string>& row) {
    const std::string& newId = rowCell(row, 0, "id");
    const std::string& newTitle = rowCell(row, 1, "title");
    id = newId;
    title = newTitle;
}

void Item::use(IItemHolder&) const {}

void WeaponItem::loadFromRow(const std::vector<std::string>& row) {
    // Parse before the base form writes anything, so a bad row leaves the definition as it was.
    const std::int32_t newDamage = parseDecimal(rowCell(row, 2, "damage"), "damage");
    Item::loadFromRow(row);
    damage = newDamage;
}

void MeleeItem::use(IItemHolder& holder) const {
    WeaponItem::use(holder);
    holder.attackMelee();
}

void ClockItem::use(IItemHolder& holder) const {
    MeleeItem::use(holder);
    holder.attackMelee();
}

void GunItem::use(IItemHolder& holder) const {
    if (IGunHolder* guns = holder.gunHolder()) guns->ShootInput();
}

void ConsumableItem::use(IItemHolder& holder) const { holder.consumeItem(); }

void RadioItem::use(IItemHolder&) const { CustomEventsHandler::RadioNext(); }

void BookItem::use(IItemHolder&) const {}
