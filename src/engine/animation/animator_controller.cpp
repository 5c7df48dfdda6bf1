// Animator controllers and override sets: see animator_controller.h.
#include "engine/animation/animator_controller.h"

#include <utility>

namespace engine {

// Builds controllers and resolves the clips of override sets. Empty and repeated parameter names
// are refused, so a lookup by name has at most one match. An override set holds no layers or
// states of its own: it hands out its base and swaps clips.
bool AnimatorController::addParameter(AnimatorParameter parameter) {
    if (parameter.name.empty() || this->parameter(parameter.name)) return false;
    parameters_.push_back(std::move(parameter));
    return true;
}

// The reference points into a vector, so adding another layer can invalidate it; fill in one layer
// before adding the next.
AnimatorLayer& AnimatorController::addLayer(std::string name, float defaultWeight) {
    layers_.push_back(AnimatorLayer{std::move(name), defaultWeight, {}, {}, {}});
    return layers_.back();
}

const AnimatorParameter* AnimatorController::parameter(const std::string& name) const {
    for (const AnimatorParameter& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

const AnimatorController& AnimatorOverrideController::controller() const {
    static const AnimatorController kEmpty("");
    return base_ ? *base_ : kEmpty;
}

const AnimationClip& AnimatorOverrideController::clipOf(const AnimatorState& state) const {
    // Keyed by the clip's name, not the state's, so one replacement serves every state that plays
    // that clip.
    const auto it = overrides_.find(state.clip.name);
    return it == overrides_.end() ? state.clip : it->second;
}

void AnimatorOverrideController::overrideClip(const std::string& originalClip, AnimationClip replacement) {
    overrides_[originalClip] = std::move(replacement);
}

}  // namespace engine
