# Writes one of the page's scripts as the site ships it: minified, with the on-screen keys'
# codes filled in where the source names them (@MJ_KEY_CODES@, a JSON object of the rules'
# keys by name, which mj_store writes from the rules' own vocabulary).
#
#   cmake -DIN=<script> -DOUT=<site's copy> -DTERSER=<terser> -DKEY_CODES=<key_codes.json>
#         -P ship_script.cmake
if(NOT IN OR NOT OUT OR NOT TERSER OR NOT KEY_CODES)
  message(FATAL_ERROR "usage: cmake -DIN=<script> -DOUT=<out> -DTERSER=<terser> "
                      "-DKEY_CODES=<key_codes.json> -P ship_script.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/minify.cmake)

file(READ ${KEY_CODES} MJ_KEY_CODES)
string(STRIP "${MJ_KEY_CODES}" MJ_KEY_CODES)
file(READ ${IN} source)
string(CONFIGURE "${source}" source @ONLY)
mj_minify("${source}" ${OUT})
