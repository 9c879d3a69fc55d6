#!/usr/bin/env bash
# How long the program stops answering while it opens a large document, and
# how long a key typed as the window appears waits: bench_open of an earlier
# build and of this one in turn, run after run, at each size, so both see the
# same load. Prints each run, then per size the medians and their ratios
# (earlier / this), with the load average before and after.
#   bench/run-open-gap-bench.sh [runs] [MB...]     (default: 3 runs; 1 10 50 100 MB)
# Environment: BUILD_DIR (default <repo>/build); BEFORE_BUILD, the build of
# the earlier code, whose bench/ holds bench_open built from this same
# source (copy bench/bench_open.cpp into a worktree of that commit and build
# its target bench_open); QT_QPA_PLATFORM (default offscreen).
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
before=${BEFORE_BUILD:?set BEFORE_BUILD to the build of the earlier code}
runs=${1:-3}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50 100)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cmake --build "$build" --target bench_open bench_rtf >/dev/null || exit 1
[ -x "$before/bench/bench_open" ] || { echo "no $before/bench/bench_open" >&2; exit 1; }
mkdir -p "$build/input-bench"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
field() { awk -v k="$1" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }

echo "load before: $(uptime)"
results=$(mktemp)
for mb in "${sizes[@]}"; do
  file=$build/input-bench/input-$mb.TLO
  [ -s "$file" ] || "$build/bench/bench_rtf" generate "$mb" "$file" >/dev/null || exit 1
  for run in $(seq 1 "$runs"); do
    for which in before after; do
      if [ "$which" = before ]; then bin=$before/bench/bench_open; else bin=$build/bench/bench_open; fi
      line=$("$bin" "$file" 1 2>/dev/null | grep '^gap_ms')
      echo "$mb MB run $run $which: $line"
      echo "$mb $which $line" >>"$results"
    done
  done
done
echo "load after: $(uptime)"
echo
printf '%-6s | %-27s | %-27s | %-27s | %-27s\n' "" "longest stop (ms)" "first key (ms)" "window there (s)" "Ctrl+N stop (ms)"
printf '%-6s | %8s %8s %9s | %8s %8s %9s | %8s %8s %9s | %8s %8s %9s\n' size before after ratio before after ratio before after ratio before after ratio
for mb in "${sizes[@]}"; do
  row="$mb MB"
  out=$(printf '%-6s' "$row")
  for key in gap_ms key_ms window_s new_window_ms; do
    b=$(awk -v m="$mb" '$1 == m && $2 == "before"' "$results" | field "$key" | median)
    a=$(awk -v m="$mb" '$1 == m && $2 == "after"' "$results" | field "$key" | median)
    out+=$(awk -v b="$b" -v a="$a" 'BEGIN { printf " | %8.2f %8.2f %8.1fx", b, a, (a > 0 ? b / a : 0) }')
  done
  echo "$out"
done
rm -f "$results"
