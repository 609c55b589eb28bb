#!/bin/sh
# Builds the bridge fuzz target and runs it: fuzz/run.sh SECONDS
set -eu
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$here/out"
mkdir -p "$out/corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/bridge_fuzz.cpp" \
    "$root/src/web/TVKCallbackURL.cpp" \
    "$root/src/web/PercentCoding.cpp" \
    "$root/src/platform/core/Text.cpp" \
    "$root/src/platform/core/Log.cpp" \
    "$root/src/platform/net/Url.cpp" \
    "$root/src/platform/net/Headers.cpp" \
    -o "$out/bridge_fuzz"
# New inputs go to out/corpus; the committed seeds in corpus/ are only read.
exec "$out/bridge_fuzz" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/" \
    "$out/corpus" "$here/corpus"
