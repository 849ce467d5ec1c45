# mj_minify(<script text> <out>): writes the script to out as terser minifies it. Its names
# at the top stay as they are (the page's scripts meet there), the rest is shortened.
# Debian's terser finds its own modules through Debian's node folder, which a node of
# another origin does not look in by itself.
function(mj_minify text out)
  set(ENV{NODE_PATH} "/usr/share/nodejs:$ENV{NODE_PATH}")
  file(WRITE ${out}.part "${text}")
  execute_process(COMMAND ${TERSER} ${out}.part --compress --mangle --output ${out}
    RESULT_VARIABLE failed ERROR_VARIABLE said)
  file(REMOVE ${out}.part)
  if(failed)
    file(REMOVE ${out})
    message(FATAL_ERROR "terser could not minify ${out}: ${said}")
  endif()
endfunction()
