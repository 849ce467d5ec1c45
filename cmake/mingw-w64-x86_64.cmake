# Cross-builds the Windows programs (64-bit) on Debian with MinGW-w64's compiler, the one with
# POSIX threads (std::thread, std::mutex...; Debian: g++-mingw-w64-x86-64-posix). Linked
# statically, so a program needs nothing beside it but Windows' own DLLs. The tests run its
# programs under Wine, in a prefix of the build tree's own (tools/wine/run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MJ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MJ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MJ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MJ_MINGW_TRIPLET}-windres)

# Libraries and headers of the target only; the build machine's programs for the build.
set(CMAKE_FIND_ROOT_PATH /usr/${MJ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime (libstdc++, libgcc, winpthread) goes into each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine/run.sh)
