// Regions: the names players choose from, each the address of a room service, from a config file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/status.h"

namespace net {

struct Region {
    std::string name;
    std::string address;  // "host:port"
};

// Reads a regions file:
//   { "regions": [ { "name": "local", "address": "127.0.0.1:5055" }, ... ] }
// in the order listed. A missing or damaged file, an entry without a name or an address, a
// repeated name, an unknown field or an empty list is a failure that names the problem; `out` is
// then left as it was.
engine::Status loadRegions(const std::filesystem::path& file, std::vector<Region>& out);

// The regions file of the game's assets (assets/regions.json).
std::filesystem::path regionsFile();

// What the client uses when the file cannot be read: the room service on this machine.
std::vector<Region> fallbackRegions();

}  // namespace net
