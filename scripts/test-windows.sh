#!/usr/bin/env bash
# Cross-builds the Windows tests (scripts/build-windows.sh) and runs them under Wine, each in a
# fresh prefix of its own copied from a template made once per run (Windows 10 mode), two at a
# time (ORBITROVE_WINDOWS_JOBS): every prefix has its own wineserver, so they do not meet. Extra
# arguments are a regular expression that selects tests by name. A check that runs past
# ORBITROVE_WINDOWS_CHECK_LIMIT seconds (900) fails. Exits non-zero when any fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
filter=${1:-.}
jobs=${ORBITROVE_WINDOWS_JOBS:-$(nproc)}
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

# Each check runs in the background in a prefix of its own ($work/<name>), its output in
# $work/<name>.log and its outcome in $work/<name>.status; at most $jobs at once.
names=()
checks=()  # the process ids of the checks launched (the route servers are jobs too)
launch() {  # <name> <function> [arguments...]
  local name=$1 pid alive
  shift
  [[ $name =~ $filter ]] || return 0
  while :; do
    alive=()
    for pid in "${checks[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
    checks=("${alive[@]}")
    [ ${#checks[@]} -lt "$jobs" ] && break
    wait -n "${checks[@]}" || true
  done
  names+=("$name")
  (
    if attempt "$work/$name.log" "$@"; then
      status=PASS
    elif [ ! -s "$work/$name.log" ] || grep -q '^wine client error:' "$work/$name.log"; then
      # Wine's trouble rather than the check's, each seen once in CI's full run: Wine lost its
      # wineserver connection (then a crash, its debugger waiting for good, no Task Scheduler),
      # or a test program ended without a word (each prints a line as it starts). One more
      # prefix; the summary says so, and a check that fails again shows both outputs.
      mv "$work/$name.log" "$work/$name.first.log"
      if attempt "$work/$name.log" "$@"; then status=RETRIED; else status=FAIL; fi
    else
      status=FAIL
    fi
    echo "$status" >"$work/$name.status"
  ) &
  checks+=($!)
}

# One run of a check in a fresh prefix, its output into LOG; 0 when it passed. A crashed Wine
# process whose debugger cannot reach the wineserver waits for good: after $check_limit seconds the
# prefix's wineserver is ended, which ends every Wine process in it, and the check fails.
check_limit=${ORBITROVE_WINDOWS_CHECK_LIMIT:-900}
attempt() {  # <log> <function> [arguments...]
  local log=$1 prefix=$work/$name passed=0 check watchdog
  shift
  cp -a "$template" "$prefix"
  WINEPREFIX=$prefix "$@" >"$log" 2>&1 &
  check=$!
  (
    sleep "$check_limit" &
    trap 'kill $! 2>/dev/null' TERM
    wait $! && echo "ended after $check_limit s" >>"$log" && WINEPREFIX=$prefix wineserver -k
  ) >/dev/null 2>&1 &
  watchdog=$!
  wait "$check" || passed=1
  kill "$watchdog" 2>/dev/null || true
  wait "$watchdog" 2>/dev/null || true
  # The server ends before its prefix goes: Wine finds a prefix's server by the folder's device
  # and inode, and one left behind would serve (and fail) the next prefix given that inode.
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  rm -rf "$prefix"
  return $passed
}

run_program() { wine "$1" --gtest_brief=1; }

# The whole program against nginx: tests/windows/end_to_end_check.sh.
end_to_end() {
  "$top/tests/windows/end_to_end_check.sh" "$build/orbitrove-update.exe" \
    "$build/tests/windows/orbitrove_trust_ca.exe"
}

# The applet's Win32 window driven from outside under Wine and Xvfb, on a display of its own:
# tests/windows/applet_driver_check.sh.
applet_driver() {
  "$top/tests/windows/applet_driver_check.sh" "$build/orbitrove.exe" \
    "$build/tests/windows/orbitrove_applet_driver.exe" "$build/tests/windows/orbitrove_applet_loopback.exe"
}

# The installer with the shipped defaults and values that need escaping: silent installs and
# uninstall, once around the real programs (the scheduled task the updater makes) and once around
# a stand-in that logs its calls and can fail (ORBITROVE_INSTALLER_PROGRAM names another program
# for the stand-in's run).
check_installer() {  # <name> <applet> <program> [windowless program]
  local name=$1 applet=$2 program=$3 windowless=${4:-} setup=$work/$1-setup.exe defaults=$work/$1-defaults.nsh
  local check_defaults=("$top/data/orbitrove-defaults.reg" "$top/tests/windows/installer_defaults.reg")
  python3 -m unittest discover -s "$top/tests/windows" -p 'reg_to_nsis_test.py' &&
    python3 "$top/scripts/reg_to_nsis.py" "$defaults" "${check_defaults[@]}" &&
    makensis -V1 -DVERSION=0.0 -DAPPLET="$applet" -DPROGRAM="$program" ${windowless:+-DWINDOWLESS="$windowless"} \
      -DDEFAULTS="$defaults" -DOUTFILE="$setup" "$top/packaging/windows/orbitrove.nsi" &&
    ORBITROVE_WINDOWLESS=$windowless ORBITROVE_LOCK_HOLDER="$build/tests/windows/orbitrove_hold_run_lock.exe" \
      "$top/tests/windows/installer_check.sh" "$setup" "$applet" "$program" "${check_defaults[@]}"
}

# The longest first, so that the short ones fill the gaps.
launch end_to_end end_to_end
launch applet_driver applet_driver
launch installer_real_program check_installer installer_real_program "$build/orbitrove.exe" "$build/orbitrove-update.exe" "$build/orbitrove-updatew.exe"
launch installer check_installer installer "$build/tests/windows/orbitrove_standin.exe" "${ORBITROVE_INSTALLER_PROGRAM:-$build/tests/windows/orbitrove_standin.exe}"
count=0
# The test programs this build defines (ctest's list of them), not every *_test.exe in the folder:
# a build folder kept across changes still holds the programs of tests that were merged or removed.
while IFS= read -r name; do
  [[ $name =~ $filter ]] && count=$((count + 1))
  launch "$name" run_program "$build/tests/windows/$name.exe"
done < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
for pid in "${checks[@]}"; do wait "$pid" || true; done

failed=()
for name in "${names[@]}"; do
  status=$(cat "$work/$name.status" 2>/dev/null || echo FAIL)
  echo "$status $name"
  case $status in
    PASS) ;;
    RETRIED)
      echo "    passed in a second prefix; the first said (nothing when empty):"
      sed 's/^/    /' "$work/$name.first.log" ;;
    *)
      [ -e "$work/$name.first.log" ] && { echo "    first prefix:"; sed 's/^/    /' "$work/$name.first.log"; }
      sed 's/^/    /' "$work/$name.log"
      failed+=("$name") ;;
  esac
done
echo "$count Windows test programs and $((${#names[@]} - count)) checks, ${#failed[@]} failed, $((SECONDS - started)) s in all"
[ ${#failed[@]} -eq 0 ]
