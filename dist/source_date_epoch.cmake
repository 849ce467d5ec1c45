# Read by CPack before it packs (CPACK_PROJECT_CONFIG_FILE): every time stamp in the
# packages, in their archives' headers and entries, is SOURCE_DATE_EPOCH, which CPack
# honours. Unless the builder chose one, it is the last commit's time (or, outside a git
# checkout, the release date), so that two builds of one commit give the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/source-date-epoch.sh
    OUTPUT_VARIABLE mj_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} "${mj_epoch}")
endif()
