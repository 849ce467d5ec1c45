#include "shell/win32/keys.h"

#include "shell/key_filter.h"

namespace mj::win32 {

std::optional<KeyDown> KeyDownFor(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) {
        return std::nullopt;
    }
    // Bit 29 of a key message: the key came with Alt held (always so for Alt itself, never
    // for F10 alone, which is a system key too).
    constexpr LPARAM AltHeld = LPARAM{1} << 29;
    TShiftState shift;
    shift.Shift = GetKeyState(VK_SHIFT) < 0;
    shift.Ctrl = GetKeyState(VK_CONTROL) < 0;
    shift.Alt = (lParam & AltHeld) != 0;
    const Word key = static_cast<Word>(wParam);
    if (!ReachesTheRules(key, shift)) {
        return std::nullopt;
    }
    return KeyDown{key, shift};
}

} // namespace mj::win32
