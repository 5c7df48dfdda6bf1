// Render state: what a camera sees by layer and distance, renderers' own material copies, quality
// settings' ranges, and image effects drawing through temporary targets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/image_effects.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Checks render state that can be verified without looking at pixels. A camera is asked whether it
// draws a renderer, renderers are asked for their materials, quality setters are given values in
// and out of range, and image effects are followed through the list of blits that renderTargets()
// records. Temporary targets must be given back by whoever takes them, which the tests check
// through the active count.
class RenderTest : public ::testing::Test {
protected:
    RenderTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "render-test"}), in(device) {
        device.log().echoToStderr = false;
    }

    ::testing_support::TempDir dir;
    Device device;
    Device::Scope in;
};

TEST_F(RenderTest, ACameraSeesEachLayerAsFarAsItsCullDistance) {
    constexpr int kItem = 12;
    GameObject& eye = device.world().createObject("Main Camera");
    eye.setTag("MainCamera");
    Camera& camera = eye.addComponent<Camera>();
    camera.farClipPlane = 500.0f;
    camera.layerCullDistances[kItem] = 40.0f;
    // Camera::main() finds the camera by the tag on its object, not by the object's name.
    EXPECT_EQ(Camera::main(), &camera);

    GameObject& item = device.world().createObject("Knife");
    item.setLayer(kItem);
    Renderer& knife = item.addComponent<Renderer>();
    struct Case {
        int layer;
        float distance;
        bool drawn;
    };
    // Layer 12 has its own limit of 40, so 39 is drawn and 41 is not. Layer 0 has none set and is
    // seen up to the far plane at 500.
    const Case cases[] = {{kItem, 39.0f, true}, {kItem, 41.0f, false}, {0, 41.0f, true}, {0, 499.0f, true}, {0, 501.0f, false}};
    for (const Case& c : cases) {
        item.setLayer(c.layer);
        item.transform().setPosition({0.0f, 0.0f, c.distance});
        // The renderer has no mesh and still counts as drawn: draws() answers for layer and
        // distance, not for whether there is anything to show.
        EXPECT_EQ(camera.draws(knife), c.drawn) << "layer " << c.layer << " at " << c.distance;
    }
    camera.cullingMask = ~LayerMask::of(0);
    EXPECT_FALSE(camera.draws(knife));
    knife.setEnabled(false);
    camera.cullingMask = LayerMask::everything();
    EXPECT_FALSE(camera.draws(knife));
}

TEST_F(RenderTest, ARendererChangesOnlyItsOwnMaterialCopy) {
    auto clouds = std::make_shared<Material>("Clouds");
    clouds->setTextureOffset("_MainTex", {0.0f, 0.1f});
    GameObject& a = device.world().createObject("CloudsA");
    Renderer& first = a.addComponent<Renderer>();
    first.setSharedMaterial(clouds);
    GameObject* b = device.world().copyHierarchy(a, nullptr);
    ASSERT_NE(b, nullptr);
    Renderer& second = *b->getComponent<Renderer>();
    // This has to be checked before second.material() is called, since that call gives the
    // renderer a copy of its own.
    EXPECT_EQ(second.sharedMaterial(), clouds);  // the copy shares until it asks for its own

    // The first call to material() copies the shared material and adds "(Instance)" to its name.
    // Later calls return that same copy, so changes made through it add up.
    first.material()->setTextureOffset("_MainTex", {0.0f, 0.5f});
    EXPECT_EQ(first.material()->name(), "Clouds (Instance)");
    EXPECT_EQ(first.material(), first.material());  // made once
    EXPECT_EQ(clouds->getTextureOffset("_MainTex"), glm::vec2(0.0f, 0.1f));
    // The second copy is made only now, from the shared material. It reads 0.1 because the first
    // renderer's change to 0.5 went to its own copy.
    EXPECT_EQ(second.material()->getTextureOffset("_MainTex"), glm::vec2(0.0f, 0.1f));
    EXPECT_NE(second.material(), first.material());

    // Reading a property that was never set is allowed and gives a default: 0, white or a null
    // texture.
    EXPECT_EQ(clouds->getFloat("_Exposure"), 0.0f);  // never set
    EXPECT_EQ(clouds->color(), colors::white);
    EXPECT_EQ(clouds->getTexture("_MainTex"), nullptr);
    renderSettings().skybox = clouds;
    renderSettings().ambientLight = colors::red;
    EXPECT_EQ(renderSettings().skybox->name(), "Clouds");
}

TEST_F(RenderTest, QualitySettingsStayInRange) {
    QualitySettings& q = qualitySettings();
    EXPECT_TRUE(q.setShadows(1));
    EXPECT_EQ(q.shadows(), ShadowQuality::HardOnly);
    // A setter returns false when the value is out of range, but it still changes the setting: 9
    // ends up as All, the highest level.
    EXPECT_FALSE(q.setShadows(9));
    EXPECT_EQ(q.shadows(), ShadowQuality::All);
    EXPECT_TRUE(q.setMasterTextureLimit(3));
    EXPECT_FALSE(q.setMasterTextureLimit(-1));
    // The limit was 3 before the refused -1 and is now 0, so false does not mean that the old
    // value was kept.
    EXPECT_EQ(q.masterTextureLimit(), 0);
    EXPECT_FALSE(q.setLodBias(0.0f));
    EXPECT_TRUE(q.setLodBias(1.2f));
    EXPECT_EQ(q.lodBias(), 1.2f);
    q.setSkinWeights(SkinWeights::OneBone);
    EXPECT_EQ(q.skinWeights(), SkinWeights::OneBone);
    EXPECT_TRUE(q.setTargetFrameRate(120));
    EXPECT_FALSE(q.setTargetFrameRate(0));
    // A refused rate of 0 leaves -1 and not the 120 set before.
    EXPECT_EQ(q.targetFrameRate(), -1);
    EXPECT_TRUE(q.setVSyncCount(0));
    EXPECT_TRUE(q.setPixelLightCount(2));
}

// Shrinks the image to a quarter and composites it back, like a cheap bloom.
class QuarterEffect final : public ImageEffect {
public:
    void renderImage(const RenderTexture& source, RenderTexture& destination) override {
        // Integer division gives the size: a 1920 by 1080 source makes a 480 by 270 target.
        auto small = renderTargets().getTemporary(source.width / 4, source.height / 4);
        renderTargets().blit(source, *small, &material, 0);
        // Must come before the second blit, which uses this material to put the shrunk image back
        // over the source.
        material.setTexture("_BloomTex", small);
        renderTargets().blit(source, destination, &material, 3);
        // Every getTemporary needs its release, or the target stays counted as active after the
        // effects have run.
        renderTargets().releaseTemporary(small);
    }
    // Its name is what the recorded blits carry, so the test can tell this effect's blits from
    // those without a material.
    Material material{"FastBloom"};
};

TEST_F(RenderTest, ImageEffectsRunInOrderWhileEnabledAndGiveTheirTargetsBack) {
    GameObject& eye = device.world().createObject("Camera");
    Camera& camera = eye.addComponent<Camera>();
    QuarterEffect& bloom = eye.addComponent<QuarterEffect>();
    eye.addComponent<ImageEffect>();  // a plain copy after it

    renderImageEffects(camera, 1920, 1080);
    // Two blits come from the bloom, shrinking and compositing, and one from the plain effect
    // added after it, whose material name is empty.
    ASSERT_EQ(renderTargets().blits().size(), 3u);
    const Blit& down = renderTargets().blits()[0];
    EXPECT_EQ(down.destinationWidth, 480);
    EXPECT_EQ(down.destinationHeight, 270);
    EXPECT_EQ(down.material, "FastBloom");
    EXPECT_EQ(renderTargets().blits()[1].pass, 3);
    EXPECT_EQ(renderTargets().blits()[2].material, "");
    EXPECT_EQ(renderTargets().activeCount(), 0u);

    // Empties the record so that the count below is that of the second run alone: with the bloom
    // off, just the plain copy is left.
    renderTargets().clearBlits();
    bloom.setEnabled(false);
    renderImageEffects(camera, 1920, 1080);
    EXPECT_EQ(renderTargets().blits().size(), 1u);
    EXPECT_EQ(renderTargets().activeCount(), 0u);
}

}  // namespace
}  // namespace engine
