# How every program is compiled and linked, said once: the project and tools/store's build of
# its own for the build machine include this. A target that needs more calls one of the
# functions at the end rather than typing the flags.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Warnings are errors only where developers and CI build (the presets turn
# CMAKE_COMPILE_WARNING_AS_ERROR on): a newer compiler must not stop a player or packager.
add_compile_options(-Wall -Wextra -Wpedantic)

# Two builds of one commit give the same packages, wherever their folders are: the optimised
# programs name their sources relative to the project's root, in their debugging data (and
# so in the build id that outlives stripping) and wherever a file name is compiled in. The
# developers' Debug builds keep whole paths, for their debuggers to find the sources.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH mj_source_root)
set(mj_prefix_maps "-ffile-prefix-map=${mj_source_root}=.")
cmake_path(IS_PREFIX mj_source_root "${CMAKE_BINARY_DIR}" mj_binary_inside)
if(NOT mj_binary_inside)
  list(APPEND mj_prefix_maps "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
endif()
foreach(map IN LISTS mj_prefix_maps)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${map}>")
endforeach()

# The sanitizer build (the asan preset): every program under AddressSanitizer and UBSan,
# which end it at the first report. What knows that a build is sanitized asks MJ_SANITIZE.
option(MJ_SANITIZE "Every program under AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(mj_sanitizers address,undefined,float-cast-overflow)
if(MJ_SANITIZE)
  add_compile_options(-fsanitize=${mj_sanitizers} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${mj_sanitizers})
endif()

# mj_fuzz_target(target): a libFuzzer program (clang), its code instrumented for the fuzzer
# and under AddressSanitizer and UBSan, so a fault deep in a handler shows up at once.
function(mj_fuzz_target target)
  set(flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all
            -fno-omit-frame-pointer)
  target_compile_options(${target} PRIVATE ${flags})
  target_link_options(${target} PRIVATE ${flags})
endfunction()

# MinGW's linker writes the time of linking into each program's header unless told not to.
# The compiler's own runtime goes into each executable: the toolchain file links statically.
if(WIN32)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
# The browser's build (WebAssembly, emscripten): its compile and link options.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/web.cmake)
endif()

# The Windows build: how every program of it calls the API (its wide-character calls,
# without the rarely used headers and the min and max macros that clash with the standard
# library's), and mj_win32_program(target sources...) for a program whose entry is wWinMain
# or wmain (WIN32 among the sources for a windowed one), which MinGW's runtime calls only
# when told.
if(WIN32)
  add_library(mj_win32_api INTERFACE)
  target_compile_definitions(mj_win32_api INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
  function(mj_win32_program target)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE mj_win32_api)
    target_link_options(${target} PRIVATE -municode)
  endfunction()
endif()
