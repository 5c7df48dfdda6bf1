// EnvironmentManager: see environment_manager.h.
#include "world/environment_manager.h"

#include <cmath>

#include "data/save/save_data.h"
#include "data/save_load/save_events.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "net/client.h"
#include "net/senders.h"

// Holds one hour value for the scene: the master writes it into the save data whenever a save is
// made, and SyncServerTime passes it to the other devices, which take it through SyncTime.
void EnvironmentManager::awake() { instance = engine::Ref<EnvironmentManager>(this); }

void EnvironmentManager::start() {
    if (!net::Client::current().isMasterClient()) return;
    if (SaveEvents* events = SaveEvents::current()) events->onDataSave.add(*this, [this] { SaveTime(); });
}

void EnvironmentManager::SetTime(float hours) { time = hours; }

void EnvironmentManager::SyncServerTime() {
    net::NetworkView* view = gameObject().getComponent<net::NetworkView>();
    if (!view) return engine::logError("EnvironmentManager has no network view to send the time with");
    // Others leaves out the sender, which already holds this value.
    view->rpc("SyncTime", net::RpcTarget::Others, {engine::Value(time)});
}

void EnvironmentManager::SaveTime() { SaveData::current().serverData.time = time; }

void EnvironmentManager::SyncTime(float hours, const net::RpcInfo& info) {
    if (!sentByMaster(info, "SyncTime")) return;
    // The test comes before the assignment, so after a bad message the last good hour stays in
    // place.
    if (!std::isfinite(hours)) return engine::logError("Refused \"SyncTime\": the hour is not a finite number");
    time = hours;
}
