// The stored layout is checked, not trusted: each broken variant of the game's own layout
// is refused with its reason before any window or timer could be made from it.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <string>
#include <vector>

#include "layout_loader.h"

namespace {

// Breaks the layout held in the Qt resource :/layout.json in one place at a time and checks the
// reason mj::ParseLayout gives for refusing it. Set builds a change to one field, to be run later
// on a fresh object from StoredLayout; the result is written back to text, and Refusal turns the
// parse into a string that is empty when the layout was accepted. The table test drives that path
// row by row. The other two tests give the parser text that is no layout, and the layout
// unchanged. No state is shared between cases.
QJsonObject StoredLayout() {
    QFile f(QStringLiteral(":/layout.json"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Sets `key` of the main window, or of the control or component called `owner`.
std::function<void(QJsonObject&)> Set(const QString& owner, const QString& key, const QJsonValue& value) {
    // Captured by value: the change runs long after the arguments of Set, often temporaries, are
    // gone.
    return [=](QJsonObject& root) {
        if (owner == QLatin1String("Form1") || owner == QLatin1String("Form1.Font")) {
            // toObject() and toArray() give copies, so each change is written back from the inside
            // out: the font into the form, then the form into the root.
            QJsonObject form = root[QStringLiteral("Form1")].toObject();
            if (owner == QLatin1String("Form1")) {
                form[key] = value;
            } else {
                QJsonObject font = form[QStringLiteral("Font")].toObject();
                font[key] = value;
                form[QStringLiteral("Font")] = font;
            }
            root[QStringLiteral("Form1")] = form;
            return;
        }
        // A name found in neither list changes nothing. A row that expects a reason then fails,
        // but a row with an empty reason would still pass, so check the name when adding one.
        for (const char* list : {"Controls", "Components"}) {
            QJsonArray items = root[QLatin1String(list)].toArray();
            for (qsizetype i = 0; i < items.size(); ++i) {
                QJsonObject item = items[i].toObject();
                if (item[QStringLiteral("Name")].toString() == owner) {
                    item[key] = value;
                    items[i] = item;
                }
            }
            root[QLatin1String(list)] = items;
        }
    };
}

// Only ELayoutError counts as a refusal; another exception escapes and fails the test.
std::string Refusal(const QByteArray& json) {
    try {
        (void)mj::ParseLayout(json);
    } catch (const mj::ELayoutError& e) {
        return e.what();
    }
    return {};
}

struct Broken {
    const char* what;
    std::function<void(QJsonObject&)> change;
    const char* reason;  // empty: the layout is still good
};

TEST(StoredLayout, BrokenVariantsAreRefusedWithTheirReason) {
    // Whole and far outside int, so the range check must catch it, not the check for fractions.
    const double big = 1e10;
    // The range includes both ends: 2147483647 and -2147483648 pass, 2147483648 does not. Where
    // two fields are compared the message shows both, the stored one too: Min set to 11 meets the
    // stored Max of 10.
    const std::vector<Broken> cases = {
        {"a position beyond int", Set("Form1", "Left", big), "Form1: Left is out of range"},
        {"a position below int", Set("Image2", "Top", -big), "Image2: Top is out of range"},
        {"one past int's largest", Set("Image4", "Left", 2147483648.0), "Image4: Left is out of range"},
        {"int's largest", Set("Image4", "Left", 2147483647.0), ""},
        {"int's smallest", Set("Image4", "Left", -2147483648.0), ""},
        {"a fraction", Set("Label1", "Width", 1.5), "Label1: Width is not an integer"},
        {"a number as text", Set("Label1", "Width", QStringLiteral("30")), "Label1: Width is not an integer"},
        {"no density", Set("Form1", "PixelsPerInch", 0), "Form1: PixelsPerInch must be above 0, not 0"},
        {"no text height", Set("Form1", "TextHeight", 0), "Form1: TextHeight must be above 0, not 0"},
        {"a negative text height", Set("Form1", "TextHeight", -13), "TextHeight must be above 0, not -13"},
        {"no font height", Set("Form1.Font", "Height", 0), "Form1.Font: Height must be above 0"},
        {"a timer that never ticks", Set("Timer1", "Interval", 0), "Timer1: Interval must be above 0, not 0"},
        {"a timer before its time", Set("Timer2", "Interval", -200), "Timer2: Interval must be above 0, not -200"},
        {"Max below Min", Set("ProgressBar1", "Max", -1), "ProgressBar1: Max (-1) must be above Min (0)"},
        {"Max equal to Min", Set("ProgressBar3", "Max", 0), "ProgressBar3: Max (0) must be above Min (0)"},
        {"Min above Max", Set("ProgressBar2", "Min", 11), "ProgressBar2: Max (10) must be above Min (11)"},
        {"another window class", Set("Form1", "Class", QStringLiteral("TForm2")),
         "Form1: Class is TForm2, but the game builds TForm1"},
        {"no scrolling", Set("Form1", "AutoScroll", false), "Form1: AutoScroll must be true"},
        {"scrolling as a number", Set("Form1", "AutoScroll", 1), "Form1: AutoScroll is not a boolean"},
        {"an unknown control", Set("Image1", "Class", QStringLiteral("TButton")), "Image1: unknown class TButton"},
        {"an unknown component", Set("Timer1", "Class", QStringLiteral("TThread")), "Timer1: unknown class"},
        {"a missing field", [](QJsonObject& root) {
             QJsonObject form = root[QStringLiteral("Form1")].toObject();
             form.remove(QStringLiteral("Caption"));
             root[QStringLiteral("Form1")] = form;
         }, "Form1: missing Caption"},
        {"no main window", [](QJsonObject& root) { root.remove(QStringLiteral("Form1")); }, "missing Form1"},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject root = StoredLayout();
        c.change(root);
        const std::string refusal = Refusal(QJsonDocument(root).toJson());
        // Needs its own branch, because find("") succeeds at position 0 in whatever text came
        // back.
        if (*c.reason == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            // A part of the message is enough, so a reason may leave off its start or end.
            EXPECT_NE(refusal.find(c.reason), std::string::npos) << "refused with: " << refusal;
        }
    }
}

TEST(StoredLayout, TextThatIsNoLayoutIsRefused) {
    EXPECT_NE(Refusal("{").find("not valid JSON"), std::string::npos);
    // An array is valid JSON, yet holds no main window, and is refused for that.
    EXPECT_NE(Refusal("[]").find("missing Form1"), std::string::npos);
    EXPECT_NE(Refusal(R"({"Form1": 3})").find("Form1 is not an object"), std::string::npos);
}

TEST(StoredLayout, TheStoredOneIsAccepted) {
    // The baseline for the table: were the unchanged layout refused, a row's reason might not come
    // from its change.
    EXPECT_EQ(Refusal(QJsonDocument(StoredLayout()).toJson()), "");
}

} // namespace
