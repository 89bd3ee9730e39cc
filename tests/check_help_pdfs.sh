#!/usr/bin/env bash
# The user guides the build made: A4, at least eight pages each, fonts embedded, the pictures
# of the window in them, and text that a reader (and a search) finds, umlauts included.
set -euo pipefail
dir=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

check() {
  local pdf=$dir/$1; shift
  [ -s "$pdf" ] || { fail "$pdf missing"; return; }
  local pages
  pages=$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')
  [ "${pages:-0}" -ge 8 ] || fail "$pdf has ${pages:-0} pages"
  pdfinfo "$pdf" | grep -q '^Page size:.*(A4)' || fail "$pdf is not A4"
  pdffonts "$pdf" | awk 'NR > 2 && $0 !~ / yes +(yes|no) +yes +/ {bad = 1} END {exit bad}' ||
    fail "$pdf has a font that is not embedded with its Unicode map"
  local images
  images=$(pdfimages -list "$pdf" | awk 'NR > 2' | wc -l)
  [ "$images" -ge 2 ] || fail "$pdf holds $images pictures"
  local text
  text=$(pdftotext -layout "$pdf" -)
  for phrase in "$@"; do
    grep -qF -- "$phrase" <<<"$text" || fail "$pdf lacks \"$phrase\""
  done
  echo "$pdf: $pages pages, $images pictures"
}

check Help.pdf "Quick start" "The window and every control" "@@d.m.yyyy@@" "March 5th, 2024" \
  "AltGr and a number" "Ctrl and Alt together" "WindowEntryDelay" "Troubleshooting" "Wayland"
check Hilfe.pdf "Schnellstart" "Das Fenster und alle Bedienelemente" "5. März 2024" "Schließen" \
  "Strg und Alt gemeinsam" "Zwischenablage" "AltGrDelay" "Wenn etwas nicht klappt" "Größe"
exit $status
