#!/bin/sh
# Runs the WebKit end-to-end tests on a virtual display of their own. As root
# (CI containers) WebKit's sandbox cannot start; it is switched off for these
# tests only, never for a user's run of the program.
if [ "$(id -u)" = 0 ]; then
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
    export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS
fi
# No accessibility bus and no session bus: nothing is started that could outlive
# the tests (an autolaunched bus daemon would hold the runner's output open) or
# keep them waiting on a bus call.
GTK_A11Y=none
DBUS_SESSION_BUS_ADDRESS=disabled:
export GTK_A11Y DBUS_SESSION_BUS_ADDRESS
if command -v xvfb-run >/dev/null 2>&1; then
    exec xvfb-run -a "$@"
fi
# No virtual display: the tests skip themselves when the engine cannot start.
exec "$@"
