# Writes OUTPUT, a C++ source that defines the function FUNCTION (qualified, declared in
# HEADER) returning the bytes of INPUT as a std::string_view. CMake alone does it, so a
# cross build needs no program of the build machine for it.
#   cmake -DINPUT=... -DOUTPUT=... -DHEADER=... -DFUNCTION=... -P embed_text.cmake
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source_name "${INPUT}" NAME)
# A terminating zero keeps the array non-empty for an empty file; the view leaves it out.
file(CONFIGURE OUTPUT "${OUTPUT}" @ONLY CONTENT [[
// Made at build time from @source_name@; edit that file instead.
#include <string_view>

#include "@HEADER@"

namespace {
constexpr unsigned char Bytes[] = {
    @bytes@0};
} // namespace

std::string_view @FUNCTION@() {
    return {reinterpret_cast<const char*>(Bytes), sizeof Bytes - 1};
}
]])
