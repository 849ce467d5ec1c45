#pragma once

#include <string>
#include <string_view>

namespace mj::win32 {

// The layout and the rules speak UTF-8; the Windows API's wide-character calls take UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

} // namespace mj::win32
