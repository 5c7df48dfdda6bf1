// GameplayAdsManager: the game scene's advertisement perks, as far as spawning and death reach them.
#pragma once

#include <memory>
#include <vector>

#include "data/items/item.h"
#include "engine/component.h"
#include "engine/device.h"
#include "engine/object.h"

class GameplayAdsManager : public engine::Component {
public:
    static inline engine::DeviceLocal<engine::Ref<GameplayAdsManager>> instance;

    // What the start-kit perk gives, in order (set in the scene).
    std::vector<std::shared_ptr<const Item>> starterKit;

    // The first step of the player's death: the single-player revive keeps its snapshot here.
    // (Nothing yet: the revive comes with the advertisements.)
    void OnPlayerDeath() {}

protected:
    // Publishes the manager and answers the player layer's start-kit and death hooks.
    void awake() override;
};
