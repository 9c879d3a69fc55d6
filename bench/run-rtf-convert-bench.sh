#!/usr/bin/env bash
# The rtf conversion's time and memory: `tulivo --convert-to rtf` of the
# generated glyph-font documents (bench_rtf generate) at 1, 10, 50 and
# 100 MiB, this tree's Release build against another build of the program
# given as BEFORE (a tulivo binary, say a Release build of an older commit in
# a worktree of its own). The runs alternate, before and after in turn, so
# both see the same load on a shared machine.
#   BEFORE=/path/to/tulivo bench/run-rtf-convert-bench.sh [MB...]
# Per size: the median time of RUNS runs each way (default 3), the largest
# peak resident memory (/usr/bin/time), the ratios after / before, and
# whether both wrote the very same bytes. Then how each grows: the time at a
# size against the time at a tenth of it (10x the size) and 50 MiB against
# 10 (5x). Then `--convert-to rtf --unicode` with the tests' sample glyph
# map the same way, at UNICODE_SIZES (default 1 10; the old one took 50 s
# at 10 MiB). The load average comes before and after the figures.
# Environment: BEFORE (required), BUILD_DIR (default <repo>/build-bench), RUNS, UNICODE_SIZES.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50 100)
runs=${RUNS:-3}
read -r -a unicode_sizes <<<"${UNICODE_SIZES:-1 10}"
before=${BEFORE:?set BEFORE to the tulivo binary to compare with}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
if ! log=$(ninja -C "$build" bench_rtf tulivo 2>&1); then
  echo "$log" >&2
  exit 1
fi
after=$build/tulivo

work=$build/rtf-bench
mkdir -p "$work/before-out" "$work/after-out"
glyph_map=$repo/tests/data/unicode/sample-glyphs.map
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# One conversion: "seconds peak_MB" of `binary args... --outdir dir file`.
run_one() {
  local binary=$1 dir=$2 file=$3
  shift 3
  local start end kb
  start=$(date +%s.%N)
  /usr/bin/time -f %M -o "$work/peak" "$binary" --convert-to rtf "$@" --outdir "$dir" "$file" 2>/dev/null
  end=$(date +%s.%N)
  kb=$(tail -1 "$work/peak")
  awk -v a="$start" -v b="$end" -v k="$kb" 'BEGIN { printf "%.3f %.1f\n", b - a, k / 1024 }'
}

# Figures of one set of sizes; `$@` after "--": the conversion's options.
declare -A before_s after_s
measure() {
  local label=$1
  shift
  local -a these=()
  while [ "$1" != "--" ]; do these+=("$1"); shift; done
  shift
  printf '%s\n' "$label"
  printf '%-6s %9s %9s %7s %10s %9s %7s %5s\n' size before_s after_s ratio before_mb after_mb ratio same
  for mb in "${these[@]}"; do
    local doc=$work/doc-${mb}MB.rtf
    [ -f "$doc" ] || "$build/bench/bench_rtf" generate "$mb" "$doc"
    local -a bt=() at=() bm=() am=()
    for ((run = 1; run <= runs; run++)); do
      read -r t m < <(run_one "$before" "$work/before-out" "$doc" "$@")
      bt+=("$t") bm+=("$m")
      read -r t m < <(run_one "$after" "$work/after-out" "$doc" "$@")
      at+=("$t") am+=("$m")
    done
    local same=no
    cmp -s "$work/before-out/doc-${mb}MB.rtf" "$work/after-out/doc-${mb}MB.rtf" && same=yes
    before_s[$label$mb]=$(median "${bt[@]}")
    after_s[$label$mb]=$(median "${at[@]}")
    printf '%-6s %9s %9s %7s %10s %9s %7s %5s\n' "${mb}MB" "${before_s[$label$mb]}" "${after_s[$label$mb]}" \
      "$(ratio "${after_s[$label$mb]}" "${before_s[$label$mb]}")" "$(maximum "${bm[@]}")" "$(maximum "${am[@]}")" \
      "$(ratio "$(maximum "${am[@]}")" "$(maximum "${bm[@]}")")" "$same"
    echo "       runs before: ${bt[*]}; after: ${at[*]}"
  done
  # How the time grows with the size.
  for pair in "1 10" "10 100" "10 50"; do
    read -r small large <<<"$pair"
    if [ -n "${before_s[$label$small]:-}" ] && [ -n "${before_s[$label$large]:-}" ]; then
      echo "       ${large}MB / ${small}MB: before $(ratio "${before_s[$label$large]}" "${before_s[$label$small]}")," \
        "after $(ratio "${after_s[$label$large]}" "${after_s[$label$small]}")"
    fi
  done
}

# A first start of each reads the libraries and fonts in; keep it out of the figures.
printf '{\\rtf1 warm up\\par}' >"$work/warmup.rtf"
run_one "$before" "$work/before-out" "$work/warmup.rtf" >/dev/null
run_one "$after" "$work/after-out" "$work/warmup.rtf" >/dev/null

echo "load before: $(uptime)"
measure "--convert-to rtf" "${sizes[@]}" --
measure "--convert-to rtf --unicode" "${unicode_sizes[@]}" -- --unicode --glyph-map "$glyph_map"
echo "load after: $(uptime)"
