# cmake -DTOOL=<epd-image> -DCC=<C compiler> -DCXX=<C++ compiler> -DWORK=<scratch dir>
#       -DPICTURE=<PNG> -P c_compile.cmake
# The converter's C output as both languages take it: the source and its header compile as
# C99 with every warning an error, the same source compiles as C++, and a C++ program that
# includes the header links the tables that C compiled.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}\n${out}")
  endif()
endfunction()

run(${TOOL} ${PICTURE} -o photo.c --header photo.h --name-black photo_black --name-red photo_red)
run(${CC} -std=c99 -Wall -Wextra -pedantic -Werror -c photo.c -o photo.o)
run(${CXX} -x c++ -Wall -Wextra -Werror -c photo.c -o photo_as_cpp.o)

file(WRITE ${WORK}/use.cpp [=[
#include "photo.h"

int main() {
  // Every row's six padding bits are white.
  return photo_black[15] & photo_red[15] & 0x3F ? 0 : 1;
}
]=])
run(${CXX} -Wall -Wextra -Werror use.cpp photo.o -o use)
run(${WORK}/use)
message(STATUS "C output compiles as C99 and as C++, and links from C++")
