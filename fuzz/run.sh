#!/bin/sh
# Builds one libFuzzer target with AddressSanitizer and UndefinedBehaviorSanitizer and runs it:
#   fuzz/run.sh bridge|xml [SECONDS]
# New inputs go to fuzz/out/<target>_corpus; the committed seeds are only read.
set -eu
target="${1:-}"
seconds="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$here/out"
case "$target" in
  bridge)
    seeds="$here/corpus"
    sources="$root/src/web/TVKCallbackURL.cpp $root/src/web/PercentCoding.cpp
             $root/src/platform/core/Text.cpp $root/src/platform/core/Log.cpp
             $root/src/platform/net/Url.cpp $root/src/platform/net/Headers.cpp"
    libraries="$(pkg-config --libs icu-uc)" ;;
  xml)
    seeds="$here/xml_corpus"
    sources="$root/src/platform/xml/XmlDocument.cpp $root/src/platform/xml/WellFormed.cpp
             $root/src/platform/core/Text.cpp"
    libraries="-lpugixml $(pkg-config --cflags --libs libxml-2.0 icu-uc)" ;;
  *)
    echo "usage: fuzz/run.sh bridge|xml [SECONDS]" >&2
    exit 2 ;;
esac
mkdir -p "$out/${target}_corpus"
# shellcheck disable=SC2086 # the source and library lists are meant to split
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" "$here/${target}_fuzz.cpp" $sources $libraries -o "$out/${target}_fuzz"
exec "$out/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/${target}-" \
    "$out/${target}_corpus" "$seeds"
