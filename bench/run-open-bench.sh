#!/usr/bin/env bash
# Opening a large document in the real program under X: the program is
# started under a private X server with a window manager, a document window
# is opened (Ctrl+N), File > Open (Ctrl+O) is given the path of a generated
# glyph-font RTF file, and from the dialog's Enter on the process's CPU time
# (all its threads) is sampled every 50 ms until it stays quiet: less than
# 15 ms of CPU in 300 ms, once it has spent 0.2 s on the open (a dialog that
# did not take the path would look idle at once). Prints, per run, the seconds from Enter until the
# program is idle, the CPU seconds it spent until then and its peak memory.
#   bench/run-open-bench.sh [MB] [runs]          (default: 10 MB, 3 runs)
# Environment: BUILD_DIR (default <repo>/build).
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
megabytes=${1:-10}
runs=${2:-3}
cmake --build "$build" --target tulivo bench_rtf >/dev/null || exit 1
mkdir -p "$build/input-bench"
file=$build/input-bench/input-$megabytes.TLO
[ -s "$file" ] || "$build/bench/bench_rtf" generate "$megabytes" "$file" || exit 1

. "$repo/tests/smoke/xvfb-session.sh"
require_x_tools
start_x_session

now_ns() { date +%s%N; }
# CPU time of every thread of the program, in nanoseconds.
cpu_ns() {
  local sum=0 ns rest f
  for f in /proc/"$APP_PID"/task/*/schedstat; do
    read -r ns rest <"$f" 2>/dev/null && sum=$((sum + ns))
  done
  echo "$sum"
}

echo "load: $(uptime)"
for run in $(seq 1 "$runs"); do
  launch_program "$build/tulivo"
  frame=$(wait_for_window "Moravel : Tulivo" 30) || fail "no main frame"
  xdotool windowactivate --sync "$frame"
  xdotool key --clearmodifiers ctrl+n
  wait_for_window "Moravel : Tulivo - \\[Tulivo Document 1\\]" 15 >/dev/null || fail "no document window"
  sleep 1
  xdotool key --clearmodifiers ctrl+o
  dialog=$(wait_for_window "Tulivo Open" 30) || fail "Ctrl+O showed no open dialog"
  xdotool windowactivate --sync "$dialog"
  sleep 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$file"
  sleep 0.5
  start_cpu=$(cpu_ns)
  start=$(now_ns)
  xdotool key --clearmodifiers Return
  times=() cpus=()
  idle_at=""
  while :; do
    sleep 0.05
    t=$(now_ns) c=$(cpu_ns)
    times+=("$t") cpus+=("$c")
    # the oldest sample at least 300 ms back
    n=${#times[@]}
    for ((k = n - 1; k >= 0; k--)); do
      [ $((t - times[k])) -ge 300000000 ] && break
    done
    # idle only once the open has begun: the load alone takes far more CPU
    if [ "$k" -ge 0 ] && [ $((c - start_cpu)) -ge 200000000 ] && [ $((c - cpus[k])) -lt 15000000 ]; then
      idle_at=${times[k]} idle_cpu=${cpus[k]}
      break
    fi
    [ $((t - start)) -gt 60000000000 ] && break
  done
  peak=$(awk '/VmHWM/ { print $2 / 1024 }' /proc/"$APP_PID"/status)
  if [ -n "$idle_at" ]; then
    awk -v run="$run" -v s="$start" -v i="$idle_at" -v c0="$start_cpu" -v c1="$idle_cpu" -v p="$peak" \
      'BEGIN { printf "run %d: idle %.2f s after Enter, %.2f s of CPU, peak %.0f MB\n", run, (i - s) / 1e9, (c1 - c0) / 1e9, p }'
  else
    echo "run $run: not idle within 60 s"
  fi
  kill "$APP_PID" 2>/dev/null
  wait "$APP_PID" 2>/dev/null
  rm -rf "$APP_DIR"
done
