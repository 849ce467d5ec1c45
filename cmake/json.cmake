# mj_json: nlohmann's JSON library, header-only. A cross build takes the build machine's
# copy of the headers, moved into the build tree so the cross compiler does not search the
# build machine's whole include directory (its C library's headers are not the target's).
if(CMAKE_CROSSCOMPILING)
  find_path(MJ_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT MJ_JSON_INCLUDE_DIR)
    message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
  endif()
  file(COPY ${MJ_JSON_INCLUDE_DIR}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json)
  add_library(mj_json INTERFACE)
  target_include_directories(mj_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/json)
else()
  find_package(nlohmann_json 3 REQUIRED)
  add_library(mj_json INTERFACE)
  target_link_libraries(mj_json INTERFACE nlohmann_json::nlohmann_json)
endif()
