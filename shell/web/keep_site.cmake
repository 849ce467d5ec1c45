# Writes the site's service worker: sw.js with every file of the site folder (but itself)
# to keep, and the build's name, a hash of those files' names and bytes and of sw.js's own
# source. The same files give the same sw.js; any other file, or one more, gives another,
# which a browser that has kept the site takes for a new build.
#
#   cmake -DSITE=<site folder> -DSOURCE=<shell/web/sw.js> -P keep_site.cmake
if(NOT SITE OR NOT SOURCE)
  message(FATAL_ERROR "usage: cmake -DSITE=<site folder> -DSOURCE=<sw.js> -P keep_site.cmake")
endif()

file(GLOB names LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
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
file(WRITE ${SITE}/sw.js "${source}")
