#!/usr/bin/env bash
# The entry typed into a real Windows editor (Wine's Notepad), with the Windows backend's hooks:
#   tests/windows/entry_paste.sh ENTRY_PROBE_EXE SENDINPUT_ALTGR_EXE [ROUNDS]
# Without DISPLAY it runs itself on a private display (scripts/with-xvfb.sh). Needs wine, xdotool,
# xclip and setxkbmap. The DLLs come from QT_WINDOWS_DIR (default ~/.cache/quillbox/qt6-mingw) and
# from the mingw-w64 compiler, unless they lie next to the programs already.
# Checks, each in a fresh Notepad text:
# - Ctrl+Alt tap (US layout), then 4 and 2 50 ms apart, then more text: the snippet lands at the
#   caret, in order, and no digit reaches Notepad;
# - the same after AltGr as Windows sends it (its Ctrl with scan code 0x21D, then Right Alt);
# - German layout: AltGr+Q still types @ and starts nothing; an AltGr tap starts an entry.
# Prints the medians over ROUNDS (default 5) of tap-to-grab (GUI thread) and second-digit-to-text.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${DISPLAY:-}" ]; then
  exec "$here/../../scripts/with-xvfb.sh" "$0" "$@"
fi
[ $# -ge 2 ] || { echo "usage: $0 ENTRY_PROBE_EXE SENDINPUT_ALTGR_EXE [ROUNDS]" >&2; exit 2; }
probe_exe=$(realpath "$1")
sender_exe=$(realpath "$2")
rounds=${3:-5}
qt_dir=${QT_WINDOWS_DIR:-$HOME/.cache/quillbox/qt6-mingw}
gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll 2>/dev/null || echo .)")
pthread_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll 2>/dev/null || echo .)")

export WINEDEBUG=-all
export WINEPATH="$(winepath -w "$qt_dir/bin" 2>/dev/null);$(winepath -w "$gcc_dir" 2>/dev/null);$(winepath -w "$pthread_dir" 2>/dev/null)"
export QT_QPA_PLATFORM_PLUGIN_PATH="$(winepath -w "$qt_dir/plugins/platforms" 2>/dev/null)"
# A Wine prefix of its own, so no other Wine program's state (or keyboard layout) is in the way.
export WINEPREFIX=${WINEPREFIX:-$(mktemp -d)/wine}
work=$(mktemp -d)
failures=0
mark=0
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

wait_for() { # seconds command...
  local limit=$1; shift
  for _ in $(seq 1 $((limit * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}

setxkbmap us
wineboot -i >/dev/null 2>&1
wine notepad >/dev/null 2>&1 &
pids+=($!)
wait_for 60 xdotool search --name 'Notepad' >/dev/null || { echo "FAIL: Notepad did not start"; exit 1; }
notepad=$(xdotool search --name 'Notepad' | head -1)

# A Wine process reads the X keyboard mapping when it starts: the probe starts again after
# setxkbmap, so it names the keys as Notepad does.
probe=""
start_probe() { # entry_probe options
  [ -z "$probe" ] || { kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null; }
  rm -f "$work/probe.log"
  mark=0
  wine "$probe_exe" --log "$(winepath -w "$work/probe.log")" "$@" >/dev/null 2>&1 &
  probe=$!
  pids+=("$probe")
  wait_for 60 grep -q '^ready' "$work/probe.log" 2>/dev/null || { echo "FAIL: entry_probe did not start"; exit 1; }
}
start_probe

# Notepad's text, through its own Select All and Copy.
notepad_text() {
  xdotool windowactivate --sync "$notepad" key --clearmodifiers ctrl+a ctrl+c
  sleep 0.3
  xclip -o -selection clipboard 2>/dev/null
}

fresh_notepad() {
  xdotool windowactivate --sync "$notepad" key --clearmodifiers ctrl+a BackSpace
  sleep 0.2
  mark=$(wc -l <"$work/probe.log")
}

# What the probe said since the last fresh_notepad.
probe_says() { tail -n +"$((mark + 1))" "$work/probe.log" | tr -d '\r'; }
probe_said() { probe_says | grep -q "$1"; }

# The milliseconds from the second digit (the hook's time) to the text in Notepad (seen by a
# watcher polling Notepad's edit control, on the same clock), and from the tap to the grab.
record_times() { # watch output file
  local seen digit tap grab
  seen=$(tr -d '\r' <"$1")
  digit=$(probe_says | sed -n 's/^digits .* time=\([0-9]*\)/\1/p' | tail -1)
  read -r tap grab < <(probe_says | sed -n 's/^tap time=\([0-9]*\) grab=\([0-9]*\)/\1 \2/p' | tail -1)
  : >>"$work/to_text"; : >>"$work/to_grab"
  [[ "$seen" =~ ^[0-9]+$ && -n "$digit" ]] && echo $((seen - digit)) >>"$work/to_text"
  [[ -n "${tap:-}" && -n "${grab:-}" ]] && echo $((grab - tap)) >>"$work/to_grab"
}

check_text() { # name expected
  local text
  text=$(notepad_text)
  if [ "$text" != "$2" ]; then
    fail "$1: Notepad has '$text', expected '$2'"
    probe_says | sed 's/^/  probe: /' | tail -30
  fi
}

median() { sort -n "$1" | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }

for round in $(seq 1 "$rounds"); do
  # Ctrl and Alt tapped together, as xdotool types them on the X display.
  fresh_notepad
  wine "$sender_exe" --watch '<pasted 42>' 5000 >"$work/watch" 2>/dev/null &
  watcher=$!
  sleep 0.3
  xdotool type --delay 20 'abc '
  xdotool key --delay 50 ctrl+alt 4 2
  xdotool type --delay 20 ' xyz'
  wait "$watcher"
  record_times "$work/watch"
  check_text "Ctrl+Alt tap, round $round" 'abc <pasted 42> xyz'

  # AltGr as Windows sends it, from another program (untagged SendInput).
  fresh_notepad
  wine "$sender_exe" --watch '<pasted 17>' 5000 >"$work/watch" 2>/dev/null &
  watcher=$!
  sleep 0.3
  xdotool type --delay 20 'one '
  wine "$sender_exe" 17 50 >/dev/null 2>&1
  wait_for 5 probe_said '^handed back'
  xdotool type --delay 20 ' two'
  wait "$watcher"
  record_times "$work/watch"
  check_text "Windows AltGr tap, round $round" 'one <pasted 17> two'
done

# Digits typed at once after the tap: the hook holds them before the entry has heard of the tap.
fresh_notepad
xdotool type --delay 20 'fast '
xdotool key --delay 1 ctrl+alt 3 1
wait_for 5 probe_said '^handed back' || fail "no entry after a tap with digits at once"
xdotool type --delay 20 ' done'
sleep 0.5
check_text "digits at once after the tap" 'fast <pasted 31> done'

# No entry may start: a tap keeps nothing from Notepad.
start_probe --off
fresh_notepad
xdotool type --delay 20 'off '
xdotool key --delay 1 ctrl+alt 4 2
xdotool type --delay 20 ' on'
sleep 0.5
check_text "tap while no entry may start" 'off 42 on'

# A tap the program does not take up: what the hook kept meanwhile reaches Notepad, in order.
start_probe --decline
fresh_notepad
xdotool type --delay 20 'kept '
xdotool key --delay 1 ctrl+alt 4 2
xdotool type --delay 1 ' xyz'
wait_for 5 probe_said '^tap time=.* declined' || fail "the declining probe saw no tap"
sleep 0.5
check_text "tap nobody takes up" 'kept 42 xyz'
start_probe

# German layout: AltGr+Q is @ and no tap; AltGr alone is.
setxkbmap de
sleep 0.5
start_probe
fresh_notepad
# Wine's Notepad applies AltGr as the X server has it when it reads the key, so the keys go
# at a person's pace.
xdotool type --delay 20 'mail'
sleep 0.3
xdotool keydown ISO_Level3_Shift sleep 0.1 key q sleep 0.1 keyup ISO_Level3_Shift
sleep 0.3
xdotool type --delay 20 'host'
sleep 0.5
check_text "AltGr+Q on a German layout" 'mail@host'
probe_said '^tap' && fail "AltGr+Q started an entry"

fresh_notepad
xdotool type --delay 20 'de '
xdotool key --delay 50 ISO_Level3_Shift 0 5
wait_for 5 probe_said '^handed back' || fail "AltGr tap on a German layout started no entry"
xdotool type --delay 20 ' end'
sleep 0.5
check_text "AltGr tap on a German layout" 'de <pasted 05> end'
setxkbmap us

echo "tap to grab (ms, median of $(wc -l <"$work/to_grab" 2>/dev/null || echo 0)): $(median "$work/to_grab")"
echo "second digit to text in Notepad (ms, median of $(wc -l <"$work/to_text" 2>/dev/null || echo 0)): $(median "$work/to_text")"
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
