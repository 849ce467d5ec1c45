# One CTest entry per case of a suite whose Python scripts drive the game on a private X
# server through xharness.py. Each case is "name|script|extra arguments|timeout in s", the
# extra arguments separated by commas. The scripts run from the build folder and write no
# byte-code caches, so the source tree stays as it is.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(mj_x_tests label)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ARGS;CASES")
  foreach(entry IN LISTS arg_CASES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 script)
    list(GET fields 2 extra)
    list(GET fields 3 timeout)
    string(REPLACE "," ";" extra "${extra}")
    add_test(NAME ${label}.${name}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${arg_ARGS} ${extra}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${label}.${name} PROPERTIES LABELS ${label} TIMEOUT ${timeout}
      ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
  endforeach()
endfunction()
