// Driver scripts: the line reader, the table of steps and the conditions. See script.h and
// docs/driver-script.md.
#include "engine/driver/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/driver/driver.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/scenes.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/selectable.h"

namespace engine {

namespace {

using Action = std::function<Status(Driver&)>;

// The quotes are dropped from `text`, so `quoted` is what still tells the name "in" from the
// keyword in. A quoted word matches no keyword and no step name, and in a dropdown step it turns
// "2" into an option's text instead of an index.
struct Word {
    std::string text;
    bool quoted = false;
};

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Splits a line into words: runs of non-blank characters, or "double-quoted text" with \" \\ \n
// and \t inside.
Status splitWords(std::string_view line, std::vector<Word>& words) {
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        Word word;
        if (line[i] == '"') {
            word.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                // `i` moves on before the character is looked at, so after the closing quote it
                // already stands on the character behind it, which the blank check after the loop
                // relies on.
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word.text += c;
                    continue;
                }
                // A backslash at the very end of the line has nothing to escape. Leaving the loop
                // here keeps `closed` false, so it is reported as text that is not closed.
                if (i >= line.size()) break;
                switch (const char e = line[i++]) {
                    case '"': word.text += '"'; break;
                    case '\\': word.text += '\\'; break;
                    case 'n': word.text += '\n'; break;
                    case 't': word.text += '\t'; break;
                    default: return Status::failure(std::string("unknown escape \\") + e + " in quoted text");
                }
            }
            if (!closed) return Status::failure("quoted text is not closed");
            // Without this check "Play"in would quietly split into two words. End of line is fine
            // too, as the quoted text may be the last word.
            if (i < line.size() && !blank(line[i])) return Status::failure("a space must follow quoted text");
        } else {
            while (i < line.size() && !blank(line[i])) word.text += line[i++];
        }
        // A quote only opens quoted text at the start of a word; a"b is one unquoted word of three
        // characters.
        words.push_back(std::move(word));
    }
    return Status::success();
}

// Reads a step's words after its name.
class Args {
public:
    explicit Args(const std::vector<Word>& words) : words_(words) {}

    bool end() const { return at_ >= words_.size(); }
    // Takes the next word whether quoted or not; at the end it returns false and leaves `out` as
    // it was.
    bool word(std::string& out) {
        if (end()) return false;
        out = words_[at_++].text;
        return true;
    }
    const Word* peek() const { return end() ? nullptr : &words_[at_]; }
    // An unquoted keyword.
    bool keyword(std::string_view keyword) {
        // The word is consumed only on a match, so a caller can try one keyword after another on
        // the same word.
        if (end() || words_[at_].quoted || words_[at_].text != keyword) return false;
        ++at_;
        return true;
    }
    // NAME [in PARENT]
    bool control(Control& out) {
        // The name is read as a plain word, so a control named in or shown can stand here even
        // without quotes.
        if (!word(out.name)) return false;
        // Once in is read, the parent is required. Any other word stays for the caller: in `text
        // Title is Play` the control is Title and `is` is left unread.
        if (keyword("in")) return word(out.parent);
        return true;
    }
    // The word is used up even when it is not a number, so a caller that has alternatives must try
    // them first. Quoted digits count as a number too.
    bool number(float& out) {
        std::string text;
        if (!word(text)) return false;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        // from_chars stops at the first character it cannot use, so 1.5x leaves `end` short of the
        // word's end and is refused. It also accepts inf and nan, which isfinite keeps out of the
        // actions.
        return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
    }
    bool integer(int& out) {
        std::string text;
        if (!word(text)) return false;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && end == text.data() + text.size();
    }

private:
    // Only a reference: the vector must outlive the Args. Actions run after both are gone, so they
    // keep their own copies of the strings.
    const std::vector<Word>& words_;
    // Word 0 is the step's name, which parseLine has matched already.
    std::size_t at_ = 1;
};

Status usage(std::string_view form) { return Status::failure("expected: " + std::string(form)); }

// --- conditions, shared by "wait until" and "expect" ---------------------------------------------

constexpr std::string_view kConditions =
    "shown CONTROL | hidden CONTROL | text CONTROL is|contains TEXT | value CONTROL VALUE | scene NAME";

// Looks the control up on each call, so a repeated check sees the current object and value. The
// first component found decides how `wanted` is read: toggle, then slider, drop-down and input
// field.
Status checkValue(Driver& driver, const Control& control, const std::string& wanted) {
    GameObject* object = nullptr;
    if (Status s = driver.find(control, object); !s) return s;
    Device::Scope in(driver.device());
    std::string actual;
    bool same = false;
    if (const Toggle* toggle = object->getComponent<Toggle>()) {
        actual = toggle->isOn() ? "on" : "off";
        same = actual == wanted;
    } else if (const Slider* slider = object->getComponent<Slider>()) {
        float number = 0.0f;
        // The number is parsed here and not with the script, because only the object found at run
        // time tells that the control is a slider.
        const auto [end, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
        if (ec != std::errc() || end != wanted.data() + wanted.size())
            return Status::failure(control.describe() + " is a slider: its value is a number, not " + inQuotes(wanted));
        actual = std::to_string(slider->value());
        // The tolerance is 0.0001 for wanted values up to 1 in size and grows in proportion above
        // that: for 250 it is 0.025, so 250.02 matches and 250.03 does not.
        same = std::fabs(slider->value() - number) <= 1e-4f * std::max(1.0f, std::fabs(number));
    } else if (const Dropdown* dropdown = object->getComponent<Dropdown>()) {
        // A drop-down matches by index or by the chosen option's text without markup: if option 2
        // reads Hard, both 2 and Hard succeed. The failure message gives the index in either case.
        actual = std::to_string(dropdown->value());
        const auto& options = dropdown->options();
        // Guards the options[] access below; with an index outside the list, only the number
        // itself can match.
        const bool valid = dropdown->value() >= 0 && dropdown->value() < static_cast<int>(options.size());
        same = actual == wanted ||
               (valid && stripRichText(options[static_cast<std::size_t>(dropdown->value())].text) == wanted);
    } else if (const InputField* field = object->getComponent<InputField>()) {
        actual = field->text();
        same = actual == wanted;
    } else {
        return Status::failure(control.describe() + " is not a toggle, slider, drop-down or input field");
    }
    if (same) return Status::success();
    return Status::failure("the value of " + control.describe() + " is " + inQuotes(actual) + ", not " + inQuotes(wanted));
}

// Turns the words into a check that can be called many times. It stops after the condition's last
// word: parseWait may find a timeout there, and parseLine refuses whatever is still left.
Status parseCondition(Args& args, Action& check) {
    Control control;
    std::string text;
    if (args.keyword("shown")) {
        if (!args.control(control)) return usage(kConditions);
        check = [control](Driver& d) {
            bool shown = false;
            if (Status s = d.isShown(control, shown); !s) return s;
            return shown ? Status::success() : Status::failure(control.describe() + " is not shown");
        };
    } else if (args.keyword("hidden")) {
        if (!args.control(control)) return usage(kConditions);
        check = [control](Driver& d) {
            bool shown = false;
            // isShown reports an unknown name as an error, and that is passed on here, so a
            // misspelt control does not count as hidden.
            if (Status s = d.isShown(control, shown); !s) return s;
            return shown ? Status::failure(control.describe() + " is shown") : Status::success();
        };
    } else if (args.keyword("text")) {
        if (!args.control(control)) return usage(kConditions);
        const bool contains = args.keyword("contains");
        // `is` is looked for only when `contains` was absent. TEXT is a single word, so text with
        // spaces needs quotes: `text Title is New Game` takes New, and parseLine then refuses
        // Game.
        if ((!contains && !args.keyword("is")) || !args.word(text)) return usage(kConditions);
        check = [control, contains, text](Driver& d) {
            std::string shown;
            if (Status s = d.readText(control, shown); !s) return s;
            const bool ok = contains ? shown.find(text) != std::string::npos : shown == text;
            return ok ? Status::success()
                      : Status::failure("the text of " + control.describe() + " is " + inQuotes(shown) + ", which " +
                                        (contains ? "does not contain " : "is not ") + inQuotes(text));
        };
    } else if (args.keyword("value")) {
        if (!args.control(control) || !args.word(text)) return usage(kConditions);
        check = [control, text](Driver& d) { return checkValue(d, control, text); };
    } else if (args.keyword("scene")) {
        if (!args.word(text)) return usage(kConditions);
        check = [text](Driver& d) {
            Device::Scope in(d.device());
            const std::string& active = d.device().scenes().activeSceneName();
            return active == text ? Status::success()
                                  : Status::failure("the scene is " + inQuotes(active) + ", not " + inQuotes(text));
        };
    } else {
        return usage(kConditions);
    }
    return Status::success();
}

// --- the steps -----------------------------------------------------------------------------------

struct StepKind {
    std::string_view name;
    std::string_view form;
    // Reads the words after the step's name and leaves the work in `action`. It gets no driver,
    // which is what lets a whole script be checked before the device is touched.
    Status (*parse)(Args& args, Action& action);
};

Status parsePress(Args& args, Action& action) {
    Control control;
    if (!args.control(control)) return usage("press CONTROL");
    // Captured by value, since the action runs after this function and its locals are gone.
    action = [control](Driver& d) { return d.press(control); };
    return Status::success();
}

Status parseType(Args& args, Action& action) {
    Control control;
    std::string text;
    if (!args.control(control) || !args.word(text)) return usage("type CONTROL TEXT");
    action = [control, text](Driver& d) { return d.type(control, text); };
    return Status::success();
}

// "key KEY", "hold KEY" and "release KEY": the key by name, then what the step does with it.
Status parseKeyStep(Args& args, Action& action, const char* form, Status (Driver::*step)(KeyCode)) {
    std::string name;
    if (!args.word(name)) return usage(form);
    const KeyCode key = keyCodeFromName(name);
    // The key is resolved while parsing, so a misspelt name fails before any step runs.
    if (key == KeyCode::None) return Status::failure("no key named " + inQuotes(name));
    // `step` points to a Driver member function, so one parser serves all three key steps and they
    // differ only in the function called.
    action = [key, step](Driver& d) { return (d.*step)(key); };
    return Status::success();
}
Status parseKey(Args& args, Action& action) { return parseKeyStep(args, action, "key KEY", &Driver::pressKey); }
Status parseHold(Args& args, Action& action) { return parseKeyStep(args, action, "hold KEY", &Driver::holdKey); }
Status parseRelease(Args& args, Action& action) {
    return parseKeyStep(args, action, "release KEY", &Driver::releaseKey);
}

Status parseToggle(Args& args, Action& action) {
    Control control;
    if (!args.control(control)) return usage("toggle CONTROL on|off");
    bool on = false;
    // The state must be unquoted, as keyword() does not match quoted words.
    if (args.keyword("on")) {
        on = true;
    } else if (!args.keyword("off")) {
        return usage("toggle CONTROL on|off");
    }
    action = [control, on](Driver& d) { return d.setToggle(control, on); };
    return Status::success();
}

Status parseSlider(Args& args, Action& action) {
    Control control;
    float value = 0.0f;
    // number() only promises a finite value. The slider's range cannot be checked here, because
    // the control is looked up when the step runs.
    if (!args.control(control) || !args.number(value)) return usage("slider CONTROL NUMBER");
    action = [control, value](Driver& d) { return d.setSlider(control, value); };
    return Status::success();
}

Status parseDropdown(Args& args, Action& action) {
    Control control;
    // The end() test also guarantees that peek() below is not null.
    if (!args.control(control) || args.end()) return usage("dropdown CONTROL INDEX|TEXT");
    // Must be read before word() moves on, since word() hands out only the text and not the
    // quotes.
    const bool quotedOption = args.peek()->quoted;
    std::string option;
    args.word(option);
    // An unquoted whole number is an index; anything else is an option's text.
    int index = 0;
    // Unquoted 3 is an index, while "3" in quotes is text. 3rd is text because parsing stops at
    // the r, and so is a number too large for an int, which sets `ec`.
    const auto [end, ec] = std::from_chars(option.data(), option.data() + option.size(), index);
    if (!quotedOption && ec == std::errc() && end == option.data() + option.size()) {
        action = [control, index](Driver& d) { return d.setDropdown(control, index); };
    } else {
        // The view refers to the closure's own copy of the text, which lives as long as the
        // action.
        action = [control, option](Driver& d) { return d.setDropdown(control, std::string_view(option)); };
    }
    return Status::success();
}

Status parseTap(Args& args, Action& action) {
    float x = 0.0f;
    float y = 0.0f;
    if (!args.number(x) || !args.number(y)) return usage("tap X Y");
    action = [x, y](Driver& d) { return d.tap({x, y}); };
    return Status::success();
}

Status parseWait(Args& args, Action& action) {
    constexpr std::string_view form = "wait N frames | wait S seconds | wait until CONDITION [timeout S]";
    // Has to be tried before number(), which would use up the word until while failing on it.
    if (args.keyword("until")) {
        Action check;
        if (Status s = parseCondition(args, check); !s) return s;
        float timeout = Driver::kDefaultTimeout;
        // Without the keyword the default stays in place; with it, a number that is not negative
        // must follow, as in `wait until scene Menu timeout 2.5`.
        if (args.keyword("timeout") && (!args.number(timeout) || timeout < 0.0f)) return usage(form);
        // The inner lambda holds references to this closure's `check` and to the driver, which
        // both outlast the waitUntil call. As it returns a Status, a timeout can report why the
        // condition last failed.
        action = [check, timeout](Driver& d) { return d.waitUntil([&] { return check(d); }, timeout); };
        return Status::success();
    }
    float amount = 0.0f;
    if (!args.number(amount) || amount < 0.0f) return usage(form);
    if (args.keyword("frames") || args.keyword("frame")) {
        // The unit comes after the number, so the amount is read as a float for both forms: 2.0
        // frames is accepted, 1.5 is not.
        if (amount != std::floor(amount)) return Status::failure("frames are counted in whole numbers");
        // 2^31 is the first float past the int range.
        if (amount >= 2147483648.0f) return Status::failure("too many frames: at most 2147483647");
        // By now the amount is whole and lies between 0 and 2147483520, the largest float below
        // 2^31. Converting a float outside the int range would be undefined behaviour, so the
        // checks must come first.
        const int frames = static_cast<int>(amount);
        action = [frames](Driver& d) { return d.waitFrames(frames); };
    } else if (args.keyword("seconds") || args.keyword("second")) {
        action = [amount](Driver& d) { return d.waitSeconds(amount); };
    } else {
        return usage(form);
    }
    return Status::success();
}

// The bare condition is the action, so it is checked once, at that moment, without running frames
// to wait for it.
Status parseExpect(Args& args, Action& action) {
    Action check;
    if (Status s = parseCondition(args, check); !s) return s;
    action = check;
    return Status::success();
}

// parseLine compares names exactly and takes the first match. A new step needs a parser and a row
// here.
constexpr StepKind kSteps[] = {
    {"press", "press CONTROL", parsePress},
    {"type", "type CONTROL TEXT", parseType},
    {"key", "key KEY", parseKey},
    {"hold", "hold KEY", parseHold},
    {"release", "release KEY", parseRelease},
    {"toggle", "toggle CONTROL on|off", parseToggle},
    {"slider", "slider CONTROL NUMBER", parseSlider},
    {"dropdown", "dropdown CONTROL INDEX|TEXT", parseDropdown},
    {"tap", "tap X Y", parseTap},
    {"wait", "wait ...", parseWait},
    {"expect", "expect CONDITION", parseExpect},
};

// The line number is stored because a step runs long after its line was read, and skipped blank
// and comment lines make its place in the vector differ from it.
struct Step {
    int line;
    Action action;
};

// Adds at most one step. Failures carry only the reason; runScriptText puts the source name and
// line in front.
Status parseLine(std::string_view line, std::vector<Step>& steps, int number) {
    std::vector<Word> words;
    if (Status s = splitWords(line, words); !s) return s;
    if (words.empty()) return Status::success();
    for (const StepKind& kind : kSteps) {
        // A quoted first word is never a step name, so it ends up as an unknown step.
        if (words.front().quoted || words.front().text != kind.name) continue;
        Args args(words);
        Action action;
        if (Status s = kind.parse(args, action); !s) return s;
        // Catches words the parser did not use: `press Play now` reads Play as the control, sees
        // that now is not in, and leaves it to be refused here.
        if (!args.end()) return Status::failure("unexpected " + inQuotes(args.peek()->text) + " after the step");
        steps.push_back(Step{number, std::move(action)});
        return Status::success();
    }
    return Status::failure("unknown step " + inQuotes(words.front().text));
}

}  // namespace

// The first loop only parses and the second only runs. A failure while running stops the script
// there, and what earlier steps did is not undone.
Status runScriptText(Driver& driver, std::string_view text, std::string_view sourceName) {
    const std::string source(sourceName);
    std::vector<Step> steps;
    int number = 0;
    std::size_t start = 0;
    // For "a\nb" the lines start at 0 and 2, and the last one sets `start` to 4, past the size of
    // 3, which ends the loop. A final newline only yields an empty line that is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Accepts Windows line ends. splitWords does not treat '\r' as blank, so it would
        // otherwise stick to the last word.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        // A # starts a comment only as the first character that is not blank; in `press #1` it
        // belongs to the name. Skipped lines have been counted already, so reported numbers match
        // the file.
        if (first == std::string_view::npos || line[first] == '#') continue;
        if (Status s = parseLine(line, steps, number); !s)
            return Status::failure(source + ":" + std::to_string(number) + ": " + s.error());
    }
    for (const Step& step : steps)
        if (Status s = step.action(driver); !s)
            return Status::failure(source + ":" + std::to_string(step.line) + ": " + s.error());
    return Status::success();
}

Status runScript(Driver& driver, const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form reports a missing file through `ec` instead of throwing.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Status::failure("cannot read the script " + file.string() + ": " + ec.message());
    if (size > kMaxScriptBytes)
        return Status::failure("the script " + file.string() + " is too large (" + std::to_string(size) +
                               " bytes; at most " + std::to_string(kMaxScriptBytes) + ")");
    std::string text;
    if (Status s = files::readAll(file, text); !s) return Status::failure("cannot read the script: " + s.error());
    // Messages get the bare file name without its folder.
    return runScriptText(driver, text, file.filename().string());
}

}  // namespace engine
