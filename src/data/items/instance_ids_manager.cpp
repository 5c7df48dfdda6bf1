// InstanceIdsManager: see instance_ids_manager.h.
#include "data/items/instance_ids_manager.h"

#include "data/save/save_data.h"
#include "data/save_load/save_events.h"
#include "engine/world.h"
#include "engine/game_object.h"
#include "net/client.h"

std::int32_t InstanceIdsManager::getId() {
    std::int32_t& last = instance_id.get();
    // Unsigned arithmetic: a world file may carry any counter, and int32 overflow is undefined.
    last = static_cast<std::int32_t>(static_cast<std::uint32_t>(last) + 1u);
    return last;
}

void InstanceIdsManager::updateSave() { SaveData::current().serverData.itemInstanceId = instance_id; }

void InstanceIdsManager::awake() {
    if (!net::Client::current().isMasterClient()) gameObject().world().destroy(*this);
}

void InstanceIdsManager::start() {
    if (SaveEvents* events = SaveEvents::current()) events->onDataSave.add(*this, [] { updateSave(); });
}
