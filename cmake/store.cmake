# The one way bytes get into the programs: mj_store (tools/store) turns the layout, the
# pictures and the icon into C++ sources and an .ico at build time, for every build. It reads
# the layout with the game's own ParseLayout, so the values built in, and which pictures are
# built in and which keyed, are what the game would make of the layout. The programs read no
# file at run time.
#
#   mj_store(LAYOUT <target> <layout.json>)
#       adds to <target> a source defining mj::LoadStoredLayout (shell/stored_layout.h),
#       which returns the layout's values; a layout the game refuses fails the build.
#   mj_store(PICTURES <library> [PNG] [LAYOUT <layout.json>] [EXTRA <picture>...])
#       makes <library>, holding shell/stored_pictures.h's table: every picture the layout
#       shows (found beside it), as the layout draws it, and the EXTRA ones as they are.
#       Without a layout it holds none: a build without its pictures. PNG stores them as PNG
#       files' bytes, for a window system that decodes them itself (the browser's).
#   mj_store(ICON <out.ico> <picture.png>)
#       makes the Windows icon <out.ico>.
#   mj_store(PNG_ICON <out.png> <picture.png> <size> [<#rrggbb>])
#       makes a <size> x <size> PNG of the icon, its pixels repeated a whole number of times;
#       with a colour, laid on that ground, opaque.
#   mj_store(KEY_CODES <out.json>)
#       writes the codes of the keys the rules look at, by name (game/form.h's vk).
#
# The tool runs on the build machine. A cross build makes it there too, by configuring
# tools/store as a project of its own with the build machine's compiler, so a Windows build
# needs no Wine to be built.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  include(ExternalProject)
  set(mj_store_host_dir ${CMAKE_BINARY_DIR}/host-tools)
  set(MJ_STORE ${mj_store_host_dir}/mj_store)
  ExternalProject_Add(mj_store_host
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/store
    BINARY_DIR ${mj_store_host_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    # Its own build decides whether anything changed; the tool is relinked only then.
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${MJ_STORE})
  set(MJ_STORE_DEPENDS mj_store_host ${MJ_STORE})
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/store ${CMAKE_BINARY_DIR}/tools/store)
  set(MJ_STORE $<TARGET_FILE:mj_store>)
  set(MJ_STORE_DEPENDS mj_store)
endif()

function(mj_store kind)
  if(kind STREQUAL "LAYOUT")
    list(GET ARGN 0 target)
    list(GET ARGN 1 input)
    get_filename_component(input ${input} ABSOLUTE)
    get_filename_component(name ${input} NAME)
    string(MAKE_C_IDENTIFIER ${name} name)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/stored_${name}.cpp)
    add_custom_command(OUTPUT ${output}
      COMMAND ${MJ_STORE} layout ${input} ${output}
      DEPENDS ${MJ_STORE_DEPENDS} ${input}
      COMMENT "Storing the layout ${name} in the program"
      VERBATIM)
    target_sources(${target} PRIVATE ${output})
  elseif(kind STREQUAL "PICTURES")
    cmake_parse_arguments(PARSE_ARGV 1 arg "PNG" "LAYOUT" "EXTRA")
    list(GET arg_UNPARSED_ARGUMENTS 0 library)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${library}.cpp)
    set(inputs "")
    if(arg_LAYOUT)
      get_filename_component(layout ${arg_LAYOUT} ABSOLUTE)
      list(APPEND inputs ${layout})
      foreach(extra IN LISTS arg_EXTRA)
        get_filename_component(extra ${extra} ABSOLUTE)
        list(APPEND inputs ${extra})
      endforeach()
    elseif(arg_EXTRA)
      message(FATAL_ERROR "mj_store(PICTURES ${library}): EXTRA pictures need a LAYOUT")
    endif()
    set(form "")
    if(arg_PNG)
      set(form --png)
    endif()
    # The pictures themselves are the tool's to find in the layout: it names them in the
    # depfile, so a changed picture stores them again.
    add_custom_command(OUTPUT ${output}
      COMMAND ${MJ_STORE} pictures ${form} ${output} ${output}.d ${inputs}
      DEPENDS ${MJ_STORE_DEPENDS} ${inputs}
      DEPFILE ${output}.d
      COMMENT "Storing the pictures as ready pixels (${library})"
      VERBATIM)
    add_library(${library} STATIC ${output})
    # The pixels are one long string literal each, longer than ISO C++ promises to support.
    target_compile_options(${library} PRIVATE -Wno-overlength-strings)
  elseif(kind STREQUAL "ICON")
    list(GET ARGN 0 output)
    list(GET ARGN 1 input)
    get_filename_component(input ${input} ABSOLUTE)
    add_custom_command(OUTPUT ${output}
      COMMAND ${MJ_STORE} icon ${input} ${output}
      DEPENDS ${MJ_STORE_DEPENDS} ${input}
      COMMENT "Packing the icon for Windows"
      VERBATIM)
  elseif(kind STREQUAL "PNG_ICON")
    list(GET ARGN 0 output)
    list(GET ARGN 1 input)
    list(GET ARGN 2 size)
    set(ground "")
    list(LENGTH ARGN given)
    if(given GREATER 3)
      list(GET ARGN 3 ground)
    endif()
    get_filename_component(input ${input} ABSOLUTE)
    add_custom_command(OUTPUT ${output}
      COMMAND ${MJ_STORE} png-icon ${input} ${size} ${output} ${ground}
      DEPENDS ${MJ_STORE_DEPENDS} ${input}
      COMMENT "Scaling the icon to ${size} pixels"
      VERBATIM)
  elseif(kind STREQUAL "KEY_CODES")
    list(GET ARGN 0 output)
    add_custom_command(OUTPUT ${output}
      COMMAND ${MJ_STORE} key-codes ${output}
      DEPENDS ${MJ_STORE_DEPENDS}
      COMMENT "Writing the keys' codes for the page"
      VERBATIM)
  else()
    message(FATAL_ERROR "mj_store: unknown kind ${kind}")
  endif()
endfunction()
