# docs/frames-page.png: the frames page of a demo run on a controller that keeps its red
# memory, as headless Chromium shows it in a window 1,280 pixels wide, from the clock's base
# picture on: each frame with its caption and command-log lines beside it.
#   cmake -DCHROMIUM=... -DDEMO=... -DWORK=... -DOUT=... -P frames_page_shot.cmake
include(${CMAKE_CURRENT_LIST_DIR}/chromium.cmake)

file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E env EPD_SIM_OUT=${WORK}/frames EPD_SIM_PARTIAL=keep
                        EPD_SIM_PREVIEW=0 ${DEMO}
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo failed (${status})")
endif()
epd_chromium(PROFILE ${WORK}/profile
             ARGS --window-size=1280,900 --hide-scrollbars --screenshot=${OUT}
                  file://${WORK}/frames/index.html)
message(STATUS "Wrote ${OUT}")
