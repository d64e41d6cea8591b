# The frames page of a demo run on a controller that keeps its red memory (so that partial
# frames leave ghosts), as headless Chromium lays it out in a window 1,280 pixels wide: every
# frame with its caption and its log lines beside it, nothing wider than the window, an index
# that reaches every frame, and a switch that shows every ghost overlay.
#   cmake -DCHROMIUM=... -DDEMO=... -DWORK=... -P layout.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/chromium.cmake)
if(NOT CHROMIUM)
  message(FATAL_ERROR "skipped: Chromium not found (Debian: chromium)")
endif()

file(REMOVE_RECURSE ${WORK})
set(frames ${WORK}/frames)
execute_process(COMMAND ${CMAKE_COMMAND} -E env EPD_SIM_OUT=${frames} EPD_SIM_PARTIAL=keep
                        EPD_SIM_PREVIEW=0 ${DEMO}
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the demo failed (${status})")
endif()

# The page as it is, with a script that measures it once it has loaded and writes what it
# found into the body's data-layout attribute.
file(READ ${frames}/index.html page)
file(READ ${CMAKE_CURRENT_LIST_DIR}/measure.js measure)
string(REPLACE "</body>" "<script>${measure}</script>\n</body>" page "${page}")
file(WRITE ${frames}/measured.html "${page}")

epd_chromium(OUTPUT_VARIABLE dom PROFILE ${WORK}/profile
             ARGS --window-size=1280,1000 --virtual-time-budget=5000 --dump-dom
                  file://${frames}/measured.html)
string(REGEX MATCH "data-layout=\"([^\"]*)\"" found "${dom}")
if(NOT found)
  message(FATAL_ERROR "the page was not measured:\n${dom}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL "ok: 18 frames, 10 with ghosts")
  message(FATAL_ERROR "at 1,280 pixels: ${CMAKE_MATCH_1}")
endif()
message(STATUS "at 1,280 pixels: ${CMAKE_MATCH_1}")
