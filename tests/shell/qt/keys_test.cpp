// The Qt key table: every row reaches the rules as written, and no character key is taken
// for one of the keys the rules look at.

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <set>

#include "shell/qt/keys.h"
#include "shell/virtual_keys.h"

namespace mj::qt {
namespace {

TEST(QtKeys, EveryRowOfTheTableIsWhatItsKeyGives) {
    std::set<int> seen;
    for (const NamedKey& row : NamedKeys()) {
        EXPECT_TRUE(seen.insert(row.QtKey).second)
            << "Qt key 0x" << std::hex << row.QtKey << " is in the table twice";
        EXPECT_EQ(VirtualKey(row.QtKey, Qt::NoModifier), row.Code)
            << "Qt key 0x" << std::hex << row.QtKey;
    }
}

// Qt names a character key by its character, and '%' '&' '\'' '(' are the arrows' codes,
// ' ' the space bar's: only the keys themselves may give those.
TEST(QtKeys, OnlyTheRulesOwnKeysGiveTheirCodes) {
    const std::set<Word> rules{vk::Left, vk::Up, vk::Right, vk::Down, vk::Space};
    const std::set<int> own{Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space};
    for (int key = 0x20; key <= 0xff; ++key) {
        for (Qt::KeyboardModifiers m :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
              Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
            const Word code = VirtualKey(key, m);
            EXPECT_TRUE(rules.count(code) == 0 || own.count(key) == 1)
                << "Qt key 0x" << std::hex << key << " gives 0x" << code;
        }
    }
    for (const NamedKey& row : NamedKeys()) {
        if (rules.count(row.Code) != 0) {
            EXPECT_EQ(own.count(row.QtKey), 1u) << "Qt key 0x" << std::hex << row.QtKey;
        }
    }
}

// The keys that go by rule rather than by row.
TEST(QtKeys, RangesAndTheKeypad) {
    const struct {
        int key;
        Qt::KeyboardModifiers held;
        Word code;
    } cases[] = {
        {Qt::Key_A, {}, vk::Letter('A')},
        {Qt::Key_Z, Qt::ShiftModifier, vk::Letter('Z')},
        {Qt::Key_0, {}, vk::Digit(0)},
        {Qt::Key_9, {}, vk::Digit(9)},
        {Qt::Key_F1, {}, vk::F(1)},
        {Qt::Key_F24, {}, vk::F(24)},
        {Qt::Key_0, Qt::KeypadModifier, vk::Numpad(0)},
        {Qt::Key_9, Qt::KeypadModifier, vk::Numpad(9)},
        {Qt::Key_Asterisk, Qt::KeypadModifier, vk::Multiply},
        {Qt::Key_Asterisk, {}, vk::Digit(8)},
        {Qt::Key_Plus, Qt::KeypadModifier, vk::Add},
        {Qt::Key_Minus, Qt::KeypadModifier, vk::Subtract},
        {Qt::Key_Comma, Qt::KeypadModifier, vk::Decimal},
        {Qt::Key_Slash, Qt::KeypadModifier, vk::Divide},
        {Qt::Key_Slash, {}, vk::OemSlash},
        // Without NumLock the keypad's keys are the arrows, and Enter is Return.
        {Qt::Key_Left, Qt::KeypadModifier, vk::Left},
        {Qt::Key_Enter, Qt::KeypadModifier, vk::Return},
        {Qt::Key_LaunchMail, {}, vk::Unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKey(c.key, c.held), c.code)
            << "Qt key 0x" << std::hex << c.key << " held 0x" << c.held.toInt();
    }
}

} // namespace
} // namespace mj::qt
