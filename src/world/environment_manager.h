// EnvironmentManager: the day clock of the game scene, as far as saving and spawning reach it.
#pragma once

#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"
#include "net/network_view.h"

// The clock's hour as the host sets it from its world, sends to the others and writes back into
// the world at every save. (The clock does not run yet: the day, the sky and the lights come with
// the environment.) Needs a scene view on its object.
class EnvironmentManager : public engine::Component, public net::RpcHandlers {
public:
    static inline engine::DeviceLocal<engine::Ref<EnvironmentManager>> instance;

    float time = 8.0f;  // hours

    EnvironmentManager() { registerRpc("SyncTime", &EnvironmentManager::SyncTime); }

    // time = hours, as given (no clamp, no wrap). Sends nothing.
    void SetTime(float hours);
    // Sends "SyncTime" with the current time to the other devices.
    void SyncServerTime();
    // SaveData::current().serverData.time = time (master only, on every save).
    void SaveTime();

protected:
    void awake() override;
    // On the master client: SaveTime joins the scene's onDataSave.
    void start() override;

private:
    // "SyncTime": the clock takes the hour, when the room's master sent it and it is a finite
    // number; anything else is refused and logged.
    void SyncTime(float hours, const net::RpcInfo& info);
};
