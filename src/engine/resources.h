// Resource folders: JSON assets under assets/<Folder>/, loaded by kind in a defined order, and the
// strict field reader every asset kind uses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace engine {

// The assets folder: $KORVALIS_ASSETS when set, else the source tree's assets/ the build knows.
std::filesystem::path assetsRoot();

// A loading problem, already naming the file and, where there is one, the field.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads one asset's fields strictly: a required field that is missing, a field of the wrong JSON
// type and a field that no reader asked for are errors naming the file and the field. Integers must
// be whole numbers in range; floats any number within the float range.
class AssetReader {
public:
    AssetReader(std::string fileName, const nlohmann::json& object);

    const std::string& fileName() const { return fileName_; }
    bool has(std::string_view field) const;

    std::string text(std::string_view field);
    std::string text(std::string_view field, std::string fallback);
    std::int32_t integer(std::string_view field);
    std::int32_t integer(std::string_view field, std::int32_t fallback);
    float number(std::string_view field);
    float number(std::string_view field, float fallback);
    bool flag(std::string_view field);
    bool flag(std::string_view field, bool fallback);
    glm::vec3 vec3(std::string_view field, glm::vec3 fallback);
    std::vector<std::string> texts(std::string_view field, std::vector<std::string> fallback = {});
    std::vector<std::int32_t> integers(std::string_view field, std::vector<std::int32_t> fallback = {});
    // An enumeration by its name in `names` (index = value), or by its number.
    template <typename E, std::size_t N>
    E enumeration(std::string_view field, const std::string_view (&names)[N], E fallback);
    template <typename E, std::size_t N>
    E enumeration(std::string_view field, const std::string_view (&names)[N]);

    // The raw JSON of a field (marked as read), for nested records.
    const nlohmann::json& raw(std::string_view field);

    // Throws when the object has fields nobody read (a misspelt field is caught, not ignored).
    void finish();

    [[noreturn]] void fail(std::string_view field, std::string_view problem) const;

private:
    const nlohmann::json* find(std::string_view field);
    const nlohmann::json& require(std::string_view field);
    std::int32_t enumIndex(std::string_view field, const std::string_view* names, std::size_t count);

    std::string fileName_;
    const nlohmann::json& object_;
    std::set<std::string, std::less<>> read_;
};

// One parsed asset file.
struct AssetFile {
    std::filesystem::path path;
    std::string name;  // file name without the extension
    nlohmann::json json;
};

// Every *.json file of assets/<folder>, parsed, in file-name order. Unreadable or malformed files are
// reported in `errors` (naming the file) and skipped.
std::vector<AssetFile> readAssetFolder(std::string_view folder, std::vector<std::string>& errors,
                                       const std::filesystem::path& root = assetsRoot());

// A table from the "kind" field of an asset to the function that builds it.
template <typename Base>
struct AssetKinds {
    using Factory = std::function<std::shared_ptr<Base>(AssetReader&)>;
    std::vector<std::pair<std::string, Factory>> kinds;

    const Factory* find(std::string_view kind) const {
        for (const auto& [name, factory] : kinds)
            if (name == kind) return &factory;
        return nullptr;
    }
};

// Loads the assets of `folder` that are of type T or derive from it, in file-name order. A file of
// an unknown kind, with a missing or mistyped field, is reported in `errors` and skipped.
template <typename T, typename Base>
std::vector<std::shared_ptr<T>> loadAll(std::string_view folder, const AssetKinds<Base>& kinds,
                                        std::vector<std::string>& errors,
                                        const std::filesystem::path& root = assetsRoot()) {
    std::vector<std::shared_ptr<T>> out;
    for (const AssetFile& file : readAssetFolder(folder, errors, root)) {
        const std::string fileName = file.path.filename().string();
        try {
            AssetReader reader(fileName, file.json);
            const std::string kind = reader.text("kind");
            const auto* factory = kinds.find(kind);
            if (!factory) reader.fail("kind", "unknown kind \"" + kind + "\"");
            std::shared_ptr<Base> asset = (*factory)(reader);
            reader.finish();
            if (auto typed = std::dynamic_pointer_cast<T>(asset)) out.push_back(std::move(typed));
        } catch (const AssetError& e) {
            errors.emplace_back(e.what());
        }
    }
    return out;
}

template <typename E, std::size_t N>
E AssetReader::enumeration(std::string_view field, const std::string_view (&names)[N], E fallback) {
    if (!has(field)) {
        read_.emplace(field);
        return fallback;
    }
    return static_cast<E>(enumIndex(field, names, N));
}

template <typename E, std::size_t N>
E AssetReader::enumeration(std::string_view field, const std::string_view (&names)[N]) {
    require(field);
    return static_cast<E>(enumIndex(field, names, N));
}

}  // namespace engine
