// OfflineMode: whether the player plays single player, for every layer of the game to read.
#pragma once

#include "engine/component.h"
#include "engine/device.h"
#include "engine/log.h"
#include "net/client.h"

// `offline` is written only by GameLauncher::SetOnlineMode (src/multiplayer); everything else reads
// it. It says what the player chose: the network package may still be finishing the switch (see
// net::Client::offlineMode for that).
class OfflineMode : public engine::Component {
public:
    static inline engine::DeviceLocal<bool> offline{false};

protected:
    void awake() override {
        const net::Client& client = net::Client::current();
        if (client.offlineMode() && client.isConnected()) engine::logInfo("successfully switched to offline");
    }
};
