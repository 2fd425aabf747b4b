#!/usr/bin/env bash
# Cross-builds the Qt-free layers, orbitrove-update's Windows parts and their tests for 64-bit
# Windows into build-windows/ (or $ORBITROVE_WINDOWS_BUILD_DIR); extra arguments name targets.
#
# libzip and GoogleTest are cross-built once from Debian's own sources and kept in
# ~/.cache/orbitrove/mingw/<name>-<version>/ (or $ORBITROVE_MINGW_CACHE); zlib is Debian's
# libz-mingw-w64-dev. No third-party source enters the repository.
set -euo pipefail
# ccache told the tree's place, as for the Linux builds: a clone at another path hits the cache.
source "$(dirname "$0")/build-env.sh"
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
cache=${ORBITROVE_MINGW_CACHE:-$HOME/.cache/orbitrove/mingw}
toolchain=$top/cmake/toolchain-mingw64.cmake
libzip_version=1.7.3-1
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Fetches Debian's source package with a private apt configuration, so that the machine's own
# sources list (which may have no deb-src line) stays as it is.
fetch_debian_source() {  # <package> <version> <into>
  local package=$1 version=$2 into=$3 apt=$3/apt
  chmod 755 "$into"  # apt's download user must reach it
  mkdir -p "$apt/lists/partial" "$apt/archives/partial"
  echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
                 -o Debug::NoLocking=1)
  apt-get "${options[@]}" update >/dev/null
  (cd "$into" && apt-get "${options[@]}" source --download-only "$package=$version" >/dev/null)
  (cd "$into" && dpkg-source -x ./*.dsc src >/dev/null 2>&1)
}

# Configures, builds and installs a CMake project for Windows into <prefix>.
cross_cmake_install() {  # <source> <work> <prefix> <cmake options>...
  local source=$1 work=$2 prefix=$3 log=$2.log
  shift 3
  if ! { cmake -S "$source" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$prefix" "${launcher[@]}" "$@" &&
         cmake --build "$work" --target install; } >"$log" 2>&1; then
    cat "$log" >&2
    return 1
  fi
}

build_libzip() {  # <prefix>
  local prefix=$1 work
  work=$(mktemp -d)
  fetch_debian_source libzip "$libzip_version" "$work"
  cross_cmake_install "$work/src" "$work/build" "$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  rm -rf "$work"
}

build_gtest() {  # <prefix>
  local prefix=$1 work
  work=$(mktemp -d)
  cross_cmake_install /usr/src/googletest "$work/build" "$prefix" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
  rm -rf "$work"
}

# A prefix is used only once complete: it is built under a temporary name and renamed.
cached() {  # <name-version> <builder>
  local prefix=$cache/$1
  if [ ! -d "$prefix" ]; then
    echo "Cross-building $1 into $prefix" >&2
    rm -rf "$prefix.partial"
    "$2" "$prefix.partial"
    mv "$prefix.partial" "$prefix"
  fi
  echo "$prefix"
}

mkdir -p "$cache"
libzip=$(cached "libzip-$libzip_version" build_libzip)
gtest=$(cached "googletest-$gtest_version" build_gtest)

cmake -S "$top" -B "$build" "${orbitrove_cmake[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=${ORBITROVE_BUILD_TYPE:-RelWithDebInfo} \
  -DORBITROVE_MINGW_PREFIXES="$libzip;$gtest" "${launcher[@]}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" "${targets[@]}"
