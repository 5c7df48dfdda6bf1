// The game's scenes, registered by name with the device: "MainMenu" and "BigMap1".
#pragma once

#include <filesystem>

namespace engine {
class Device;
}

namespace content {

struct SceneOptions {
    // The scene file "BigMap1" reads its island from; empty: assets/scenes/BigMap1.json.
    std::filesystem::path bigMapFile;
};

// Names the game's layers and registers every scene builder and prefab with the device.
void registerScenes(engine::Device& device, const SceneOptions& options = {});

}  // namespace content
