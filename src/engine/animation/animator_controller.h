// Animator controllers: parameters, layers, states with their clips, transitions, and override sets
// that swap a controller's clips (the animation set of the item in hand).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;  // also a trigger's starting state
};

// A named animation with its length in seconds.
struct AnimationClip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
};

struct AnimatorState {
    std::string name;
    AnimationClip clip;
    float speed = 1.0f;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

// If / IfNot test a bool or trigger; Greater and Less a float or int; Equals and NotEqual an int.
struct AnimatorCondition {
    ConditionMode mode = ConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
};

// From a state (or, with `from` empty, from any state) to another, when every condition holds and,
// with an exit time, once the state has played that far (normalized: 1 = one full length). A
// transition that fires resets the triggers its conditions read: a trigger is consumed once.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1.0f;  // below 0: none
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1.0f;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;
};

class AnimatorController;

// What an Animator runs: a controller, or an override set on top of one. Shared and never changed
// once made, so many animators can run the same one.
class RuntimeAnimatorController {
public:
    virtual ~RuntimeAnimatorController() = default;

    virtual const std::string& name() const = 0;
    // The controller whose parameters, layers and states are used.
    virtual const AnimatorController& controller() const = 0;
    // The clip a state plays under this set (an override set may replace it).
    virtual const AnimationClip& clipOf(const AnimatorState& state) const = 0;
};

class AnimatorController final : public RuntimeAnimatorController {
public:
    explicit AnimatorController(std::string name) : name_(std::move(name)) {}

    const std::string& name() const override { return name_; }
    const AnimatorController& controller() const override { return *this; }
    const AnimationClip& clipOf(const AnimatorState& state) const override { return state.clip; }

    // Parameter names are unique; a second parameter of the same name is refused (false).
    bool addParameter(AnimatorParameter parameter);
    AnimatorLayer& addLayer(std::string name, float defaultWeight = 1.0f);

    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    std::vector<AnimatorLayer>& layers() { return layers_; }
    const AnimatorParameter* parameter(const std::string& name) const;

private:
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
};

// A controller with some of its clips replaced, by the replaced clip's name.
class AnimatorOverrideController final : public RuntimeAnimatorController {
public:
    AnimatorOverrideController(std::string name, std::shared_ptr<const AnimatorController> base)
        : name_(std::move(name)), base_(std::move(base)) {}

    const std::string& name() const override { return name_; }
    // A set made without a base runs an empty controller.
    const AnimatorController& controller() const override;
    const AnimationClip& clipOf(const AnimatorState& state) const override;

    void overrideClip(const std::string& originalClip, AnimationClip replacement);
    const std::shared_ptr<const AnimatorController>& base() const { return base_; }

private:
    std::string name_;
    std::shared_ptr<const AnimatorController> base_;
    std::map<std::string, AnimationClip> overrides_;
};

}  // namespace engine
