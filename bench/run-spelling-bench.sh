#!/usr/bin/env bash
# Spell checking a large document: bench_spelling on a generated glyph-font
# RTF file of dictionary words, offscreen and then under a private X server
# with a window manager.
#   bench/run-spelling-bench.sh [MB] [runs]        (default: 10 MB, 3 runs)
# Needs hunspell-ml and the hunspell program (tools/install-deps.sh).
# Environment: BUILD_DIR (default <repo>/build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
megabytes=${1:-10}
runs=${2:-3}
cmake --build "$build" --target bench_spelling >/dev/null
work=$build/spelling-bench
mkdir -p "$work"
file=$work/spell-$megabytes.TLO
QT_QPA_PLATFORM=offscreen "$build/bench/bench_spelling" generate "$megabytes" "$file" 2>/dev/null
echo "load: $(uptime)"
QT_QPA_PLATFORM=offscreen "$build/bench/bench_spelling" "$file" "$runs" 2>/dev/null
. "$repo/tests/smoke/xvfb-session.sh"
require_x_tools
start_x_session
echo "load: $(uptime)"
"$build/bench/bench_spelling" --window-only "$file" "$runs" 2>/dev/null
echo "load: $(uptime)"
