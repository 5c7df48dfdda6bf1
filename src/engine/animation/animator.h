// Animator: runs a controller on an object — parameter values, the current state of each layer,
// layer weights — and keeps a record of what was set, for tests.
#pragma once

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/component.h"
#include "engine/value.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;      // empty when the layer has no state
    std::string clip;
    float length = 0.0f;   // the clip's length in seconds
    float normalizedTime = 0.0f;  // 1 per full length played; grows past 1
    bool loop = false;
};

// One thing done to an animator, in order.
struct AnimatorRecord {
    enum class Kind { SetFloat, SetInt, SetBool, SetTrigger, ResetTrigger, TriggerConsumed, Play, SetController };
    int frame = 0;
    Kind kind = Kind::SetFloat;
    std::string name;  // parameter, state or controller
    Value value;       // the value set; none for triggers
    int layer = -1;    // for Play
};

// Parameters are addressed by name; a name the controller does not have, or a value of the wrong
// type, is refused with a logged warning and changes nothing (false). Reading one gives 0 / false.
// Triggers read as bools: set until a transition consumes them or resetTrigger clears them.
//
// Giving the animator a controller (or an override set) starts it afresh: every parameter at its
// default, every layer in its default state at its default weight. Code that must keep the values
// across a change of set reads them first and writes them back (the parameter list says each one's
// type).
//
// Each frame (while enabled and active) every layer's state advances by frame time × speed × the
// state's speed, then the layer takes the first transition that holds: transitions from any state
// first, in order, then those from the current state.
class Animator final : public Component {
public:
    static constexpr std::size_t kHistoryLimit = 1000;

    float speed = 1.0f;

    const std::shared_ptr<const RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
    void setRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller);

    // The controller's parameters in their order; empty without a controller.
    const std::vector<AnimatorParameter>& parameters() const;
    int parameterCount() const { return static_cast<int>(parameters().size()); }

    bool setFloat(const std::string& name, float value);
    bool setInteger(const std::string& name, int value);
    bool setBool(const std::string& name, bool value);
    bool setTrigger(const std::string& name);
    bool resetTrigger(const std::string& name);
    float getFloat(const std::string& name) const;
    int getInteger(const std::string& name) const;
    bool getBool(const std::string& name) const;  // bools and triggers

    int layerCount() const { return static_cast<int>(layers_.size()); }
    // -1 when no layer has the name.
    int layerIndex(const std::string& name) const;
    std::string layerName(int layer) const;
    float layerWeight(int layer) const;
    // Clamped to 0..1; false for an unknown layer or a weight that is not a number.
    bool setLayerWeight(int layer, float weight);

    // Starts `state` on `layer` (-1: the first layer that has it) at `normalizedTime`; without a
    // time, a state already playing keeps its time and another starts from the beginning. False,
    // with a logged warning, when no such state exists.
    bool play(const std::string& state, int layer = -1, std::optional<float> normalizedTime = std::nullopt);
    bool hasState(int layer, const std::string& state) const;
    AnimatorStateInfo currentState(int layer) const;

    // The last kHistoryLimit things done, oldest first.
    const std::deque<AnimatorRecord>& history() const { return history_; }
    void clearHistory() { history_.clear(); }

protected:
    void update() override;

private:
    struct Slot {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct LayerRun {
        int state = -1;
        float time = 0.0f;  // seconds into the state
        float weight = 1.0f;
    };

    // The parameter's index, or -1 after warning about a missing one or a wrong type.
    int find(const std::string& name, std::initializer_list<AnimatorParameterType> types, const char* action) const;
    int findQuiet(const std::string& name) const;
    bool holds(const AnimatorTransition& transition, const LayerRun& run, const AnimatorLayer& layer) const;
    void enter(std::size_t layer, int state, float time);
    void record(AnimatorRecord::Kind kind, std::string name, Value value = {}, int layer = -1);
    const AnimatorController* controller() const;

    std::shared_ptr<const RuntimeAnimatorController> controller_;
    std::vector<Slot> values_;
    std::vector<LayerRun> layers_;
    std::deque<AnimatorRecord> history_;
};

}  // namespace engine
