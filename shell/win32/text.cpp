/*
 * Converts text between UTF-8 and UTF-16, asking the system for the length first and then filling
 * a string of that size, and turns error codes into UTF-8 text.
 */
#include "shell/win32/text.h"

#include <string>

namespace mj::win32 {

std::wstring Widen(std::string_view utf8) {
    // The conversion call rejects a zero length, so empty input returns early.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    // The explicit input length keeps a terminator out of n: the two bytes of "é" give 1.
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string SystemReason(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // Copied before LocalFree releases the buffer the system allocated.
    std::wstring reason = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
    if (text != nullptr) {
        LocalFree(text);
    }
    // Trims from the back, so "Access is denied.\r\n" becomes "Access is denied" and inner stops
    // stay.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
        reason.pop_back();
    }
    // A code without a message still yields text, such as "error 12345".
    return reason.empty() ? "error " + std::to_string(code) : Narrow(reason);
}

} // namespace mj::win32
