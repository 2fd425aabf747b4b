# Sourced (not run): a private Xvfb display for the scripts that show windows.
#   xvfb_start [WIDTHxHEIGHTxDEPTH]   starts Xvfb (default 1024x768x24) on a free display number,
#                                     which it reports through -displayfd; waits for that report,
#                                     exports DISPLAY and sets xvfb_pid; says so and returns 1
#                                     when no display came within 10 s
#   xvfb_stop                         ends it (for the caller's exit trap)
xvfb_pid=
xvfb_start() {
  local fd number=
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${1:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 number <&"$fd" || true
  exec {fd}<&-
  [ -n "$number" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$number"
}
xvfb_stop() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
}
