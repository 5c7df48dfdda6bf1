// The canvas scaler: a layout for one reference screen keeps its proportions on every window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/input.h"
#include "engine/ui/canvas_scaler.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

using CanvasScalerTest = UiTest;

// The scaler's arithmetic is checked first by calling scaleFor directly with a table of screens,
// then through a live canvas that is stepped after the window size changes. A factor of 0 means
// that the settings give no usable scale, and the canvas then keeps the factor it had.
TEST_F(CanvasScalerTest, TheFactorBlendsWidthAndHeightGeometrically) {
    auto& scaler = canvas->addComponent<CanvasScaler>();
    scaler.referenceResolution = {1920.0f, 1080.0f};
    struct Case {
        glm::vec2 screen;
        float match;
        float factor;
    };
    // The factor is (width / 1920)^(1 - match) * (height / 1080)^match. For 960x2160 at 0.5 that
    // is sqrt(0.5) * sqrt(2) = 1, where a plain average would give 1.25.
    const Case cases[] = {
        {{1920, 1080}, 0.5f, 1.0f},
        {{3840, 2160}, 0.5f, 2.0f},
        {{1280, 720}, 0.5f, 2.0f / 3.0f},
        {{2400, 1080}, 0.5f, std::sqrt(1.25f)},  // a wider phone
        {{2400, 1080}, 0.0f, 1.25f},             // by width alone
        {{2400, 1080}, 1.0f, 1.0f},              // by height alone
        {{960, 2160}, 0.5f, 1.0f},               // half as wide, twice as tall
    };
    for (const Case& c : cases) {
        scaler.matchWidthOrHeight = c.match;
        EXPECT_NEAR(scaler.scaleFor(c.screen), c.factor, 1e-5f) << c.screen.x << "x" << c.screen.y << " " << c.match;
    }
    scaler.matchWidthOrHeight = 1.5f;
    EXPECT_EQ(scaler.scaleFor({1920, 1080}), 0.0f) << "a match outside 0..1 makes none";
    scaler.matchWidthOrHeight = 0.5f;
    scaler.referenceResolution = {0.0f, 1080.0f};
    EXPECT_EQ(scaler.scaleFor({1920, 1080}), 0.0f);
}

TEST_F(CanvasScalerTest, TheCanvasFollowsTheWindowSizeFrameByFrameAndKeepsItsFactorOnBadSettings) {
    // The size is set before the scaler is added, because the first fit happens as it wakes, with
    // no step in between.
    ASSERT_TRUE(input().setScreenSize(1280, 720));
    auto& scaler = canvas->addComponent<CanvasScaler>();
    Canvas& c = *canvas->getComponent<Canvas>();
    EXPECT_NEAR(c.scaleFactor(), 2.0f / 3.0f, 1e-5f) << "fitted when it wakes";
    ASSERT_TRUE(input().setScreenSize(3840, 2160));
    step();
    EXPECT_NEAR(c.scaleFactor(), 2.0f, 1e-5f);
    // The canvas measures itself in layout units: 3840 / 2 = 1920.
    EXPECT_NEAR(canvas->getComponent<RectTransform>()->size().x, 1920.0f, 1e-2f) << "the layout still sees 1920 wide";
    scaler.referenceResolution = {-1.0f, 1080.0f};
    step();
    EXPECT_NEAR(c.scaleFactor(), 2.0f, 1e-5f);
}

}  // namespace
}  // namespace engine::uitest
