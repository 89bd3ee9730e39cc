#!/usr/bin/env bash
# The Windows program itself, as packed in the zip, pasting into Wine's Notepad:
#   tests/windows/program_paste.sh PROGRAM SENDINPUT_ALTGR_EXE NOTEPAD_TEXT_EXE [ROUNDS]
# PROGRAM: the zip made by scripts/package-windows.sh, or the folder unpacked from it (the one
# that holds quillbox.exe). The two helpers are built with the Windows tests (tests/windows.cmake);
# they find the compiler's libraries in the program's folder. ROUNDS (default 3) is how often the
# Windows AltGr sequence is timed: the median from the second digit to the text in Notepad is
# printed at the end (ROUNDS=20 for a measurement).
# Runs on a private display of its own (scripts/with-xvfb.sh, 1920x1200, as it switches keyboard
# layouts) and in a Wine prefix of its own, so neither the user's desktop nor another run's Wine
# (whose explorer.exe would own the clipboard) is touched. Exit 0: passed; 1: failed; 77: wine,
# xdotool or another tool is missing.
# Checks, each on Notepad's whole text:
# 1. US layout: "abc ", a Ctrl+Alt tap, 4 and 2 50 ms apart, " xyz": slot 42 lands between, no digit;
# 2. the same after AltGr as Windows sends it (sendinput_altgr);
# 3. Escape after a tap pastes nothing and what follows arrives; 9 9 pastes nothing, shows no digit;
# 4. the "<<" button of slot 7 puts slot 7 on the clipboard;
# 5. "save" writes the set back byte for byte as the shared file format has it (UTF-16LE with a
#    mark, CR LF, "#NN: " and all 51 slots), the same bytes the Linux build writes and reads;
# 6. German layout: AltGr+Q types @ and starts nothing (digits after it arrive as typed); an AltGr
#    tap and 4 2 paste slot 42.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
for tool in wine wineserver xdotool xclip setxkbmap Xvfb openbox python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
if [ -z "${QUILLBOX_PROGRAM_PASTE_DISPLAY:-}" ]; then
  export QUILLBOX_PROGRAM_PASTE_DISPLAY=1 XVFB_SCREEN=1920x1200x24
  exec "$here/../../scripts/with-xvfb.sh" "$0" "$@"
fi
[ $# -ge 3 ] || { echo "usage: $0 PROGRAM(.zip|folder) SENDINPUT_ALTGR_EXE NOTEPAD_TEXT_EXE [ROUNDS]" >&2; exit 2; }
program=$(realpath "$1")
sender_exe=$(realpath "$2")
reader_exe=$(realpath "$3")
rounds=${4:-3}

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
die() { echo "FAIL: $*"; exit 1; }

wait_for() { # seconds command...
  local limit=$1; shift
  for _ in $(seq 1 $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}

# The program's folder, from the zip or as given.
if [ -f "$program" ]; then
  python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$program" "$work/unpacked" ||
    die "cannot unpack $program"
  exe=$(find "$work/unpacked" -name quillbox.exe | head -1)
else
  exe="$program/quillbox.exe"
fi
[ -f "$exe" ] || die "no quillbox.exe in $program"
export WINEPATH="Z:$(dirname "$exe" | tr / '\\')"

# The folder: the AltGr option on, and a set in the file format both builds share.
folder="$work/folder"
python3 - "$folder" <<'EOF'
import os, sys
folder = sys.argv[1]
def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\xff\xfe" + text.replace("\n", "\r\n").encode("utf-16-le"))
write(folder + "/_Settings/Settings.txt",
      "Language = English\nStartPosition = 50,50\nAltGr = True\nTopmost = False\n")
EOF
# The set both builds read and write alike (the Linux tests save the same file byte for byte).
mkdir -p "$folder/_SnippetFiles"
cp "$(dirname "$0")/../fixtures/shared-set.txt" "$folder/_SnippetFiles/+Default.txt"
cp "$folder/_SnippetFiles/+Default.txt" "$work/written.txt"
winfolder="Z:$(echo "$folder" | tr / '\\')"

wineboot -i >/dev/null 2>&1 || die "wineboot failed"

notepad="" notepad_pid="" program_window="" program_pid=""
start_notepad() {
  [ -z "$notepad_pid" ] || { kill "$notepad_pid" 2>/dev/null; wait "$notepad_pid" 2>/dev/null; }
  wine notepad >/dev/null 2>&1 &
  notepad_pid=$!
  pids+=("$notepad_pid")
  wait_for 60 xdotool search --name ' - Notepad$' >/dev/null 2>&1 || die "Notepad did not start"
  notepad=$(xdotool search --name ' - Notepad$' 2>/dev/null | head -1)
  # Beside the program's window (at 50,50), never over it.
  xdotool windowmove "$notepad" 600 50
}

start_program() {
  [ -z "$program_pid" ] || { kill "$program_pid" 2>/dev/null; wait "$program_pid" 2>/dev/null; }
  wine "$exe" --folder "$winfolder" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=("$program_pid")
  wait_for 60 xdotool search --name '^Quillbox v' >/dev/null 2>&1 || die "quillbox.exe showed no window"
  program_window=$(xdotool search --name '^Quillbox v' 2>/dev/null | head -1)
  # The slot list shows what was read: the window is up and the hook in place.
  sleep 1
}

# Notepad's whole text, once it holds PART (or after TIMEOUT_MS): sets text and seen_tick.
text="" seen_tick=""
read_notepad() { # part [timeout_ms]
  local out
  out=$(wine "$reader_exe" "$1" "${2:-8000}" 2>/dev/null | tr -d '\r')
  seen_tick=$(printf '%s\n' "$out" | sed -n 2p)
  text=$(printf '%s\n' "$out" | sed -n '3,$p')
}

fresh_notepad() {
  xdotool windowactivate --sync "$notepad"
  xdotool key --clearmodifiers ctrl+a BackSpace
  read_notepad '' 0
  wait_for 5 eval '[ -z "$(wine "$reader_exe" "" 0 2>/dev/null | tr -d "\r" | sed -n "3,\$p")" ]' ||
    fail "Notepad's text could not be cleared"
}

# The whole text once the last typed part arrived, and half a second later (nothing may follow).
check_text() { # name expected last_part
  read_notepad "$3"
  sleep 0.5
  read_notepad "$3" 0
  [ "$text" = "$2" ] || fail "$1: Notepad has '$text', expected '$2'"
}

median() { sort -n "$1" | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }

# The colour of a screen pixel as "r,g,b" (ImageMagick), empty when it cannot tell.
pixel() {
  command -v import >/dev/null && command -v convert >/dev/null || return 0
  import -window root "$work/screen.png" 2>/dev/null &&
    convert "$work/screen.png" -crop "1x1+$1+$2" txt:- 2>/dev/null | sed -n 's/.*(\([0-9]*,[0-9]*,[0-9]*\)).*/\1/p'
}

# A button of the program's window, at its place in the window's layout (client area offsets).
click_button() { # name dx dy expected_colour
  local x y colour
  x=$(xwininfo -id "$program_window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$program_window" | sed -n 's/.*Absolute upper-left Y: *//p')
  xdotool windowactivate --sync "$program_window"
  xdotool mousemove $((x + 200)) $((y + 2))
  sleep 0.3
  colour=$(pixel $((x + $2)) $((y + $3)))
  [ -z "$colour" ] || [ "$colour" = "$4" ] ||
    fail "$1: the pixel at +$2,+$3 of the window is $colour, not the button's $4 (has the layout moved?)"
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.2 click 1
}

setxkbmap us
start_notepad
start_program

# 1. Ctrl and Alt tapped together, as xdotool types them on the X display.
fresh_notepad
xdotool type --delay 20 'abc '
xdotool key --delay 50 ctrl+alt 4 2
xdotool type --delay 20 ' xyz'
check_text "Ctrl+Alt tap, 4 2" 'abc Grüße aus Köln xyz' ' xyz'

# 2. AltGr as Windows sends it, from another program; timed from the second digit.
: >"$work/to_text"
for round in $(seq 1 "$rounds"); do
  fresh_notepad
  wine "$reader_exe" 'aus K' 8000 >"$work/watch" 2>/dev/null &
  watcher=$!
  wait_for 20 grep -q watching "$work/watch"
  xdotool type --delay 20 'one '
  sent=$(wine "$sender_exe" 42 50 2>/dev/null | tr -d '\r')
  xdotool type --delay 20 ' two'
  wait "$watcher"
  seen=$(sed -n 2p "$work/watch" | tr -d '\r')
  [[ "$seen" =~ ^[0-9]+$ && "$sent" =~ ^[0-9]+$ ]] && echo $((seen - sent)) >>"$work/to_text"
  check_text "Windows AltGr tap, 4 2 (round $round)" 'one Grüße aus Köln two' ' two'
done

# 3. Escape ends the entry with nothing pasted; 99 is no slot.
fresh_notepad
xdotool type --delay 20 'esc '
xdotool key --delay 50 ctrl+alt Escape
sleep 0.3
xdotool type --delay 20 'after'
check_text "Escape after a tap" 'esc after' 'after'

fresh_notepad
xdotool type --delay 20 'n '
xdotool key --delay 50 ctrl+alt 9 9
sleep 0.3
xdotool type --delay 20 ' m'
check_text "tap, 9 9" 'n  m' ' m'

# 4. The "<<" button of slot 7 (lavender, 66,217 into the window).
echo -n 'before' | xclip -i -selection clipboard
click_button 'the "<<" button of slot 7' 66 217 '230,230,250'
wait_for 5 eval '[ "$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)" = "Slot seven text" ]' ||
  fail "the \"<<\" button of slot 7: the clipboard holds '$(xclip -o -selection clipboard -t UTF8_STRING 2>/dev/null)'"

# 5. "save" writes the same bytes it read. The button is the window's one yellow (255,255,0)
# place, found on the screen, so a change of the layout moves no click off it.
save_and_compare() { # name window folder
  local set_file="$3/_SnippetFiles/+Default.txt" inode geometry at
  inode=$(stat -c %i "$set_file")
  xdotool windowactivate --sync "$2"
  geometry=$(xwininfo -id "$2" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
  for _ in $(seq 1 20); do # until the raised window is painted
    import -window root "$work/screen.png" 2>/dev/null
    at=$(convert "$work/screen.png" -crop "$geometry" +repage txt:- 2>/dev/null | grep -m1 -i '#FFFF00' | cut -d: -f1)
    [ -z "$at" ] || break
    sleep 0.5
  done
  [ -n "$at" ] || { fail "$1: no yellow \"save\" button in the window"; return; }
  local left=${geometry#*+}
  left=${left%+*}
  xdotool mousemove $((left + ${at%,*} + 8)) $((${geometry##*+} + ${at#*,} + 6)) sleep 0.2 click 1
  if wait_for 10 eval '[ "$(stat -c %i "$set_file" 2>/dev/null)" != "$inode" ]'; then
    cmp -s "$set_file" "$work/written.txt" || {
      fail "$1: the saved set differs from the shared format:"
      cmp "$set_file" "$work/written.txt" | head -3
    }
  else
    fail "$1: \"save\" wrote no new file"
  fi
}
if command -v import >/dev/null && command -v convert >/dev/null; then
  save_and_compare '"save" of the Windows program' "$program_window" "$folder"
else
  echo "note: no ImageMagick 'import': \"save\" left untried"
fi

# 6. German layout. A Wine program reads the keyboard layout when it starts: both start again.
setxkbmap de
start_notepad
start_program
fresh_notepad
# Wine's Notepad applies AltGr as the X server has it when it reads the key: a person's pace.
xdotool type --delay 20 'mail'
sleep 0.3
xdotool keydown ISO_Level3_Shift sleep 0.1 key q sleep 0.1 keyup ISO_Level3_Shift
sleep 0.3
xdotool type --delay 50 '42host'
check_text "AltGr+Q, then 4 2 on a German layout" 'mail@42host' 'host'

fresh_notepad
xdotool type --delay 20 'de '
xdotool key --delay 50 ISO_Level3_Shift 4 2
xdotool type --delay 20 ' end'
check_text "AltGr tap, 4 2 on a German layout" 'de Grüße aus Köln end' ' end'
setxkbmap us

echo "second digit to text in Notepad (ms, median of $(wc -l <"$work/to_text")): $(median "$work/to_text")"
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
