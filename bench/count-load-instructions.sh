#!/usr/bin/env bash
# The work of loading the benchmark documents into the rich-text box, counted
# in instructions (valgrind's callgrind), which unlike wall time does not move
# with a shared machine's load. Counts the box's thread inside LoadFile and the
# reading thread; the documents are the ones bench/run-rtf-bench.sh generates.
#   bench/count-load-instructions.sh [MB...]      (default: 10 50)
# Environment: BUILD_DIR (default <repo>/build-bench). Takes minutes per size.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 50)

if ! command -v valgrind >/dev/null; then
  as_root=(); [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  "${as_root[@]}" apt-get install -y -qq valgrind
fi
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
ninja -C "$build" bench_rtf >/dev/null

work=$build/rtf-bench
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

first=
printf '%-6s %16s %8s\n' size instructions ratio
for mb in "${sizes[@]}"; do
  doc=$work/doc-${mb}MB.rtf
  [ -f "$doc" ] || "$build/bench/bench_rtf" generate "$mb" "$doc"
  out=$work/callgrind-${mb}MB.out
  valgrind --tool=callgrind --collect-atstart=no \
    '--toggle-collect=RichTextBox::LoadFile*' '--toggle-collect=*Reader::run*' \
    --callgrind-out-file="$out" "$build/bench/bench_rtf" measure "$doc" >/dev/null 2>&1
  count=$(sed -n 's/^summary: *//p' "$out" | head -1)
  [ -n "$first" ] || first=$count
  printf '%-6s %16s %8s\n' "${mb}MB" "$count" "$(awk -v a="$first" -v b="$count" 'BEGIN { printf "%.2f", b / a }')"
done
