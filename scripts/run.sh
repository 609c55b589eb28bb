#!/usr/bin/env bash
# Installs what is missing, builds, and runs the client (extra arguments go to
# pandori). Without --site it serves the sample site in site/ on a free
# loopback port and points the client at it; with --site it uses that site.
# With --engine webkit and no display, it starts itself again on a virtual one (xvfb-run).
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/.."
engine=""
previous=""
for arg in "$@"; do
  case "$arg" in
    --engine=*) engine="${arg#--engine=}" ;;
    *) if [ "$previous" = "--engine" ]; then engine="$arg"; fi ;;
  esac
  previous="$arg"
done
if [ "$engine" = webkit ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${PANDORI_ON_XVFB:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "no display: starting a virtual one (xvfb-run) for the WebKit engine" >&2
    PANDORI_ON_XVFB=1 exec xvfb-run -a "$self" "$@"
  fi
  echo "no display and no xvfb-run: install xvfb (scripts/install-deps.sh) or set DISPLAY" >&2
fi
./scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j "$(nproc)" --target pandori

for arg in "$@"; do
  case "$arg" in
    --site|--site=*) exec ./build/pandori "$@" ;;
  esac
done

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory site >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
  if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then break; fi
  sleep 0.1
done
echo "sample site: http://127.0.0.1:$port (serving site/)" >&2
./build/pandori --site "http://127.0.0.1:$port" "$@"
