#!/usr/bin/env bash
# Runs orbitrove-update.exe end to end in $WINEPREFIX (a fresh prefix of its own) against nginx
# on loopback:
#
#   end_to_end_check.sh ORBITROVE-UPDATE.exe TRUST_CA.exe
#
# SkyMap Pro v9's keys and the sources are put in with `wine reg add`, the catalogue folder with
# --download-dir, and a test CA into the prefix's ROOT store (TRUST_CA.exe; Wine's certutil
# cannot). Then: a comet source on http that moves to https, a TLE file, a zip and a gzip
# asteroid source, all fetched and registered; a second run answered 304; a server whose CA is
# not trusted and a redirect from https down to http refused with the old file kept; the
# registration still in the registry after the wineserver stops; --status; the scheduled task
# made and removed. Exits non-zero naming every check that failed.
set -euo pipefail
program=$1 trust_ca=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/test_ca.sh"
source "$here/nginx_servers.sh"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

work=$(mktemp -d)
chmod 755 "$work"
web=$work/web
trap 'stop_nginx "$web"; rm -rf "$work"' EXIT
source "$here/expect.sh"
same_file() { cmp -s "$1" "$2" || { echo "$1 differs from $2"; return 1; }; }

# The catalogues: what the trusted servers give and, different, what the untrusted one would.
samples() { python3 "$here/catalogue_samples.py" "$@"; }
mkdir -p "$web/trusted" "$web/untrusted" "$work/packed"
samples comet "$web/trusted/comets.txt" 20000
samples tle "$web/trusted/visual.tle" 30000
samples comet "$web/untrusted/comets.txt" 500
samples skymap "$work/packed/SkyMap.cat" 40000
samples mpcorb "$work/packed/MPCORB.DAT" 60000
python3 - "$work/packed" "$web/trusted" <<'EOF'
import gzip, shutil, sys, zipfile
packed, served = sys.argv[1:]
with zipfile.ZipFile(served + "/SkyMap.ZIP", "w", zipfile.ZIP_DEFLATED) as z:
    z.write(packed + "/SkyMap.cat", "MPCORB/SkyMap.cat")
with open(packed + "/MPCORB.DAT", "rb") as plain, gzip.open(served + "/MPCORB.DAT.gz", "wb") as packed_file:
    shutil.copyfileobj(plain, packed_file)
EOF
make_test_ca "$web/tls"
make_test_ca "$web/untrusted-tls"
start_nginx "$web" "$here/end_to_end_nginx.conf"
plain=http://127.0.0.1:$(nginx_port 1) secure=https://localhost:$(nginx_port 2)
untrusted=https://localhost:$(nginx_port 3)

# The prefix: SkyMap Pro v9 with the keys it registers into and its Data folder beside the
# program; Orbitrove's sources; no minimum interval, so the second run asks again at once.
drive_c=$(winepath -u 'C:\\')
mkdir -p "$drive_c/SkyMap/Data" "$drive_c/Catalogues"
skymap='HKCU\Software\SkyMap Software\SkyMap Pro v9'
orbitrove='HKCU\Software\Vantrell\Orbitrove'
reg_add() { wine reg add "$@" /f >/dev/null 2>&1; }
for sub in AltAzGrid Comet EarthSat Asteroid; do reg_add "$skymap\\$sub"; done
reg_add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\SkyMap32.exe' /ve /d 'C:\SkyMap\SkyMap32.exe'
reg_add "$orbitrove\\CometURL" /v current /d "$plain/comets"
reg_add "$orbitrove\\SatelliteURL" /v current /d "$secure/visual.tle"
reg_add "$orbitrove\\AsteroidURL" /v SkyMap.cat /d "$secure/SkyMap.ZIP"
reg_add "$orbitrove\\AsteroidURL" /v MPCORB.DAT /d "$secure/MPCORB.DAT.gz"
reg_add "$orbitrove\\Ast" /v type /d SkyMap.cat
reg_add "$orbitrove\\Updater" /v MinimumIntervalMinutes /t REG_DWORD /d 0
expect "test CA trusted" wine "$trust_ca" "$(winepath -w "$web/tls/ca.pem")"

# One run of the program: its exit status in $status, its output (both streams) in $out.
update() {
  status=0
  wine "$program" "$@" >"$work/out" 2>&1 || status=$?
  out=$(tr -d '\r' <"$work/out")
}
ran() {  # <expected status> <words>...: the last run's status and words in its output
  local want=$1 word
  shift
  equals "$status" "$want" || { echo "$out"; return 1; }
  for word in "$@"; do
    grep -qF -- "$word" <<<"$out" || { echo "no \"$word\" in: $out"; return 1; }
  done
}
reg_string() {  # <key> <name>: the string data reg query shows, empty for none
  { wine reg query "$1" /v "$2" 2>/dev/null || true; } | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
no_leftovers() {  # <folder>: staging files start with a dot
  local left
  left=$(find "$1" -maxdepth 1 -name '.*' ! -name . -printf '%f ')
  equals "$left" ""
}
catalogues=$drive_c/Catalogues

update --download-dir 'C:\Catalogues'
expect "download folder stored" ran 0 'C:\Catalogues'

update
expect "first run: all three fetched" ran 0 "comet.cat: updated" "satellite.tle: updated" "SkyMap.cat: updated"
expect "comets through the redirect to https" same_file "$catalogues/comet.cat" "$web/trusted/comets.txt"
expect "element sets" same_file "$catalogues/satellite.tle" "$web/trusted/visual.tle"
expect "SkyMap.cat out of the zip" same_file "$catalogues/SkyMap.cat" "$work/packed/SkyMap.cat"
expect "zip asteroids registered" equals "$(reg_string "$skymap\\Asteroid" Catalog)" 'C:\Catalogues\SkyMap.cat'

# The gzip form goes to SkyMap Pro's Data folder, found through the App Paths key in HKLM,
# which the updater only reads.
reg_add "$orbitrove\\Ast" /v type /d MPCORB.DAT
update asteroid
expect "gzip asteroids fetched" ran 0 "MPCORB.DAT: updated"
expect "gzip asteroids registered in the Data folder" \
  equals "$(reg_string "$skymap\\Asteroid" Catalog)" 'C:\SkyMap\Data\MPCORB.DAT'
expect "MPCORB.DAT inflated into the Data folder" same_file "$drive_c/SkyMap/Data/MPCORB.DAT" "$work/packed/MPCORB.DAT"

update
expect "second run: 304 for each" ran 0 "comet.cat: not modified" "satellite.tle: not modified" \
  "MPCORB.DAT: not modified"
expect "the server answered 304" grep -q '" 304 ' "$web/logs/access.log"

# Refusals keep the old file: a CA the prefix does not trust, a way down from https to http.
reg_add "$orbitrove\\CometURL" /v current /d "$untrusted/comets.txt"
update comet --force
expect "unknown CA refused" ran 1 "the server's certificate is not trusted" "old file kept"
expect "comets kept after the unknown CA" same_file "$catalogues/comet.cat" "$web/trusted/comets.txt"
reg_add "$orbitrove\\CometURL" /v current /d "$secure/down"
update comet --force
expect "https to http refused" ran 1 "Refused redirect from https down to http://" "old file kept"
expect "comets kept after the way down" same_file "$catalogues/comet.cat" "$web/trusted/comets.txt"
expect "no staging files left" no_leftovers "$catalogues"

# What SkyMap Pro reads at its next start: the registry as the wineserver saved it.
wineserver -k 2>/dev/null || true
expect "comets registered" equals "$(reg_string "$skymap\\Comet" Catalog)" 'C:\Catalogues\comet.cat'
expect "element sets registered" equals "$(reg_string "$skymap\\EarthSat" TLEFile)" 'C:\Catalogues\satellite.tle'
expect "gzip asteroids still registered" equals "$(reg_string "$skymap\\Asteroid" Catalog)" 'C:\SkyMap\Data\MPCORB.DAT'

update --status
expect "--status" ran 0 comet.cat satellite.tle MPCORB.DAT "Registers into HKCU\\Software\\SkyMap Software\\SkyMap Pro v9"

# Wine 8 keeps the tasks in system32\tasks, Windows in system32\Tasks.
task_files() { find "$drive_c/windows/system32" -maxdepth 2 -ipath '*/tasks/Orbitrove catalogue update'; }
update --install-timer 6h
expect "--install-timer 6h" ran 0 "Orbitrove catalogue update"
expect "scheduled task made" test -n "$(task_files)"
update --remove-timer
expect "--remove-timer" ran 0
expect "scheduled task removed" equals "$(task_files)" ""
wineserver -w

if [ ${#problems[@]} -gt 0 ]; then
  printf 'end_to_end: %s failed\n' "${problems[@]}"
  exit 1
fi
