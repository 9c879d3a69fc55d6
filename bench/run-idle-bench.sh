#!/usr/bin/env bash
# Idle CPU benchmark: bench_idle offscreen, then under a private X server
# with a window manager, each with 0, 1 and 20 document windows.
#   bench/run-idle-bench.sh [seconds]        (default: 30)
# Environment: BUILD_DIR (default <repo>/build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
seconds=${1:-30}
cmake --build "$build" --target bench_idle >/dev/null
bench=$build/bench/bench_idle
QT_QPA_PLATFORM=offscreen "$bench" "$seconds" 2>/dev/null
. "$repo/tests/smoke/xvfb-session.sh"
require_x_tools
start_x_session
"$bench" "$seconds" 2>/dev/null
