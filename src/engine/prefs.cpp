// Stored preferences: see prefs.h. The file is JSON: {"float": {...}, "int": {...}, "string": {...}}.
#include "engine/prefs.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

using nlohmann::json;

Prefs::Prefs(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { load(); }

Prefs::~Prefs() {
    if (Status s = save(); !s) log_.write(LogType::Error, "Could not save preferences: " + s.error());
}

void Prefs::load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    std::string text;
    Status s = files::readAll(file_, text);
    try {
        if (!s) throw std::runtime_error(s.error());
        const json doc = json::parse(text);
        for (const auto& [key, v] : doc.at("float").items()) values_[key] = v.get<float>();
        for (const auto& [key, v] : doc.at("int").items()) values_[key] = v.get<std::int32_t>();
        for (const auto& [key, v] : doc.at("string").items()) values_[key] = v.get<std::string>();
    } catch (const std::exception& e) {
        // Keep the damaged file for the player to recover from and start with defaults.
        values_.clear();
        std::filesystem::path aside = file_;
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
    if (s) dirty_ = false;
    return s;
}

float Prefs::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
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
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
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
