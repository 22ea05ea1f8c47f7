# The Windows programs: window programs for the generator and the viewer (no console of
# their own; they use the one they were started from), a console program for render. All
# three sit at the top of the build folder, and a zip holds them with the README and the
# licences.
set_target_properties(generator viewer PROPERTIES WIN32_EXECUTABLE ON)
set_target_properties(generator viewer render PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                         ${CMAKE_BINARY_DIR})

# Each program carries its manifest (tools/windows/programs.manifest: run as the user, made
# for Windows 7 to 11, and names past 260 characters where the system allows them), the icon,
# and its version; each is called by its installed name.
enable_language(RC)
set(generatorDescription "Kaleidoscope Patterns: symmetric fractal patterns")
set(viewerDescription "Kaleidoscope Patterns: the picture viewer")
set(renderDescription "Kaleidoscope Patterns: patterns drawn into files")
foreach(program generator viewer render)
  set(PROGRAM_COMMAND ${COMMAND_PREFIX}${program})
  set(PROGRAM_DESCRIPTION ${${program}Description})
  configure_file(${CMAKE_SOURCE_DIR}/tools/windows/programs.rc.in
                 ${CMAKE_BINARY_DIR}/generated/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/generated/${program}.rc)
  set_property(SOURCE ${CMAKE_BINARY_DIR}/generated/${program}.rc TARGET_DIRECTORY ${program}
               APPEND PROPERTY OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/tools/windows/programs.manifest
               ${CMAKE_SOURCE_DIR}/data/icons/generator.ico)
  set_target_properties(${program} PROPERTIES OUTPUT_NAME ${PROGRAM_COMMAND})
endforeach()

set(zipFolder ${CMAKE_BINARY_DIR}/zip/kaleidoscope)
set(zipFile ${CMAKE_BINARY_DIR}/kaleidoscope-windows-x64.zip)
# The font's licence, and those of the libraries and runtimes linked in (gathered by
# build-libraries.sh).
file(GLOB licences ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/licences/Terminus-Font-OFL-1.1.txt
     ${CMAKE_SOURCE_DIR}/build/windows-libs/prefix/licences/*.txt)
add_custom_command(
  OUTPUT ${zipFile}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zipFolder}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zipFolder}/licences
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:generator> $<TARGET_FILE:viewer>
          $<TARGET_FILE:render> ${CMAKE_SOURCE_DIR}/README.md ${zipFolder}
  COMMAND ${CMAKE_COMMAND} -E copy ${licences} ${zipFolder}/licences/
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip ${CMAKE_COMMAND} -E tar cf ${zipFile}
          --format=zip kaleidoscope
  DEPENDS generator viewer render ${licences} ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Packing ${zipFile}")
add_custom_target(windows_zip ALL DEPENDS ${zipFile})

# The installer (wixl, from Debian's msitools): the same programs, README and licences, with
# the icon, gathered in one folder that the installer's description names them in.
find_program(WIXL wixl REQUIRED)
set(LICENCE_FILES "")
set(licenceNumber 0)
foreach(licence IN LISTS licences)
  math(EXPR licenceNumber "${licenceNumber} + 1")
  get_filename_component(licenceName ${licence} NAME)
  string(APPEND LICENCE_FILES "              <File Id=\"Licence${licenceNumber}\" "
                              "Name=\"${licenceName}\" Source=\"licences/${licenceName}\" />\n")
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/tools/windows/installer.wxs.in
               ${CMAKE_BINARY_DIR}/generated/installer.wxs @ONLY)
set(msiFolder ${CMAKE_BINARY_DIR}/msi)
set(msiFile ${CMAKE_BINARY_DIR}/kaleidoscope-${PROJECT_VERSION}-x64.msi)
add_custom_command(
  OUTPUT ${msiFile}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${msiFolder}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${msiFolder}/licences
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:generator> $<TARGET_FILE:viewer>
          $<TARGET_FILE:render> ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_SOURCE_DIR}/data/icons/generator.ico ${msiFolder}
  COMMAND ${CMAKE_COMMAND} -E copy ${licences} ${msiFolder}/licences/
  COMMAND ${CMAKE_COMMAND} -E chdir ${msiFolder} ${WIXL} --arch x64 -o ${msiFile}
          ${CMAKE_BINARY_DIR}/generated/installer.wxs
  DEPENDS generator viewer render ${licences} ${CMAKE_SOURCE_DIR}/README.md
          ${CMAKE_BINARY_DIR}/generated/installer.wxs ${CMAKE_SOURCE_DIR}/data/icons/generator.ico
  COMMENT "Making ${msiFile}")
add_custom_target(windows_installer ALL DEPENDS ${msiFile})

# The programs stand alone: every DLL they import comes with Windows.
add_test(NAME windows_imports
         COMMAND bash ${CMAKE_SOURCE_DIR}/tools/windows/check-imports.sh $<TARGET_FILE:generator>
                 $<TARGET_FILE:viewer> $<TARGET_FILE:render>)

# Long names on real Windows need the manifest's word in each program.
add_test(NAME windows_manifest
         COMMAND bash -c "for program; do grep -q '<longPathAware[^>]*>true</longPathAware>' \"$program\" || { echo \"$program: no longPathAware\"; exit 1; }; done"
                 check $<TARGET_FILE:generator> $<TARGET_FILE:viewer> $<TARGET_FILE:render>)
