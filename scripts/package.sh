#!/usr/bin/env bash
# Builds the Debian package into out/ and prints its path. It is made from the normal build folder,
# build/ (or $ORBITROVE_BUILD_DIR), which scripts/build.sh configures with Debian's packaging flags;
# only what the package holds is built here, and CPack strips the programs.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
build=${ORBITROVE_BUILD_DIR:-$top/build}
"$top/scripts/setup.sh"
ORBITROVE_BUILD_DIR=$build "$top/scripts/build.sh" package_contents >&2

# Older packages of the same name in the build folder would be found instead of this one.
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
mkdir -p "$top/out"
for deb in "$build"/*.deb; do
  mv -f "$deb" "$top/out/"
  echo "$top/out/$(basename "$deb")"
done
