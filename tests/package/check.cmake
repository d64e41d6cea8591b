# cmake -DHOW=installed|pkg-config|examples|subdirectory -DSOURCE_DIR=<project> -DWORK=<scratch dir>
#       [-DINSTALL_FROM=<build dir>] [-DPREFIX=<installed package>] [-DCC=<C compiler>]
#       [-DCXX=<C++ compiler>] [-DFLAGS=<compile and link flags>] [-DGENERATOR=<generator>]
#       [-DIMAGE_TOOL=<epd-image>] -P check.cmake
#
# Builds the README's example as a program of its own would: against the package installed
# under PREFIX with find_package (installed) or pkg-config, as examples/ built on its own
# against it (examples), or with the project's source tree through add_subdirectory, which
# must build the libraries alone. Then runs it on the emulated panel and compares its frame
# with the picture the example must show. With INSTALL_FROM, the package is first installed from
# that build tree into WORK/prefix. FLAGS go to every compile and link (a sanitizer build's
# package needs its flags in the programs that link it). Without pkg-config, the
# pkg-config check fails with a message that starts "skipped:".
set(hello ${SOURCE_DIR}/examples/hello/hello.c)
set(expected ${SOURCE_DIR}/tests/examples/expected/hello.png)
if(NOT CC)
  set(CC cc)
endif()
if(NOT CXX)
  set(CXX c++)
endif()
if(NOT IMAGE_TOOL AND NOT INSTALL_FROM)
  set(IMAGE_TOOL ${PREFIX}/bin/epd-image)
endif()
if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/frames)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${HOW}: ${command}\n${out}")
  endif()
endfunction()

# A CMake project in `source_dir`, configured and built in WORK/build.
function(configure_and_build source_dir)
  run(${CMAKE_COMMAND} -S ${source_dir} -B ${WORK}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_C_COMPILER=${CC} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_C_FLAGS=${FLAGS}"
      "-DCMAKE_CXX_FLAGS=${FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${FLAGS}"
      -DCMAKE_PREFIX_PATH=${PREFIX} -DEPAPER213_SOURCE_DIR=${SOURCE_DIR})
  run(${CMAKE_COMMAND} --build ${WORK}/build)
endfunction()

# The project beside the example, as a user lays them out, configured and built.
function(build_with_cmake project_dir)
  file(COPY ${project_dir}/CMakeLists.txt ${hello} DESTINATION ${WORK}/src)
  configure_and_build(${WORK}/src)
  set(program ${WORK}/build/hello PARENT_SCOPE)
endfunction()

# The programs of the project's own (the demo, the tools, the examples, the tests), any of
# which a build through add_subdirectory must leave unbuilt.
function(check_libraries_alone build_dir)
  file(GLOB_RECURSE built LIST_DIRECTORIES false ${build_dir}/*)
  list(FILTER built INCLUDE REGEX "/(epd-[a-z-]+|fontgen|hello|clock|show_png|[a-z_]+_test)$")
  if(built)
    list(JOIN built "\n  " built)
    message(FATAL_ERROR "${HOW}: the project's own programs were built too:\n  ${built}")
  endif()
endfunction()

if(INSTALL_FROM)
  set(PREFIX ${WORK}/prefix)
  run(${CMAKE_COMMAND} --install ${INSTALL_FROM} --prefix ${PREFIX})
  if(NOT IMAGE_TOOL)
    set(IMAGE_TOOL ${PREFIX}/bin/epd-image)
  endif()
endif()

if(HOW STREQUAL "installed")
  # The README shows this project as it is.
  file(READ ${SOURCE_DIR}/README.md readme)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/consumer/CMakeLists.txt consumer)
  string(FIND "${readme}" "```cmake\n${consumer}```\n" shown)
  if(shown EQUAL -1)
    message(FATAL_ERROR "README.md does not show tests/package/consumer/CMakeLists.txt as it is")
  endif()
  build_with_cmake(${CMAKE_CURRENT_LIST_DIR}/consumer)
elseif(HOW STREQUAL "subdirectory")
  build_with_cmake(${CMAKE_CURRENT_LIST_DIR}/subproject)
  check_libraries_alone(${WORK}/build/epaper213)
elseif(HOW STREQUAL "examples")
  configure_and_build(${SOURCE_DIR}/examples)
  set(program ${WORK}/build/hello/hello)
elseif(HOW STREQUAL "pkg-config")
  find_program(pkg_config pkg-config)
  if(NOT pkg_config)
    message(FATAL_ERROR "skipped: pkg-config is not installed (Debian: pkgconf)")
  endif()
  set(ENV{PKG_CONFIG_PATH} ${PREFIX}/lib/pkgconfig)
  execute_process(COMMAND ${pkg_config} --cflags --libs epaper213 RESULT_VARIABLE status
                  OUTPUT_VARIABLE pkg_flags ERROR_VARIABLE pkg_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config: ${pkg_flags}")
  endif()
  separate_arguments(pkg_flags UNIX_COMMAND "${pkg_flags}")
  separate_arguments(flags UNIX_COMMAND "${FLAGS}")
  set(program ${WORK}/hello)
  run(${CC} ${flags} ${hello} -o ${program} ${pkg_flags})
else()
  message(FATAL_ERROR "HOW is installed, pkg-config, examples or subdirectory, not '${HOW}'")
endif()

# The frame, and the picture it must be, as the panel's planes: the same bytes or not.
execute_process(COMMAND ${CMAKE_COMMAND} -E env EPD_SIM_OUT=${WORK}/frames ${program}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0 OR NOT EXISTS ${WORK}/frames/001-full.png)
  message(FATAL_ERROR "${HOW}: the example ended with ${status} and no frame 001-full.png\n${out}")
endif()
run(${IMAGE_TOOL} ${WORK}/frames/001-full.png --format raw -o ${WORK}/shown.bin)
run(${IMAGE_TOOL} ${expected} --format raw -o ${WORK}/expected.bin)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/shown.bin ${WORK}/expected.bin
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${HOW}: the example's frame is not tests/examples/expected/hello.png: "
                      "see ${WORK}/frames/001-full.png")
endif()
message(STATUS "${HOW} (${CC}, ${CXX}): the example shows its page")
