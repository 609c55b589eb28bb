#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   --sanitize  builds in build-sanitize with AddressSanitizer and
#               UndefinedBehaviorSanitizer and runs the suite there; any report
#               fails the run. Benchmarks are left out, and so is the WebKit
#               engine: its pages run in web processes of their own, outside
#               the sanitizers, and its tests already ran in the plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPANDORI_BUILD_BENCH=OFF -DPANDORI_WEBKIT=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
  cmake --build build-sanitize -j "$(nproc)"
  ctest --test-dir build-sanitize --output-on-failure -j "$(nproc)" --timeout 600
  exit 0
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 300
