#!/usr/bin/env bash
# Starts Quillbox on a private virtual display in a scratch folder and saves a screenshot.
set -euo pipefail
binary="$(realpath "$1")"
out="$(realpath -m "${2:-quillbox-screenshot.png}")"
here="$(cd "$(dirname "$0")" && pwd)"
folder="$(mktemp -d)"
"$here/with-xvfb.sh" bash -c '
  cd "$1"
  "$2" --folder "$1" & pid=$!
  for _ in $(seq 1 100); do xdotool search --name "^Quillbox v" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
  import -window root "$3"
  kill $pid; wait $pid 2>/dev/null || true
' _ "$folder" "$binary" "$out"
rm -rf "$folder"
echo "Saved $out"
