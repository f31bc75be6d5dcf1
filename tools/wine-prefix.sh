#!/bin/sh
# Creates the Wine prefix of a build folder once and starts its services.
# Usage: tools/wine-prefix.sh <build-folder>
# The services must be up before CTest starts: a wineserver started by a test
# would inherit CTest's output pipe and CTest would wait for it forever.
set -e
build=$(cd "$1" && pwd)
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/.korv-ready" ]; then
  echo "Creating Wine prefix in $WINEPREFIX (once, about 10 s)"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i </dev/null >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.korv-ready"
fi
# One wineserver for the whole test run: left to itself it exits a few seconds
# after its last client and the next test would race its shutdown.
# `make test` stops it with `wineserver -k` when CTest is done.
wineserver -p </dev/null >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
