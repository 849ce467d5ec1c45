# Runs one golden replay: SCRIPT.in into REPLAY (through EMULATOR, if given), compared with
# SCRIPT.out byte for byte.
string(REGEX REPLACE "\\.in$" ".out" expected_file "${SCRIPT}")
execute_process(COMMAND ${EMULATOR} ${REPLAY}
  INPUT_FILE ${SCRIPT}
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(err)
  string(REGEX REPLACE "\n$" "" err "${err}")
  string(REPLACE "\n" "\nstderr: " err "${err}")
  string(APPEND out "stderr: ${err}\n")
endif()
string(APPEND out "exit ${status}\n")
file(READ ${expected_file} expected)
if(NOT out STREQUAL expected)
  get_filename_component(name "${SCRIPT}" NAME_WE)
  file(WRITE "${name}.actual" "${out}")
  message(FATAL_ERROR "replay output differs from ${expected_file}\n--- got:\n${out}\n--- stderr:\n${err}")
endif()
