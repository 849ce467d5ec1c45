#pragma once

#include <string>
#include <string_view>

namespace mj {

// The error box states the reason the rules gave as a sentence. The lost message's text
// comes with the call that shows it (TForm1::LostText).
inline std::string ErrorBoxText(std::string_view reason) { return std::string(reason) + '.'; }

} // namespace mj
