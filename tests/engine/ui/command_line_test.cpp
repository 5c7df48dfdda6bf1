// The game run headless with a script, as a separate process: exit code and message.
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace {

using GameRun = testing_support::ProgramRun;

// The game binary is run as a separate process, and the tests judge it by its exit code and
// printed output alone. The fixture writes a script into its temporary directory and passes it on
// the command line with a data directory beside it. A script that passes gives exit code 0, and a
// failing step gives 1 with the script's name and line in the output.
GameRun runGame(const std::string& arguments) { return testing_support::runProgram(KORVALIS_BINARY, arguments); }

class CommandLineTest : public ::testing::Test {
protected:
    GameRun play(const std::string& script) {
        // The file name appears in the error message that a test below looks for, so the two must
        // change together.
        const auto file = dir.path() / "steps.script";
        EXPECT_TRUE(engine::files::writeAtomic(file, script));
        // Single quotes keep a path with spaces together as one argument.
        return runGame("--headless --data-dir '" + (dir.path() / "data").string() + "' --script '" + file.string() + "'");
    }
    testing_support::TempDir dir;
};

TEST_F(CommandLineTest, AScriptThatPassesEndsTheGameCleanly) {
    const GameRun run = play("wait 3 frames\nexpect scene MainMenu\n");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(CommandLineTest, ASinglePlayerGameShowsTheSpawnedCharactersStatsOnTheDisplay) {
    const GameRun run = play(R"(# A new single-player world, the character spawned, and its display read.
wait 3 frames
type Username "Ann"
key Return
press SinglePlayer
wait until shown NewSingleWorld timeout 5
press NewSingleWorld
type SingleNewWorldName "isle"
press CreateSingleWorld
wait until scene BigMap1 timeout 30
wait until text SpawnButtonText is "Spawn" timeout 10
press SpawnButton
wait until hidden StartScreen timeout 10
expect shown HealthBar
expect text HealthPercentage is "100"
expect text HungerPercentage is "100"
expect text ThirstPercentage is "100"
expect text InfectionPercentage is "100"
expect text ArmorPercentage is "0"
expect text ServerNameText contains "Playing on "
expect text MapNameText is "on Korvalis"
expect hidden ReviveScreen
expect hidden FpsCounter
)");
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(CommandLineTest, AScriptFailsWithTheLineOfAnUnknownControl) {
    const GameRun run = play("# the menu\nwait 2 frames\npress NoSuchButton\nwait 100 frames\n");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("steps.script:3: no control named \"NoSuchButton\""), std::string::npos) << run.output;
}

TEST_F(CommandLineTest, AMissingScriptIsReported) {
    // Built by hand, since play() would create the very file that has to be absent.
    const GameRun run = runGame("--headless --data-dir '" + (dir.path() / "data").string() + "' --script '" +
                            (dir.path() / "none.script").string() + "'");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("cannot read the script"), std::string::npos) << run.output;
}

}  // namespace
