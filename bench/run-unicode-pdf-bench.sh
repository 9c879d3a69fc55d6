#!/usr/bin/env bash
# Unicode PDF benchmark: times `tulivo --convert-to pdf --unicode` (through
# the sample glyph map of the tests) on a glyph-font document of MB MiB, and
# how much of its text reads back:
# the share of the words of `--convert-to txt --unicode` that pdftotext
# finds in the PDF (as many times as they stand there). With BEFORE (another
# tulivo binary, e.g. a build of the code before a change) the two are run
# in turn, RUNS times each, in the same minutes. The load average (uptime)
# is printed before and after. The document (DOC): "report" (default), a
# Malayalam weather report (the tests' paragraph) over and over, turned into
# glyph codes by --from-unicode; "generated", bench_rtf generate's random
# glyph codes, most of which the sample map has no entry for.
#   bench/run-unicode-pdf-bench.sh [MB]       (default: 1)
# Environment: BUILD_DIR (default <repo>/build-bench, a Release build),
# RUNS (default 3), BEFORE, DOC.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-bench}
mb=${1:-1}
runs=${RUNS:-3}
map=$repo/tests/data/unicode/sample-glyphs.map

if [ ! -x "$build/tulivo" ] || [ -z "${BUILD_DIR:-}" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  ninja -C "$build" bench_rtf tulivo >/dev/null
fi

work=$build/unicode-pdf-bench
mkdir -p "$work/after" "$work/before"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

kind=${DOC:-report}
doc=$work/$kind-${mb}MB.rtf
if [ ! -f "$doc" ] && [ "$kind" = generated ]; then
  "$build/bench/bench_rtf" generate "$mb" "$doc"
elif [ ! -f "$doc" ]; then
  paragraph=$(sed -n '/^const char kReport\[\] =/,/;$/p' "$repo/tests/app/test_unicode_pdf_text.cpp" |
    sed -n 's/^ *"\(.*\)"[;]*$/\1/p' | tr -d '\n')
  python3 -c 'import sys
# A glyph code stands for about two and a half bytes of UTF-8 Malayalam.
text, size = sys.argv[1], int(float(sys.argv[2]) * 2.6 * 1048576)
out = open(sys.argv[3], "w", encoding="utf-8")
written = 0
while written < size:
    out.write(text + "\n")
    written += len(text.encode("utf-8")) + 1' "$paragraph" "$mb" "$work/$kind-${mb}MB.txt"
  "$build/tulivo" --convert-to rtf --from-unicode --glyph-map "$map" --outdir "$work" "$work/$kind-${mb}MB.txt" 2>/dev/null
fi
"$build/tulivo" --convert-to txt --unicode --glyph-map "$map" --outdir "$work" "$doc" 2>/dev/null

# Seconds and peak resident MB of one conversion.
timed() {
  python3 -c 'import resource, subprocess, sys, time
t = time.time()
ok = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
print("%.2f %.0f %s" % (time.time() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024, "ok" if ok else "failed"))' "$@"
}
# The share of the text export's words that the PDF's text holds.
words_read() {
  pdftotext "$1" - | python3 -c 'import collections, sys
pdf = collections.Counter(sys.stdin.read().split())
txt = collections.Counter(open(sys.argv[1], encoding="utf-8").read().split())
print("%.1f%%" % (100.0 * sum(min(n, pdf[w]) for w, n in txt.items()) / max(1, sum(txt.values()))))' "$2"
}
pages_of() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

echo "$kind document: $(stat -c %s "$doc") bytes"
echo "load average before: $(uptime | sed 's/.*load average: //')"
printf '%-7s %4s %8s %8s %6s %8s %10s\n' binary run seconds peak_mb pages pdf_mb words_read
for ((run = 1; run <= runs; run++)); do
  for which in after before; do
    binary=$build/tulivo
    if [ "$which" = before ]; then
      [ -n "${BEFORE:-}" ] || continue
      binary=$BEFORE
    fi
    read -r secs peak status < <(timed "$binary" --convert-to pdf --unicode --glyph-map "$map" --outdir "$work/$which" "$doc")
    pdf=$work/$which/$kind-${mb}MB.pdf
    read_share=-
    [ "$run" -eq 1 ] && read_share=$(words_read "$pdf" "$work/$kind-${mb}MB.txt")
    printf '%-7s %4s %8s %8s %6s %8s %10s\n' "$which" "$run" "$secs" "$peak" "$(pages_of "$pdf")" \
      "$(awk -v b="$(stat -c %s "$pdf")" 'BEGIN { printf "%.1f", b / 1048576 }')" "$read_share"
  done
done
echo "load average after: $(uptime | sed 's/.*load average: //')"
