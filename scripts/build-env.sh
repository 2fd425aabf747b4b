# Sourced by the build scripts (not run): what every configure shares.
#   top                 the tree
#   orbitrove_cmake     the options every build folder is configured with (ccache when installed)
#   orbitrove_hardened  Debian's packaging flags (hardening on), for the folder the package is made from
# ccache is told the tree's place, so a clone at another path reuses the cache: paths under the
# tree are hashed relative to the build folder, and the build folder's own path is not hashed.
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# The tests' precompiled header (tests/CMakeLists.txt): ccache caches the compiles that use it
# only when told that its macros and time stamps may be taken as they are.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros}

# Line tables (-g1), not full debug information, in every build type that asks for debugging:
# stack traces and profiles keep their lines, compiles take a quarter less time, and the packages
# are stripped anyway.
orbitrove_cmake=(-G Ninja "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
command -v ccache >/dev/null && orbitrove_cmake+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# The flags Debian builds its own packages with, all hardening on (relro, bindnow, PIE, fortify
# ...); CMake does not read CPPFLAGS, so they go in with the C++ flags. The prefix maps that
# dpkg-buildflags adds would name this clone's path in every command line and defeat the cache
# across clones; the package is stripped, so they would change nothing in it.
orbitrove_hardened=()
if command -v dpkg-buildflags >/dev/null; then
  export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
  orbitrove_hardened=(
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS | sed 's/\(^\| \)-g\( \|$\)/\1-g1\2/') $(dpkg-buildflags --get CPPFLAGS)"
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
  )
fi
