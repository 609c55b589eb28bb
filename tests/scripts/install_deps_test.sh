#!/usr/bin/env bash
# The installer keeps apt's output in its log: on the terminal one summary line,
# and on failure one more line naming the log. apt, dpkg-query and id are stubs
# here, so nothing is installed and no network is used.
set -euo pipefail
installer="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo 0
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
i=0
while [ $i -lt 1000 ]; do echo "apt line $i"; i=$((i + 1)); done
[ "$1" = update ] && exit 0
exit "${APT_STUB_STATUS:-0}"
STUB
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*" >&2; exit 1; }

for status in 0 100; do
  log="$work/deps-$status.log"
  set +e
  out=$(PATH="$work/bin:$PATH" APT_STUB_STATUS=$status PANDORI_DEPS_LOG="$log" "$installer" 2>&1)
  code=$?
  set -e
  lines=$(printf '%s\n' "$out" | wc -l)
  [ "$(wc -l <"$log")" -eq 2000 ] || fail "apt's output is not all in the log (status $status)"
  printf '%s\n' "$out" | grep -q "^install-deps: installing [0-9]* package(s): " || fail "no summary line: $out"
  if [ "$status" -eq 0 ]; then
    [ "$code" -eq 0 ] || fail "a good install exits with $code"
    [ "$lines" -eq 1 ] || fail "a good install prints $lines lines: $out"
  else
    [ "$code" -eq 1 ] || fail "a failed install exits with $code"
    [ "$lines" -eq 2 ] || fail "a failed install prints $lines lines: $out"
    printf '%s\n' "$out" | tail -1 | grep -qF "$log" || fail "the failure line does not name the log: $out"
  fi
done
echo "install-deps: quiet on success, names its log on failure"
