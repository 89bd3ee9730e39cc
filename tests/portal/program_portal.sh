#!/usr/bin/env bash
# The real program on a Wayland desktop whose compositor lends no virtual keyboard (GNOME, KDE
# Plasma), running through XWayland: played by the test's X display, a WAYLAND_DISPLAY that names
# no compositor, and the stand-in portal on a private session bus. The permission to send the
# paste keys is asked at the first start and kept for the second by its token; a refused one
# leaves the paste keys to X11 programs. Run with DISPLAY set, inside scripts/with-session-bus.sh:
#   program_portal.sh QUILLBOX FAKE_PORTAL PASTE_EDITOR
# Prints the measured time; exits 1 on the first fault, with the logs.
set -uo pipefail
quillbox=$(realpath "$1")
fake_portal=$2
paste_editor=$3
work=$(mktemp -d)
folder=$work/home
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log "$work"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
}
now_ms() { echo $(($(date +%s%N) / 1000000)); }
within() { # MILLISECONDS COMMAND...: true as soon as the command is
  local until=$(($(now_ms) + $1))
  shift
  while [ "$(now_ms)" -lt "$until" ]; do
    "$@" && return 0
    sleep 0.01
  done
  return 1
}
token_line() { iconv -f UTF-16 -t UTF-8 "$folder/_Settings/Settings.txt" | tr -d '\r' | grep '^PastePermission = '; }
has_token() { [ "$(token_line)" = "PastePermission = $1" ]; }
has_no_token() { ! token_line >/dev/null; }
keys_of() { grep '^key' "$work/$1.log"; }
has_keys() { [ "$(keys_of "$1" | wc -l)" -ge "$2" ]; } # NAME COUNT: looked at anew on each call
active_name() { xdotool getactivewindow getwindowname 2>/dev/null; }
is_active() { [ "$(active_name)" = "$1" ]; }
entry_closed() { ! is_active Quillbox; }

start_portal() { # NAME OPTIONS...
  local name=$1
  shift
  "$fake_portal" --log "$work/$name.log" "$@" >"$work/$name.out" 2>&1 &
  portal=$!
  pids+=("$portal")
  within 10000 grep -q ready "$work/$name.out" || fail "the stand-in portal did not start"
}
stop_portal() { kill "$portal" && wait "$portal" 2>/dev/null; }
start_quillbox() { # NAME
  (cd "$folder" && exec "$quillbox" --folder "$folder") >"$work/quillbox-$1.out" 2>&1 &
  quillbox_pid=$!
  pids+=("$quillbox_pid")
  within 20000 xdotool search --name '^Quillbox v' >/dev/null || fail "the window did not open"
}
# Ended without closing its window: what it keeps must be on disk already.
stop_quillbox() { kill "$quillbox_pid" && wait "$quillbox_pid" 2>/dev/null; }
# An entry of 42 from the editor; the focus goes back to the editor when the entry window closes.
enter_42() {
  # The window manager may give a main window that opened a moment ago the focus late, after the
  # test asked for the editor: the editor must have it, and keep it for a moment, before the entry.
  xdotool windowactivate --sync "$editor_window"
  sleep 0.3
  within 5000 in_editor is_active editor || fail "the editor did not keep the focus (active: $(active_name))"
  # Named by its folder: other copies of the user's may run beside the test's.
  (cd "$folder" && "$quillbox" --entry --folder "$folder") || fail "quillbox --entry failed"
  within 5000 is_active Quillbox || fail "no entry window took the focus (active: $(active_name))"
  xdotool key 4
  digit_ms=$(now_ms)
  xdotool key 2
  within 2000 entry_closed || fail "the entry window stayed open"
}
# COMMAND...: true once the command is, while the editor is given the focus back. Here the window
# manager gives it to the main window (the entry window's parent), maybe only after the test
# asked for the editor, where a desktop's gives it back to the editor itself.
in_editor() {
  is_active editor || xdotool windowactivate "$editor_window" 2>/dev/null
  "$@"
}

mkdir -p "$folder/_Settings" "$folder/_SnippetFiles"
printf 'Language = English\nStartPosition = 0,0\nAltGr = False\nTopmost = True\n' |
  iconv -f UTF-8 -t UTF-16 >"$folder/_Settings/Settings.txt"
for n in $(seq 1 51); do printf '#%02d: text %d\n' "$n" "$n"; done |
  sed -e 's/^#42: .*/#42: pasted-42/' | iconv -f UTF-8 -t UTF-16 >"$folder/_SnippetFiles/+Default.txt"
unset QUILLBOX_HOME

"$paste_editor" editor "$work/editor.txt" 500 100 >"$work/editor.out" 2>&1 &
pids+=($!)
within 10000 grep -q '^window ' "$work/editor.out" || fail "the editor did not open"
editor_window=$(grep -m1 '^window ' "$work/editor.out" | cut -d' ' -f2)
export WAYLAND_DISPLAY=quillbox-test-no-compositor

# First start: the desktop asks, and the token it hands out is on disk at once.
start_portal first --token-prefix first-
start_quillbox first
within 10000 grep -q '^RemoteDesktop.Start granted token=first-1$' "$work/first.log" ||
  fail "the permission was not asked for"
grep -q '^RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=$' "$work/first.log" ||
  fail "the first start did not ask for a lasting permission"
within 5000 has_token first-1 || fail "the token was not kept in the settings file"
enter_42
within 3000 in_editor has_keys first 4 || fail "no paste keys reached the desktop"
keys_ms=$(now_ms)
[ "$(keys_of first | tr '\n' ' ')" = "key 65505 1 key 65379 1 key 65379 0 key 65505 0 " ] ||
  fail "the paste keys were not Shift+Insert: $(keys_of first | tr '\n' ' ')"
[ "$(xclip -o -selection clipboard)" = "pasted-42" ] || fail "the clipboard does not hold the snippet"
grep -q '^text ' "$work/editor.out" && fail "the X11 paste keys went out as well"
echo "second digit to the paste keys at the portal: $((keys_ms - digit_ms)) ms (with 10 ms polling)"
stop_quillbox
stop_portal

# Second start: the kept token goes back to the desktop, and its successor is kept.
start_portal second --token-prefix second-
start_quillbox second
within 10000 grep -q '^RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=first-1$' \
  "$work/second.log" || fail "the second start did not hand the kept token back"
within 5000 has_token second-1 || fail "the new token was not kept"
stop_quillbox
stop_portal

# The user says no: the token is gone, and the paste keys reach X11 programs only.
start_portal refused --refuse
start_quillbox refused
within 10000 grep -q '^RemoteDesktop.Start refused$' "$work/refused.log" || fail "the refusal did not come"
within 5000 has_no_token || fail "a refused permission's token was kept"
enter_42
within 6000 in_editor grep -q '^text pasted-42$' "$work/editor.out" ||
  fail "the X11 editor did not receive the paste"
keys_of refused && fail "keys went to the desktop after a refusal"
stop_quillbox
echo "ok"
