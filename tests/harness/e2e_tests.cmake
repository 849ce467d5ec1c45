# One CTest entry per case of a suite of Python scripts that drive a program from outside:
# the end-to-end suites (X11, Wayland, the Windows build under Wine), the robustness checks
# and the package's checks. The scripts find the shared harness, the package mjtest beside
# this file, and what they share with the benchmark, the package mjsupport in support/, on
# the PYTHONPATH each test is given; they run from the build folder and write no byte-code
# caches, so the source tree stays as it is.
#
#   mj_e2e_tests(<prefix> [GAME_PER_CASE] [LABELS <label>...] [PROPERTIES <property>...]
#                [ARGS <argument>...] CASES <case>...)
#
# Each case is "name|script|extra arguments|timeout in s", the extra arguments separated by
# commas; with GAME_PER_CASE "name|script|game target|extra arguments|timeout in s", the
# game passed first as --game. The test is <prefix>.<name>, run as
# `python3 <script> [--game <game>] <ARGS> <extra arguments>`; a script's path is taken from
# the calling folder unless it is absolute. LABELS default to the prefix; PROPERTIES are
# further test properties every case gets (fixtures, resource locks).
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(MJ_TEST_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MJ_SUPPORT_DIR ${PROJECT_SOURCE_DIR}/support)
# For the Python tests that are not run through mj_e2e_tests (the model checks).
set(MJ_TEST_PYTHONPATH "PYTHONPATH=${MJ_TEST_HARNESS_DIR}:${MJ_SUPPORT_DIR}")

function(mj_e2e_tests prefix)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GAME_PER_CASE" "" "LABELS;PROPERTIES;ARGS;CASES")
  if(NOT arg_LABELS)
    set(arg_LABELS ${prefix})
  endif()
  foreach(entry IN LISTS arg_CASES)
    string(REPLACE "|" ";" fields "${entry}")
    list(POP_FRONT fields name script)
    set(game "")
    if(arg_GAME_PER_CASE)
      list(POP_FRONT fields target)
      set(game --game $<TARGET_FILE:${target}>)
    endif()
    list(GET fields 0 extra)
    list(GET fields 1 timeout)
    string(REPLACE "," ";" extra "${extra}")
    cmake_path(ABSOLUTE_PATH script BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    add_test(NAME ${prefix}.${name}
      COMMAND ${Python3_EXECUTABLE} ${script} ${game} ${arg_ARGS} ${extra}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${prefix}.${name} PROPERTIES LABELS "${arg_LABELS}"
      TIMEOUT ${timeout} ${arg_PROPERTIES}
      ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${MJ_TEST_PYTHONPATH}")
  endforeach()
endfunction()
