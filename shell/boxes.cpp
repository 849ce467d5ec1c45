/*
 * Builds the contents of the message boxes as plain values and decides what a key-down does to a
 * showing box.
 */
#include "shell/boxes.h"

#include "shell/virtual_keys.h"

namespace mj {

Box LostBox(std::string_view title, std::string_view text) {
    return {std::string(title), std::string(text), Box::Icon::None};
}

Box ErrorBox(std::string_view title, std::string_view reason) {
    return {std::string(title), std::string(reason) + '.', Box::Icon::Error};
}

BoxKey KeyInBox(Word key, TShiftState held) {
    const bool modified = held.Shift || held.Ctrl || held.Alt;
    switch (key) {
    case vk::Return:
    case vk::Escape:
        // Shift+Esc, for one, gives StaysPut and not Ignored, so it is not left to the system.
        return modified ? BoxKey::StaysPut : BoxKey::Dismisses;
    case vk::Space:
        return held.Alt ? BoxKey::Ignored : BoxKey::Dismisses;
    case vk::Tab:
        return BoxKey::StaysPut;
    default:
        return BoxKey::Ignored;
    }
}

} // namespace mj
