# Run by CPack after it made a package (CPACK_POST_BUILD_SCRIPTS). CMake 3.25's CPack writes
# a zip's entries in the order the file system lists the staged folder, which is not the
# same on another file system or machine; the zip is written again, the same entries with
# the same time stamp (SOURCE_DATE_EPOCH) and modes, in the order of their names.
if(NOT CPACK_GENERATOR STREQUAL "ZIP")
  return()
endif()
get_filename_component(mj_staged_parent "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(mj_top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
file(GLOB_RECURSE mj_entries LIST_DIRECTORIES false RELATIVE "${mj_staged_parent}"
  "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT mj_entries)
list(JOIN mj_entries "\n" mj_list)
set(mj_list_file "${mj_staged_parent}/sorted_zip_entries.txt")
file(WRITE "${mj_list_file}" "${mj_list}\n")
foreach(mj_zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf "${mj_zip}" --format=zip "--files-from=${mj_list_file}"
    WORKING_DIRECTORY "${mj_staged_parent}"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
