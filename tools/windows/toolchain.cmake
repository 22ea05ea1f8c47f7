# Cross build for 64-bit Windows with Debian's mingw-w64 (POSIX threads variant).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw}-windres)

# The libraries built from Debian's source packages (tools/windows/build-libraries.sh)
# sit beside mingw's own; nothing is looked for on the build machine.
get_filename_component(windowsLibraries "${CMAKE_CURRENT_LIST_DIR}/../../build/windows-libs/prefix"
                       ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw} ${windowsLibraries})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
