#!/usr/bin/env bash
# Replace All beside Find on a large document (see bench_replace.cpp).
#   bench/run-replace-bench.sh [MB] [hits] [runs]   (default: 10 MB, 100000 hits, 3 runs)
# Environment: BUILD_DIR (default <repo>/build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
cmake --build "$build" --target bench_replace >/dev/null
echo "load: $(uptime)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_replace" "${1:-10}" "${2:-100000}" "${3:-3}" 2>/dev/null
echo "load: $(uptime)"
