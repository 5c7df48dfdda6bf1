// A places file for the small test island: one town on its first flat with the loot anchors a test
// names, so "BigMap1" builds its loot zones and breakable crates there.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace game_test {

// Writes "BigMap1.places.json" beside the scene file; `anchors` is the JSON list of the town's
// anchors ([{"name", "kind", "at"}], places relative to the flat's centre).
inline void writeTownPlaces(const std::filesystem::path& sceneFile, const std::string& anchors) {
    std::ofstream(sceneFile.parent_path() / "BigMap1.places.json") << R"({
  "surfaces": {"asphalt": {"tag": "Stone", "colour": "#333333"}, "dirt": {"tag": "Ground", "colour": "#665544"}},
  "props": {}, "buildings": {}, "paths": [],
  "roads": {"road": {"width": 7, "surface": "asphalt"}, "path": {"width": 3, "surface": "dirt"}, "groundOffset": 0.12,
            "skirtDepth": 0.6, "skirtOut": 0.6, "step": 4, "cornerRadius": 20},
  "nature": {"seed": 1, "cell": 10, "coverScale": 170, "townMargin": 12, "roadMargin": 3, "kinds": []},
  "towns": [{"name": "T", "flat": 0, "anchors": )" + anchors + "}]}";
}

}  // namespace game_test
