#pragma once

#include <string>
#include <string_view>

#include "game/form.h"
#include "shell/rects.h"

namespace mj {

// The game's two message boxes as every window system shows them: modal to every window
// of the program, centred on the screen, the text word-wrapped within half the screen's
// width, a title bar with a close box only, and one button that holds the focus and is
// both the default and the cancel button. A back end draws them in its own controls.
struct Box {
    enum class Icon { None, Error };

    std::string Title;
    std::string Text;
    Icon Symbol = Icon::None;

    static constexpr std::string_view Button = "OK";
    friend bool operator==(const Box&, const Box&) = default;
};

// A box is at most half the screen's width, its text word-wrapped within that.
constexpr int BoxWidthLimit(int screenWidth) { return screenWidth / 2; }
// Where a box of this outer size stands: centred on the screen, not over the main window,
// whatever a window manager would choose for it.
constexpr TRect BoxPlacement(const TRect& screen, int outerWidth, int outerHeight) {
    return CentredIn(screen, outerWidth, outerHeight);
}

// The lost message, titled with the application's title.
Box LostBox(std::string_view title, std::string_view text);
// The error box states the reason the rules gave as a sentence.
Box ErrorBox(std::string_view title, std::string_view reason);

// What a key-down does to a showing box. Enter and Esc dismiss it only with no Shift,
// Ctrl or Alt held, as a desktop's message box has them; the space bar presses the focused
// button with Shift or Ctrl held too, but Alt+Space opens the box's system menu, as it opens
// any window's. Tab has nowhere to go in a box of one button: it stays put, never reaching
// the window behind. Every other key is left to the system.
enum class BoxKey { Dismisses, StaysPut, Ignored };
BoxKey KeyInBox(Word key, TShiftState held);

} // namespace mj
