# Sourced by the Windows checks (not run): the checks' record of what failed.
#   expect <description> <command...>   runs the command; when it fails, the description and the
#                                       first lines of its output join `problems`
#   equals <actual> <expected>          fails, saying both, when they differ
# The caller sets $work (a scratch folder) before the first expect.
problems=()
expect() {
  local what=$1
  shift
  "$@" >"$work/why" 2>&1 || problems+=("$what$(sed 's/^/: /' "$work/why" | head -n 3 | tr '\n' ' ')")
}
equals() { [ "$1" = "$2" ] || { echo "'$1', not '$2'"; return 1; }; }
