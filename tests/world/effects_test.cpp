// The effect pools: filled once, handed out free objects first and busy ones in turn, empty and
// unfilled pools giving nothing; effects that switch themselves off back into their pool; and the
// ragdoll bodies that fall, freeze and wear a zombie's look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/math.h"
#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefabs.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "player/player_fixture.h"
#include "support/temp_dir.h"
#include "world/effects.h"
#include "world/zombie_controller.h"

namespace game_test {
namespace {

// Where `o` sits in the pool; -1 when it is not there.
int indexOf(const pool& p, const engine::GameObject* o) {
    // Compares addresses, so two objects made from the same template are still told apart.
    for (std::size_t i = 0; i < p.particlePool.size(); ++i)
        if (p.particlePool[i].get() == o) return static_cast<int>(i);
    return -1;
}

// A device with two plain templates, "a" and "b", and a burst "flash" of three pieces that lasts
// half a second; the log's information lines are kept.
class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        device.log().echoToStderr = false;
        // The listener ignores the message type, so warnings and errors land in `lines` too, and a
        // test that expects silence notices them.
        device.log().messageReceived.add([this](const std::string& line, const std::string&, engine::LogType) {
            lines.push_back(line);
        });
        engine::Device::Scope in(device);
        {
            device.prefabs().add("a", [](engine::GameObject&) {});
            device.prefabs().add("b", [](engine::GameObject&) {});
            // The three pieces are children of the root that carries the burst, which is how the
            // burst test finds them again through the root's transform.
            device.prefabs().add("flash", [](engine::GameObject& root) {
                root.addComponent<ParticleBurst>().lifetime = 0.5f;
                for (int i = 0; i < 3; ++i) root.world().createObject("piece", &root);
            });
        }
    }
    // Runs `f` with the device's scope open and passes its result on unchanged, a reference
    // staying a reference. The scope closes on return, so later work on the device's objects goes
    // through another call.
    template <class F>
    decltype(auto) run(F&& f) {
        engine::Device::Scope in(device);
        return f();
    }
    // The templates and the count have to be in place before fillPool, which makes the objects
    // from them. A count of zero or less, or an empty template list, leaves the pool with no
    // objects.
    static pool filledPool(std::vector<std::string> templates, int count) {
        pool p;
        p.pref_particleGo = std::move(templates);
        p.particle_Count = count;
        p.fillPool();
        return p;
    }

    // Declared before the device because the device's initializer reads its path. Members are
    // destroyed in reverse order, so the folder is also removed after the device is gone.
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path(), .name = "pools"}};
    std::vector<std::string> lines;
};

TEST_F(PoolTest, ObjectsAreParkedOffFreeOnesGoFirstAndBusyOnesAreTakenBackInTurn) {
    run([&] {
        pool p = filledPool({"a"}, 4);
        // A failed ASSERT returns from the enclosing function, which here is the lambda, so the
        // lambdas that use one must return void.
        ASSERT_EQ(p.particlePool.size(), 4u);
        for (const auto& o : p.particlePool) {
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->transform().position(), glm::vec3(-200.0f));
        }
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* o = p.request();
            EXPECT_EQ(indexOf(p, o), i) << "the first free one";
            // request() leaves switching on to its caller. An object that stays inactive still
            // counts as free, and without this line index 0 would come back on every round.
            o->setActive(true);
        }
        // With all four busy, the turn steps forward before it picks, so it starts at 1 and wraps:
        // 1, 2, 3, 0, 1. The objects stay active while being taken back; one switched off would be
        // the first free one at the next request.
        std::vector<int> takenBack;
        for (int i = 0; i < 5; ++i) takenBack.push_back(indexOf(p, p.request()));
        EXPECT_EQ(takenBack, (std::vector<int>{1, 2, 3, 0, 1}));
        // The turn last stood at 1. Handing out the freed object 3 does not move it, so once 3 is
        // busy again the next pick is 2; had the turn moved along, it would be 3.
        p.particlePool[3]->setActive(false);
        EXPECT_EQ(indexOf(p, p.request()), 3) << "a freed object is preferred";
        p.particlePool[3]->setActive(true);
        EXPECT_EQ(indexOf(p, p.request()), 2) << "then the turn goes on where it was";
    });
}

TEST_F(PoolTest, OneTemplateDrawsNoRandomNumberAndSeveralDrawOnePerObject) {
    run([&] {
        // Both generators start from the same seed. If filling had drawn anything, the next value
        // of the shared generator would be the second or a later one of the sequence, not the
        // first that `fresh` gives.
        engine::random().seed(5);
        pool single = filledPool({"a"}, 3);
        const float afterSingle = engine::random().value();
        engine::Random fresh(5);
        EXPECT_EQ(afterSingle, fresh.value());

        engine::random().seed(9);
        pool mixed = filledPool({"a", "b"}, 6);
        const float afterMixed = engine::random().value();
        // Replays the fill on a second generator: six draws from range(0, 2), with 0 choosing "a"
        // and anything else "b". The value drawn after them must match too, which shows that the
        // fill drew six numbers and no more.
        engine::Random expected(9);
        std::vector<std::string> names;
        for (int i = 0; i < 6; ++i) names.push_back(expected.range(0, 2) == 0 ? "a" : "b");
        EXPECT_EQ(afterMixed, expected.value());
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(mixed.particlePool[i]->name(), names[i]) << i;
    });
}

TEST_F(PoolTest, AnUnfilledPoolSaysNullPoolAndAnEmptyOneQuietlyGivesNothing) {
    run([&] {
        // fillPool is left out on purpose: having a template is not enough, and the request
        // reports the missing pool as well as returning null.
        pool unfilled;
        unfilled.pref_particleGo = {"a"};
        EXPECT_EQ(unfilled.request(), nullptr);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "null pool");

        // Forgets the "null pool" line, so that the check at the end sees just what the empty
        // pools log.
        lines.clear();
        for (int count : {0, -3}) {
            pool empty = filledPool({"a"}, count);
            EXPECT_TRUE(empty.particlePool.empty());
            EXPECT_EQ(empty.request(), nullptr);
            EXPECT_EQ(empty.request(), nullptr);
        }
        pool noTemplates = filledPool({}, 3);
        EXPECT_EQ(noTemplates.request(), nullptr);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(lines.empty()) << lines.front();
    });
}

TEST_F(PoolTest, ABurstSwitchesItselfOffAtTheEndOfItsLifeAndItsPoolHandsItOutAgain) {
    run([&] {
        pool p = filledPool({"flash"}, 1);
        engine::GameObject* effect = p.request();
        ASSERT_NE(effect, nullptr);
        effect->transform().setPosition({1.0f, 2.0f, 3.0f});
        effect->setActive(true);
        // One step of 0.1 s is well within the life of 0.5 s. The five steps further down bring
        // the total to 0.6 s, clear of rounding at the exact end.
        device.step(0.1f);
        EXPECT_TRUE(effect->activeSelf());
        // Lengths cannot be negative, so a sum above zero means that at least one piece has left
        // the middle, whichever way it flew.
        float spread = 0.0f;
        for (const engine::Transform* piece : effect->transform().children()) spread += glm::length(piece->localPosition());
        EXPECT_GT(spread, 0.0f) << "the pieces fly out";
        for (int i = 0; i < 5; ++i) device.step(0.1f);
        EXPECT_FALSE(effect->activeSelf()) << "off after half a second";
        EXPECT_EQ(p.request(), effect);
        // No step follows, so it is the switching on itself that must put the pieces back;
        // otherwise they would still lie where the last use left them.
        effect->setActive(true);
        for (const engine::Transform* piece : effect->transform().children())
            EXPECT_EQ(piece->localPosition(), glm::vec3(0.0f)) << "each use starts from the middle";
    });
}

// The scene's pools on a host playing alone.
using EffectsSceneTest = SoloTest;

TEST_F(EffectsSceneTest, EveryPoolIsFilledInItsOrderAndRagdollPoolsHoldRagdolls) {
    run([&] {
        ParticleManager& m = *ParticleManager::instance->get();
        // Holds the addresses of the manager's own members, so the comparison below proves that
        // allPools refers to these very pools in this order, and not to copies.
        const pool* order[] = {&m.bloodPool,        &m.zombiePartsPool, &m.debrisPool,  &m.bloodSplattersPool,
                               &m.zombieRagdollPool, &m.humanRagdollPool, &m.woodHitPool, &m.dirtHitPool,
                               &m.garbageExplode,    &m.metalHit,         &m.stuffingHit, &m.glassExplode,
                               &m.waterDrain,        &m.rockHitPool,      &m.tallZombieRagdollPool};
        // Has to stop the test on a mismatch, since the loop indexes allPools by the length of
        // `order`.
        ASSERT_EQ(m.allPools.size(), std::size(order));
        for (std::size_t i = 0; i < std::size(order); ++i) {
            const pool& p = *m.allPools[i];
            EXPECT_EQ(&p, order[i]) << i;
            EXPECT_GE(p.particle_Count, 1) << i;
            EXPECT_EQ(p.particlePool.size(), static_cast<std::size_t>(p.particle_Count)) << i;
            for (const auto& o : p.particlePool) {
                ASSERT_NE(o.get(), nullptr) << i;
                EXPECT_FALSE(o->activeSelf()) << i;
            }
        }
        for (const pool* ragdolls : {&m.zombieRagdollPool, &m.tallZombieRagdollPool, &m.humanRagdollPool})
            for (const auto& o : ragdolls->particlePool) EXPECT_NE(o->getComponent<ZombieRagdoll>(), nullptr);

        // Each request names its own pool.
        const std::pair<engine::GameObject* (ParticleManager::*)(), const pool*> requests[] = {
            {&ParticleManager::requestBloodEffect, &m.bloodPool},      {&ParticleManager::requestZombieParts, &m.zombiePartsPool},
            {&ParticleManager::requestDebrisEffect, &m.debrisPool},    {&ParticleManager::requestWoodHitEffect, &m.woodHitPool},
            {&ParticleManager::requestDirtHitEffect, &m.dirtHitPool},  {&ParticleManager::requestRockHitEffect, &m.rockHitPool},
            {&ParticleManager::requestMetalHitEffect, &m.metalHit},    {&ParticleManager::requestWaterHitEffect, &m.waterDrain},
            {&ParticleManager::requestBloodSplatter, &m.bloodSplattersPool},
        };
        // The objects are all inactive and each pool in the table is asked once, so the right pool
        // gives its index 0. An object from another pool would give -1.
        for (const auto& [request, from] : requests) EXPECT_EQ(indexOf(*from, (m.*request)()), 0);
        // The ragdoll requests return the component instead of the object, so its owner is
        // compared with the first object of the pool.
        EXPECT_EQ(&m.requestRagdoll()->gameObject(), m.zombieRagdollPool.particlePool[0].get());
        EXPECT_EQ(&m.requestTallRagdoll()->gameObject(), m.tallZombieRagdollPool.particlePool[0].get());
        EXPECT_EQ(&m.requestHumanRagdoll()->gameObject(), m.humanRagdollPool.particlePool[0].get());
    });
}

TEST_F(EffectsSceneTest, ARagdollFallsBackwardsOnTheGroundThenFreezesWhereItLies) {
    ZombieRagdoll* ragdoll = run([&] {
        // The body is placed, turned and switched on before EnableRagdoll starts the fall. With
        // the identity rotation it faces +z, so a throw backwards shows below as a smaller z.
        ZombieRagdoll* r = ParticleManager::instance->get()->requestRagdoll();
        r->transform().setPosition(kSpawnA + glm::vec3(3.0f, 0.0f, 0.0f));
        r->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));  // facing +z
        r->gameObject().setActive(true);
        r->EnableRagdoll();
        return r;
    });
    ASSERT_NE(ragdoll, nullptr);
    ASSERT_EQ(ragdoll->bodyParts.size(), ragdoll->rigidbodies.size());
    auto chest = [&] { return run([&] { return ragdoll->forceApplyBodyPart->transform().position(); }); };
    // How far each jointed limb's joint lies from the limb it hangs on.
    auto reaches = [&] {
        // Measures from each joint's limb to the limb it is connected to. The distances are taken
        // at rest and again after the fall, and they differ if the joints let the limbs drift
        // apart.
        return run([&] {
            std::vector<float> apart;
            for (engine::Joint* j : ragdoll->gameObject().getComponentsInChildren<engine::Joint>(true))
                apart.push_back(glm::distance(j->transform().position(), j->connectedBody->transform().position()));
            return apart;
        });
    };
    const std::vector<float> rest = reaches();
    // Limbs hung on one another without loops need one joint fewer than there are limbs. A failure
    // here also stops the test before the two lists of distances are compared index by index.
    ASSERT_EQ(rest.size(), ragdoll->bodyParts.size() - 1) << "every limb but the hips hangs on another";
    const glm::vec3 before = chest();
    frames(120);
    const glm::vec3 lying = chest();
    EXPECT_LT(lying.y, before.y - 0.5f) << "it fell";
    EXPECT_GT(lying.y, kSpawnA.y - 0.5f) << "onto the ground, not through it";
    EXPECT_LT(lying.z, before.z) << "thrown backwards";
    // Still active at this point, so the distances taken next are those of a body held together by
    // its joints, not of a frozen one.
    EXPECT_TRUE(ragdoll->ragdollActive);
    const std::vector<float> fallen = reaches();
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_NEAR(fallen[i], rest[i], 0.05f) << "limb " << i << " holds together";

    frames(240);  // past its five seconds
    EXPECT_FALSE(ragdoll->ragdollActive);
    // Freezing takes three changes per limb: the body part is disabled, the rigidbody becomes
    // kinematic and its gravity goes off. One index serves both lists because their sizes were
    // checked to be equal at the start.
    run([&] {
        for (std::size_t i = 0; i < ragdoll->bodyParts.size(); ++i) {
            EXPECT_FALSE(ragdoll->bodyParts[i]->enabled()) << i;
            EXPECT_TRUE(ragdoll->rigidbodies[i]->isKinematic()) << i;
            EXPECT_FALSE(ragdoll->rigidbodies[i]->useGravity()) << i;
        }
    });
    const glm::vec3 frozen = chest();
    frames(60);
    // Exact equality is meant: a frozen body is not simulated, so not even a small drift is
    // accepted over the 60 frames.
    EXPECT_EQ(chest(), frozen) << "a frozen body stays in place";

    // Used again, every limb starts from the pose it was made in.
    run([&] {
        // Checked before another frame runs, while the limbs have not moved yet, so the local
        // positions must equal the stored start pose exactly. The same call has to undo the
        // freezing, or the reused body would hang in the air.
        ragdoll->EnableRagdoll();
        for (std::size_t i = 0; i < ragdoll->bodyParts.size(); ++i) {
            EXPECT_EQ(ragdoll->bodyParts[i]->transform().localPosition(), ragdoll->startPositions[i]) << i;
            EXPECT_TRUE(ragdoll->bodyParts[i]->enabled()) << i;
            EXPECT_FALSE(ragdoll->rigidbodies[i]->isKinematic()) << i;
        }
    });
}

TEST_F(EffectsSceneTest, ARagdollWearsCopiesOfTheZombiesMaterials) {
    run([&] {
        ZombieRagdoll* ragdoll = ParticleManager::instance->get()->requestRagdoll();
        engine::GameObject* made = net::Client::current().instantiateRoomObject("pref_zombie", glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        auto* zombie = made->getComponent<zombieNetworkManager>();
        // `auto` makes a copy of the list, so the zombie keeps its old materials until
        // setSharedMaterials puts the changed list in.
        auto look = zombie->rend->sharedMaterials();
        // Gives slot 1 a material of its own name, so the ragdoll can match only by reading what
        // this zombie wears now.
        look[1] = std::make_shared<engine::Material>("attire", "Standard");
        zombie->rend->setSharedMaterials(look);
        ragdoll->SetAttire(*zombie);
        const auto& worn = ragdoll->rend->sharedMaterials();
        ASSERT_EQ(worn.size(), look.size());
        for (std::size_t i = 0; i < worn.size(); ++i) {
            EXPECT_EQ(worn[i]->name(), look[i]->name()) << i;
            // Compares the pointers, not the contents: the same name with a different address
            // means the ragdoll has its own material, and changing it leaves the zombie's look
            // alone.
            EXPECT_NE(worn[i], look[i]) << "a copy, slot " << i;
        }
    });
}

}  // namespace
}  // namespace game_test
