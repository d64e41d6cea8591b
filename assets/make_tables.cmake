# cmake -DTOOL=<epd-image> -DASSETS=<assets dir> -DOUT=<dir> -P make_tables.cmake
# Converts every picture of pictures.cmake into its table file under OUT.
include(${CMAKE_CURRENT_LIST_DIR}/pictures.cmake)

foreach(conversion IN LISTS EPD_PICTURE_CONVERSIONS)
  string(REPLACE "|" ";" fields "${conversion}")
  list(GET fields 0 source)
  list(GET fields 1 table)
  list(GET fields 2 options)
  string(REPLACE "," ";" options "${options}")
  execute_process(
    COMMAND ${TOOL} ${ASSETS}/${source} ${options} --include ${EPD_PICTURES_HEADER}
            -o ${OUT}/${table}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "epd-image failed on ${source}")
  endif()
endforeach()
