#!/usr/bin/env bash
# Input waits on a large document: bench_input on a generated glyph-font RTF
# file, offscreen and then under a private X server with a window manager,
# each time with Qt's own document layout first and then with the box's.
#   bench/run-input-bench.sh [MB] [runs]        (default: 10 MB, 3 runs)
# Environment: BUILD_DIR (default <repo>/build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
megabytes=${1:-10}
runs=${2:-3}
cmake --build "$build" --target bench_input bench_rtf >/dev/null
work=$build/input-bench
mkdir -p "$work"
file=$work/input-$megabytes.TLO
"$build/bench/bench_rtf" generate "$megabytes" "$file"
echo "load: $(uptime)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_input" --qt-layout "$file" "$runs" 2>/dev/null
echo "load: $(uptime)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_input" "$file" "$runs" 2>/dev/null
. "$repo/tests/smoke/xvfb-session.sh"
require_x_tools
start_x_session
echo "load: $(uptime)"
"$build/bench/bench_input" --qt-layout "$file" "$runs" 2>/dev/null
echo "load: $(uptime)"
"$build/bench/bench_input" "$file" "$runs" 2>/dev/null
