#!/usr/bin/env bash
# Time from the second digit of an AltGr entry to the snippet in another program's editor, with
# the real program, against the time a key typed straight into the same
# editor takes to show there (the baseline, measured in the same session). Run on a display with
# a window manager:
#   scripts/with-xvfb.sh bench/altgr_paste.sh BUILD_DIR [RUNS]
set -euo pipefail
build="$(cd "$1" && pwd)"
runs="${2:-5}"
tick_ms=500
quillbox="$build/src/quillbox"
editor_bin="$build/tests/paste_editor"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
# Waits until the file has a line with the text; prints the time it was seen.
wait_for_line() {
  local file="$1" text="$2"
  for _ in $(seq 1 2000); do
    grep -qF -- "$text" "$file" 2>/dev/null && { now_ms; return 0; }
    sleep 0.002
  done
  echo "timed out waiting for '$text'" >&2; return 1
}
wait_for_window() {
  for _ in $(seq 1 200); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}

paste_ms=(); typed_ms=()
for run in $(seq "$runs"); do
  dir="$work/run$run"
  mkdir -p "$dir/_Settings" "$dir/_SnippetFiles"
  printf 'Language = English\nStartPosition = 0,0\nAltGr = True\nTopmost = True\n' |
    iconv -f UTF-8 -t UTF-16 >"$dir/_Settings/Settings.txt"
  for n in $(seq 1 51); do printf '#%02d: text %d\n' "$n" "$n"; done | sed 's/^#42: .*/#42: pasted-42/' |
    iconv -f UTF-8 -t UTF-16 >"$dir/_SnippetFiles/+Default.txt"

  (cd "$dir" && exec "$quillbox") >/dev/null 2>&1 & pids+=($!)
  qb_pid=$!
  qb_window=$(wait_for_window '^Quillbox v1\.10 \(a\)$')
  "$editor_bin" BenchEditor "$dir/editor.txt" 600 100 >"$dir/editor.out" 2>/dev/null & pids+=($!)
  ed_pid=$!
  ed_window=$(wait_for_window '^BenchEditor$')
  xdotool windowactivate --sync "$ed_window"
  sleep 0.3

  # Baseline: one key typed straight into the editor.
  start=$(now_ms); xdotool key x; seen=$(wait_for_line "$dir/editor.out" "text x"); typed_ms+=($((seen - start)))

  # AltGr tapped: the entry takes the keyboard as the tap arrives, the editor keeps the focus.
  xdotool key ISO_Level3_Shift
  sleep 0.1
  # 4 and 2, each down 60 ms, 100 ms apart; the time is taken when the 2 is up again.
  xdotool keydown 4 sleep 0.06 keyup 4 sleep 0.04 keydown 2 sleep 0.06 keyup 2
  up=$(now_ms)
  seen=$(wait_for_line "$dir/editor.out" "pasted-42"); paste_ms+=($((seen - up)))
  kill "$qb_pid" "$ed_pid" 2>/dev/null || true; wait "$qb_pid" "$ed_pid" 2>/dev/null || true
done

p=$(printf '%s\n' "${paste_ms[@]}" | median); t=$(printf '%s\n' "${typed_ms[@]}" | median)
echo "second digit to the text in the editor, $runs runs: ${paste_ms[*]} ms"
echo "median ${p} ms = $(awk -v a="$p" -v b="$tick_ms" 'BEGIN{printf "%.2f", a/b}') ticks of ${tick_ms} ms (goal <= 1.5)"
echo "baseline, a key typed into the editor: median ${t} ms; ratio $(awk -v a="$p" -v b="$t" 'BEGIN{printf "%.1f", (b>0?a/b:0)}')"
