#include "shell/win32/keys.h"

#include "shell/scene_window.h"

namespace mj::win32 {

std::optional<KeyPress> KeyPressFor(UINT message, WPARAM wParam, LPARAM lParam, bool shift,
                                    bool ctrl) {
    if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) {
        return std::nullopt;
    }
    // Bit 29 of a key message: the key came with Alt held (always so for Alt itself, never
    // for F10 alone, which is a system key too).
    constexpr LPARAM AltHeld = LPARAM{1} << 29;
    TShiftState held;
    held.Shift = shift;
    held.Ctrl = ctrl;
    held.Alt = (lParam & AltHeld) != 0;
    return KeyPress{static_cast<Word>(wParam), held};
}

std::optional<KeyPress> KeyPressFor(UINT message, WPARAM wParam, LPARAM lParam) {
    return KeyPressFor(message, wParam, lParam, GetKeyState(vk::Shift) < 0,
                       GetKeyState(vk::Control) < 0);
}

} // namespace mj::win32
