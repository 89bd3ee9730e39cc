#!/usr/bin/env bash
# Runs a command on a private virtual display with a window manager, then stops both.
# XVFB_SCREEN sets the screen (default 1920x1080x24).
set -uo pipefail

# Xvfb picks a free display number itself and tells it on a file descriptor, so runs that
# start at the same moment never share a server.
number_file=$(mktemp)
Xvfb -displayfd 5 -screen 0 "${XVFB_SCREEN:-1920x1080x24}" -nolisten tcp -noreset 5>"$number_file" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 200); do
  [ -s "$number_file" ] && break
  sleep 0.05
done
display=":$(tr -d '[:space:]' <"$number_file")"
rm -f "$number_file"
[ "$display" != ":" ] || { echo "with-xvfb: Xvfb did not start" >&2; kill "$xvfb" 2>/dev/null; exit 1; }
for _ in $(seq 1 100); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 100); do
  DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

cleanup() { kill "$wm" "$xvfb" 2>/dev/null; wait "$wm" "$xvfb" 2>/dev/null; }
trap cleanup EXIT INT TERM

DISPLAY="$display" "$@"
