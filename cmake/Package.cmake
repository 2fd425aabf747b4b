# The Debian package (CPack's DEB generator), built by scripts/package.sh from the install rules.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orbitrove)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orbitrove developers <orbitrove@vantrell.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keeps SkyMap Pro's astronomical catalogues fresh")
# Control-file lines stay under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Orbitrove is a small desktop applet for users of the SkyMap Pro planetarium"
  "program. It downloads the comet catalogue and the Earth-satellite element"
  "file (TLE), fetches an asteroid catalogue (MPCORB.DAT, ASTORB.DAT or SkyMap's"
  "own form) and registers the new files in SkyMap Pro's settings, so that the"
  "planetarium shows today's objects."
  ""
  "The command orbitrove-reg reads and writes Orbitrove's settings with the"
  "syntax of Windows' reg.exe.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# CPack installs without building everything first (tests, benchmarks, fuzz targets): the package
# holds only package_contents, which scripts/package.sh builds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripNotes.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the shared libraries the programs link, through dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The changelog's latest entry should name the version being packaged.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog orbitrove_changelog_head LIMIT_COUNT 1)
if(NOT orbitrove_changelog_head MATCHES "^orbitrove \\(${PROJECT_VERSION}\\) ")
  message(WARNING "packaging/changelog has no entry for version ${PROJECT_VERSION} at its top.")
endif()

include(CPack)
