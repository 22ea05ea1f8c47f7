# The protections a distribution builds its programs with, for every build of ours that runs
# outside a sanitizer: fortified library calls (level 3 where the compiler sizes objects at run
# time), a stack protector, stack clash and control-flow protection, and a position-independent
# program whose relocations are read-only and bound at start-up. The files that viewer and
# render read come from anyone. Windows and the browser have their own protections.
if(NOT HARDENING OR ENABLE_SANITIZERS OR BUILD_FUZZERS OR WIN32 OR EMSCRIPTEN)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  set(fortifyLevel 3)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 10)
  set(fortifyLevel 3)
else()
  set(fortifyLevel 2)
endif()
# Fortifying needs the optimiser; a level the build's own flags already name is replaced.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortifyLevel}>"
                    -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
