# Python, for the module epaper213 (python/) and for the benchmarks that time Pillow in an
# interpreter they embed. The interpreter is Debian's own, /usr/bin/python3, for which
# python3-dev, pybind11-dev and python3-pil are made; another is named with
# -DPython_EXECUTABLE=PATH. What is missing is said in one line, and what needs it is left
# out:
#   epd_python_missing        the interpreter, pybind11 or Pillow; empty when all are found
#   epd_python_embed_missing  the same, or the headers and library to embed the interpreter
#   epd_python_left_out       why the module is not built; empty when it is
#
# Included before the libraries are made: the module is a shared object, so the archives it
# links are compiled as position-independent code when it is built. Without semantic
# interposition that code calls and inlines within a library as a program's code does.
option(EPD_PYTHON "Build the Python module epaper213 where its needs are found" ${epd_top})

if(NOT DEFINED Python_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python interpreter")
endif()
find_package(Python 3.8 QUIET COMPONENTS Interpreter
             OPTIONAL_COMPONENTS Development.Module Development.Embed)
set(epd_python_missing "")
if(NOT Python_Interpreter_FOUND)
  set(epd_python_missing "no Python interpreter found (Debian: python3)")
else()
  set(PYBIND11_FINDPYTHON ON)
  find_package(pybind11 2.6 CONFIG QUIET)
  execute_process(COMMAND ${Python_EXECUTABLE} -c "import PIL.ImageDraw"
                  RESULT_VARIABLE epd_no_pillow OUTPUT_QUIET ERROR_QUIET)
  if(NOT pybind11_FOUND)
    list(APPEND epd_python_missing "pybind11 not found (Debian: pybind11-dev)")
  endif()
  if(epd_no_pillow)
    list(APPEND epd_python_missing "${Python_EXECUTABLE} has no Pillow (Debian: python3-pil)")
  endif()
  list(JOIN epd_python_missing " and " epd_python_missing)
endif()
set(epd_python_headers_missing "Python ${Python_VERSION}'s headers not found (Debian: python3-dev)")

set(epd_python_embed_missing "${epd_python_missing}")
if(NOT epd_python_embed_missing AND NOT Python_Development.Embed_FOUND)
  set(epd_python_embed_missing "${epd_python_headers_missing}")
endif()

if(NOT EPD_PYTHON)
  set(epd_python_left_out "EPD_PYTHON is OFF")
elseif(NOT EPD_BUILD_TOOLS)
  set(epd_python_left_out "it runs epd-show's and epd-image's work, and EPD_BUILD_TOOLS is OFF")
elseif(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(epd_python_left_out "it drives the panel through the Linux backend, and this is not Linux")
elseif(epd_python_missing)
  set(epd_python_left_out "${epd_python_missing}")
elseif(NOT Python_Development.Module_FOUND)
  set(epd_python_left_out "${epd_python_headers_missing}")
else()
  set(epd_python_left_out "")
endif()

if(epd_python_left_out)
  message(STATUS "Python module left out: ${epd_python_left_out}")
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options("$<$<OR:$<COMPILE_LANG_AND_ID:C,GNU>,$<COMPILE_LANG_AND_ID:CXX,GNU>>:-fno-semantic-interposition>")
endif()
