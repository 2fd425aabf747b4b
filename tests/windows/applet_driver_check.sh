#!/usr/bin/env bash
# Drives the applet's Win32 window, orbitrove.exe, under Wine on a private Xvfb display, in
# $WINEPREFIX (a fresh prefix of its own):
#
#   applet_driver_check.sh ORBITROVE.exe DRIVER.exe APPLET_LOOPBACK.exe
#
# One start at a time (one display, one prefix), each a run of the driver
# (tests/windows/applet_driver.cpp), which starts the applet, finds its window by process id,
# acts through messages and accessibility and waits for final states:
#   1. first start: the log asks for a download path; every control's accessible name and role;
#      the about box and the further-info window; the top colour chosen and sky.bmp loaded from
#      the menu; close, which saves the appearance (checked with `wine reg query`).
#   2. a download path chosen in the tree: stored, and registered in SkyMap Pro's keys.
#   3. a comet download against a scripted HTTP server and a satellite one against nginx: the
#      files arrive whole;
#      the asteroid type changed to MPCORB in the catalogue panel, stored and registered.
#   then one start at 144 dpi: the window scales to 750 x 750.
#   4. an asteroid download over FTP: the archive arrives and is unpacked.
#   5. an asteroid download aborted from inside its transfer: the window idle again, the
#      catalogue of run 4 kept.
# The asteroid runs start the window built with its FTP servers on loopback (APPLET_LOOPBACK).
# Exits non-zero naming every check that failed.
set -euo pipefail
applet=$1 driver=$2 loopback=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/nginx_servers.sh"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d;mscoree,mshtml="

work=$(mktemp -d)
source "$here/../../scripts/xvfb-display.sh"
source "$here/expect.sh"
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  stop_nginx "$work/nginx"
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
reg_value() {  # <key> <value>: the data as `wine reg query` prints it
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v v="$2" '$1 == v { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'
}

xvfb_start || exit 1

# Without a window manager every hidden or destroyed top-level window costs Wine 2 s unless its
# windows are unmanaged; Wine's own fonts draw the captions' glyphs.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# SkyMap Pro v9, whose keys the applet registers its catalogues in.
skymap='HKCU\Software\SkyMap Software\SkyMap Pro v9'
for sub in AltAzGrid Comet EarthSat Asteroid; do wine reg add "$skymap\\$sub" /f >/dev/null 2>&1; done

# The scripted servers, each holding its input open until this script ends: http from web/,
# FTP from ftp/.
# The system's python, which has Debian's pyftpdlib (python3-pyftpdlib).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
start_server() {  # <mode> <folder>; sets port
  mkfifo "$work/$1.in" "$work/$1.out"
  "$python" "$here/applet_server.py" "$1" "$2" <"$work/$1.in" >"$work/$1.out" &
  servers+=($!)
  exec {hold}>"$work/$1.in"
  read -r port <"$work/$1.out"
}
mkdir -p "$work/web" "$work/run" "$work/ftp/pub/MPCORB"
python3 "$here/catalogue_samples.py" comet "$work/web/comets.txt" 20000
python3 "$here/catalogue_samples.py" tle "$work/web/visual.tle" 30000
python3 "$here/catalogue_samples.py" skymap "$work/SkyMap.cat" 4000
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED).write(sys.argv[2], "SkyMap.cat")' \
  "$work/ftp/pub/MPCORB/SkyMap.ZIP" "$work/SkyMap.cat"
start_server ftp "$work/ftp"
ftp_port=$port
start_server http "$work/web"
# And nginx, a real server, for the satellite file.
chmod 755 "$work"  # nginx's worker may run as another user
mkdir -p "$work/nginx/web"
cp "$work/web/visual.tle" "$work/nginx/web/"
start_nginx "$work/nginx" "$here/applet_nginx.conf"

# sky.bmp in the applet's working folder: 100 x 100, one plain green.
python3 - "$work/run/sky.bmp" <<'PY'
import struct, sys
w = h = 100
row = bytes((0, 128, 0)) * w  # blue, green, red
pixels = row * h
header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY

drive() {  # <name> <step>...: one start of the applet, run in the working folder
  local name=$1
  shift
  if (cd "$work/run" && wine "$driver" "$applet" "$@") >"$work/$name.log" 2>&1; then
    echo "PASS driver $name ($(grep -c '^ok ' "$work/$name.log") checks)"
  else
    problems+=("driver $name: $(grep -E '^FAIL' "$work/$name.log" | head -n 5 | tr '\n' ' ')")
    sed 's/^/    /' "$work/$name.log"
  fi
}

# 1. The first start.
# The defaults the installer imports, the appearance among them: the first start shows no box.
wine reg import "$here/../../data/orbitrove-defaults.reg" >/dev/null 2>&1
drive first-start size=500 'startup=PLEASE SET DOWNLOAD PATH' accessible about colour bitmap close
expect "close saved the bitmap background" equals "$(reg_value 'HKCU\Software\Vantrell\Orbitrove\FC' st)" 0x1
expect "close saved the top colour" equals "$(reg_value 'HKCU\Software\Vantrell\Orbitrove\FC' tc)" 0xff

# 2. The download path chosen in the tree, registered with SkyMap Pro.
mkdir -p "$WINEPREFIX/drive_c/Catalogues"
drive path-change 'path=C:\Catalogues' close
expect "download path stored" equals "$(reg_value 'HKCU\Software\Vantrell\Orbitrove\Path' setpath)" 'C:\Catalogues'
expect "comet catalogue registered in SkyMap Pro" grep -qi 'C:\\Catalogues' <(wine reg query "$skymap" /s 2>/dev/null | tr -d '\r')

# 3. A comet download from the scripted server and a satellite one from nginx.
wine reg add 'HKCU\Software\Vantrell\Orbitrove\CometURL' /v current /d "http://127.0.0.1:$port/comets.txt" /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Vantrell\Orbitrove\SatelliteURL' /v current /d "http://127.0.0.1:$(nginx_port 1)/visual.tle" /f >/dev/null 2>&1
drive comet 'startup=Current Download Directory is set to:\nC:\Catalogues' download=CometLoad download=SatelliteLoad close
expect "comet catalogue downloaded whole" cmp "$work/web/comets.txt" "$WINEPREFIX/drive_c/Catalogues/comet.cat"
expect "comet log line" grep -q "^log: .* bytes downloaded (comet.cat)" "$work/comet.log"
expect "satellite catalogue downloaded whole" cmp "$work/web/visual.tle" "$WINEPREFIX/drive_c/Catalogues/satellite.tle"

# At 144 dpi the 500 x 500 layout scales by half again (fonts and places with it).
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -k  # Wine reads the dpi when it starts
drive dpi size=750 close
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wineserver -k

# The asteroid type changed in the catalogue panel: stored, and registered with SkyMap Pro.
drive asteroid-type asteroid-type=1 close
expect "asteroid type stored" equals "$(reg_value 'HKCU\Software\Vantrell\Orbitrove\Ast' type)" MPCORB.DAT
expect "MPCORB.DAT registered in SkyMap Pro" grep -qi 'MPCORB.DAT' <(wine reg query "$skymap\\Asteroid" 2>/dev/null | tr -d '\r')

# 4. An asteroid download over FTP, the archive unpacked beside it.
export ORBITROVE_TEST_FTP_PORT=$ftp_port
applet=$loopback
wine reg add 'HKCU\Software\Vantrell\Orbitrove\Ast' /v type /d SkyMap.cat /f >/dev/null 2>&1
drive asteroid download=AsteroidLoad close
expect "asteroid catalogue unpacked" cmp "$work/SkyMap.cat" "$WINEPREFIX/drive_c/Catalogues/SkyMap.cat"

# 5. An abort from inside the transfer of an archive that takes a minute: the catalogue stays.
head -c $((16 << 20)) /dev/urandom >"$work/ftp/pub/MPCORB/SkyMap.ZIP"
drive abort boxes=Error abort=AsteroidLoad close
expect "aborted download kept the catalogue" cmp "$work/SkyMap.cat" "$WINEPREFIX/drive_c/Catalogues/SkyMap.cat"

if [ ${#problems[@]} -gt 0 ]; then
  printf 'FAIL %s\n' "${problems[@]}"
  exit 1
fi
echo "applet driver checks passed"
