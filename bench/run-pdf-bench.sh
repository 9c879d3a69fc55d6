#!/usr/bin/env bash
# PDF benchmark: generates glyph-font documents of 1, 10, 50 and 100 MiB
# (bench_rtf generate) and times `tulivo --convert-to pdf` on each, with its
# peak memory against the program's allowance for a load (eight times the
# file and 32 MB), the pages (pdfinfo) and the time per MB and per page;
# beside it, in the same run, `soffice --headless --convert-to pdf` of the
# same file. The load average (uptime) is printed before and after.
#   bench/run-pdf-bench.sh [MB...]          (default: 1 10 50 100)
# Environment: BUILD_DIR (default <repo>/build-bench, a Release build),
# SOFFICE_TIMEOUT (s, default 150: LibreOffice takes minutes a MB, and a run
# it does not finish is shown as "over N s"), RUNS (our runs per size, default 1),
# BEFORE (another tulivo binary, e.g. a build of the code before a change,
# timed the same way right after ours: before_s, before_pages, before_mb,
# before_ms_pg, and speedup, its time over ours).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-bench}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 10 50 100)
soffice_timeout=${SOFFICE_TIMEOUT:-150}
runs=${RUNS:-1}

if [ ! -x "$build/tulivo" ] || [ -z "${BUILD_DIR:-}" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  ninja -C "$build" bench_rtf tulivo >/dev/null
fi

work=$build/pdf-bench
mkdir -p "$work/tulivo-out" "$work/lo-out"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f", b - a }'; }
# Runs a command; prints its seconds and its peak resident memory in MB.
timed() {
  python3 -c 'import resource, subprocess, sys, time
t = time.time()
ok = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
print("%.2f %.0f %s" % (time.time() - t, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024, "ok" if ok else "failed"))' "$@"
}
pages_of() { pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }'; }

soffice=$(command -v soffice || true)
lo_profile=file://$work/lo-profile
if [ -n "$soffice" ]; then
  printf '{\\rtf1 warm up\\par}' >"$work/warmup.rtf"
  "$soffice" -env:UserInstallation="$lo_profile" --headless --convert-to pdf --outdir "$work/lo-out" \
    "$work/warmup.rtf" >/dev/null 2>&1 || true
fi

echo "load average before: $(uptime | sed 's/.*load average: //')"
printf '%-6s %8s %7s %8s %9s %9s %10s %10s %8s %9s %9s %9s %12s %9s %12s %8s\n' size tulivo_s pages s_per_mb ms_per_pg peak_mb allowance soffice_s lo_pages lo_s_mb ratio before_s before_pages before_mb before_ms_pg speedup
for mb in "${sizes[@]}"; do
  doc=$work/doc-${mb}MB.rtf
  [ -f "$doc" ] || "$build/bench/bench_rtf" generate "$mb" "$doc"
  bytes=$(stat -c %s "$doc")
  allowance=$(awk -v b="$bytes" 'BEGIN { printf "%.0f", (8 * b + 32 * 1048576) / 1048576 }')
  best=""
  for ((run = 1; run <= runs; run++)); do
    read -r secs peak status < <(timed "$build/tulivo" --convert-to pdf --outdir "$work/tulivo-out" "$doc")
    if [ -z "$best" ] || awk -v a="$secs" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$secs best_peak=$peak; fi
  done
  pages=$(pages_of "$work/tulivo-out/doc-${mb}MB.pdf")
  before_s=- before_pages=- before_peak=- before_ms=- speedup=-
  if [ -n "${BEFORE:-}" ]; then
    mkdir -p "$work/before-out"
    read -r before_s before_peak status < <(timed "$BEFORE" --convert-to pdf --outdir "$work/before-out" "$doc")
    before_pages=$(pages_of "$work/before-out/doc-${mb}MB.pdf")
    before_ms=$(awk -v s="$before_s" -v p="$before_pages" 'BEGIN { printf "%.2f", (p > 0 ? 1000 * s / p : 0) }')
    speedup=$(awk -v a="$before_s" -v b="$best" 'BEGIN { printf "%.2f", a / b }')
    rm -f "$work/before-out/doc-${mb}MB.pdf"
  fi
  lo_s=- lo_pages=- lo_per_mb=- ratio=-
  if [ -n "$soffice" ]; then
    start=$(now)
    if timeout "$soffice_timeout" "$soffice" -env:UserInstallation="$lo_profile" --headless \
        --convert-to pdf --outdir "$work/lo-out" "$doc" >/dev/null 2>&1; then
      lo_s=$(seconds_since "$start")
      lo_pages=$(pages_of "$work/lo-out/doc-${mb}MB.pdf")
      lo_per_mb=$(awk -v s="$lo_s" -v m="$mb" 'BEGIN { printf "%.2f", s / m }')
      ratio=$(awk -v a="$lo_s" -v b="$best" 'BEGIN { printf "%.1f", a / b }')
    else
      lo_s=over${soffice_timeout}s
      ratio=$(awk -v a="$soffice_timeout" -v b="$best" 'BEGIN { printf ">%.1f", a / b }')
    fi
    rm -f "$work/lo-out/doc-${mb}MB.pdf"
  fi
  printf '%-6s %8s %7s %8s %9s %9s %10s %10s %8s %9s %9s %9s %12s %9s %12s %8s\n' "${mb}MB" "$best" "$pages" \
    "$(awk -v s="$best" -v m="$mb" 'BEGIN { printf "%.2f", s / m }')" \
    "$(awk -v s="$best" -v p="$pages" 'BEGIN { printf "%.2f", (p > 0 ? 1000 * s / p : 0) }')" \
    "$best_peak" "$allowance" "$lo_s" "$lo_pages" "$lo_per_mb" "$ratio" "$before_s" "$before_pages" "$before_peak" \
    "$before_ms" "$speedup"
  rm -f "$work/tulivo-out/doc-${mb}MB.pdf"
done
echo "load average after: $(uptime | sed 's/.*load average: //')"
