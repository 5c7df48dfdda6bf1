// Driver scripts: steps run in order, mistakes are found before anything runs, and every failure
// names its line.
#include "engine/driver/script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/driver/driver.h"
#include "engine/files.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "ui_fixture.h"

namespace engine::uitest {
namespace {

// Runs driver scripts against a small menu with a name field, a Save button and a greeting, and
// checks the Status that comes back. Pressing Save stores the name and a due frame; the draw
// callback fills in the greeting once that frame is reached, so a script has to wait for it. The
// count of presses shows how far a script got before it stopped. Scripts find controls by the
// object names given in the constructor, so a renamed object must be renamed in the scripts too.
class ScriptTest : public UiTest {
protected:
    ScriptTest() {
        auto& name = makeControl<InputField>(*canvas, "Username", {0.0f, 200.0f});
        auto& save = makeControl<Button>(*canvas, "Save", {0.0f, 0.0f});
        GameObject& greeting = makeElement(*canvas, "Greeting", {0.0f, -200.0f}, {400.0f, 60.0f});
        auto& text = greeting.addComponent<Text>();
        text.raycastTarget = false;
        // The greeting appears a few frames after saving, as a menu's delayed screen would.
        save.onClick.addBound([this, &name, &text] {
            saves++;
            // Copied at the press, so typing in the field afterwards does not change the greeting
            // that is due.
            pending = name.text();
            due = device.time().frameCount() + 5;
        });
        device.onDraw.push_back([this, &text] {
            // A `due` of 0 means nothing was saved yet; without that check the greeting would
            // appear from the first frame. The bold tags are there on purpose: the scripts expect
            // "Hello, Ann Lee", so conditions must compare the text without its markup.
            if (due > 0 && device.time().frameCount() >= due) text.setText("Hello, <b>" + pending + "</b>");
        });
    }

    // The name passed here is what stands before the line number in each expected error.
    Status run(const std::string& script) { return runScriptText(driver, script, "menu.script"); }

    Driver driver{device};
    int saves = 0;
    int due = 0;
    std::string pending;
};

TEST_F(ScriptTest, StepsRunInOrder) {
    // The comment, the blank line and the one line ending in \r\n must all be accepted. Text with
    // a space needs quotes, as in "Ann Lee"; a single word such as Ann does not.
    const Status s = run(
        "# name the player and save\n"
        "type Username \"Ann Lee\"\r\n"
        "\n"
        "expect value Username \"Ann Lee\"\n"
        "press Save\n"
        "wait until text Greeting is \"Hello, Ann Lee\" timeout 2\n"
        "expect text Greeting contains Ann\n"
        "wait 2 frames\n"
        "wait 0.5 seconds\n"
        "expect shown Save\n");
    EXPECT_TRUE(s) << s.error();
    EXPECT_EQ(saves, 1);
}

TEST_F(ScriptTest, AMistakeOnAnyLineStopsTheScriptBeforeItRuns) {
    struct Case {
        const char* line;
        const char* error;
    };
    // Two rows test number ranges. 3e9 is whole but does not fit a 32-bit int, so it gets its own
    // message; 1e39 is past the largest float, about 3.4e38, and gets the usage text.
    const Case cases[] = {
        {"jump Save", "menu.script:3: unknown step \"jump\""},
        {"press", "menu.script:3: expected: press CONTROL"},
        {"press Save now", "menu.script:3: unexpected \"now\" after the step"},
        {"type Username \"Ann", "menu.script:3: quoted text is not closed"},
        {"key Enter", "menu.script:3: no key named \"Enter\""},
        {"toggle Fps maybe", "menu.script:3: expected: toggle CONTROL on|off"},
        {"wait 2", "menu.script:3: expected: wait N frames | wait S seconds | wait until CONDITION [timeout S]"},
        {"wait 1.5 frames", "menu.script:3: frames are counted in whole numbers"},
        {"wait 3e9 frames", "menu.script:3: too many frames: at most 2147483647"},
        {"wait 1e39 seconds", "menu.script:3: expected: wait N frames | wait S seconds | wait until CONDITION [timeout S]"},
        {"expect colour Save red",
         "menu.script:3: expected: shown CONTROL | hidden CONTROL | text CONTROL is|contains TEXT | value CONTROL VALUE "
         "| scene NAME"},
        {"tap 10 north", "menu.script:3: expected: tap X Y"},
    };
    // The bad line comes third, after a good press and a comment, so the error must say 3: comment
    // lines are counted. Had the script run as it was read, the press would have raised `saves`.
    for (const Case& c : cases) {
        const Status s = run(std::string("press Save\n# then\n") + c.line + "\n");
        EXPECT_EQ(s.error(), c.error) << c.line;
    }
    EXPECT_EQ(saves, 0);  // line 1 never ran
}

TEST_F(ScriptTest, AFailingStepNamesItsLine) {
    EXPECT_EQ(run("press Save\nwait 1 frame\npress Quit\npress Save\n").error(),
              "menu.script:3: no control named \"Quit\"");
    EXPECT_EQ(saves, 1);
    // The greeting is still empty because the script above stopped before the fifth frame after
    // its press.
    EXPECT_EQ(run("expect text Greeting is Bye").error(),
              "menu.script:1: the text of \"Greeting\" is \"\", which is not \"Bye\"");
    // "hidden" is an answer about a control that exists: a misspelt name cannot pass.
    EXPECT_EQ(run("expect hidden Save").error(), "menu.script:1: \"Save\" is shown");
    EXPECT_EQ(run("expect hidden Sav").error(), "menu.script:1: no control named \"Sav\"");
    // A control may appear later (a screen being built), so waiting for an unknown one runs out.
    EXPECT_EQ(run("wait until shown Missing timeout 1").error(),
              "menu.script:1: gave up after 1 s: no control named \"Missing\"");
}

TEST_F(ScriptTest, ScriptsAreReadFromFilesOfBoundedSize) {
    const auto file = dir.path() / "ok.script";
    ASSERT_TRUE(files::writeAtomic(file, "press Save\n"));
    EXPECT_TRUE(runScript(driver, file));
    EXPECT_EQ(saves, 1);

    EXPECT_FALSE(runScript(driver, dir.path() / "missing.script"));
    const auto big = dir.path() / "big.script";
    // One byte over the limit, and all of it a comment that would otherwise do nothing, so size is
    // the only ground for refusing it.
    ASSERT_TRUE(files::writeAtomic(big, std::string(kMaxScriptBytes + 1, '#')));
    const Status s = runScript(driver, big);
    EXPECT_NE(s.error().find("too large"), std::string::npos) << s.error();
}

}  // namespace
}  // namespace engine::uitest
