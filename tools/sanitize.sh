#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (or $TULIVO_SANITIZE_DIR) and
# runs the whole suite. Every report ends the process that made it
# (-fno-sanitize-recover=all), so a finding is a failing test, not a log line.
# Run it before a stop; arguments go to ctest (e.g. -R test_recovery).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TULIVO_SANITIZE_DIR:-$here/build-sanitize}
jobs=${TULIVO_SANITIZE_JOBS:-6}
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "$jobs"

# Suppressions cover only reports from inside Qt and system libraries, which are
# not built with the sanitizers; see tools/sanitize/*.supp for each entry's reason.
supp=$here/tools/sanitize
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
cd "$build"
ctest --output-on-failure -j "${TULIVO_SANITIZE_TESTS:-4}" "$@"
