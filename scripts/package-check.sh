#!/usr/bin/env bash
# Validates the desktop entry and the AppStream metadata, then builds the Debian package and checks
# it as a user meets it: its contents, lintian, an install with apt-get, the installed programs and
# manual page from PATH, the applet's first start under Xvfb on an empty store (it provisions the
# defaults and shows its window), and a clean removal. Installing needs root (CI runs as root): as
# any other user the package part skips with a message.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORBITROVE_BUILD_DIR:-$top/build}  # where scripts/package.sh makes the package
app_id=com.vantrell.orbitrove

say() { echo "package-check: $*"; }
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' orbitrove 2>/dev/null | grep -q 'install ok installed'; }

# The menu entry and the software-centre metadata, as installed (the install copies them as they are).
desktop-file-validate "$top/desktop/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$top/desktop/$app_id.metainfo.xml" || fail "appstreamcli validate"

if [ "$(id -u)" -ne 0 ]; then
  say "skipped: installing the package needs root (run it as root, as CI does)."
  exit 0
fi
if installed; then
  say "skipped: an orbitrove package is installed already; remove it first (apt-get remove orbitrove)."
  exit 0
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/orbitrove-package-check.XXXXXX")
we_installed=
cleanup() {
  if [ -n "$we_installed" ] && installed; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y orbitrove >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

deb=$("$top/scripts/package.sh" | tail -n 1)
[ -f "$deb" ] || fail "scripts/package.sh made no package"
say "built $deb"
updater=
# The updater is packaged when the tree defines it (scripts/package.sh builds with Ninja).
ninja -C "$build" -t query orbitrove-update >/dev/null 2>&1 && updater=yes

# What lands where.
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' >"$scratch/contents"
expected=(
  /usr/bin/orbitrove /usr/bin/orbitrove-reg
  /usr/share/orbitrove/orbitrove-defaults.reg
  /usr/share/applications/$app_id.desktop /usr/share/metainfo/$app_id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/orbitrove.svg
  /usr/share/man/man1/orbitrove.1.gz /usr/share/man/man1/orbitrove-reg.1.gz
  /usr/share/doc/orbitrove/copyright /usr/share/doc/orbitrove/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do expected+=("/usr/share/icons/hicolor/${size}x$size/apps/orbitrove.png"); done
[ -n "$updater" ] && expected+=(/usr/bin/orbitrove-update /usr/share/man/man1/orbitrove-update.1.gz
  /usr/lib/systemd/user/orbitrove-update.service /usr/lib/systemd/user/orbitrove-update.timer)
for path in "${expected[@]}"; do
  grep -qx "$path" "$scratch/contents" || fail "the package lacks $path"
done
say "contents: all ${#expected[@]} expected files"
depends=$(dpkg-deb --field "$deb" Depends)
case $depends in *libqt6widgets6*) ;; *) fail "Depends does not name Qt's widget library: $depends" ;; esac
say "Depends: $depends"

# No errors; warnings are shown for the record.
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$scratch/lintian" || fail "lintian found errors"

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get install $deb"; }
we_installed=yes
say "installed"

# The installed programs, found on PATH, run from an empty folder with an empty store.
export XDG_CONFIG_HOME=$scratch/user XDG_CONFIG_DIRS=$scratch/machine XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CONFIG_DIRS" "$XDG_RUNTIME_DIR" "$scratch/cwd"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$scratch/cwd"
[ "$(command -v orbitrove-reg)" = /usr/bin/orbitrove-reg ] || fail "orbitrove-reg is not /usr/bin/orbitrove-reg on PATH"
orbitrove-reg '/?' | grep -q '^orbitrove-reg import FILE' || fail "orbitrove-reg /? shows no usage"
if [ -n "$updater" ]; then
  orbitrove-update --help >"$scratch/update-help" || fail "orbitrove-update --help"
  grep -q orbitrove-update "$scratch/update-help" || fail "orbitrove-update --help shows no usage"
fi
[ "$(man -w orbitrove-reg)" = /usr/share/man/man1/orbitrove-reg.1.gz ] || fail "man -w orbitrove-reg: $(man -w orbitrove-reg 2>&1)"
say "orbitrove-reg /?, ${updater:+orbitrove-update --help, }man -w orbitrove-reg: fine"
if [ -n "$updater" ]; then
  # Shipped, not switched on: the user enables the timer with systemctl --user.
  for wants in /etc/systemd/user/timers.target.wants /usr/lib/systemd/user/timers.target.wants; do
    if [ -e "$wants/orbitrove-update.timer" ]; then fail "the package enables orbitrove-update.timer ($wants)"; fi
  done
  grep -qx 'ExecStart="/usr/bin/orbitrove-update" --from-timer --quiet' /usr/lib/systemd/user/orbitrove-update.service ||
    fail "the packaged service does not run /usr/bin/orbitrove-update"
  say "the user units are installed and not enabled"
fi

# First start: no settings at all, so the applet provisions them; a box about SkyMap Pro comes
# first and is answered, then the main window must show.
# The pictures stay in out/ to look at when this fails.
ORBITROVE_SHOT_BOX=$top/out/package-check-box.png "$top/scripts/xvfb-shot.sh" "$top/out/package-check-window.png" orbitrove ||
  fail "the installed applet did not show its window"
orbitrove-reg query 'HKCU\Software\Vantrell\Orbitrove\CometURL' /v current | grep -q 'http://' ||
  fail "the installed applet did not provision its default settings"
say "the installed applet provisioned its defaults and showed its window"

DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y orbitrove >"$scratch/apt.log" 2>&1 ||
  { cat "$scratch/apt.log" >&2; fail "apt-get remove orbitrove"; }
we_installed=
installed && fail "orbitrove is still installed after its removal"
left=()
while read -r path; do
  [ -n "$path" ] && [ ! -d "$path" ] && [ -e "$path" ] && left+=("$path")
done <"$scratch/contents"
[ ${#left[@]} -eq 0 ] || fail "files left after removal: ${left[*]}"
[ -e /usr/share/orbitrove ] && fail "/usr/share/orbitrove left after removal"
say "removed cleanly"
