# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows packages, a ZIP and an NSIS installer: each window program's icon, and beside
# the programs in bin/ the Qt DLLs and plug-ins and the MinGW runtime DLLs they load.
# windeployqt does not exist off Windows, so the files are named here; scripts/package-check
# --windows checks that every DLL the packaged files import is in the package or part of Windows.
# Included by packaging/CMakeLists.txt, which sets installed_programs and installed_windows.

if(NOT installed_programs)
  return()
endif()

# Each window program's .exe carries its icon (made from its SVG), which Windows shows for
# the file, its Start-menu entry and, under Qt's default name IDI_ICON1, its window. Without
# the tools (a Windows machine with Qt's installer) the programs build without icons.
find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)
if(installed_windows AND NOT (RSVG_CONVERT AND ICOTOOL))
  message(WARNING "rsvg-convert or icotool not found: the window programs get no icons")
endif()
foreach(program IN LISTS installed_windows)
  set_target_properties(${program} PROPERTIES WIN32_EXECUTABLE ON)
  if(NOT (RSVG_CONVERT AND ICOTOOL))
    continue()
  endif()
  set(svg ${CMAKE_CURRENT_SOURCE_DIR}/icons/${program}.svg)
  set(icon_dir ${CMAKE_CURRENT_BINARY_DIR}/icons/${program})
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/icons/${program}.ico)
  # Windows picks the size it needs; 256 is kept as PNG, as Windows expects.
  set(render)
  set(small_pngs)
  foreach(size 16 24 32 48 64 128 256)
    list(APPEND render COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_dir}/${size}.png ${svg})
    if(NOT size EQUAL 256)
      list(APPEND small_pngs ${icon_dir}/${size}.png)
    endif()
  endforeach()
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
    ${render}
    COMMAND ${ICOTOOL} -c -o ${ico} ${small_pngs} --raw=${icon_dir}/256.png
    DEPENDS ${svg}
    COMMENT "Windows icon for ${program}"
    VERBATIM)
  add_custom_target(${program}-icon DEPENDS ${ico})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/icons/${program}.rc)
  file(CONFIGURE OUTPUT ${rc} CONTENT "IDI_ICON1 ICON \"${ico}\"\n")
  target_sources(${program} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${program} PROPERTIES OBJECT_DEPENDS ${ico})
  add_dependencies(${program} ${program}-icon)
endforeach()

# Qt looks for its plug-ins in folders beside the .exe (platforms/, styles/), so this layout
# needs no qt.conf. Image formats are not needed: the programs read no image files.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets SerialPort)
foreach(module Core Gui Widgets SerialPort)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QOffscreenIntegrationPlugin>
        DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)

# The MinGW runtime the programs and Qt share: the compiler knows where its own DLLs are
# (Debian's MinGW-w64), or they sit beside it (MinGW on Windows).
get_filename_component(compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
set(runtime_dlls)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    set(path ${compiler_dir}/${dll})
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "The MinGW runtime DLL ${dll} was found neither by ${CMAKE_CXX_COMPILER} nor in ${compiler_dir}")
  endif()
  list(APPEND runtime_dlls ${path})
endforeach()
install(FILES ${runtime_dlls} DESTINATION ${CMAKE_INSTALL_BINDIR})

# CPack strips the programs; the DLLs carry their debugging symbols (libstdc++ alone 22 MB),
# so they are stripped too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    file(GLOB_RECURSE dlls \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/*.dll\")
    foreach(dll IN LISTS dlls)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# What the packages hold of others' work, with its licences (THIRD-PARTY-NOTICES.txt says which
# is which), beside our own licence, in share/doc/plant-watering-tools.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${doc_dir} RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSES/GPL-3.0-or-later.txt ${PROJECT_SOURCE_DIR}/LICENSES/MIT.txt
        DESTINATION ${doc_dir}/LICENSES)
install(FILES licenses/LGPL-3.0-only.txt licenses/GCC-exception-3.1.txt DESTINATION ${doc_dir}/third-party)
# Every copyright holder and licence of the sources the DLLs come from, as Debian states them: on
# Debian, from the packages of the same sources (Qt's Linux libraries, the cross compiler's runtime).
foreach(source_and_package qt6-base:libqt6core6 qt6-serialport:libqt6serialport6
                           gcc-mingw-w64:gcc-mingw-w64-base mingw-w64:mingw-w64-x86-64-dev)
  string(REPLACE ":" ";" source_and_package ${source_and_package})
  list(GET source_and_package 0 source)
  list(GET source_and_package 1 debian_package)
  set(statement /usr/share/doc/${debian_package}/copyright)
  if(EXISTS ${statement})
    install(FILES ${statement} DESTINATION ${doc_dir}/third-party RENAME ${source}.copyright.txt)
  else()
    message(WARNING "${statement} not found: the packages lack third-party/${source}.copyright.txt")
  endif()
endforeach()

# Qt: LGPL-3 asks for the means to rebuild it. scripts/windows-qt puts the recipe the team's Qt was
# built with (build.sh, its patch and README.md) into the Qt prefix; it is shipped, and the notice
# says where the sources it builds are published.
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(qt_version ${Qt6Core_VERSION})
if(EXISTS ${qt_prefix}/recipe/build.sh)
  install(DIRECTORY ${qt_prefix}/recipe/ DESTINATION ${doc_dir}/qt-build)
  set(qt_recipe_list "  qt-build\\                          how this Qt was built: build.sh,
                                     README.md and its patch in sources\\")
  set(qt_source "the Qt ${qt_version} sources as published by the Qt Project
  (qtserialport: https://download.qt.io/archive/qt/) and by
  Debian (qtbase: the qt6-base source package,
  https://packages.debian.org/source/qt6-base), built with the recipe
  shipped beside them: qt-build\\build.sh, which applies the one change in
  qt-build\\sources\\qtbase-windows-plugin-without-opengl.patch;
  qt-build\\README.md tells how it was built.")
else()
  message(WARNING "${qt_prefix}/recipe/build.sh not found: the packages do not say how Qt was built")
  set(qt_recipe_list "")
  set(qt_source "the Qt ${qt_version} sources as published by the Qt Project
  (https://download.qt.io/archive/qt/), which Qt's installer also offers.")
endif()
# Debian's MinGW-w64 compiler calls itself 12.0.0; the runtime's package knows the release.
string(REGEX MATCH "^[0-9]+" gcc_version ${CMAKE_CXX_COMPILER_VERSION})
execute_process(COMMAND dpkg-query -W -f=\${Version} gcc-mingw-w64-x86-64-posix-runtime
                OUTPUT_VARIABLE runtime_package_version ERROR_QUIET)
if(runtime_package_version MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+)-")
  set(gcc_version ${CMAKE_MATCH_1})
endif()
find_file(mingw_version_header _mingw_mac.h NO_CACHE)
set(mingw_version "")
if(mingw_version_header)
  file(STRINGS ${mingw_version_header} mingw_version REGEX "^#define __MINGW64_VERSION_(MAJOR|MINOR|BUGFIX)")
  string(REGEX REPLACE "[^;]*MAJOR[\t ]+([0-9]+);[^;]*MINOR[\t ]+([0-9]+);[^;]*BUGFIX[\t ]+([0-9]+)" "\\1.\\2.\\3"
         mingw_version "${mingw_version}")
endif()
configure_file(THIRD-PARTY-NOTICES.txt.in ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt DESTINATION ${doc_dir})

# The installer shows our licence on a page of its own, which asks for no agreement: the GPL
# is not a contract to accept.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/installer-licence.txt COPYONLY)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/installer-licence.txt)
set(CPACK_NSIS_DEFINES "!define MUI_LICENSEPAGE_BUTTON \\\"$(^NextBtn)\\\"
  !define MUI_LICENSEPAGE_TEXT_BOTTOM \\\"You need not accept this licence to use the programs: it gives you rights to copy, change and pass them on.\\\"")

# Start-menu entries carry the names of the programs' Linux menu entries. They start the
# programs in the user's Documents folder, not in the install folder, where a standard user
# may not write: a shortcut's working folder is $OUTDIR when it is made, and a literal
# %USERPROFILE% there is expanded by Windows for whoever starts it (docs/windows.md). So the
# shortcuts are made here rather than by CPACK_PACKAGE_EXECUTABLES, which would take $INSTDIR.
# (Written through CPack's configuration file, which is read again: quotes and backslashes twice escaped.)
set(start_menu_shortcuts "  StrCpy $OUTDIR \\\"%USERPROFILE%\\\\Documents\\\"\n")
set(start_menu_deletions)
foreach(program IN LISTS installed_windows)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/${program}.desktop name REGEX "^Name=")
  string(REPLACE "Name=" "" name "${name}")
  string(APPEND start_menu_shortcuts
    "  CreateShortCut \\\"$SMPROGRAMS\\\\$STARTMENU_FOLDER\\\\${name}.lnk\\\" \\\"$INSTDIR\\\\bin\\\\${program}.exe\\\"\n")
  string(APPEND start_menu_deletions "  Delete \\\"$SMPROGRAMS\\\\$MUI_TEMP\\\\${name}.lnk\\\"\n")
endforeach()
string(APPEND start_menu_shortcuts "  SetOutPath \\\"$INSTDIR\\\"\n")
set(CPACK_NSIS_CREATE_ICONS_EXTRA "${start_menu_shortcuts}")
set(CPACK_NSIS_DELETE_ICONS_EXTRA "${start_menu_deletions}")

set(CPACK_GENERATOR ZIP NSIS)
# The library's headers (component ardfunc) are for developers on Linux, not in these packages.
set(CPACK_MONOLITHIC_INSTALL ON)
# A 64-bit installer for the 64-bit programs: makensis makes 32-bit ones unless told, and
# Debian's wine64 alone cannot run those. CPack splits its command line at spaces unless
# escaped. NSIS's own Windows build may lack the 64-bit stubs: there the installer stays 32-bit.
if(NOT CMAKE_HOST_WIN32)
  set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS [[-XTarget\\ amd64-unicode]])
endif()
set(CPACK_PACKAGE_VENDOR "Plant watering tools")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Plant watering tools")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Plant watering tools")
set(CPACK_NSIS_DISPLAY_NAME "Plant watering tools")
set(CPACK_NSIS_PACKAGE_NAME "Plant watering tools")
if(TARGET slave-config)
  set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\slave-config.exe")
endif()
# The uninstaller removes the installer's own registry key, and its vendor key once empty.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "
  DeleteRegKey SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\\\"
  DeleteRegKey /ifempty SHCTX \\\"Software\\\\${CPACK_PACKAGE_VENDOR}\\\"")
