# The public headers: what a program of its own includes, by the name "epaper213/" and the
# header's path in this tree, as in #include "epaper213/epd/2in13_epd.h". The package
# installs them under include/epaper213/ by those names, so that only include/ goes on a
# program's include path and no generic name (board/board.h, panel/facts.h) reaches it.
#
# In the build tree, include/epaper213/ holds one forwarding header for each, so that the
# examples and the public headers themselves include them by the installed names; the
# project's own sources include them by their paths in the tree.
set(EPD_INCLUDE_DIR ${PROJECT_BINARY_DIR}/include)

# epd_public_headers(TARGET HEADER...): headers of the current folder that programs include
# with TARGET; TARGET's users find them by their installed names.
function(epd_public_headers target)
  foreach(header IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               OUTPUT_VARIABLE source)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
    file(CONFIGURE OUTPUT ${EPD_INCLUDE_DIR}/epaper213/${name}
         CONTENT "/* Made by the build: \"epaper213/${name}\" is ${source}. */\n#include \"${source}\"\n")
    set_property(GLOBAL APPEND PROPERTY EPD_PUBLIC_HEADERS ${name})
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${EPD_INCLUDE_DIR}>)
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${EPD_INCLUDE_DIR}>)
  endif()
endfunction()
