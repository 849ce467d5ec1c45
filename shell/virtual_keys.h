#pragma once

#include "game/form.h"

// The Windows virtual-key codes, the one key vocabulary of the game: every window system's
// keys are turned into these before they reach the shell, as Windows itself hands them to
// its programs. The rules look at five of them (game/form.h); the rest are named here so
// each back end's key table reads as rows of names.
namespace mj::vk {

constexpr Word Back = 0x08;
constexpr Word Tab = 0x09;
constexpr Word Clear = 0x0C;
constexpr Word Return = 0x0D;
constexpr Word Shift = 0x10;
constexpr Word Control = 0x11;
constexpr Word Menu = 0x12; // Alt
constexpr Word Pause = 0x13;
constexpr Word Capital = 0x14;
constexpr Word Escape = 0x1B;
constexpr Word Prior = 0x21; // Page Up
constexpr Word Next = 0x22;  // Page Down
constexpr Word End = 0x23;
constexpr Word Home = 0x24;
constexpr Word Select = 0x29;
constexpr Word Print = 0x2A;
constexpr Word Execute = 0x2B;
constexpr Word Snapshot = 0x2C; // Print Screen
constexpr Word Insert = 0x2D;
constexpr Word Delete = 0x2E;
constexpr Word Help = 0x2F;
// The digit keys are '0' to '9', the letter keys 'A' to 'Z'.
constexpr Word Digit(int n) { return static_cast<Word>('0' + n); }
constexpr Word Letter(char upper) { return static_cast<Word>(upper); }
constexpr Word LWin = 0x5B;
constexpr Word RWin = 0x5C;
constexpr Word Apps = 0x5D; // the context-menu key
constexpr Word Sleep = 0x5F;
constexpr Word Numpad(int n) { return static_cast<Word>(0x60 + n); }
constexpr Word Multiply = 0x6A;
constexpr Word Add = 0x6B;
constexpr Word Separator = 0x6C;
constexpr Word Subtract = 0x6D;
constexpr Word Decimal = 0x6E;
constexpr Word Divide = 0x6F;
// F1 to F24.
constexpr Word F(int n) { return static_cast<Word>(0x70 + n - 1); }
constexpr Word NumLock = 0x90;
constexpr Word Scroll = 0x91;
// The punctuation keys of a US keyboard, each shared by its plain and shifted symbol.
constexpr Word OemSemicolon = 0xBA;
constexpr Word OemPlus = 0xBB;
constexpr Word OemComma = 0xBC;
constexpr Word OemMinus = 0xBD;
constexpr Word OemPeriod = 0xBE;
constexpr Word OemSlash = 0xBF;
constexpr Word OemTilde = 0xC0;
constexpr Word OemOpenBracket = 0xDB;
constexpr Word OemBackslash = 0xDC;
constexpr Word OemCloseBracket = 0xDD;
constexpr Word OemQuote = 0xDE;
constexpr Word Oem102 = 0xE2; // the key between the left Shift and Z of a European keyboard
// What a key with no code of its own is given: none the rules look at.
constexpr Word Unknown = 0xFF;

} // namespace mj::vk
