# Cross-building the Windows console edition with Debian's mingw-w64 (the
# posix thread model, which has std::thread and std::mutex):
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64.cmake
# Only the cross toolchain's own headers and libraries are searched, so
# nothing of the build machine (terminfo, ALSA, GoogleTest) leaks in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingwTriple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingwTriple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwTriple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwTriple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingwTriple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config would answer for the build machine.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "No pkg-config in a cross build" FORCE)
# The tests run through Wine (scripts/wine-test.sh runs one, retrying a
# silent start failure).
find_program(BRAINTEASERS_WINE NAMES wine)
if(BRAINTEASERS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test.sh)
endif()
