# Link-time optimisation for optimised builds. Every byte the driver sends crosses from the
# driver into the board calls and the emulated panel, and inlining across those units cuts
# the host's cost per byte by about a quarter (bench/epd, bench/sim).
#
# The archives this project builds are also what it installs and what a parent project links
# through add_subdirectory, perhaps with another compiler. An archive of LTO objects alone
# links only with the compiler that made it ("plugin needed to handle lto object"), so LTO is
# used only where the compiler can put ordinary machine code beside its LTO objects (GCC's fat
# objects): the project's own programs are linked with LTO, and any other program links the
# machine code. The fat objects cost a third more build time and nothing at run time.
# Compilers without fat objects build without LTO.
include(CheckIPOSupported)
check_ipo_supported(RESULT epd_ipo_supported LANGUAGES C CXX)
if(epd_ipo_supported AND CMAKE_C_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options("$<$<CONFIG:Release>:-flto=auto;-ffat-lto-objects>")
  add_link_options("$<$<CONFIG:Release>:-flto=auto>")
elseif(CMAKE_BUILD_TYPE STREQUAL "Release")
  message(STATUS "Release build without link-time optimisation: ${CMAKE_CXX_COMPILER_ID} "
                 "${CMAKE_CXX_COMPILER_VERSION} makes no objects that other compilers can link")
endif()

# With fat objects, optimised machine code is made when each source compiles, not only at the
# final link, and there g++ 12 misreads the standard library's string concatenation: it warns
# of copies of more than 2^63 bytes, overlapping or oversized, that no run can make. Those two
# diagnostics are off for g++ 12 in optimised builds; every other warning stays.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(epd_optimised_cxx "$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>")
  add_compile_options("$<${epd_optimised_cxx}:-Wno-restrict;-Wno-stringop-overflow>")
endif()
