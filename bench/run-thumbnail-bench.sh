#!/usr/bin/env bash
# The thumbnailer as a file manager runs it: `tulivo --thumbnail IN OUT 256`
# with no display, timed from start to end (wall clock and the CPU time of
# the process, from /usr/bin/time) and its peak memory, for an ordinary
# letter, for a 10 MB document and for one with a 4 GB \bin.
#   bench/run-thumbnail-bench.sh [runs]          (default: 5)
# Environment: BUILD_DIR (default <repo>/build).
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
runs=${1:-5}
cmake --build "$build" --target tulivo bench_rtf >/dev/null || exit 1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0\\fs32 '
  for i in $(seq 1 40); do printf 'kaTal maRRam oru katha vIDu kaTal maRRam oru katha\\par '; done
  printf '}'
} >"$work/letter.TLO"
"$build/bench/bench_rtf" generate 10 "$work/large.TLO" >/dev/null || exit 1
{ printf '{\\rtf1\\ansi\\fs32 before the data\\par{\\*\\objdata \\bin4000000000 '; head -c 50000000 /dev/zero; printf '}}'; } \
  >"$work/hostile.TLO"

echo "load: $(uptime)"
for doc in letter large hostile; do
  for run in $(seq 1 "$runs"); do
    env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/time -f "$doc: %e s wall, %U+%S s CPU, %M KB peak" \
      "$build/tulivo" --thumbnail "$work/$doc.TLO" "$work/$doc.png" 256 || echo "$doc: failed"
  done
done 2>&1
echo "load: $(uptime)"
