// InstanceIdsManager: hands out the instance ids of new item instances on this device.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/device.h"

// A scene component of the game scene. The counter is per device and lives for the whole run,
// across scene changes and without the component; only the host keeps it between runs, in its
// world file. Every other device counts from its own start, so ids are unique per device and run.
//
// The component exists only on the host: created on any other device it removes itself. On the
// host it stores the counter into the world at every save.
class InstanceIdsManager : public engine::Component {
public:
    // The last id handed out; 0 at start. The host restores it from the world it loads.
    static inline engine::DeviceLocal<std::int32_t> instance_id{0};

    // The next id: one more than the last. After the largest int32 the count wraps to the
    // smallest, as a stored 32-bit counter would; ids are never compared, only carried.
    static std::int32_t getId();

    // SaveData::current().serverData.itemInstanceId = instance_id.
    static void updateSave();

protected:
    // Removes this component unless the device is the room's master client.
    void awake() override;
    // Subscribes updateSave to the scene's onDataSave.
    void start() override;
};
