// `korvalis --screenshot` as a separate process: a single-player world played by a script and
// pictured offscreen, and the option's misuse refused with a reason.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

TEST(ScreenshotTest, AScriptedSpawnOnTheIslandIsPicturedWithSkyAboveAndGroundBelow) {
    testing_support::TempDir dir;
    const std::string file = (dir.path() / "shot.png").string();
    // Under the sanitizers, the GL driver's own leftovers at exit are not this program's leaks
    // (the in-process renderer tests keep checking ours).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string saved = sanitizer ? sanitizer : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    const auto run = testing_support::runProgram(
        KORVALIS_BINARY, "--data-dir '" + (dir.path() / "data").string() + "' --script '" + KORVALIS_SCREENSHOT_SCRIPT +
                             "' --screenshot '" + file + "'");
    if (sanitizer) setenv("ASAN_OPTIONS", saved.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels(stbi_load(file.c_str(), &width, &height, &channels, 3),
                                                                      &stbi_image_free);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    const auto at = [&](int x, int y) { return pixels.get() + (static_cast<std::size_t>(y) * width + x) * 3; };
    // The spawn point is drawn at random: a hill may rise into part of the top, a road cross part
    // of the bottom. Some of the top row is sky and some of the bottom row is grass all the same.
    const auto somewhere = [&](int y, auto&& is) {
        for (int x = 8; x < width; x += 16)
            if (is(at(x, y))) return true;
        return false;
    };
    EXPECT_TRUE(somewhere(3, [](const unsigned char* c) { return c[2] > c[0] + 20; })) << "blue sky at the top";
    EXPECT_TRUE(somewhere(height - 3, [](const unsigned char* c) { return c[1] > c[2] + 20; })) << "green ground at the bottom";
}

TEST(ScreenshotTest, MisuseIsRefusedWithAReason) {
    struct Case {
        const char* arguments;
        const char* says;
    };
    const Case cases[] = {
        {"--screenshot x.png", "--frames N"},
        {"--screenshot x.png --frames 0", "--frames N"},
        {"--screenshot x.png --frames 3 --headless", "--headless"},
        {"--size 100", "--size wants"},
        {"--size 0x100", "--size wants"},
    };
    for (const Case& c : cases) {
        const auto run = testing_support::runProgram(KORVALIS_BINARY, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

}  // namespace
