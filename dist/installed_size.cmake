# Run by CPack after it made the .deb (CPACK_POST_BUILD_SCRIPTS): the package's
# Installed-Size counted from what it holds, not from the sizes the build's file system
# gives its folders (tools/deb_installed_size.py says why).
if(NOT CPACK_MJ_PYTHON3)
  message(FATAL_ERROR "Python 3 is missing, and the package's Installed-Size needs it: run "
                      "tools/install-deps.sh package, then configure again")
endif()
foreach(mj_deb IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CPACK_MJ_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/../tools/deb_installed_size.py ${mj_deb}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
