#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config clang \
  libcurl4-openssl-dev libssl-dev openssl libjpeg62-turbo-dev libpng-dev libsqlite3-dev \
  libpugixml-dev nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
