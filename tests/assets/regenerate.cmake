# cmake -DTOOL=<epd-image> -DSOURCE_DIR=<project> -DWORK=<scratch dir> -P regenerate.cmake
# Remakes every table from assets/ and fails unless each matches demo/pictures/ byte for byte.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ASSETS ${SOURCE_DIR}/assets)
set(OUT ${WORK})
include(${SOURCE_DIR}/assets/make_tables.cmake)

set(stale "")
foreach(conversion IN LISTS EPD_PICTURE_CONVERSIONS)
  string(REPLACE "|" ";" fields "${conversion}")
  list(GET fields 0 source)
  list(GET fields 1 table)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${table} ${SOURCE_DIR}/demo/pictures/${table}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    list(APPEND stale "demo/pictures/${table} (from assets/${source})")
  endif()
endforeach()
if(stale)
  list(JOIN stale ", " stale)
  message(FATAL_ERROR "tables differ from what epd-image makes of their PNGs: ${stale}; "
                      "remake them with the remake-pictures target")
endif()
message(STATUS "every table matches its PNG")
