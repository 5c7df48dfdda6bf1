// Animator: parameters, layers, states and transitions at run time. See animator.h.
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

namespace {

// Runs a shared controller on one object. Parameter values sit in `values_`, index for index with
// the controller's parameters, and each layer's state, time and weight in `layers_`, index for
// index with its layers; setting a controller rebuilds both. The setters store values and start no
// transition: update advances each layer, tests its transitions with `holds` and switches state
// through `enter`. Parameter writes, plays, controller changes and consumed triggers also go into
// a bounded history.
const char* typeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Gives the first match, so of two states with one name in a layer, just the earlier can be
// reached.
int stateIndex(const AnimatorLayer& layer, const std::string& name) {
    for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

// For an override set this is its base, which supplies parameters, layers and states. Clips must
// be asked of `controller_` itself, or the replacements would be missed.
const AnimatorController* Animator::controller() const { return controller_ ? &controller_->controller() : nullptr; }

const std::vector<AnimatorParameter>& Animator::parameters() const {
    // Static because the method returns a reference and, without a controller, nothing else owns a
    // list to refer to.
    static const std::vector<AnimatorParameter> kNone;
    const AnimatorController* c = controller();
    return c ? c->parameters() : kNone;
}

void Animator::record(AnimatorRecord::Kind kind, std::string name, Value value, int layer) {
    // With no current device there is no frame to ask for, so the entry carries frame 0.
    const int frame = Device::currentOrNull() ? frameCount() : 0;
    history_.push_back(AnimatorRecord{frame, kind, std::move(name), std::move(value), layer});
    while (history_.size() > kHistoryLimit) history_.pop_front();
}

// Null is allowed: it leaves no values and no layers, so parameter writes are refused and update
// returns at once. Giving the same controller again is not a no-op; it resets everything too.
void Animator::setRuntimeAnimatorController(std::shared_ptr<const RuntimeAnimatorController> controller) {
    controller_ = std::move(controller);
    values_.clear();
    layers_.clear();
    if (const AnimatorController* c = this->controller()) {
        for (const AnimatorParameter& p : c->parameters()) values_.push_back(Slot{p.defaultFloat, p.defaultInt, p.defaultBool});
        for (std::size_t i = 0; i < c->layers().size(); ++i) {
            const AnimatorLayer& layer = c->layers()[i];
            // The entry must be in the list before `enter` writes to it by index. A default weight
            // of 1.5 is stored as 1.
            layers_.push_back(LayerRun{-1, 0.0f, std::clamp(layer.defaultWeight, 0.0f, 1.0f)});
            // -1 means no state: the layer has none, or its default names one it does not have.
            // Update skips such a layer until `play` gives it a state.
            const int start = layer.defaultState.empty() ? (layer.states.empty() ? -1 : 0) : stateIndex(layer, layer.defaultState);
            enter(i, start, 0.0f);
        }
    }
    record(AnimatorRecord::Kind::SetController, controller_ ? controller_->name() : std::string());
}

// The search without the warning, for transition tests that run every frame and treat a missing
// parameter as an ordinary case.
int Animator::findQuiet(const std::string& name) const {
    const auto& params = parameters();
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].name == name) return static_cast<int>(i);
    return -1;
}

// `types` lists what the caller accepts. Reading a bool passes two types, so a trigger can be read
// that way, while setting a bool accepts no trigger. The index returned is valid for both
// `parameters()` and `values_`.
int Animator::find(const std::string& name, std::initializer_list<AnimatorParameterType> types, const char* action) const {
    const int index = findQuiet(name);
    // Asked by every animated thing every frame: the warning's text is made only when one is due.
    const auto warn = [&](const std::string& why) {
        logWarning("Animator on \"" + gameObject().name() + "\": cannot " + action + " \"" + name + "\": " + why);
    };
    if (index < 0) {
        warn(controller_ ? "no such parameter" : "no controller");
        return -1;
    }
    const AnimatorParameterType type = parameters()[static_cast<std::size_t>(index)].type;
    if (std::find(types.begin(), types.end(), type) == types.end()) {
        warn(std::string("it is a ") + typeName(type) + " parameter");
        return -1;
    }
    return index;
}

bool Animator::setFloat(const std::string& name, float value) {
    const int i = find(name, {AnimatorParameterType::Float}, "set float");
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].f = value;
    record(AnimatorRecord::Kind::SetFloat, name, value);
    return true;
}

bool Animator::setInteger(const std::string& name, int value) {
    const int i = find(name, {AnimatorParameterType::Int}, "set int");
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].i = value;
    record(AnimatorRecord::Kind::SetInt, name, static_cast<std::int32_t>(value));
    return true;
}

bool Animator::setBool(const std::string& name, bool value) {
    const int i = find(name, {AnimatorParameterType::Bool}, "set bool");
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].b = value;
    record(AnimatorRecord::Kind::SetBool, name, value);
    return true;
}

bool Animator::setTrigger(const std::string& name) {
    const int i = find(name, {AnimatorParameterType::Trigger}, "set trigger");
    if (i < 0) return false;
    // A trigger is a flag, not a count: set twice before a transition consumes it, it still fires
    // once.
    values_[static_cast<std::size_t>(i)].b = true;
    record(AnimatorRecord::Kind::SetTrigger, name);
    return true;
}

bool Animator::resetTrigger(const std::string& name) {
    const int i = find(name, {AnimatorParameterType::Trigger}, "reset trigger");
    if (i < 0) return false;
    values_[static_cast<std::size_t>(i)].b = false;
    record(AnimatorRecord::Kind::ResetTrigger, name);
    return true;
}

float Animator::getFloat(const std::string& name) const {
    const int i = find(name, {AnimatorParameterType::Float}, "get float");
    return i < 0 ? 0.0f : values_[static_cast<std::size_t>(i)].f;
}

int Animator::getInteger(const std::string& name) const {
    const int i = find(name, {AnimatorParameterType::Int}, "get int");
    return i < 0 ? 0 : values_[static_cast<std::size_t>(i)].i;
}

bool Animator::getBool(const std::string& name) const {
    const int i = find(name, {AnimatorParameterType::Bool, AnimatorParameterType::Trigger}, "get bool");
    // The index test must come first, since a refused name gives -1.
    return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

int Animator::layerIndex(const std::string& name) const {
    const AnimatorController* c = controller();
    if (!c) return -1;
    for (std::size_t i = 0; i < c->layers().size(); ++i)
        if (c->layers()[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string Animator::layerName(int layer) const {
    const AnimatorController* c = controller();
    if (!c || layer < 0 || layer >= layerCount()) return {};
    return c->layers()[static_cast<std::size_t>(layer)].name;
}

float Animator::layerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    return layers_[static_cast<std::size_t>(layer)].weight;
}

bool Animator::setLayerWeight(int layer, float weight) {
    // NaN would pass through the clamp unchanged, so it is refused beforehand. Infinity is refused
    // as well, not clamped to 1.
    if (layer < 0 || layer >= layerCount() || !std::isfinite(weight)) return false;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
    return true;
}

// A negative layer gives false, and `play` relies on this when its search finds no layer with the
// state.
bool Animator::hasState(int layer, const std::string& state) const {
    const AnimatorController* c = controller();
    if (!c || layer < 0 || layer >= layerCount()) return false;
    return stateIndex(c->layers()[static_cast<std::size_t>(layer)], state) >= 0;
}

// `time` is in seconds, not normalized. The layer index must be valid, as it is not checked here;
// a state of -1 leaves the layer without one. Writes no history.
void Animator::enter(std::size_t layer, int state, float time) {
    layers_[layer].state = state;
    layers_[layer].time = time;
}

bool Animator::play(const std::string& state, int layer, std::optional<float> normalizedTime) {
    const AnimatorController* c = controller();
    // A negative layer stays negative until the loop finds one with the state, which ends the
    // loop, so the lowest such layer wins.
    int target = layer;
    if (c && layer < 0)
        for (int i = 0; i < layerCount() && target < 0; ++i)
            if (hasState(i, state)) target = i;
    if (!c || !hasState(target, state)) {
        logWarning("Animator on \"" + gameObject().name() + "\": cannot play \"" + state + "\": no such state" +
                   (layer >= 0 ? " on layer " + std::to_string(layer) : std::string()));
        return false;
    }
    const auto l = static_cast<std::size_t>(target);
    const AnimatorLayer& def = c->layers()[l];
    const int index = stateIndex(def, state);
    // Taken from the clip in use, which an override set may have replaced: a normalized time of
    // 0.5 starts a 2 second clip at 1 second, but a 3 second replacement at 1.5.
    const float length = controller_->clipOf(def.states[static_cast<std::size_t>(index)]).length;
    if (normalizedTime) {
        // An explicit time applies even to the state already running, so passing 0 restarts it. A
        // time that is not finite counts as 0.
        enter(l, index, std::isfinite(*normalizedTime) ? *normalizedTime * length : 0.0f);
    } else if (layers_[l].state != index) {
        enter(l, index, 0.0f);
    }
    // Written even if the state just kept running, so the history shows accepted calls rather than
    // changes of state.
    record(AnimatorRecord::Kind::Play, state, {}, target);
    return true;
}

AnimatorStateInfo Animator::currentState(int layer) const {
    const AnimatorController* c = controller();
    if (!c || layer < 0 || layer >= layerCount()) return {};
    const LayerRun& run = layers_[static_cast<std::size_t>(layer)];
    const AnimatorLayer& def = c->layers()[static_cast<std::size_t>(layer)];
    if (run.state < 0) return {};
    const AnimatorState& state = def.states[static_cast<std::size_t>(run.state)];
    const AnimationClip& clip = controller_->clipOf(state);
    AnimatorStateInfo info;
    info.name = state.name;
    info.clip = clip.name;
    info.length = clip.length;
    // Not wrapped for loops: 5 seconds into a 2 second clip reads 2.5. A clip of no length reads
    // 0.
    info.normalizedTime = clip.length > 0.0f ? run.time / clip.length : 0.0f;
    info.loop = clip.loop;
    return info;
}

// The exit time and all conditions must pass together. A transition with neither holds at once.
bool Animator::holds(const AnimatorTransition& t, const LayerRun& run, const AnimatorLayer& layer) const {
    if (t.exitTime >= 0.0f && run.state >= 0) {
        const AnimationClip& clip = controller_->clipOf(layer.states[static_cast<std::size_t>(run.state)]);
        // With an exit time of 0.75, a 2 second clip lets the transition through from 1.5 seconds
        // on. A clip of no length counts as played once, so exit times up to 1 do not block on it.
        const float normalized = clip.length > 0.0f ? run.time / clip.length : 1.0f;
        if (normalized < t.exitTime) return false;
    }
    const auto& params = parameters();
    for (const AnimatorCondition& condition : t.conditions) {
        const int i = findQuiet(condition.parameter);
        // A condition on a parameter the controller lacks blocks its transition, silently.
        if (i < 0) return false;
        const AnimatorParameter& p = params[static_cast<std::size_t>(i)];
        const Slot& v = values_[static_cast<std::size_t>(i)];
        // Ints are compared as floats here, so 3 is greater than a threshold of 2.5.
        const float number = p.type == AnimatorParameterType::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (condition.mode) {
            case ConditionMode::If: ok = v.b; break;
            case ConditionMode::IfNot: ok = !v.b; break;
            case ConditionMode::Greater: ok = number > condition.threshold; break;
            case ConditionMode::Less: ok = number < condition.threshold; break;
            // The cast drops the threshold's fraction: 2.9 compares as 2.
            case ConditionMode::Equals: ok = v.i == static_cast<int>(condition.threshold); break;
            case ConditionMode::NotEqual: ok = v.i != static_cast<int>(condition.threshold); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Layers run in index order over the same parameter values, so a trigger consumed on layer 0 is
// already clear when layer 1 tests it in that frame. Each layer takes at most one transition per
// call.
void Animator::update() {
    const AnimatorController* c = controller();
    if (!c) return;
    const float dt = deltaTime() * speed;
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        LayerRun& run = layers_[l];
        const AnimatorLayer& def = c->layers()[l];
        if (run.state < 0) continue;
        // Both speeds multiply: a frame of 0.02 seconds at animator speed 2 and state speed 0.5
        // advances the state by 0.02.
        run.time += dt * def.states[static_cast<std::size_t>(run.state)].speed;
        const std::string& current = def.states[static_cast<std::size_t>(run.state)].name;
        const AnimatorTransition* taken = nullptr;
        for (int pass = 0; pass < 2 && !taken; ++pass) {
            for (const AnimatorTransition& t : def.transitions) {
                const bool fromAny = t.from.empty();
                // The first test keeps any-state transitions in pass 0 and named sources in pass
                // 1; the second drops named sources other than the current state.
                if ((pass == 0) != fromAny || (!fromAny && t.from != current)) continue;
                if (fromAny && t.to == current) continue;  // no restart of the state already running
                // A transition to an unknown state is passed over, so later ones still get their
                // turn and `enter` below gets a real index.
                if (stateIndex(def, t.to) < 0 || !holds(t, run, def)) continue;
                taken = &t;
                break;
            }
        }
        if (!taken) continue;
        // Only the transition taken consumes triggers; one read by a transition that failed stays
        // set for later frames. A trigger tested with IfNot is already clear and leaves no entry.
        for (const AnimatorCondition& condition : taken->conditions) {
            const int i = findQuiet(condition.parameter);
            if (i >= 0 && parameters()[static_cast<std::size_t>(i)].type == AnimatorParameterType::Trigger &&
                values_[static_cast<std::size_t>(i)].b) {
                values_[static_cast<std::size_t>(i)].b = false;
                record(AnimatorRecord::Kind::TriggerConsumed, condition.parameter);
            }
        }
        // The new state starts at 0: time played beyond the exit point is not carried over.
        enter(l, stateIndex(def, taken->to), 0.0f);
    }
}

}  // namespace engine
