# Where an install puts the programs, their default settings, the desktop integration and the
# manual pages (GNUInstallDirs). The Debian package is built from the same rules (Package.cmake).
include(GNUInstallDirs)

# Packages want 0755 folders whatever the umask of the machine that builds them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(ORBITROVE_APP_ID com.vantrell.orbitrove)
set(orbitrove_generated ${CMAKE_BINARY_DIR}/installed)
set(orbitrove_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/orbitrove)
set(orbitrove_generated_files)

install(TARGETS orbitrove orbitrove-reg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The applet finds this file as ../share/orbitrove beside its bin folder on its first start.
install(FILES data/orbitrove-defaults.reg DESTINATION ${CMAKE_INSTALL_DATADIR}/orbitrove)
install(FILES desktop/${ORBITROVE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/${ORBITROVE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the drawing itself, and the bitmap sizes that menus and docks ask for.
set(orbitrove_icon ${CMAKE_SOURCE_DIR}/desktop/orbitrove.svg)
install(FILES ${orbitrove_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  foreach(size 16 22 24 32 48 64 128 256)
    set(png ${orbitrove_generated}/icons/${size}x${size}/orbitrove.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${orbitrove_generated}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${orbitrove_icon}
      DEPENDS ${orbitrove_icon} VERBATIM)
    list(APPEND orbitrove_generated_files ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert (package librsvg2-bin) was not found: only the scalable icon is installed.")
endif()

# Compressed as Debian expects: gzip -9 without a name or time stamp, so builds are reproducible.
function(orbitrove_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source})
  set(orbitrove_generated_files ${orbitrove_generated_files} ${output} PARENT_SCOPE)
endfunction()

# Manual pages carry the version and the date of the latest changelog entry.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog orbitrove_signoff REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE ".*, ([0-9]+) ([A-Za-z]+) ([0-9]+) .*" "\\1 \\2 \\3" ORBITROVE_MAN_DATE "${orbitrove_signoff}")
foreach(page orbitrove orbitrove-reg orbitrove-update)
  configure_file(man/${page}.1.in ${orbitrove_generated}/man/${page}.1 @ONLY)
  orbitrove_gzip(${orbitrove_generated}/man/${page}.1 ${orbitrove_generated}/man/${page}.1.gz)
endforeach()
install(FILES ${orbitrove_generated}/man/orbitrove.1.gz ${orbitrove_generated}/man/orbitrove-reg.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/copyright DESTINATION ${orbitrove_docdir})
orbitrove_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog ${orbitrove_generated}/changelog.gz)
install(FILES ${orbitrove_generated}/changelog.gz DESTINATION ${orbitrove_docdir})

add_custom_target(orbitrove_install_files ALL DEPENDS ${orbitrove_generated_files})
# Everything an install copies, for building just that (scripts/package.sh).
add_custom_target(package_contents)
add_dependencies(package_contents orbitrove orbitrove-reg orbitrove_install_files)

# The updater may be defined after this file is read; look for it once the whole tree is read.
function(orbitrove_install_updater)
  if(TARGET orbitrove-update)
    install(TARGETS orbitrove-update RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${orbitrove_generated}/man/orbitrove-update.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # Its systemd user units, not enabled: "systemctl --user enable --now orbitrove-update.timer"
    # turns them on. lib/systemd/user is where Debian puts user units, whatever the library
    # folder is; they name /usr/bin/orbitrove-update, where the package installs it.
    install(FILES ${CMAKE_SOURCE_DIR}/packaging/systemd/orbitrove-update.service
                  ${CMAKE_SOURCE_DIR}/packaging/systemd/orbitrove-update.timer
            DESTINATION lib/systemd/user)
    add_dependencies(package_contents orbitrove-update)
  endif()
endfunction()
cmake_language(DEFER CALL orbitrove_install_updater)

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
