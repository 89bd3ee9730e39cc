#!/usr/bin/env bash
# Renders every page of the user guides the build made to PNG, to look at them page by page:
#   scripts/help-pages.sh [build folder] [output folder]
set -euo pipefail
build=${1:-build}
out=${2:-help-pages}
mkdir -p "$out"
for guide in Help Hilfe; do
  pdftoppm -r 100 -png "$build/help/$guide.pdf" "$out/$guide"
  echo "$guide.pdf: $(pdfinfo "$build/help/$guide.pdf" | awk '/^Pages:/ {print $2}') pages"
done
ls "$out"
