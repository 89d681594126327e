# xvfb.sh: a virtual display for the bench scripts, sourced by startup.sh and signal_latency.sh.
#
#   . "$here/common/xvfb.sh"
#   start_xvfb NAME     # Xvfb on a free display, 1280 x 1024 x 24, -noreset; exports DISPLAY
#   stop_xvfb           # from the caller's EXIT trap
#
# -noreset as a desktop's server is: without it Xvfb resets when its last client leaves, and
# every run would also time the server's re-initialisation (its keymap compile), about 50 ms.
# NAME prefixes the messages; a failure to start exits the script.
xvfb_pid=""

start_xvfb() {
  local name=$1 display="" n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=$n; break; fi
  done
  if [ -z "$display" ]; then echo "$name: no free X display number" >&2; exit 1; fi
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.05
  done
  if [ ! -e "/tmp/.X11-unix/X$display" ]; then echo "$name: Xvfb did not start" >&2; exit 1; fi
  export DISPLAY=":$display"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
}
