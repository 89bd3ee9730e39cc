#!/usr/bin/env bash
# Starts Quillbox in the user's own folder (its application folder), never in the source tree.
set -euo pipefail

binary="$1"
folder="${QUILLBOX_HOME:-$HOME/Quillbox}"
mkdir -p "$folder"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat <<MSG
There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open.
To see the program anyway, run it on a virtual display and save a screenshot:
    make screenshot        # writes quillbox-screenshot.png
MSG
  exit 1
fi

echo "Starting Quillbox in $folder (its snippet files and settings live there)."
cd "$folder"
exec "$binary"
