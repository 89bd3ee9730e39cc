#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, with the Qt for Windows and compiler runtime
# libraries it was built against on its search path, and quiet Wine.
#
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# QUILLBOX_WINE_PATH: the folders to search, as Windows paths separated by ';' (the build sets it).
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPATH="${QUILLBOX_WINE_PATH:-}${WINEPATH:+;$WINEPATH}"
# A prefix of the build's own, so a test never depends on what another run left in ~/.wine.
export WINEPREFIX="${WINEPREFIX:-$HOME/.cache/quillbox/wine}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
exec wine "$@"
