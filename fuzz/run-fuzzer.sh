#!/usr/bin/env bash
# Builds the RTF reader fuzzer with clang and runs it.
#   fuzz/run-fuzzer.sh [SECONDS]      (default 1800)
# Environment: BUILD_DIR (default <repo>/build-fuzz), FUZZ_JOBS (N > 0 runs N
# workers in fork mode and keeps going past crashes, default 0: one process
# that stops at the first crash), TULIVO_FUZZ_ROUNDTRIP=1 (also fail when a
# write and re-read changes the text or formats), TULIVO_FUZZ_TEXTPATH=1 (also
# fail when the text path of `--convert-to txt` differs from the document's text),
# TULIVO_FUZZ_REWRITE=1 (also fail when `--convert-to rtf` straight from the
# file writes other bytes than the document's save).
# Seeds: fuzz/corpus and every .rtf of the shared corpus, copied into a
# working corpus under the build directory. Crash inputs go to fuzz/regressions/.
set -euo pipefail

seconds=${1:-1800}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build-fuzz}
shared_corpus=${SHARED_CORPUS:-$repo/../shared/rtf-corpus}
jobs=${FUZZ_JOBS:-0}

"$repo/tools/install-deps.sh" --run-only
if ! command -v clang++ >/dev/null || ! dpkg-query -W libclang-rt-14-dev >/dev/null 2>&1; then
  as_root=(); [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  "${as_root[@]}" apt-get install -y -qq clang libclang-rt-14-dev
fi

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DTULIVO_FUZZ=ON -DBUILD_TESTING=OFF -DTULIVO_BENCH=OFF >/dev/null
ninja -C "$build" fuzz_rtf_reader

corpus=$build/corpus
mkdir -p "$corpus" "$here/regressions"
cp -n "$here"/corpus/* "$corpus"/ 2>/dev/null || true
if [ -d "$shared_corpus" ]; then
  find "$shared_corpus" -name '*.rtf' -exec cp -n {} "$corpus"/ \;
fi

fork_args=()
if [ "$jobs" -gt 0 ]; then
  fork_args=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
fi

export QT_QPA_PLATFORM=offscreen
# Qt is not instrumented: its own start-up allocations are no leaks of ours.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz/fuzz_rtf_reader" "$corpus" \
  -dict="$here/rtf.dict" \
  -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$here/regressions/" "${fork_args[@]}"
