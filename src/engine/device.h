// A Device is one running copy of the game; DeviceLocal<T> is how code keeps "statics" per device.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class World;
class Time;
class Scheduler;
class Log;
class Prefs;
class Scenes;
class Prefabs;
class Layers;
class Application;

struct DeviceOptions {
    // Where this device keeps its preferences and save files. Empty: the user's data home
    // ($XDG_DATA_HOME/korvalis, else ~/.local/share/korvalis).
    std::filesystem::path dataDir;
    bool headless = true;
    bool developmentBuild = false;
    std::string name = "device";
};

// Everything a running copy of the game owns: its world of objects, time, routines, preferences,
// data folder and every DeviceLocal slot. Two devices in one process share nothing, so a test can
// run a host and clients side by side and step them in turn.
//
// The "current" device is per thread. Device::step makes the device current for the frame; code
// outside a frame (set-up in tests, the program's start) enters it with `Device::Scope`.
class Device {
public:
    explicit Device(DeviceOptions options = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The device of the running code. Aborts with a message when no device is current: game code
    // never runs outside one.
    static Device& current();
    static Device* currentOrNull();

    // Makes a device current until the scope ends, then restores the previous one.
    class Scope {
    public:
        explicit Scope(Device& device);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Device* previous_;
    };

    // Runs one frame of `dt` real seconds with this device current, in this order:
    //   1. time advances (frameCount, deltaTime = dt * timeScale, ...)
    //   2. onIncomingNetwork hooks: messages and remote calls that arrived since the last frame
    //   3. asynchronous scene loads advance (see Scenes)
    //   4. routines whose wait is over (next frame, seconds, realtime seconds) resume
    //   5. start of components that have not started, then update of every running component
    //   6. physics: onPhysicsStep hooks once per fixed step the accumulated scaled time allows
    //      (at most Time::kMaxFixedStepsPerFrame)
    //   7. lateUpdate of every running component
    //   8. routines waiting for the end of the frame resume
    //   9. the destroy queue: onDisable, onDestroy, then freeing (see World)
    //  10. preferences changed this frame are saved
    //  11. onDraw hooks (the front end, when there is one)
    // A step asked for while one is running is refused with a logged error.
    void step(float dt);

    const DeviceOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    const std::string& name() const { return options_.name; }

    World& world();
    Time& time();
    Scheduler& scheduler();
    Log& log();
    Prefs& prefs();
    Scenes& scenes();
    Prefabs& prefabs();
    Layers& layers();
    Application& application();

    // Hooks for the layers above the engine, called during step at their place in the frame.
    // Each is ordered multicast; a layer subscribes once when it attaches to the device.
    std::vector<std::function<void()>> onIncomingNetwork;
    std::vector<std::function<void(float fixedDt)>> onPhysicsStep;
    std::vector<std::function<void()>> onDraw;

    // Slot storage behind DeviceLocal. A slot is made on first use and lives as long as the device;
    // slots are destroyed in reverse order of creation.
    template <typename T>
    T& slot(std::size_t index, const std::function<std::unique_ptr<T>()>& make);

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <typename T>
    struct Slot final : SlotBase {
        explicit Slot(std::unique_ptr<T> v) : value(std::move(v)) {}
        std::unique_ptr<T> value;
    };

    DeviceOptions options_;
    std::filesystem::path dataDir_;
    std::vector<std::unique_ptr<SlotBase>> slots_;      // by DeviceLocal index
    std::vector<std::size_t> slotOrder_;                // creation order, for teardown
    struct Subsystems;
    std::unique_ptr<Subsystems> subsystems_;
    bool stepping_ = false;
    bool prefsSaveFailing_ = false;  // the last save failed: log again only after a success
};

namespace detail {
std::size_t nextDeviceLocalIndex();
}

// A per-device variable: reads and writes the current device's copy. Declare it where the game's
// design keeps a static (usually `static inline DeviceLocal<T> name{initial};` in a class). Each
// device's copy starts as a copy of the initial value the first time that device touches it.
template <typename T>
class DeviceLocal {
public:
    DeviceLocal() : index_(detail::nextDeviceLocalIndex()), make_([] { return std::make_unique<T>(); }) {}
    explicit DeviceLocal(T initial)
        : index_(detail::nextDeviceLocalIndex()),
          make_([initial = std::move(initial)] { return std::make_unique<T>(initial); }) {}
    // For types that cannot be copied: a factory for each device's value.
    explicit DeviceLocal(std::function<std::unique_ptr<T>()> make)
        : index_(detail::nextDeviceLocalIndex()), make_(std::move(make)) {}

    DeviceLocal(const DeviceLocal&) = delete;
    DeviceLocal& operator=(const DeviceLocal&) = delete;

    T& get() const { return Device::current().slot<T>(index_, make_); }
    T& on(Device& device) const { return device.slot<T>(index_, make_); }

    T& operator*() const { return get(); }
    T* operator->() const { return &get(); }
    operator T&() const { return get(); }  // NOLINT: reads like the static it stands for
    template <typename U>
    DeviceLocal& operator=(U&& value) {
        get() = std::forward<U>(value);
        return *this;
    }

private:
    std::size_t index_;
    std::function<std::unique_ptr<T>()> make_;
};

template <typename T>
T& Device::slot(std::size_t index, const std::function<std::unique_ptr<T>()>& make) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    auto& s = slots_[index];
    if (!s) {
        auto made = std::make_unique<Slot<T>>(make());
        T& ref = *made->value;
        s = std::move(made);
        slotOrder_.push_back(index);
        return ref;
    }
    return *static_cast<Slot<T>&>(*s).value;
}

}  // namespace engine
