// PlayerProfile: the current profile and the profile record, see player_profile.h.
#include "data/save/player_profile.h"

#include <array>
#include <utility>

namespace {

using Kind = engine::Value::Kind;

// One row of the check that fromObjectArray makes before it assigns anything. An element passes
// when its kind equals kind, or when it is none and noneAllowed is set; field serves only the
// error message.
struct ElementRule {
    const char* field;
    Kind kind;
    bool noneAllowed;
};

// What each element of a profile record must hold, in field order.
constexpr std::array<ElementRule, PlayerProfile::recordLength> recordRules{{
    {"playerId", Kind::Text, true},
    {"position", Kind::Vec3, false},
    {"rotation", Kind::Vec3, false},
    {"spawned", Kind::Bool, false},
    {"health", Kind::Int, false},
    {"inventory", Kind::ObjectArray, true},
    {"hunger", Kind::Int, false},
    {"thirst", Kind::Int, false},
    {"infection", Kind::Int, false},
    {"effects", Kind::IntArray, true},
    {"pose", Kind::Int, false},
    {"equippedItem", Kind::Int, false},
    {"hotbar", Kind::IntArray, true},
    {"clothing", Kind::ObjectArray, true},
}};

template <typename T>
engine::Value orNone(const std::optional<T>& v) {
    return v ? engine::Value(*v) : engine::Value();
}

// Copies the held T out of the value. A value of another kind gives nullopt just as none does, so
// a wrong kind must be caught before this is called.
template <typename T>
std::optional<T> optionalOf(const engine::Value& v) {
    if (const T* p = v.getIf<T>()) return *p;
    return std::nullopt;
}

}  // namespace

PlayerProfile& PlayerProfile::current() {
    // A reference to the stored pointer, not a copy: the default made below must land in _current
    // so that the next call returns the same object.
    std::shared_ptr<PlayerProfile>& profile = _current.get();
    if (!profile) {
        profile = std::make_shared<PlayerProfile>();
        profile->inventory = engine::ObjectArray{engine::Value()};
        profile->effects = engine::IntArray{0};
        profile->hotbar = engine::IntArray{-1};
        profile->clothing = engine::ObjectArray{engine::Value()};
    }
    return *profile;
}

void PlayerProfile::current(std::shared_ptr<PlayerProfile> profile) {
    if (profile) _current = std::move(profile);
}

// The order of these calls is the record layout: it has to agree with recordRules and with the
// indexes read in fromObjectArray.
engine::ObjectArray PlayerProfile::toObjectArray() const {
    engine::ObjectArray record;
    record.reserve(recordLength);
    record.emplace_back(orNone(playerId));
    record.emplace_back(position);
    record.emplace_back(rotation);
    record.emplace_back(spawned);
    record.emplace_back(health);
    record.emplace_back(orNone(inventory));
    record.emplace_back(hunger);
    record.emplace_back(thirst);
    record.emplace_back(infection);
    record.emplace_back(orNone(effects));
    record.emplace_back(pose);
    record.emplace_back(equippedItem);
    record.emplace_back(orNone(hotbar));
    record.emplace_back(orNone(clothing));
    return record;
}

engine::Status PlayerProfile::fromObjectArray(const engine::ObjectArray& record) {
    // Checked first because the loop indexes up to element 13; a record of 13 elements is refused,
    // one of 15 goes on.
    if (record.size() < recordLength)
        return engine::Status::failure("profile record has " + std::to_string(record.size()) + " elements, " +
                                       std::to_string(recordLength) + " expected");
    for (std::size_t i = 0; i < recordLength; ++i) {
        const ElementRule& rule = recordRules[i];
        const engine::Value& v = record[i];
        // For example, none passes at element 5 (inventory) but at element 4 (health) gives the
        // failure for an expected Int.
        if (v.kind() == rule.kind || (rule.noneAllowed && v.isNone())) continue;
        return engine::Status::failure("profile record element " + std::to_string(i) + " (" + rule.field +
                                       "): expected " + engine::Value::kindName(rule.kind) +
                                       (rule.noneAllowed ? " or none" : "") + ", got " +
                                       engine::Value::kindName(v.kind()));
    }
    // From here on nothing returns a failure: the loop has matched each kind to the type that get
    // asks for, and none turns into nullopt.
    playerId = optionalOf<std::string>(record[0]);
    position = record[1].get<glm::vec3>();
    rotation = record[2].get<glm::vec3>();
    spawned = record[3].get<bool>();
    health = record[4].get<std::int32_t>();
    inventory = optionalOf<engine::ObjectArray>(record[5]);
    hunger = record[6].get<std::int32_t>();
    thirst = record[7].get<std::int32_t>();
    infection = record[8].get<std::int32_t>();
    effects = optionalOf<engine::IntArray>(record[9]);
    pose = record[10].get<std::int32_t>();
    equippedItem = record[11].get<std::int32_t>();
    hotbar = optionalOf<engine::IntArray>(record[12]);
    clothing = optionalOf<engine::ObjectArray>(record[13]);
    return engine::Status::success();
}

void PlayerProfile::clearItems() {
    PlayerProfile& target = current();
    // A single none element, as in the default profile, rather than an unset optional, which
    // toObjectArray would turn into none.
    target.inventory = engine::ObjectArray{engine::Value()};
    target.clothing = engine::ObjectArray{engine::Value()};
}
