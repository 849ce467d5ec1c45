# Runs one golden replay: SCRIPT.in into REPLAY (through EMULATOR, if given), compared with
# SCRIPT.out byte for byte.
string(REGEX REPLACE "\\.in$" ".out" expected_file "${SCRIPT}")
get_filename_component(name "${SCRIPT}" NAME_WE)
# Through files, not variables: execute_process would turn "\r\n" into "\n" and drop NULs
# in what it captures, and a stray "\r" is just what a Windows build could add.
execute_process(COMMAND ${EMULATOR} ${REPLAY}
  INPUT_FILE ${SCRIPT}
  OUTPUT_FILE ${name}.stdout
  ERROR_FILE ${name}.stderr
  RESULT_VARIABLE status)
set(out "")
set(err "")
foreach(stream stdout stderr)
  file(READ ${name}.${stream} text)
  file(SIZE ${name}.${stream} size)
  string(LENGTH "${text}" length)
  if(NOT length EQUAL size)
    message(FATAL_ERROR "replay's ${stream} holds a NUL byte (${size} bytes, ${length} read)")
  endif()
  file(REMOVE ${name}.${stream})
  if(stream STREQUAL stdout)
    set(out "${text}")
  else()
    set(err "${text}")
  endif()
endforeach()
if(err)
  string(REGEX REPLACE "\n$" "" err "${err}")
  string(REPLACE "\n" "\nstderr: " err "${err}")
  string(APPEND out "stderr: ${err}\n")
endif()
string(APPEND out "exit ${status}\n")
file(READ ${expected_file} expected)
if(NOT out STREQUAL expected)
  file(WRITE "${name}.actual" "${out}")
  message(FATAL_ERROR "replay output differs from ${expected_file}\n--- got:\n${out}\n--- stderr:\n${err}")
endif()
