# Sourced by run.sh and bench.sh: start_virtual_display [--tray] starts Xvfb
# on a free display, openbox (waited for until it manages the screen) and,
# with --tray, the trayer tray host; exports DISPLAY and appends the pids to
# the caller's PIDS array, so that its cleanup ends them.
# start_session_bus starts a private D-Bus session bus the same way.
start_virtual_display() {
  local display_number
  # -noreset: the server must not reset when its first client leaves.
  exec {xvfb_fd}< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp -noreset 2>/dev/null)
  PIDS+=($!)
  read -r -t 30 -u "$xvfb_fd" display_number
  export DISPLAY=":$display_number"
  openbox >/dev/null 2>&1 & PIDS+=($!)
  local tries=0
  until wmctrl -m >/dev/null 2>&1; do
    ((++tries < 300)) || { echo "openbox did not come up" >&2; return 1; }
    sleep 0.1
  done
  if [[ "${1:-}" == --tray ]]; then
    trayer --edge bottom --align right --widthtype request --height 24 >/dev/null 2>&1 &
    PIDS+=($!)
  fi
}

start_session_bus() {
  # The bus forks away from the caller: its pid is kept so that it ends too.
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || return 0
  local address pid
  address=$(sed -n 1p <<<"$out")
  pid=$(sed -n 2p <<<"$out")
  [[ -n "$pid" ]] && PIDS+=("$pid")
  [[ -n "$address" ]] && export DBUS_SESSION_BUS_ADDRESS="$address"
  return 0
}
