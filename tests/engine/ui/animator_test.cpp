// Animator: parameters by name and type, triggers consumed once, states and layers, controller and
// override sets, and the record of what was done.
#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

using Kind = AnimatorRecord::Kind;

// A small body controller: a hands layer that equips on a trigger and a legs layer driven by a bool.
std::shared_ptr<AnimatorController> bodyController() {
    auto c = std::make_shared<AnimatorController>("Body");
    c->addParameter({"Speed", AnimatorParameterType::Float, 0.5f});
    // The third value is the float default and the fourth the int default, so Pose starts at 2.
    c->addParameter({"Pose", AnimatorParameterType::Int, 0.0f, 2});
    c->addParameter({"Walking", AnimatorParameterType::Bool});
    c->addParameter({"Equip", AnimatorParameterType::Trigger});
    EXPECT_FALSE(c->addParameter({"Walking", AnimatorParameterType::Int}));  // names are unique

    AnimatorLayer& hands = c->addLayer("Hands");
    // A state pairs its name with a clip given as name, length in seconds and looping. This layer
    // sets no defaultState and starts in IdleHands, the first one listed.
    hands.states = {{"IdleHands", {"idle_hands", 2.0f, true}}, {"Equip", {"equip", 0.5f, false}}};
    // A transition gives the source, the target, the conditions and an exit time. An empty source
    // matches whatever state the layer is in. The way back has no condition, so its exit time of
    // 1.0, one full play of the clip, is what holds it until the equip has finished.
    hands.transitions = {
        {"", "Equip", {{ConditionMode::If, "Equip"}}},
        {"Equip", "IdleHands", {}, 1.0f},  // back when the equip has played once
    };
    AnimatorLayer& legs = c->addLayer("Legs", 0.5f);
    legs.states = {{"Stand", {"stand", 1.0f, true}}, {"Walk", {"walk", 1.0f, true}}};
    legs.defaultState = "Stand";
    // The two conditions are opposites, so the layer settles in Walk while Walking is true and in
    // Stand while it is false.
    legs.transitions = {{"Stand", "Walk", {{ConditionMode::If, "Walking"}}},
                        {"Walk", "Stand", {{ConditionMode::IfNot, "Walking"}}}};
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "animator-test"}), in(device) {
        device.log().echoToStderr = false;
        // The listener is added before the animator exists and collects messages of every type, so
        // a test that counts them also notices an unexpected one.
        device.log().messageReceived.add([this](const std::string& m, const std::string&, LogType) { logged.push_back(m); });
        animator = &device.world().createObject("Player").addComponent<Animator>();
        animator->setRuntimeAnimatorController(controller);
    }
    void step(int frames = 1) {
        // Frames have a fixed length of 0.1 s, so clip positions follow from the number of steps.
        for (int i = 0; i < frames; ++i) device.step(0.1f);
    }

    ::testing_support::TempDir dir;
    // Members are built in the order declared: the directory before the device that uses its path,
    // then the scope, then the controller. The constructor body runs after all of them, so the
    // controller is ready when it is handed to the animator.
    Device device;
    Device::Scope in;
    std::shared_ptr<AnimatorController> controller = bodyController();
    Animator* animator = nullptr;
    std::vector<std::string> logged;
};

TEST_F(AnimatorTest, ParametersByNameAndType) {
    std::vector<std::pair<std::string, AnimatorParameterType>> listed;
    for (const AnimatorParameter& p : animator->parameters()) listed.emplace_back(p.name, p.type);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, AnimatorParameterType>>{
                          {"Speed", AnimatorParameterType::Float},
                          {"Pose", AnimatorParameterType::Int},
                          {"Walking", AnimatorParameterType::Bool},
                          {"Equip", AnimatorParameterType::Trigger}}));
    EXPECT_EQ(animator->getFloat("Speed"), 0.5f);  // defaults
    EXPECT_EQ(animator->getInteger("Pose"), 2);

    // The accepted value 1 differs from the default 2, so the later read shows that the refused
    // float left the parameter alone and did not reset it.
    EXPECT_TRUE(animator->setInteger("Pose", 1));
    EXPECT_FALSE(animator->setFloat("Pose", 1.0f));     // wrong type: refused, logged
    EXPECT_FALSE(animator->setBool("Running", true));   // unknown: refused, logged
    EXPECT_EQ(animator->getInteger("Pose"), 1);
    // Two messages for two refusals; the accepted setInteger logs nothing.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("it is a int parameter"), std::string::npos);
    EXPECT_NE(logged[1].find("no such parameter"), std::string::npos);
}

TEST_F(AnimatorTest, ATriggerIsConsumedByOneTransition) {
    EXPECT_EQ(animator->currentState(0).name, "IdleHands");
    animator->setTrigger("Equip");
    // Setting a trigger changes no state by itself: it reads as true until a step takes the
    // transition that uses it.
    EXPECT_TRUE(animator->getBool("Equip"));
    step();
    EXPECT_EQ(animator->currentState(0).name, "Equip");
    EXPECT_FALSE(animator->getBool("Equip"));
    step(6);  // past 0.5 s: the equip has played once and goes back; nothing equips again
    EXPECT_EQ(animator->currentState(0).name, "IdleHands");
    // Were the trigger still set, the transition from any state would start the equip again during
    // these frames.
    step(3);
    EXPECT_EQ(animator->currentState(0).name, "IdleHands");

    // The history tells one consumption from several, which the current state alone could not.
    int consumed = 0;
    for (const AnimatorRecord& r : animator->history())
        if (r.kind == Kind::TriggerConsumed && r.name == "Equip") ++consumed;
    EXPECT_EQ(consumed, 1);
}

TEST_F(AnimatorTest, LayersRunTheirOwnStates) {
    EXPECT_EQ(animator->layerCount(), 2);
    EXPECT_EQ(animator->layerIndex("Legs"), 1);
    EXPECT_EQ(animator->layerWeight(1), 0.5f);
    EXPECT_TRUE(animator->setLayerWeight(1, 3.0f));
    // A weight above the range is accepted and clamped, 3.0 to 1.0, whereas a layer that does not
    // exist is refused.
    EXPECT_EQ(animator->layerWeight(1), 1.0f);
    EXPECT_FALSE(animator->setLayerWeight(7, 1.0f));

    animator->setBool("Walking", true);
    step();
    EXPECT_EQ(animator->currentState(1).name, "Walk");
    EXPECT_EQ(animator->currentState(0).name, "IdleHands");

    // Playing a state from code: by layer, or on the first layer that has it.
    EXPECT_TRUE(animator->play("Equip", 0, 0.5f));
    EXPECT_FLOAT_EQ(animator->currentState(0).normalizedTime, 0.5f);
    // No layer is named here; Hands has no Stand, so the state is found on Legs, and Hands is left
    // alone.
    EXPECT_TRUE(animator->play("Stand"));
    EXPECT_EQ(animator->currentState(1).name, "Stand");
    EXPECT_FALSE(animator->play("Dance"));
    step(2);
    EXPECT_EQ(animator->currentState(1).name, "Walk");  // the bool still holds
}

TEST_F(AnimatorTest, ASetChangeStartsAfreshAndOverridesSwapClips) {
    animator->setBool("Walking", true);
    animator->setInteger("Pose", 1);
    // The override set takes its states and parameters from the base controller and replaces clips
    // by the name of the original clip, not by the name of the state.
    auto knife = std::make_shared<AnimatorOverrideController>("Knife", controller);
    knife->overrideClip("idle_hands", {"knife_idle", 4.0f, true});
    animator->setRuntimeAnimatorController(knife);

    EXPECT_FALSE(animator->getBool("Walking"));  // back to the defaults: callers carry values across
    EXPECT_EQ(animator->getInteger("Pose"), 2);
    const AnimatorStateInfo hands = animator->currentState(0);
    EXPECT_EQ(hands.name, "IdleHands");
    EXPECT_EQ(hands.clip, "knife_idle");
    EXPECT_EQ(hands.length, 4.0f);
    step(10);
    // Ten frames of 0.1 s make 1 s, a quarter of the 4 s replacement clip; the original 2 s clip
    // would stand at 0.5. The tolerance allows for rounding in the summed frame times.
    EXPECT_NEAR(animator->currentState(0).normalizedTime, 0.25f, 1e-5);

    std::vector<std::string> record;
    for (const AnimatorRecord& r : animator->history())
        record.push_back(std::to_string(static_cast<int>(r.kind)) + ":" + r.name + "=" + r.value.toString());
    // The first entry comes from the fixture, which sets the Body controller. Going back to the
    // defaults adds no entries, nor do the ten steps. The kinds are compared as numbers, so
    // reordering the enum breaks this list.
    EXPECT_EQ(record, (std::vector<std::string>{"7:Body=none", "2:Walking=true", "1:Pose=1", "7:Knife=none"}));
}

}  // namespace
}  // namespace engine
