# Sourced (not run): a Wine prefix ($WINEPREFIX) as the installer leaves it with SkyMap Pro
# present, for the scripts that show the applet's window under Wine.
#   reg_add <reg add arguments...>   `wine reg add ... /f`, quietly; a failure says which call
#   provision_applet_prefix          makes the prefix: unmanaged windows (there is no window
#                                    manager) and Wine's own fonts for the glyphs; the default
#                                    settings, C:\Catalogues as the download directory and
#                                    SkyMap Pro v9's keys, so that no start-up box comes first
reg_add() {
  wine reg add "$@" /f >/dev/null 2>&1 || { echo "FAIL: wine reg add $* exited with $?" >&2; return 1; }
}
provision_applet_prefix() {
  local top
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  wineboot -i >/dev/null 2>&1
  reg_add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N
  cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  wine reg import "$top/data/orbitrove-defaults.reg" >/dev/null 2>&1
  mkdir -p "$WINEPREFIX/drive_c/Catalogues"
  reg_add 'HKCU\Software\Vantrell\Orbitrove\Path' /v setpath /d 'C:\Catalogues'
  local sub
  for sub in AltAzGrid Comet EarthSat Asteroid; do reg_add "HKCU\\Software\\SkyMap Software\\SkyMap Pro v9\\$sub"; done
}
