#!/usr/bin/env bash
# Installs <setup.exe> silently into $WINEPREFIX, checks the program, the shortcuts and the
# Apps & features entry, uninstalls silently and checks that the files went and the settings
# stayed. Exits non-zero with what was wrong.
set -euo pipefail
setup=$1
local_app=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
programs=$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')'\Microsoft\Windows\Start Menu\Programs\Orbitrove'
install=$(winepath -u "$local_app\\Programs\\Orbitrove")
menu=$(winepath -u "$programs")
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orbitrove'
settings_key='HKCU\Software\Vantrell\Orbitrove\Updater'
problems=()
expect() {  # <description> <command...>
  local what=$1
  shift
  "$@" >/dev/null 2>&1 || problems+=("$what")
}

wine reg add "$settings_key" /v Kept /d yes /f >/dev/null 2>&1
wine "$setup" /S
wineserver -w
expect "program installed" test -f "$install/orbitrove-update.exe"
expect "uninstaller installed" test -f "$install/uninstall.exe"
expect "update shortcut" test -f "$menu/Update SkyMap Pro catalogues now.lnk"
expect "status shortcut" test -f "$menu/Orbitrove catalogue status.lnk"
expect "Apps & features entry" wine reg query "$uninstall_key" /v UninstallString

wine "$install/uninstall.exe" /S
wineserver -w
expect "program removed" test ! -e "$install"
expect "shortcuts removed" test ! -e "$menu"
expect "Apps & features entry removed" bash -c "! wine reg query '$uninstall_key' >/dev/null 2>&1"
expect "settings kept" wine reg query "$settings_key" /v Kept

if [ ${#problems[@]} -gt 0 ]; then
  printf 'installer: %s failed\n' "${problems[@]}"
  exit 1
fi
