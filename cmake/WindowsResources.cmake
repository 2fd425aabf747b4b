# Windows programs' resources: version information from the project's version, the Orbitrove
# icon and the manifest (packaging/windows/orbitrove.rc.in, orbitrove.manifest).
#
#   orbitrove_windows_resources(<target> "<description>" [<manifest template>])
enable_language(RC)

function(orbitrove_windows_resources target description)
  set(manifest_template ${CMAKE_SOURCE_DIR}/packaging/windows/orbitrove.manifest)
  if(ARGC GREATER 2)
    set(manifest_template ${ARGV2})
  endif()
  set(ORBITROVE_PROGRAM ${target})
  set(ORBITROVE_DESCRIPTION "${description}")
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR})
  foreach(part PROJECT_VERSION_PATCH PROJECT_VERSION_TWEAK)
    if("${${part}}" STREQUAL "")
      list(APPEND parts 0)
    else()
      list(APPEND parts ${${part}})
    endif()
  endforeach()
  list(JOIN parts "," ORBITROVE_VERSION_COMMAS)
  list(JOIN parts "." ORBITROVE_FILE_VERSION)
  set(ORBITROVE_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/orbitrove.ico)
  set(ORBITROVE_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${manifest_template} ${ORBITROVE_MANIFEST} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/orbitrove.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${ORBITROVE_ICON};${ORBITROVE_MANIFEST}")
endfunction()

# orbitrove-update.exe for a console, and orbitrove-updatew.exe, the same program in the GUI
# subsystem, which the scheduled task starts so that no console window opens.
function(orbitrove_windows_programs)
  orbitrove_windows_resources(orbitrove-update "Orbitrove catalogue updater")
  add_executable(orbitrove-updatew src/update/cli/main.cpp)
  target_link_libraries(orbitrove-updatew PRIVATE orbitrove_update)
  target_link_options(orbitrove-updatew PRIVATE -mwindows)
  orbitrove_windows_resources(orbitrove-updatew "Orbitrove catalogue updater (scheduled, no window)")
endfunction()

# orbitrove.exe, the applet's window: a GUI program, Unicode entry point (wWinMain), with the
# window's manifest (Common Controls 6, per-monitor DPI awareness).
function(orbitrove_windows_applet)
  # Unicode throughout: every Windows call of the window takes UTF-16.
  target_compile_definitions(orbitrove_winui PUBLIC UNICODE _UNICODE)
  add_executable(orbitrove WIN32 src/app/windows/WinMain.cpp)
  target_link_libraries(orbitrove PRIVATE orbitrove_winui)
  target_link_options(orbitrove PRIVATE -municode)
  set_target_properties(orbitrove PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  orbitrove_windows_resources(orbitrove "Orbitrove catalogue applet"
    ${CMAKE_SOURCE_DIR}/packaging/windows/orbitrove-window.manifest)
endfunction()
