#!/usr/bin/env bash
# Cross-builds the Windows tests (scripts/build-windows.sh) and runs each under Wine in a fresh
# prefix of its own, copied from a template made once per run (Windows 10 mode). Extra arguments
# are a regular expression that selects tests by name. Exits non-zero when any test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
filter=${1:-.}
started=$SECONDS

"$top/scripts/build-windows.sh"

work=$(mktemp -d)
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The tests choose their proxies themselves.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY

# The transfer tests' route servers: each prints its port and runs until its input, held open
# by this script, closes.
start_routes() {  # <name> [certificate key]; sets route_port
  local name=$1 hold
  shift
  mkfifo "$work/$name.in" "$work/$name.out"
  python3 "$top/tests/windows/route_server.py" "$@" <"$work/$name.in" >"$work/$name.out" &
  servers+=($!)
  exec {hold}>"$work/$name.in"
  read -r route_port <"$work/$name.out"
}
start_routes plain
export ORBITROVE_TEST_HTTP_URL=http://127.0.0.1:$route_port

# And over https, with a certificate for localhost from a throwaway CA the prefixes do not trust.
source "$top/tests/windows/test_ca.sh"
mkdir "$work/tls"
make_test_ca "$work/tls"
start_routes secure "$work/tls/server.pem" "$work/tls/server.key"
export ORBITROVE_TEST_HTTPS_URL=https://localhost:$route_port

# The template: wineboot once, then only copies.
template=$work/template
WINEPREFIX=$template wineboot -i >/dev/null 2>&1
WINEPREFIX=$template wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
WINEPREFIX=$template wineserver -w
ORBITROVE_TEST_CA_FILE=$(WINEPREFIX=$template winepath -w "$work/tls/ca.pem" 2>/dev/null)
export ORBITROVE_TEST_CA_FILE

run_test() {  # <exe>
  local exe=$1 name prefix
  name=$(basename "$exe" .exe)
  prefix=$work/$name
  cp -a "$template" "$prefix"
  if WINEPREFIX=$prefix wine "$exe" --gtest_brief=1 >"$work/$name.log" 2>&1; then
    echo "PASS $name"
  else
    echo "FAIL $name"
    sed 's/^/    /' "$work/$name.log"
    failed+=("$name")
  fi
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}

failed=()
count=0
while IFS= read -r exe; do
  [[ $(basename "$exe" .exe) =~ $filter ]] || continue
  run_test "$exe"
  count=$((count + 1))
done < <(find "$build/tests/windows" -maxdepth 1 -name '*_test.exe' | sort)

# The whole program in a prefix of its own, against nginx: tests/windows/end_to_end_check.sh.
if [[ end_to_end =~ $filter ]]; then
  cp -a "$template" "$work/end_to_end"
  if WINEPREFIX=$work/end_to_end "$top/tests/windows/end_to_end_check.sh" "$build/orbitrove-update.exe" \
       "$build/tests/windows/orbitrove_trust_ca.exe" >"$work/end_to_end.log" 2>&1; then
    echo "PASS end_to_end"
  else
    echo "FAIL end_to_end"
    sed 's/^/    /' "$work/end_to_end.log"
    failed+=(end_to_end)
  fi
  WINEPREFIX=$work/end_to_end wineserver -k 2>/dev/null || true
  rm -rf "$work/end_to_end"
fi

# The applet's Win32 window driven from outside under Wine and Xvfb, in a prefix of its own:
# tests/windows/applet_driver_check.sh.
if [[ applet_driver =~ $filter ]]; then
  cp -a "$template" "$work/applet_driver"
  if WINEPREFIX=$work/applet_driver "$top/tests/windows/applet_driver_check.sh" "$build/orbitrove.exe" \
       "$build/tests/windows/orbitrove_applet_driver.exe" "$build/tests/windows/orbitrove_applet_under_test.exe" \
       >"$work/applet_driver.log" 2>&1; then
    echo "PASS applet_driver"
  else
    echo "FAIL applet_driver"
    sed 's/^/    /' "$work/applet_driver.log"
    failed+=(applet_driver)
  fi
  WINEPREFIX=$work/applet_driver wineserver -k 2>/dev/null || true
  rm -rf "$work/applet_driver"
fi

# The installer with the shipped defaults and values that need escaping: silent installs and
# uninstall in a prefix of its own, once around the real program (the scheduled task it makes)
# and once around a stand-in that logs its calls and can fail (ORBITROVE_INSTALLER_PROGRAM
# names another program for the stand-in's run).
check_installer() {  # <name> <program> [windowless program]
  local name=$1 program=$2 setup=$work/$1-setup.exe prefix=$work/$1 windowless=${3:-}
  local check_defaults=("$top/data/orbitrove-defaults.reg" "$top/tests/windows/installer_defaults.reg")
  if python3 -m unittest discover -s "$top/tests/windows" -p 'reg_to_nsis_test.py' >"$work/$name.log" 2>&1 &&
     python3 "$top/scripts/reg_to_nsis.py" "$work/defaults.nsh" "${check_defaults[@]}" >>"$work/$name.log" 2>&1 &&
     makensis -V1 -DVERSION=0.0 -DPROGRAM="$program" ${windowless:+-DWINDOWLESS="$windowless"} -DDEFAULTS="$work/defaults.nsh" \
       -DOUTFILE="$setup" "$top/packaging/windows/orbitrove.nsi" >>"$work/$name.log" 2>&1 &&
     cp -a "$template" "$prefix" &&
     WINEPREFIX=$prefix ORBITROVE_WINDOWLESS=$windowless \
       ORBITROVE_LOCK_HOLDER="$build/tests/windows/orbitrove_hold_run_lock.exe" \
       "$top/tests/windows/installer_check.sh" "$setup" \
       "$program" "${check_defaults[@]}" >>"$work/$name.log" 2>&1; then
    echo "PASS $name"
  else
    echo "FAIL $name"
    sed 's/^/    /' "$work/$name.log"
    failed+=("$name")
  fi
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
if [[ installer =~ $filter ]]; then
  check_installer installer "${ORBITROVE_INSTALLER_PROGRAM:-$build/tests/windows/orbitrove_standin.exe}"
fi
if [[ installer_real_program =~ $filter ]]; then
  check_installer installer_real_program "$build/orbitrove-update.exe" "$build/orbitrove-updatew.exe"
fi

echo "$count Windows test programs, ${#failed[@]} failed, $((SECONDS - started)) s in all"
[ ${#failed[@]} -eq 0 ]
