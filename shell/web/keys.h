#pragma once

#include <string_view>

#include "shell/scene_window.h"

namespace mj::web {

// The virtual-key code of the physical key a KeyboardEvent.code names, as a US keyboard
// has it: the page sees where the key sits, as a Windows program sees its code. A key the
// table does not know is vk::Unknown.
Word VirtualKeyOfCode(std::string_view code);

// Whether the page keeps the browser's own default from a key-down the window has had (the
// window takes the key either way). Under a box every key is the box's: its <dialog>'s own
// defaults would dismiss it behind the scene's back. Otherwise only the keys whose default
// would scroll the page, move the focus out of the game or open the browser's menu: the
// arrows, the space bar, Page Up/Down, Home/End, Tab, Alt and F10. With Ctrl or Meta held,
// and F5, F11 and F12 (reload, full screen, the developer's tools), the browser does what
// it always does.
bool KeptFromTheBrowser(bool boxShowing, Word key, bool ctrlOrMeta);

} // namespace mj::web
