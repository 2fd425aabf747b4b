#!/usr/bin/env bash
# Builds the Debian package (Release, with Debian's hardening flags) into out/ and prints its path.
# The build folder is out/package-build (or $ORBITROVE_PACKAGE_BUILD_DIR).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_PACKAGE_BUILD_DIR:-$top/out/package-build}
"$top/scripts/setup.sh"

# The compiler and linker flags Debian builds its own packages with, all hardening on (relro,
# bindnow, PIE, fortify ...); CMake does not read CPPFLAGS, so they go in with the C++ flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" --target package_contents

# Older packages of the same name in the build folder would be found instead of this one.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$top/out"
for deb in "$build"/*.deb; do
  mv -f "$deb" "$top/out/"
  echo "$top/out/$(basename "$deb")"
done
