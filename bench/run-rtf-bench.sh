#!/usr/bin/env bash
# RTF benchmark: builds Release, generates glyph-font documents of 1, 10 and
# 50 MiB, and for each size reports the load and save time into the rich-text
# box and the peak memory (bench_rtf, one process per size), the time of
# `tulivo --convert-to txt` (read straight from the file, no document) with
# its peak memory, and, when LibreOffice is installed, the time of
# `soffice --convert-to txt` on the same file with the ratio between the two.
#   bench/run-rtf-bench.sh [MB...]          (default: 1 10 50)
# Each of our figures is the median of RUNS runs (default 3), each in its own
# process: a shared machine's noise moves single runs by a fifth. LibreOffice
# runs once per size. qt_only_s is Qt's text document alone: the same runs
# and paragraphs inserted with no RTF read (bench_rtf qt-insert), the floor
# under any loading into the box. With both 10 and 50 MiB measured, the
# ratios of their times come last.
# Beside the plain text, `--convert-to txt --unicode` with the tests' sample
# glyph map (tests/data/unicode/sample-glyphs.map) is timed the same way, and
# its median is given against the plain conversion's.
# Environment: BUILD_DIR (default <repo>/build-bench), SOFFICE_TIMEOUT (s, 1800), RUNS.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50)
soffice_timeout=${SOFFICE_TIMEOUT:-1800}
runs=${RUNS:-3}

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
if ! log=$(ninja -C "$build" bench_rtf tulivo 2>&1); then
  echo "$log" >&2
  exit 1
fi

work=$build/rtf-bench
mkdir -p "$work/tulivo-out" "$work/lo-out" "$work/unicode-out"
glyph_map=$repo/tests/data/unicode/sample-glyphs.map
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
# A private runtime directory, as a login session has one, so Qt stays quiet.
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
maximum() { printf '%s\n' "$@" | sort -g | tail -1; }

# Whether LibreOffice's text is ours: it begins with a byte order mark, ends
# every line with a newline and gives a symbol font's bytes as U+F000 + byte.
compare_script='
import sys
ours = open(sys.argv[1], encoding="utf-8").read()
theirs = open(sys.argv[2], encoding="utf-8-sig").read()
theirs = "".join(chr(ord(c) - 0xF000) if 0xF000 <= ord(c) <= 0xF0FF else c for c in theirs)
print("yes" if ours.rstrip("\n") == theirs.rstrip("\n") else "no")
'
same_text() { python3 -c "$compare_script" "$1" "$2" 2>/dev/null || echo "?"; }
# Peak resident memory of a command in MB, from the kernel's own accounting.
peak_mb_of() {
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True)
print("%.1f" % (resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024))' "$@"
}

soffice=$(command -v soffice || true)
lo_profile=file://$work/lo-profile
if [ -n "$soffice" ]; then
  # The first start creates the profile; keep that out of the figures.
  printf '{\\rtf1 warm up\\par}' >"$work/warmup.rtf"
  "$soffice" -env:UserInstallation="$lo_profile" --headless --convert-to txt --outdir "$work/lo-out" \
    "$work/warmup.rtf" >/dev/null 2>&1 || true
fi

printf '%-6s %8s %9s %8s %8s %9s %8s %10s %7s %9s\n' size load_s qt_only_s save_s peak_mb tulivo_s txt_mb soffice_s ratio same_txt
for mb in "${sizes[@]}"; do
  doc=$work/doc-${mb}MB.rtf
  [ -f "$doc" ] || "$build/bench/bench_rtf" generate "$mb" "$doc"

  loads=() qt_onlys=() saves=() peaks=() converts=() unicodes=() all_figures=()
  for ((run = 1; run <= runs; run++)); do
    figures=$("$build/bench/bench_rtf" measure "$doc")
    field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$figures"; }
    loads+=("$(field load_s)") saves+=("$(field save_s)") peaks+=("$(field peak_mb)")
    all_figures+=("$figures")
    qt_onlys+=("$("$build/bench/bench_rtf" qt-insert "$doc" | sed -n 's/.* insert_s=\([^ ]*\).*/\1/p')")

    start=$(now)
    "$build/tulivo" --convert-to txt --outdir "$work/tulivo-out" "$doc"
    converts+=("$(seconds_since "$start")")

    start=$(now)
    "$build/tulivo" --convert-to txt --unicode --glyph-map "$glyph_map" --outdir "$work/unicode-out" "$doc" 2>/dev/null
    unicodes+=("$(seconds_since "$start")")
  done
  txt_mb=$(peak_mb_of "$build/tulivo" --convert-to txt --outdir "$work/tulivo-out" "$doc")
  load_s=$(median "${loads[@]}")
  tulivo_s=$(median "${converts[@]}")
  qt_only_s=$(median "${qt_onlys[@]}")
  declare "load_${mb}=$load_s" "qt_only_${mb}=$qt_only_s"

  soffice_s=- ratio=- same=-
  if [ -n "$soffice" ]; then
    start=$(now)
    if timeout "$soffice_timeout" "$soffice" -env:UserInstallation="$lo_profile" --headless \
        --convert-to "txt:Text (encoded):UTF8" --outdir "$work/lo-out" "$doc" >/dev/null 2>&1; then
      soffice_s=$(seconds_since "$start")
      ratio=$(awk -v a="$soffice_s" -v b="$tulivo_s" 'BEGIN { printf "%.1f", a / b }')
      same=$(same_text "$work/tulivo-out/doc-${mb}MB.txt" "$work/lo-out/doc-${mb}MB.txt")
    else
      soffice_s=timeout
    fi
  fi
  printf '%-6s %8s %9s %8s %8s %9s %8s %10s %7s %9s\n' "${mb}MB" "$load_s" "$qt_only_s" "$(median "${saves[@]}")" \
    "$(maximum "${peaks[@]}")" "$tulivo_s" "$txt_mb" "$soffice_s" "$ratio" "$same"
  printf '       %s\n' "${all_figures[@]}"
  echo "       load_s of the runs: ${loads[*]}; qt_only_s: ${qt_onlys[*]}; convert_s: ${converts[*]}"
  unicode_s=$(median "${unicodes[@]}")
  echo "       --unicode txt: ${unicode_s} s, $(awk -v a="$unicode_s" -v b="$tulivo_s" 'BEGIN { printf "%.2f", a / b }')x the plain txt (runs: ${unicodes[*]})"
done

if [ -n "${load_10:-}" ] && [ -n "${load_50:-}" ]; then
  awk -v a="$load_10" -v b="$load_50" -v c="$qt_only_10" -v d="$qt_only_50" \
    'BEGIN { printf "50MB / 10MB: load %.2f, Qt alone %.2f\n", b / a, d / c }'
fi

if [ -n "${load_10:-}" ]; then
  tables=$work/tables-10MB.rtf
  [ -f "$tables" ] || "$build/bench/bench_rtf" generate-tables 10 "$tables"
  table_loads=()
  for ((run = 1; run <= runs; run++)); do
    table_loads+=("$("$build/bench/bench_rtf" measure "$tables" | sed -n 's/.* load_s=\([^ ]*\).*/\1/p')")
  done
  table_load=$(median "${table_loads[@]}")
  awk -v t="$table_load" -v p="$load_10" 'BEGIN { printf "tables 10MB: load %.3f s, %.2f times the plain 10MB load\n", t, t / p }'
  echo "       load_s of the runs: ${table_loads[*]}"
fi
