// The game's scenes, registered by name with the device: "MainMenu" (and, as the game grows,
// "BigMap1").
#pragma once

namespace engine {
class Device;
}

namespace content {

// Names the game's layers and registers every scene builder and prefab with the device.
void registerScenes(engine::Device& device);

}  // namespace content
