// The stored layout is checked, not trusted: each broken variant of the game's own layout
// is refused with its reason before any window or timer could be made from it.

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "shell/stored_layout.h"
#include "tests/game/fixture.h"
#include "tools/layout/layout_loader.h"

namespace {

using Json = nlohmann::json;

// The layout file the programs are built with, as it is in the source tree.
std::string LayoutFileText() {
    // Binary mode hands over the file's bytes as they are, with no line-end translation.
    std::ifstream file(MJ_LAYOUT_FILE, std::ios::binary);
    // A function that returns a value cannot use ASSERT_TRUE, so a file that does not open is
    // recorded as a failure and the code goes on, returning empty text.
    EXPECT_TRUE(file) << MJ_LAYOUT_FILE;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads and parses the file anew on each call, so a change made to one returned tree cannot reach
// another. Empty or malformed text throws out of Json::parse.
Json StoredLayout() { return Json::parse(LayoutFileText()); }

// Sets `key` of the main window, or of the control or component called `owner`.
std::function<void(Json&)> Set(const std::string& owner, const std::string& key,
                               const Json& value) {
    // Captures copies, because the change runs long after the arguments, often temporaries, are
    // gone.
    return [=](Json& root) {
        // The main window and its font are objects reached by key, not entries of a list, so they
        // are handled before the search by Name.
        if (owner == "Form1") {
            root["Form1"][key] = value;
            return;
        }
        if (owner == "Form1.Font") {
            root["Form1"]["Font"][key] = value;
            return;
        }
        // An owner that matches no Name leaves the tree unchanged. A case that expects a reason
        // then fails, since the layout is accepted.
        for (const char* list : {"Controls", "Components"}) {
            for (Json& item : root[list]) {
                if (item["Name"] == owner) {
                    item[key] = value;
                }
            }
        }
    };
}

// Gives the reason ParseLayout refuses the text, or an empty string if it accepts it. Only
// ELayoutError counts as a refusal; another exception passes through and fails the test.
std::string Refusal(const std::string& json) {
    try {
        (void)mj::ParseLayout(json);
    } catch (const mj::ELayoutError& e) {
        return e.what();
    }
    return {};
}

// One change to the good layout and a part of the message it must lead to.
struct Broken {
    const char* what;
    std::function<void(Json&)> change;
    const char* reason; // empty: the layout is still good
};

TEST(StoredLayout, BrokenVariantsAreRefusedWithTheirReason) {
    // Beyond a 32-bit int, whose largest value is 2147483647, yet held exactly by a double.
    const double big = 1e10;
    // The limits of int are tried both as doubles and as whole numbers, because JSON keeps the two
    // apart: 2147483648.0 is dumped with its fraction and read back as floating point,
    // 2147483648LL as an integer.
    const std::vector<Broken> cases = {
        {"a position beyond int", Set("Form1", "Left", big), "Form1: Left is out of range"},
        {"a position below int", Set("Image2", "Top", -big), "Image2: Top is out of range"},
        {"one past int's largest", Set("Image4", "Left", 2147483648.0),
         "Image4: Left is out of range"},
        {"int's largest", Set("Image4", "Left", 2147483647.0), ""},
        {"int's smallest", Set("Image4", "Left", -2147483648.0), ""},
        {"one past int's largest, written whole", Set("Image4", "Left", 2147483648LL),
         "Image4: Left is out of range"},
        {"int's smallest, written whole", Set("Image4", "Left", -2147483648LL), ""},
        {"a fraction", Set("Label1", "Width", 1.5), "Label1: Width is not an integer"},
        {"a number as text", Set("Label1", "Width", "30"), "Label1: Width is not an integer"},
        {"no density", Set("Form1", "PixelsPerInch", 0),
         "Form1: PixelsPerInch must be above 0, not 0"},
        {"no text height", Set("Form1", "TextHeight", 0),
         "Form1: TextHeight must be above 0, not 0"},
        {"a negative text height", Set("Form1", "TextHeight", -13),
         "TextHeight must be above 0, not -13"},
        {"no font height", Set("Form1.Font", "Height", 0), "Form1.Font: Height must be above 0"},
        {"a timer that never ticks", Set("Timer1", "Interval", 0),
         "Timer1: Interval must be above 0, not 0"},
        {"a timer before its time", Set("Timer2", "Interval", -200),
         "Timer2: Interval must be above 0, not -200"},
        {"Max below Min", Set("ProgressBar1", "Max", -1),
         "ProgressBar1: Max (-1) must be above Min (0)"},
        {"Max equal to Min", Set("ProgressBar3", "Max", 0),
         "ProgressBar3: Max (0) must be above Min (0)"},
        {"Min above Max", Set("ProgressBar2", "Min", 11),
         "ProgressBar2: Max (10) must be above Min (11)"},
        {"another window class", Set("Form1", "Class", "TForm2"),
         "Form1: Class is TForm2, but the game builds TForm1"},
        {"no scrolling", Set("Form1", "AutoScroll", false), "Form1: AutoScroll must be true"},
        {"scrolling as a number", Set("Form1", "AutoScroll", 1),
         "Form1: AutoScroll is not a boolean"},
        {"an unknown control", Set("Image1", "Class", "TButton"), "Image1: unknown class TButton"},
        {"an unknown component", Set("Timer1", "Class", "TThread"), "Timer1: unknown class"},
        {"a handler's name as a number", Set("Form1", "Events", Json{{"OnKeyDown", 1}}),
         "Form1.Events: OnKeyDown is not a string"},
        {"a font that is a number", Set("Form1", "Font", 3), "Form1.Font is not an object"},
        {"a missing field", [](Json& root) { root["Form1"].erase("Caption"); },
         "Form1: missing Caption"},
        {"no main window", [](Json& root) { root.erase("Form1"); }, "missing Form1"},
        {"no list of controls", [](Json& root) { root["Controls"] = Json::object(); },
         "layout: Controls is not an array"},
        {"no list of components", [](Json& root) { root["Components"] = 7; },
         "layout: Components is not an array"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, so that a refusal comes from this case's change alone.
        Json root = StoredLayout();
        c.change(root);
        // Dumped back to text so that the change goes through the whole reader, parsing included.
        const std::string refusal = Refusal(root.dump());
        // Needs its own comparison: find("") succeeds at position 0 in any text, so the search
        // below would pass whatever the refusal.
        if (*c.reason == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            // A search, not an equality, so a reason may leave out the start or end of the
            // message, as "Timer1: unknown class" does.
            EXPECT_NE(refusal.find(c.reason), std::string::npos) << "refused with: " << refusal;
        }
    }
}

// The first three texts fail as JSON; the last two parse but lack the shape of a layout.
TEST(StoredLayout, TextThatIsNoLayoutIsRefused) {
    EXPECT_NE(Refusal("{").find("not valid JSON"), std::string::npos);
    // A complete object followed by more text: the reader must take the input to its end, not stop
    // at the closing brace.
    EXPECT_NE(Refusal("{} x").find("not valid JSON"), std::string::npos);
    // A number no double holds is no number the layout could use.
    EXPECT_NE(Refusal(R"({"Form1": 1e400})").find("not valid JSON"), std::string::npos);
    EXPECT_NE(Refusal("[]").find("missing Form1"), std::string::npos);
    EXPECT_NE(Refusal(R"({"Form1": 3})").find("Form1 is not an object"), std::string::npos);
}

TEST(StoredLayout, TheStoredOneIsAccepted) {
    // The unchanged tree, dumped the same way as the broken variants, must pass, or their refusals
    // would prove nothing about their changes.
    EXPECT_EQ(Refusal(StoredLayout().dump()), "");
    EXPECT_EQ(Refusal(LayoutFileText()), "");
    // The one the rules are tested with, and the one the programs read.
    EXPECT_TRUE(mj::LoadStoredLayout() == mj::test::StartLayout());
}

// The program carries the values the layout file stands for, every one of them as the
// game's reader reads them.
TEST(StoredLayout, IsWhatTheReaderMakesOfTheLayoutFile) {
    // The file is read as the test runs; if the reader refuses it, the exception fails the test
    // before anything is compared.
    EXPECT_TRUE(mj::LoadStoredLayout() == mj::ParseLayout(LayoutFileText()));
}

} // namespace
