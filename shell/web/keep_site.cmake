# Writes the site's service worker: sw.js with the site's files to keep, those the build made
# as FILES lists them (one a line, sw.js among them; whatever else the folder holds is none
# of the site's), and the build's name, a hash of those files' names and bytes and of sw.js's
# own source; minified as the page's other scripts. The same files give the same sw.js; any
# other file, or one more, gives another, which a browser that has kept the site takes for a
# new build.
#
#   cmake -DSITE=<site folder> -DFILES=<site folder>.files -DSOURCE=<shell/web/sw.js>
#         -DTERSER=<terser> -P keep_site.cmake
if(NOT SITE OR NOT FILES OR NOT SOURCE OR NOT TERSER)
  message(FATAL_ERROR "usage: cmake -DSITE=<site folder> -DFILES=<list> -DSOURCE=<sw.js> "
                      "-DTERSER=<terser> -P keep_site.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/minify.cmake)

file(STRINGS ${FILES} names)
list(REMOVE_ITEM names sw.js)
list(SORT names)
file(SHA256 ${SOURCE} whole)
set(files "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND whole "\n${name} ${hash}")
  list(APPEND files "'${name}'")
endforeach()
string(SHA256 whole "${whole}")
string(SUBSTRING ${whole} 0 20 MJ_SITE_BUILD)
list(JOIN files ", " MJ_SITE_FILES)
file(READ ${SOURCE} source)
string(CONFIGURE "${source}" source @ONLY)
mj_minify("${source}" ${SITE}/sw.js)
