#!/bin/sh
# Builds the XML reader fuzz target and runs it: fuzz/run_xml.sh SECONDS
set -eu
seconds="${1:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
out="$here/out"
mkdir -p "$out/xml_corpus"
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/src" \
    "$here/xml_fuzz.cpp" \
    "$root/src/platform/xml/XmlDocument.cpp" \
    -lpugixml -o "$out/xml_fuzz"
# New inputs go to out/xml_corpus; the committed seeds in xml_corpus/ are only read.
exec "$out/xml_fuzz" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/xml-" \
    "$out/xml_corpus" "$here/xml_corpus"
