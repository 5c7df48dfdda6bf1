// The Device: its subsystems, the current-device pointer and the DeviceLocal slots.
#include "engine/device.h"

#include <cstdio>
#include <cstdlib>

#include "engine/application.h"
#include "engine/files.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/prefs.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

namespace {
thread_local Device* tCurrent = nullptr;
std::atomic<std::size_t> gNextLocalIndex{0};
}  // namespace

std::size_t detail::nextDeviceLocalIndex() { return gNextLocalIndex.fetch_add(1); }

// Construction order is dependency order; members are destroyed in reverse, so the world (whose
// components may log and read preferences) goes before the log and the preferences.
struct Device::Subsystems {
    Subsystems(Device& device, const DeviceOptions& options)
        : log(options.developmentBuild),
          prefs(device.dataDir() / "prefs.json", log),
          scheduler(time, log),
          world(device),
          prefabs(device),
          scenes(device) {
        log.prefix = options.name;
    }
    Log log;
    Prefs prefs;
    Application application;
    Time time;
    Layers layers;
    Scheduler scheduler;
    World world;
    Prefabs prefabs;
    Scenes scenes;
};

Device::Device(DeviceOptions options)
    : options_(std::move(options)), dataDir_(options_.dataDir.empty() ? files::defaultDataDir() : options_.dataDir) {
    Scope in(*this);
    subsystems_ = std::make_unique<Subsystems>(*this, options_);
}

Device::~Device() {
    Scope in(*this);
    // The world first: every object is destroyed with its onDisable / onDestroy while the slots and
    // subsystems they may use still exist. Then the game's DeviceLocal state, then the subsystems.
    subsystems_->world.destroyAll();
    subsystems_->prefabs.clear();
    for (auto it = slotOrder_.rbegin(); it != slotOrder_.rend(); ++it) slots_[*it].reset();
    slots_.clear();
    subsystems_.reset();
}

Device& Device::current() {
    if (!tCurrent) {
        std::fputs("engine: game code ran with no current device (enter one with Device::Scope)\n", stderr);
        std::abort();
    }
    return *tCurrent;
}

Device* Device::currentOrNull() { return tCurrent; }

Device::Scope::Scope(Device& device) : previous_(tCurrent) { tCurrent = &device; }
Device::Scope::~Scope() { tCurrent = previous_; }

Log& Device::log() { return subsystems_->log; }
Prefs& Device::prefs() { return subsystems_->prefs; }
Application& Device::application() { return subsystems_->application; }
World& Device::world() { return subsystems_->world; }
Time& Device::time() { return subsystems_->time; }
Scheduler& Device::scheduler() { return subsystems_->scheduler; }
Scenes& Device::scenes() { return subsystems_->scenes; }
Prefabs& Device::prefabs() { return subsystems_->prefabs; }
Layers& Device::layers() { return subsystems_->layers; }

}  // namespace engine
