// Resource folders and the strict asset reader: see resources.h.
#include "engine/resources.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/files.h"

namespace engine {

using nlohmann::json;

// Locates the assets, parses a folder of JSON files and reads their fields with strict checks. The
// two stages report differently: reading a folder appends messages to a list and carries on with
// the next file, while the field reader throws AssetError at the first problem. The field
// accessors record each name they are asked for in read_, present or not, and finish() compares
// that set with the object's keys, so it has to run after the last read.
std::filesystem::path assetsRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("KORVALIS_ASSETS"); env && *env) return env;
    return KORVALIS_DEFAULT_ASSETS;
}

// Only a reference to the JSON is kept, so the object must outlive the reader; the file name is
// owned and used for messages.
AssetReader::AssetReader(std::string fileName, const json& object) : fileName_(std::move(fileName)), object_(object) {
    if (!object_.is_object()) throw AssetError(fileName_ + ": the asset is not a JSON object");
}

void AssetReader::fail(std::string_view field, std::string_view problem) const {
    throw AssetError(fileName_ + ": field \"" + std::string(field) + "\": " + std::string(problem));
}

// A field written as null counts as absent. Unlike find, this does not mark the name as read, so a
// field that is merely tested here still fails in finish().
bool AssetReader::has(std::string_view field) const {
    auto it = object_.find(field);
    return it != object_.end() && !it->is_null();
}

const json* AssetReader::find(std::string_view field) {
    // Recorded before the lookup, so the name counts as known whether or not the field is there.
    read_.emplace(field);
    auto it = object_.find(field);
    // An explicit null gives the same result as no field: optional accessors return their fallback
    // and require fails.
    return it == object_.end() || it->is_null() ? nullptr : &*it;
}

const json& AssetReader::require(std::string_view field) {
    const json* v = find(field);
    if (!v) fail(field, "missing");
    return *v;
}

namespace {

std::int32_t asInt(const AssetReader& r, std::string_view field, const json& v) {
    double d = 0;
    // Unsigned first: the JSON library counts every non-negative whole number as unsigned and as
    // integer, and reading 2^63 or more as signed would wrap.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        // Compared while still unsigned: 2147483647 passes, 2147483648 fails.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            r.fail(field, "out of the 32-bit integer range");
        return static_cast<std::int32_t>(u);
    }
    if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
            r.fail(field, "out of the 32-bit integer range");
        return static_cast<std::int32_t>(i);
    }
    if (v.is_number_float()) {
        d = v.get<double>();
        // Whole numbers written as floats are accepted, so 3.0 and 1e3 read as 3 and 1000 while
        // 2.5 falls through to the error. The magnitude is tested before the cast because
        // converting a double that does not fit the integer type is undefined.
        if (d == std::floor(d) && std::fabs(d) < 2147483647.0) return static_cast<std::int32_t>(d);
    }
    r.fail(field, "expected a whole number");
}

float asFloat(const AssetReader& r, std::string_view field, const json& v) {
    if (!v.is_number()) r.fail(field, "expected a number");
    const auto d = v.get<double>();
    // The negated comparison also rejects NaN, for which every ordered comparison is false. The
    // check is done in double, before narrowing could overflow.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
        r.fail(field, "out of the 32-bit float range");
    return static_cast<float>(d);
}

}  // namespace

std::string AssetReader::text(std::string_view field) {
    const json& v = require(field);
    if (!v.is_string()) fail(field, "expected text");
    return v.get<std::string>();
}

std::string AssetReader::text(std::string_view field, std::string fallback) {
    // has() leaves no mark, so the fallback branch records the name itself. A field that is
    // present goes through the required overload, so a wrong type is an error and never yields the
    // fallback.
    return has(field) ? text(field) : (read_.emplace(field), std::move(fallback));
}

std::int32_t AssetReader::integer(std::string_view field) { return asInt(*this, field, require(field)); }

std::int32_t AssetReader::integer(std::string_view field, std::int32_t fallback) {
    const json* v = find(field);
    return v ? asInt(*this, field, *v) : fallback;
}

float AssetReader::number(std::string_view field) { return asFloat(*this, field, require(field)); }

float AssetReader::number(std::string_view field, float fallback) {
    const json* v = find(field);
    return v ? asFloat(*this, field, *v) : fallback;
}

bool AssetReader::flag(std::string_view field) {
    const json& v = require(field);
    if (!v.is_boolean()) fail(field, "expected true or false");
    return v.get<bool>();
}

bool AssetReader::flag(std::string_view field, bool fallback) { return has(field) ? flag(field) : (read_.emplace(field), fallback); }

glm::vec3 AssetReader::vec3(std::string_view field, glm::vec3 fallback) {
    const json* v = find(field);
    if (!v) return fallback;
    // Exactly three elements are needed; a shorter list is not padded with parts of the fallback.
    if (!v->is_array() || v->size() != 3) fail(field, "expected [x, y, z]");
    return {asFloat(*this, field, (*v)[0]), asFloat(*this, field, (*v)[1]), asFloat(*this, field, (*v)[2])};
}

std::vector<std::string> AssetReader::texts(std::string_view field, std::vector<std::string> fallback) {
    const json* v = find(field);
    // The fallback stands in only for an absent or null field; an empty list in the file gives an
    // empty result.
    if (!v) return fallback;
    if (!v->is_array()) fail(field, "expected a list of texts");
    std::vector<std::string> out;
    for (const json& e : *v) {
        if (!e.is_string()) fail(field, "expected a list of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::vector<std::int32_t> AssetReader::integers(std::string_view field, std::vector<std::int32_t> fallback) {
    const json* v = find(field);
    if (!v) return fallback;
    if (!v->is_array()) fail(field, "expected a list of whole numbers");
    std::vector<std::int32_t> out;
    // Each element follows the same rules as a single integer, and an error names the list's field
    // rather than the position in it.
    for (const json& e : *v) out.push_back(asInt(*this, field, e));
    return out;
}

const json& AssetReader::raw(std::string_view field) { return require(field); }

// Accepts a name or its index. With names {"a", "b"}, both "b" and 1 give 1, while "B" fails
// because the match is exact and 2 fails as out of range.
std::int32_t AssetReader::enumIndex(std::string_view field, const std::string_view* names, std::size_t count) {
    const json& v = require(field);
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        for (std::size_t i = 0; i < count; ++i)
            if (names[i] == s) return static_cast<std::int32_t>(i);
        // Builds the list of accepted names for the message; reached only when no name matched.
        std::string allowed;
        for (std::size_t i = 0; i < count; ++i) allowed += (i ? ", " : "") + std::string(names[i]);
        fail(field, "\"" + s + "\" is not one of " + allowed);
    }
    const std::int32_t i = asInt(*this, field, v);
    if (i < 0 || static_cast<std::size_t>(i) >= count) fail(field, "number out of range");
    return i;
}

// Checks the top-level keys only, so nested records obtained through raw() have to be checked by
// whoever reads them. It throws at the first unread key, even one whose value is null.
void AssetReader::finish() {
    for (const auto& [key, value] : object_.items())
        if (!read_.contains(key)) fail(key, "unknown field");
}

std::vector<AssetFile> readAssetFolder(std::string_view folder, std::vector<std::string>& errors,
                                       const std::filesystem::path& root) {
    std::vector<AssetFile> out;
    const auto dir = root / folder;
    std::error_code ec;
    // The error_code overload makes a failed query return false instead of throwing, so an
    // inaccessible path is reported like a missing one. Other callers' entries in `errors` are
    // kept, since messages are only appended.
    if (!std::filesystem::is_directory(dir, ec)) {
        errors.push_back("asset folder " + dir.string() + " is missing");
        return out;
    }
    for (const auto& path : files::listDirectory(dir, ".json")) {
        std::string text;
        if (Status s = files::readAll(path, text); !s) {
            errors.push_back(s.error());
            continue;
        }
        try {
            // The name drops the extension, so door.json becomes "door". If parsing throws, no
            // entry has been added to `out` and the loop moves on to the next file.
            out.push_back({path, path.stem().string(), json::parse(text)});
        } catch (const json::exception& e) {
            errors.push_back(path.filename().string() + ": not valid JSON: " + e.what());
        }
    }
    return out;
}

}  // namespace engine
