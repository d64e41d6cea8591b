# Headless Chromium for the frames page's pictures and its layout test. Include it to find the
# browser (EPD_CHROMIUM, empty when there is none); run it in script mode with
# epd_chromium(OUTPUT_VARIABLE out ARGS ...), which starts it on a new empty profile, with
# nothing it would fetch by itself, and without its sandbox only where it cannot have one
# (as root).
if(NOT CMAKE_SCRIPT_MODE_FILE)
  find_program(EPD_CHROMIUM NAMES chromium chromium-browser google-chrome
               DOC "Chromium, for the frames page's picture and layout test")
  return()
endif()

function(epd_chromium)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUTPUT_VARIABLE;PROFILE" "ARGS")
  file(REMOVE_RECURSE ${arg_PROFILE})
  file(MAKE_DIRECTORY ${arg_PROFILE})
  set(flags --headless --disable-gpu --disable-quic --no-first-run
            --disable-background-networking --disable-component-update --disable-sync
            --user-data-dir=${arg_PROFILE})
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    list(APPEND flags --no-sandbox)
  endif()
  execute_process(COMMAND ${CHROMIUM} ${flags} ${arg_ARGS}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
                  TIMEOUT 120)
  file(REMOVE_RECURSE ${arg_PROFILE})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "chromium failed (${status}):\n${err}")
  endif()
  if(arg_OUTPUT_VARIABLE)
    set(${arg_OUTPUT_VARIABLE} "${out}" PARENT_SCOPE)
  endif()
endfunction()
