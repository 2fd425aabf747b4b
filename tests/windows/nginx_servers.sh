# Sourced: start_nginx DIR CONF_TEMPLATE starts nginx in the background on loopback ports of its
# own for the Windows checks and benchmarks. The template's @PORT1@.. @PORT9@ become free
# ports, @DIR@ the folder; nginx_port N gives port N, stop_nginx ends it.
#
# nginx cannot listen on port 0 and say which it got, so free ports are asked of the kernel and
# handed over; another process may take one in between, so a start that cannot bind is retried
# with new ones. nginx returns from its start only once it listens (it forks after binding),
# so no wait is needed after it.
nginx_ports=()
start_nginx() {  # <dir> <conf template>
  local dir=$1 template=$2 attempt i conf
  mkdir -p "$dir/logs"
  chmod 755 "$dir"  # the worker may run as another user
  for attempt in 1 2 3 4 5; do
    read -r -a nginx_ports < <(python3 -c '
import socket
held = [socket.socket() for _ in range(9)]
for s in held: s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))')
    conf=$(<"$template")
    for i in 1 2 3 4 5 6 7 8 9; do conf=${conf//@PORT$i@/${nginx_ports[$((i - 1))]}}; done
    conf=${conf//@DIR@/$dir}
    printf '%s\n' "$conf" >"$dir/nginx.conf"
    if nginx -p "$dir" -c "$dir/nginx.conf" -e "$dir/logs/error.log" 2>"$dir/logs/start.log"; then
      return 0
    fi
    grep -q 'Address already in use' "$dir/logs/start.log" || break
  done
  cat "$dir/logs/start.log" >&2
  return 1
}
nginx_port() { echo "${nginx_ports[$(($1 - 1))]}"; }
stop_nginx() {  # <dir>
  [ -f "$1/logs/nginx.pid" ] && kill "$(cat "$1/logs/nginx.pid")" 2>/dev/null || true
}
