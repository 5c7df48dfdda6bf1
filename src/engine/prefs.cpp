// Stored preferences: see prefs.h. The file is JSON: {"float": {...}, "int": {...}, "string": {...}}.
#include "engine/prefs.h"

#include <cmath>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

using nlohmann::json;

// Keeps typed values in memory between one read of a JSON file and later writes of it. The
// constructor loads the file into values_; getters and setters then work on that map alone.
// Changes set dirty_, which save checks before it rewrites the whole file. One map serves all
// three types, so a key has a single value, and its section in the file follows from the type
// held.
Prefs::Prefs(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { load(); }

Prefs::~Prefs() {
    // A destructor has no caller to return the failure to, so it is logged.
    if (Status s = save(); !s) log_.write(LogType::Error, "Could not save preferences: " + s.error());
}

namespace {

// A stored number as the type its section holds, or nothing when it does not fit that type: a
// number outside the int range, a fraction in the int section, or a float beyond the float range.
// Any other kind of value is a damaged file (get throws).
std::optional<float> storedFloat(const json& v) {
    if (!v.is_number()) return v.get<float>();
    const auto d = v.get<double>();
    // The check comes before the narrowing: 1e39 is a fine double but exceeds the largest float,
    // about 3.4e38, and so gives nothing.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<std::int32_t> storedInt(const json& v) {
    // Unsigned must be tested first, because is_number_integer is also true for unsigned values.
    // Read as int64, 18446744073709551615 would turn into -1 and pass the range check.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    if (v.is_number_float()) {
        const auto d = v.get<double>();
        // 3.0 is accepted as 3, while 2.5 fails the floor test. NaN fails every comparison, and
        // the bounds keep the cast below defined.
        if (!(d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0)) return std::nullopt;
        return static_cast<std::int32_t>(d);
    }
    return v.get<std::int32_t>();
}

}  // namespace

void Prefs::load() {
    std::error_code ec;
    // A missing file is the normal first start: nothing is logged and the map stays empty. A
    // failed existence check also ends here, since it returns false.
    if (!std::filesystem::exists(file_, ec)) return;
    std::string text;
    try {
        const auto size = std::filesystem::file_size(file_, ec);
        if (ec) throw std::runtime_error("cannot read it: " + ec.message());
        // Checked before reading, so an oversized file is never pulled into memory. Exactly
        // 4194304 bytes is still accepted.
        if (size > kMaxFileBytes)
            throw std::runtime_error(std::to_string(size) + " bytes, at most " + std::to_string(kMaxFileBytes));
        if (Status s = files::readAll(file_, text); !s) throw std::runtime_error(s.error());
        const json doc = json::parse(text);
        // An entry whose number does not fit its type is left out, as if it were never stored.
        auto take = [&](const char* section, auto read) {
            // at throws when a section is missing, so a file without all three counts as damaged
            // as a whole.
            for (const auto& [key, v] : doc.at(section).items()) {
                if (auto value = read(v)) {
                    // Written straight into the map rather than through set, so loading leaves
                    // dirty_ false. A key present in several sections ends with the value read
                    // last: string over int over float.
                    values_[key] = *value;
                } else {
                    log_.write(LogType::Error, "Preferences file " + file_.string() + ": the " + section + " \"" +
                                                   key + "\" holds " + v.dump() + ", out of range; using the default");
                }
            }
        };
        take("float", storedFloat);
        take("int", storedInt);
        for (const auto& [key, v] : doc.at("string").items()) values_[key] = v.get<std::string>();
    } catch (const std::exception& e) {
        // Keep the damaged file for the player to recover from and start with defaults.
        values_.clear();
        std::filesystem::path aside = file_;
        // += appends to the file name without a separator or replacing the extension: a.json
        // becomes a.json.damaged.
        aside += ".damaged";
        std::filesystem::rename(file_, aside, ec);
        log_.write(LogType::Error, "Preferences file " + file_.string() + " is damaged (" + e.what() +
                                       "); kept as " + aside.string() + ", starting with defaults");
    }
}

Status Prefs::save() {
    if (!dirty_) return Status::success();
    json doc = {{"float", json::object()}, {"int", json::object()}, {"string", json::object()}};
    for (const auto& [key, v] : values_) {
        if (const float* f = std::get_if<float>(&v)) doc["float"][key] = *f;
        else if (const std::int32_t* i = std::get_if<std::int32_t>(&v)) doc["int"][key] = *i;
        else doc["string"][key] = std::get<std::string>(v);
    }
    Status s = files::writeAtomic(file_, doc.dump(2) + "\n");
    // After a failed write the flag stays set, so the next save tries again.
    if (s) dirty_ = false;
    return s;
}

float Prefs::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    // A missing key and a key of another type both end as a null pointer. Nothing is converted:
    // after setInt("n", 3), getFloat("n", 1) returns 1.
    const float* v = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::int32_t Prefs::getInt(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    const std::int32_t* v = it == values_.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
    return v ? *v : fallback;
}

std::string Prefs::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    const std::string* v = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

bool Prefs::hasKey(const std::string& key) const { return values_.contains(key); }

void Prefs::set(const std::string& key, Stored value) {
    // value is passed as an lvalue, so it is copied on insertion and still intact for the
    // comparison and move below.
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        // Variants are equal only when they hold the same type and value. Storing int 1 again
        // changes nothing and causes no write; float 1 over int 1 replaces it.
        if (it->second == value) return;
        it->second = std::move(value);
    }
    dirty_ = true;
}

void Prefs::setFloat(const std::string& key, float value) { set(key, value); }
void Prefs::setInt(const std::string& key, std::int32_t value) { set(key, value); }
void Prefs::setString(const std::string& key, const std::string& value) { set(key, value); }

void Prefs::deleteKey(const std::string& key) {
    if (values_.erase(key)) dirty_ = true;
}

void Prefs::deleteAll() {
    if (!values_.empty()) dirty_ = true;
    values_.clear();
}

}  // namespace engine
