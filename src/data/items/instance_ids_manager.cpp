// InstanceIdsManager: see instance_ids_manager.h.
#include "data/items/instance_ids_manager.h"

std::int32_t InstanceIdsManager::getId() {
    std::int32_t& last = instance_id.get();
    // Unsigned arithmetic: a world file may carry any counter, and int32 overflow is undefined.
    last = static_cast<std::int32_t>(static_cast<std::uint32_t>(last) + 1u);
    return last;
}
