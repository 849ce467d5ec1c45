# Runs the picture generator into a fresh folder and compares its bitmaps with the
# committed ones. The icon is left out: PNG compression may differ between zlib builds.
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${GENERATOR}" "${OUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mj_pictures failed: ${status}")
endif()
set(stale "")
foreach(name background.bmp figure.bmp flame.bmp monster.bmp)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}" "${ASSETS}/${name}"
    RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    list(APPEND stale "${name}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "assets differ from the generator's output: ${stale}\n"
    "Regenerate with: mj_pictures ${ASSETS}")
endif()
