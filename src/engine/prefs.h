// Stored preferences of one device: floats, ints and strings by key, kept in a file in the device's
// data folder and read back when the device starts again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/status.h"

namespace engine {

class Log;

// A key holds one value of one type; setting it with another type replaces it. Reading a key that
// is missing, or that holds another type, gives the default (0, 0 or empty text unless one is
// passed); so does a stored number that does not fit its type, which is dropped (and logged) when
// the file is read. Changes are written out at the end of the frame in which they were made, on
// save(), and when the device shuts down.
class Prefs {
public:
    // A larger file is treated as damaged.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

    Prefs(std::filesystem::path file, Log& log);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::int32_t getInt(const std::string& key, std::int32_t fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = {}) const;
    bool hasKey(const std::string& key) const;

    void setFloat(const std::string& key, float value);
    void setInt(const std::string& key, std::int32_t value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes the file now when something changed since the last write.
    Status save();
    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

private:
    using Stored = std::variant<float, std::int32_t, std::string>;
    void load();
    void set(const std::string& key, Stored value);

    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, Stored> values_;
    bool dirty_ = false;
};

}  // namespace engine
