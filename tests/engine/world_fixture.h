// Shared set-up for the object-model tests: a fresh, quiet device per test, a journal of lifecycle
// calls, and Probe, a component that writes every callback it gets into the journal.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace engine::testing_world {

struct Journal {
    std::vector<std::string> lines;
    void add(std::string line) { lines.push_back(std::move(line)); }
    // Takes what was written since the last call.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
};

// Writes "<name>.<callback>" for each callback; `on` lets a test act inside one.
class Probe : public Component {
public:
    Probe(Journal& journal, std::string name) : journal_(&journal), name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    std::function<void(Probe&)> onAwake, onStart, onUpdate, onLateUpdate, onDestroyed;

protected:
    void awake() override { note("awake", onAwake); }
    void onEnable() override { note("onEnable", {}); }
    void start() override { note("start", onStart); }
    void update() override { note("update", onUpdate); }
    void lateUpdate() override { note("lateUpdate", onLateUpdate); }
    void onDisable() override { note("onDisable", {}); }
    void onDestroy() override { note("onDestroy", onDestroyed); }

private:
    void note(const char* what, const std::function<void(Probe&)>& then) {
        journal_->add(name_ + "." + what);
        if (then) then(*this);
    }
    Journal* journal_;
    std::string name_;
};

class WorldTest : public ::testing::Test {
protected:
    WorldTest() {
        testing_support::keepMessages(device.log(), errors, {LogType::Error, LogType::Exception});
    }

    World& world() { return device.world(); }
    void frame(float dt = 0.1f) { device.step(dt); }
    Probe& probe(GameObject& object, const std::string& name) { return object.addComponent<Probe>(journal, name); }

    // Declared before the device, which writes to them until it is gone.
    testing_support::TempDir dir;
    Journal journal;
    std::vector<std::string> errors;
    Device device{{.dataDir = dir.path(), .name = "test"}};
    Device::Scope in{device};
};

using Lines = std::vector<std::string>;

}  // namespace engine::testing_world
