#!/usr/bin/env bash
# The private wine prefix of one test run: "start" makes it and starts its
# wine server, which stays until "stop" ends it and removes the prefix.
# WINE and WINEPREFIX come from CTest; without wine there is nothing to do.
set -euo pipefail
[ -x "${WINE:-}" ] || exit 77
wineserver="$(dirname "$WINE")/wineserver"
export WINEDEBUG=-all
case "$1" in
  start)
    # A server left by an earlier run ends before its prefix goes.
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # The server and the services it starts must not hold the test's output open.
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$WINE" wineboot --init </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$wineserver" -k 2>/dev/null || true
    "$wineserver" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
esac
