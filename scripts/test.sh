#!/usr/bin/env bash
# Installs the packages that are missing, builds everything and runs the whole test suite.
#   --sanitize         builds in build-sanitize with AddressSanitizer and
#                      UndefinedBehaviorSanitizer and runs the suite there.
#   --thread-sanitize  the same in build-tsan with ThreadSanitizer.
# Any sanitizer report fails the test that caused it. Sanitized builds leave out
# the benchmarks and the WebKit engine: the engine's pages run in web processes
# of their own, outside the sanitizers, and its tests run in the plain build.
set -euo pipefail
cd "$(dirname "$0")/.."
# A fresh machine gets what is missing first (nothing happens when all is there).
./scripts/install-deps.sh

# build_and_test DIR CTEST_TIMEOUT [CMAKE_ARGS...]
build_and_test() {
  local dir="$1" timeout="$2"
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$(nproc)"
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout "$timeout"
}

sanitized=(-DPANDORI_BUILD_BENCH=OFF -DPANDORI_WEBKIT=OFF -DPANDORI_STATIC_LIBRARIES=OFF)
case "${1:-}" in
  --sanitize)
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    build_and_test build-sanitize 600 "${sanitized[@]}" \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" ;;
  --thread-sanitize)
    export TSAN_OPTIONS="halt_on_error=1"
    build_and_test build-tsan 900 "${sanitized[@]}" \
      -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" ;;
  "")
    build_and_test build 300 ;;
  *)
    echo "usage: scripts/test.sh [--sanitize | --thread-sanitize]" >&2
    exit 2 ;;
esac
