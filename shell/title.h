#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mj {

// Where a program path puts its folders: on Windows a backslash and a drive's colon end a
// folder as a slash does; elsewhere a backslash is part of a file name.
enum class PathStyle { Posix, Windows };
#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
#endif

// The lower case of one character (a Unicode code point). Each window system knows its
// own letters best and passes its lowering in; this one knows ASCII and Latin-1 (the
// German letters among them) and leaves every other character as it is.
using LowerCase = std::function<char32_t(char32_t)>;
char32_t LowerCaseLatin1(char32_t c);

// The program's name towards the desktop: the file name without its folder, cut at the
// first dot, every character after the first in lower case. UTF-8 in and out; a byte that
// starts no UTF-8 character is kept as it is, so a badly named file still gets a title.
std::string ApplicationTitle(std::string_view programPath, LowerCase lower = LowerCaseLatin1,
                             PathStyle style = NativePathStyle);

} // namespace mj
