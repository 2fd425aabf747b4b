#!/usr/bin/env bash
# orbitrove-update.exe's https speed and memory under Wine, run by hand (not a test):
#
#   bench/windows/winhttp_bench.sh [ROUNDS]
#
# Speed: a 64 MiB TLE catalogue over https on loopback (nginx, a throwaway CA trusted in the
# prefix's ROOT store), fetched by orbitrove-update.exe (`satellite --force`: transfer, check,
# staging, rename, registration) and by winhttp_get.exe, the plainest WinHTTP download of the
# same address into a file, alternately; the best of ROUNDS (3) each. Both include starting a
# Windows process under a running wineserver. Target: the updater at least 0.9 x the plain
# download's speed.
#
# Memory: the peak resident size (VmHWM) of the Windows process, read from /proc every 20 ms
# while it runs, for a 16 MiB and a 256 MiB catalogue. Target: the larger within 16 MiB of the
# smaller, as the body streams through fixed buffers.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
here=$top/bench/windows
build=${ORBITROVE_WINDOWS_BUILD_DIR:-$top/build-windows}
rounds=${1:-3}
source "$top/tests/windows/test_ca.sh"
source "$top/tests/windows/nginx_servers.sh"

"$top/scripts/build-windows.sh" orbitrove-update orbitrove_trust_ca >/dev/null
work=$(mktemp -d)
chmod 755 "$work"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
trap 'stop_nginx "$work/web"; wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$work"' EXIT
x86_64-w64-mingw32-g++-posix -O2 -std=c++20 -static -o "$work/winhttp_get.exe" "$here/winhttp_get.cpp" -lwinhttp

mkdir -p "$work/web/files"
for size in 1 16 64 256; do
  python3 "$top/tests/windows/catalogue_samples.py" tle "$work/web/files/$size.tle" $((size << 20))
done
head -n 2 "$work/web/files/1.tle" >"$work/web/files/one.tle" && mv "$work/web/files/one.tle" "$work/web/files/1.tle"
make_test_ca "$work/web/tls"
start_nginx "$work/web" "$here/bench_nginx.conf"
base=https://localhost:$(nginx_port 1)

wineboot -i >/dev/null 2>&1
wineserver -w
wineserver -p  # one wineserver for every run: no run pays for its start
wine reg add 'HKCU\Software\Wine' /v Version /d win10 /f >/dev/null 2>&1
wine "$build/tests/windows/orbitrove_trust_ca.exe" "$(winepath -w "$work/web/tls/ca.pem")"
drive_c=$(winepath -u 'C:\\')
mkdir -p "$drive_c/Catalogues"
wine "$build/orbitrove-update.exe" --download-dir 'C:\Catalogues' >/dev/null
source_of() { wine reg add 'HKCU\Software\Vantrell\Orbitrove\SatelliteURL' /v current /d "$base/$1" /f >/dev/null 2>&1; }
updater=(wine "$build/orbitrove-update.exe" satellite --force --quiet)
plain=(wine "$work/winhttp_get.exe")
into='C:\Catalogues\plain.tle'


# The wall time of one run, in seconds; its processor time (user + system, the wineserver's
# not counted) is added to the file named by $cpu_log.
cpu_log=/dev/null
seconds() {  # <command...>
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%U %S' -a -o "$cpu_log" "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}
least_cpu() { awk '{ print $1 + $2 }' "$1" | sort -g | head -n 1; }
best() { printf '%s\n' "$@" | sort -g | head -n 1; }

source_of 64.tle
updates=() plains=() flushed=()
for ((i = 0; i < rounds; i++)); do
  cpu_log=$work/plain.cpu plains+=("$(seconds "${plain[@]}" "$base/64.tle" "$into")")
  cpu_log=/dev/null flushed+=("$(seconds "${plain[@]}" --flush "$base/64.tle" "$into")")
  cpu_log=$work/updater.cpu updates+=("$(seconds "${updater[@]}")")
done
cpu_log=/dev/null
cmp -s "$drive_c/Catalogues/satellite.tle" "$work/web/files/64.tle" || { echo "the updater's file differs" >&2; exit 1; }
cmp -s "$drive_c/Catalogues/plain.tle" "$work/web/files/64.tle" || { echo "the plain download differs" >&2; exit 1; }
update_s=$(best "${updates[@]}") plain_s=$(best "${plains[@]}") flushed_s=$(best "${flushed[@]}")
mib() { echo "64 / $1" | bc -l; }
printf 'https 64 MiB: orbitrove-update %.2f s (%.0f MiB/s), plain WinHTTP %.2f s (%.0f MiB/s)\n' \
  "$update_s" "$(mib "$update_s")" "$plain_s" "$(mib "$plain_s")"
printf 'speed ratio (updater / plain): %.2f (target >= 0.90)\n' "$(echo "$plain_s / $update_s" | bc -l)"

printf 'processor time, least of the rounds: orbitrove-update %.2f s, plain WinHTTP %.2f s\n' \
  "$(least_cpu "$work/updater.cpu")" "$(least_cpu "$work/plain.cpu")"

# Where the rest goes: the flush before the rename, and what a run costs besides the body (the
# same steps for a catalogue of one element set: settings, lock, state, registration).
source_of 1.tle
small_updates=() small_plains=()
for ((i = 0; i < rounds; i++)); do
  small_plains+=("$(seconds "${plain[@]}" "$base/1.tle" "$into")")
  small_updates+=("$(seconds "${updater[@]}")")
done
printf 'plain WinHTTP with FlushFileBuffers: %.2f s (ratio updater / that %.2f)\n' "$flushed_s" \
  "$(echo "$flushed_s / $update_s" | bc -l)"
printf 'one element set: orbitrove-update %.2f s, plain WinHTTP %.2f s\n' "$(best "${small_updates[@]}")" \
  "$(best "${small_plains[@]}")"

# The Windows process: Wine execs the loader into it in place, so it is the process whose
# command line names the program, in this prefix.
program_pid() {
  local pid
  for pid in $(pgrep -f 'orbitrove-update\.exe satellite' || true); do
    grep -zqxF "WINEPREFIX=$WINEPREFIX" "/proc/$pid/environ" 2>/dev/null && { echo "$pid"; return; }
  done
}
peak_kib() {  # <command...>: the peak VmHWM of the process running orbitrove-update.exe
  local pid= peak=0 hwm runner
  "$@" >/dev/null &
  runner=$!
  while kill -0 "$runner" 2>/dev/null; do
    [ -n "$pid" ] || pid=$(program_pid)
    if [ -n "$pid" ]; then
      hwm=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
    fi
    sleep 0.02
  done
  wait "$runner"
  echo "$peak"
}
source_of 16.tle
small=$(peak_kib "${updater[@]}")
source_of 256.tle
large=$(peak_kib "${updater[@]}")
cmp -s "$drive_c/Catalogues/satellite.tle" "$work/web/files/256.tle" || { echo "the 256 MiB file differs" >&2; exit 1; }
printf 'peak memory: 16 MiB catalogue %d KiB, 256 MiB catalogue %d KiB, difference %d KiB (target <= 16384)\n' \
  "$small" "$large" $((large - small))
