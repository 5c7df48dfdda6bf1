// The heads-up display in the window (drawn offscreen): a spawned character's stat bars in their
// colours at their places, the blood overlay over the world after a hit, and the screenshot
// written as a picture.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/ui/rect_transform.h"
#include "frontend/frontend.h"
#include "frontend/offscreen_checks.h"
#include "player/player_fixture.h"

namespace game_test {
namespace {

constexpr int kWidth = 640;  // a 16:9 window, a third of the layout's reference size
constexpr int kHeight = 360;

class HudInWindow : public SoloTest {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        run([&] {
            window = frontend::Frontend::open(game.device(), {.title = "hud", .width = kWidth, .height = kHeight, .offscreen = true},
                                              error);
        });
        ASSERT_NE(window, nullptr) << error;
        frontend::keepDriverLoaded();
        frames(2);  // the canvas fits the window
    }

    const frontend::Image& frame() {
        window->requestCapture();
        frames(1);
        EXPECT_EQ(run([] { return glGetError(); }), static_cast<GLenum>(GL_NO_ERROR));
        return window->capture();
    }

    // A point inside an element, `along` of its width from its left edge at half its height, in
    // picture pixels (from the top-left corner).
    glm::ivec2 inside(const std::string& name, float along = 0.5f) {
        const engine::Rect r = run([&] { return game.object(name)->getComponent<engine::RectTransform>()->screenRect(); });
        const glm::vec2 p = r.min + glm::vec2(r.size.x * along, r.size.y * 0.5f);
        return {static_cast<int>(p.x), kHeight - 1 - static_cast<int>(p.y)};
    }

    std::unique_ptr<frontend::Frontend> window;
};

TEST_F(HudInWindow, TheStatBarsShowInTheirColoursAndAHitTurnsTheScreenRed) {
    ASSERT_NE(player, nullptr);
    const frontend::Image& shown = frame();
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);
    const glm::ivec2 health = inside("HealthBar", 0.6f);
    const glm::ivec2 thirst = inside("ThirstBar", 0.6f);
    const glm::ivec2 infection = inside("InfectionBar", 0.6f);
    EXPECT_LT(health.x, kWidth / 4) << "the bars sit in the lower-left corner";
    EXPECT_GT(health.y, kHeight / 2);
    EXPECT_TRUE(frontend::leads(shown, health.x, health.y, 'r')) << "health";
    EXPECT_TRUE(frontend::leads(shown, thirst.x, thirst.y, 'b')) << "thirst";
    EXPECT_TRUE(frontend::leads(shown, infection.x, infection.y, 'g')) << "infection";
    EXPECT_FALSE(frontend::leads(shown, kWidth / 2, kHeight / 3, 'r', 80)) << "no blood before a hit";

    std::string error;
    const std::filesystem::path picture = game.dataDir() / "hud.png";
    ASSERT_TRUE(frontend::writePng(shown, picture, error)) << error;
    EXPECT_GT(std::filesystem::file_size(picture), 1000u);
    if (const char* keep = std::getenv("KORVALIS_HUD_SHOT")) frontend::writePng(shown, keep, error);

    run([&] { player->takeDamage(40, true); });
    const frontend::Image& hit = frame();
    EXPECT_TRUE(frontend::leads(hit, kWidth / 2, kHeight / 3, 'r', 80)) << "the blood overlay at full alpha";
    EXPECT_TRUE(game.errors.empty()) << game.errors.front();
}

}  // namespace
}  // namespace game_test
