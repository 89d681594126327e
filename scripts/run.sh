#!/usr/bin/env bash
# Builds the program and runs it. Installs what it needs on Debian 12.
#
# The program reads j.bmp from the current folder, so it runs in assets/. With a usable display
# (DISPLAY that answers, or WAYLAND_DISPLAY) it runs there until you close its window. Without
# one it runs on a private virtual X display (Xvfb): once it has painted, a screenshot of its
# window is saved as out/screenshot.png, the window is asked to close as a window manager
# would, and the virtual display is stopped.
#
# Environment: BUILD_DIR (default build), the CMake build folder, relative to the repository or
# absolute; JOBS, the build's jobs (default: one per CPU, at most 8).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# libdecor's cairo plugin: the window's title bar and buttons on a Wayland desktop.
# shellcheck disable=SC2046
scripts/deps.sh $(cat scripts/build-packages.txt) xvfb xauth x11-utils xdotool imagemagick \
  libdecor-0-plugin-1-cairo

build=${BUILD_DIR:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac

# Every core, at most 8, so a shared machine keeps some for others; JOBS=N sets another count.
jobs=${JOBS:-$(nproc)}
[ -z "${JOBS:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
# CMake's own output goes to a log, shown whole only when a step fails.
mkdir -p "$build"
log="$build/run-build.log"
echo "Building the program in $build (-j $jobs)"
if ! { cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release && cmake --build "$build" -j "$jobs" --target demo; } \
    >"$log" 2>&1; then
  cat "$log"
  echo "The build failed (log: $log)." >&2
  exit 1
fi
# The close request helper is built with the tests; without it the program gets SIGTERM.
closer="$build/tests/app/e2e/x11_close_window"
cmake --build "$build" -j "$jobs" --target x11_close_window >/dev/null 2>&1 || closer=""

program="$build/app/demo"
cd "$root/assets"

display_usable() {
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then return 0; fi
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

if display_usable; then
  echo "Running the program on your display; close its window to end it."
  exec "$program"
fi

# No display: a virtual one.
echo "No usable display: running the program on a virtual X display (Xvfb)."
work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
display=":$(head -n1 "$work/display")"

env -u WAYLAND_DISPLAY DISPLAY="$display" SDL_VIDEODRIVER=x11 "$program" &
program_pid=$!

# Its window, titled Form1.
window=""
for _ in $(seq 100); do
  window=$(DISPLAY="$display" xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "The program's window did not appear." >&2
  wait "$program_pid" || true
  program_pid=""
  exit 1
fi

# Its first frame: the background turns white (an unpainted window is black).
mkdir -p "$root/out"
shot="$root/out/screenshot.png"
for _ in $(seq 50); do
  if DISPLAY="$display" import -window "$window" "$work/shot.png" 2>/dev/null &&
     [ "$(convert "$work/shot.png" -format '%[hex:p{5,5}]' info: 2>/dev/null)" = "FFFFFF" ]; then
    break
  fi
  sleep 0.1
done
cp "$work/shot.png" "$shot"
echo "Screenshot of the program's window saved to $shot"

# Close it as a window manager would (WM_DELETE_WINDOW); SIGTERM, which ends it at once with
# exit code 0, when the helper is missing or the close does not end it.
if [ -n "$closer" ] && [ -x "$closer" ]; then
  "$closer" "$display" Form1 2000 || true
else
  kill -TERM "$program_pid" 2>/dev/null || true
fi
for _ in $(seq 50); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  kill -TERM "$program_pid" 2>/dev/null || true
  sleep 1
fi
status=0
wait "$program_pid" || status=$?
program_pid=""
echo "The program ended with exit code $status."
exit "$status"
