# Checks which folder of src/ includes which: cmake -DSOURCE_DIR=src -P
# check_layers.cmake. Fails, naming each offending line, when a file
# includes a header of a layer it may not see, or a system header that
# only a platform's folder may use. The layers and why are in
# docs/architecture.md.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<src> -P check_layers.cmake")
endif()

# The folders each layer may include from, besides its own.
set(allowed_console "")
set(allowed_tricks "console")
set(allowed_terminal "console")
set(allowed_app "console;tricks")
set(allowed_platform_posix "console;terminal")
set(allowed_platform_web "console;terminal")
set(allowed_platform_windows "console;terminal")
# The entry points wire one platform to the program: theirs and app.
set(entry_main_terminal "app;console;platform/posix")
set(entry_main_page "app;console;platform/web")
set(entry_main_windows "app;console;platform/windows")

# System headers that only a platform's folder includes. Not getopt.h:
# getopt_long is in every C library the program is built with (glibc,
# mingw-w64's and Emscripten's).
set(systemHeaders
  "unistd\\.h" "fcntl\\.h" "signal\\.h" "termios\\.h" "poll\\.h" "dlfcn\\.h"
  "sys/.*" "curses\\.h" "term\\.h" "alsa/.*" "windows\\.h" "mmsystem\\.h" "io\\.h"
  "emscripten.*")
list(JOIN systemHeaders "|" systemPattern)

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
set(faults "")
foreach(file IN LISTS files)
  get_filename_component(folder ${file} DIRECTORY)
  get_filename_component(stem ${file} NAME_WE)
  string(REPLACE "/" "_" layer "${folder}")
  if(DEFINED entry_${stem} AND folder STREQUAL "app")
    set(mayInclude ${entry_${stem}})
    set(isPlatform TRUE)
  elseif(DEFINED allowed_${layer})
    set(mayInclude ${allowed_${layer}} ${folder})
    string(REGEX MATCH "^platform/" isPlatform "${folder}")
  else()
    string(APPEND faults "\n  ${file}: a folder that no layer names")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)/[^/\"]+\"")
      if(NOT CMAKE_MATCH_1 IN_LIST mayInclude)
        string(APPEND faults "\n  ${file}: ${line}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(${systemPattern})>" AND NOT isPlatform)
      string(APPEND faults "\n  ${file}: ${line} (a system header outside src/platform)")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the layers:${faults}")
endif()
