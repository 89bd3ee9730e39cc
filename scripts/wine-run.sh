#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, with the Qt for Windows and compiler runtime
# libraries it was built against on its search path, and quiet Wine.
#
#   scripts/wine-run.sh [--qtest] PROGRAM.exe [ARGUMENTS...]
#
# --qtest: PROGRAM is a Qt test; its report is written to a file and shown once it ends (Wine
# hands a console program's output to no pipe, and ctest reads the tests through one).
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
if [ "${1:-}" = "--qtest" ]; then
  shift
  log=$(mktemp --suffix=.txt)
  status=0
  wine "$@" -o "$(winepath -w "$log" 2>/dev/null || echo "Z:${log//\//\\}"),txt" || status=$?
  cat "$log" 2>/dev/null
  rm -f "$log"
  exit $status
fi
exec wine "$@"
