#!/usr/bin/env bash
# Installs what is needed, builds, and runs the client (extra arguments go to pandori).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target pandori
exec ./build/pandori "$@"
