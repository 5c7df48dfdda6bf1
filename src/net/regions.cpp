// Regions: reading the config file.
#include "net/regions.h"

#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/resources.h"

namespace net {

engine::Status loadRegions(const std::filesystem::path& file, std::vector<Region>& out) {
    std::string text;
    if (engine::Status read = engine::files::readAll(file, text); !read) return read;
    const std::string fileName = file.filename().string();
    // Both kinds of exception become a failure status here, so a caller checks one result; any
    // other exception type passes through.
    try {
        const nlohmann::json json = nlohmann::json::parse(text);
        if (!json.is_object()) return engine::Status::failure(fileName + ": not a JSON object");
        engine::AssetReader top(fileName, json);
        const nlohmann::json& list = top.raw("regions");
        top.finish();
        if (!list.is_array() || list.empty()) return engine::Status::failure(fileName + ": regions: not a list of regions");
        // Entries gather in a local list and reach `out` only after the loop, so a bad third entry
        // cannot leave the first two behind in it.
        std::vector<Region> regions;
        for (const nlohmann::json& entry : list) {
            if (!entry.is_object()) return engine::Status::failure(fileName + ": regions: an entry is not an object");
            engine::AssetReader reader(fileName, entry);
            // Braces fix the order of evaluation, so the name is read before the address.
            Region region{reader.text("name"), reader.text("address")};
            reader.finish();
            if (region.name.empty() || region.address.empty())
                return engine::Status::failure(fileName + ": a region needs a name and an address");
            // Compares with the entries accepted so far, matching exactly: "local" and "Local" may
            // both be listed, and two names may share an address.
            for (const Region& seen : regions)
                if (seen.name == region.name)
                    return engine::Status::failure(fileName + ": region \"" + region.name + "\" is listed twice");
            regions.push_back(std::move(region));
        }
        out = std::move(regions);
        return engine::Status::success();
    } catch (const nlohmann::json::exception& e) {
        return engine::Status::failure(fileName + ": " + e.what());
    } catch (const engine::AssetError& e) {
        // Not prefixed here, unlike the JSON errors above: the reader was given the file name when
        // it was built.
        return engine::Status::failure(e.what());
    }
}

std::filesystem::path regionsFile() { return engine::assetsRoot() / "regions.json"; }

std::vector<Region> fallbackRegions() { return {{"local", "127.0.0.1:5055"}}; }

}  // namespace net
