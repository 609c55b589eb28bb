#!/usr/bin/env bash
# Installs the Debian packages the client, its tests and benchmarks need: only
# those not installed yet. Without root it uses sudo when that works without a
# password; otherwise it names what is missing and stops. apt's output goes to a
# log file (PANDORI_DEPS_LOG, default ~/.cache/pandori/install-deps.log); the
# terminal gets one summary line, and on failure the log's path.
set -euo pipefail
PACKAGES=(
  build-essential cmake ninja-build pkg-config clang python3 curl
  libcurl4-openssl-dev libssl-dev openssl libjpeg62-turbo-dev libpng-dev zlib1g-dev libsqlite3-dev
  libpugixml-dev libxml2-dev nlohmann-json3-dev libicu-dev libgtest-dev libgmock-dev libbenchmark-dev
  libwebkitgtk-6.0-dev xvfb xauth
)
missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    SUDO="sudo -n"
  else
    echo "install-deps: these packages are missing; install them as root:" >&2
    echo "  apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
log="${PANDORI_DEPS_LOG:-${XDG_CACHE_HOME:-$HOME/.cache}/pandori/install-deps.log}"
mkdir -p "$(dirname "$log")"
echo "install-deps: installing ${#missing[@]} package(s): ${missing[*]}" >&2
if ! { $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"; } \
    >"$log" 2>&1; then
  echo "install-deps: apt-get failed; its output is in $log" >&2
  exit 1
fi
