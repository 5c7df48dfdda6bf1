// SaveEvents: the two save events of the game scene, as every layer of the game reaches them.
#pragma once

#include "engine/component.h"
#include "engine/device.h"
#include "engine/event.h"
#include "engine/object.h"

using DataSaveHandler = engine::Event<>;
using SaveConfirmHandler = engine::Event<>;

// The game scene's keeper of player data (SaveLoadManager, src/player) is a SaveEvents: it raises
// the events and publishes itself here when it is created. Components below the player layer (the
// instance-id counter, the world's clock) find the events through current(); the layers above use
// SaveLoadManager::instance. Subscribe with the subscribing component as owner, so that a destroyed
// subscriber is never called.
class SaveEvents : public engine::Component {
public:
    // Raised before any profile is read for saving: every component with saved state writes it into
    // PlayerProfile::current() or SaveData::current() here.
    DataSaveHandler onDataSave;
    // Raised when a save is confirmed: on the host for every profile it has written into the world
    // file, on a client when the host confirms that client's save.
    SaveConfirmHandler onSaveConfirm;

    // The events of the scene's keeper of player data; null when the scene has none.
    static SaveEvents* current() { return current_->get(); }

protected:
    // Publishes this keeper; a subclass that overrides awake calls this first.
    void awake() override { current_ = engine::Ref<SaveEvents>(this); }

private:
    static inline engine::DeviceLocal<engine::Ref<SaveEvents>> current_;
};
