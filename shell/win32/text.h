#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace mj::win32 {

// The layout and the rules speak UTF-8; the Windows API's wide-character calls take UTF-16.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's own words for an error code from GetLastError, without the final full stop.
std::string SystemReason(DWORD code);

} // namespace mj::win32
