#!/usr/bin/env bash
# The entry in a Wayland session, as a user meets it: the real program through XWayland, a native
# Wayland editor (foot, its input written to a file as typed), and a keyboard typing through the
# compositor (German layout, so AltGr is ISO_Level3_Shift). The desktop's binding runs
# `quillbox --entry` on a bare tap of AltGr. Run inside scripts/with-sway.sh:
#   entry_paste.sh QUILLBOX TEST_KEYBOARD
# Prints the measured times; exits 1 on the first fault, with what the editor got.
set -uo pipefail
quillbox=$1
keyboard_bin=$2
work=$SWAY_SESSION_DIR
folder=$QUILLBOX_HOME
editor_file="$work/editor.txt"
pids=()
cleanup() { exec 3>&- 2>/dev/null; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
fail() {
  echo "FAIL: $*"
  echo "editor got: $(od -An -c "$editor_file" 2>/dev/null | tr -s ' ')"
  echo "--- quillbox:"; tail -n 20 "$work/quillbox.log"
  exit 1
}
# The focused window: its app_id (native) or its title (XWayland).
focused() {
  swaymsg -t get_tree -r | jq -r '.. | objects | select(.focused? == true) | (.app_id // .name // "")' | head -n 1
}
wait_focused() { # NAME [TIMEOUT_MS]
  local until=$(($(now_ms) + ${2:-5000}))
  while [ "$(now_ms)" -lt "$until" ]; do
    [ "$(focused)" = "$1" ] && return 0
    sleep 0.01
  done
  return 1
}
wait_editor_text() { # TEXT [TIMEOUT_MS]
  local until=$(($(now_ms) + ${2:-3000}))
  while [ "$(now_ms)" -lt "$until" ]; do
    [ "$(cat "$editor_file" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.005
  done
  return 1
}
typed=0
key() { # one command of the test keyboard, waited for
  echo "$*" >&3
  typed=$((typed + 1))
  for _ in $(seq 1 500); do
    [ "$(grep -c . "$work/keyboard.out")" -gt "$typed" ] && break
    sleep 0.002
  done
  tail -n 1 "$work/keyboard.out" | grep -q '^ok$' || fail "the test keyboard could not type: $*"
}

# A folder of its own: slot 42 and slot 7 hold marked texts.
mkdir -p "$folder/_Settings" "$folder/_SnippetFiles"
printf 'Language = English\nStartPosition = 0,0\nAltGr = False\nTopmost = True\n' |
  iconv -f UTF-8 -t UTF-16 >"$folder/_Settings/Settings.txt"
for n in $(seq 1 51); do printf '#%02d: text %d\n' "$n" "$n"; done |
  sed -e 's/^#42: .*/#42: pasted-42/' -e 's/^#07: .*/#07: seven/' |
  iconv -f UTF-8 -t UTF-16 >"$folder/_SnippetFiles/+Default.txt"

mkfifo "$work/keyboard.in"
XKB_DEFAULT_LAYOUT=de "$keyboard_bin" <"$work/keyboard.in" >"$work/keyboard.out" 2>&1 &
pids+=($!)
exec 3>"$work/keyboard.in"
for _ in $(seq 1 200); do grep -q ready "$work/keyboard.out" && break; sleep 0.02; done
grep -q ready "$work/keyboard.out" || fail "the test keyboard did not start: $(cat "$work/keyboard.out")"

"$quillbox" --default-folder >"$work/quillbox.log" 2>&1 &
quillbox_pid=$!
pids+=($quillbox_pid)
for _ in $(seq 1 300); do
  swaymsg -t get_tree -r | jq -r '.. | objects | .name? // empty' | grep -q '^Quillbox v' && break
  sleep 0.02
done

: >"$editor_file"
foot -a editor sh -c "stty -icanon -echo; exec cat >'$editor_file'" >/dev/null 2>&1 &
pids+=($!)
wait_focused editor 10000 || fail "the editor did not get the focus (focused: $(focused))"
sleep 0.3

# Two digits: the entry window takes the focus, gives it back, the snippet arrives alone.
t_tap=$(now_ms)
key tap ISO_Level3_Shift
wait_focused Quillbox 3000 || fail "no entry window took the focus after the tap (focused: $(focused))"
t_window=$(now_ms)
key tap 4
key tap 2
t_digit=$(now_ms)
wait_editor_text "pasted-42" 3000 || fail "the editor did not receive exactly the snippet"
t_pasted=$(now_ms)
wait_focused editor 1000 || fail "the focus did not go back to the editor"
echo "tap to entry window focused: $((t_window - t_tap)) ms; second digit to text in the editor: $((t_pasted - t_digit)) ms"

# AltGr as a modifier types its character into the editor and starts nothing.
key down ISO_Level3_Shift
key tap q
key up ISO_Level3_Shift
wait_editor_text "pasted-42@" 2000 || fail "AltGr+q did not reach the editor as @"
sleep 0.5
[ "$(focused)" = editor ] || fail "AltGr+q opened something (focused: $(focused))"

# Escape pastes nothing, and the keys typed after it reach the editor.
key tap ISO_Level3_Shift
wait_focused Quillbox 3000 || fail "no entry window for the second tap"
key tap 4
key tap Escape
wait_focused editor 2000 || fail "the focus did not go back to the editor after Escape"
sleep 0.5
key tap x
wait_editor_text "pasted-42@x" 2000 || fail "Escape pasted something, or the key after it was lost"

# One digit and Enter delivers that digit; a letter cancels without reaching the editor.
key tap ISO_Level3_Shift
wait_focused Quillbox 3000 || fail "no entry window for the third tap"
key tap 7
key tap Return
wait_editor_text "pasted-42@xseven" 3000 || fail "one digit and Enter did not paste slot 7"
key tap ISO_Level3_Shift
wait_focused Quillbox 3000 || fail "no entry window for the fourth tap"
key tap b
wait_focused editor 2000 || fail "a letter did not end the entry"
sleep 0.5
[ "$(cat "$editor_file")" = "pasted-42@xseven" ] || fail "a letter that ends the entry leaked or pasted"

# The program closes as a user closes it. A sanitized build reports into the program's log, and
# for each bound `quillbox --entry` into the session's log: any report fails the test.
swaymsg '[title="^Quillbox v"] kill' >/dev/null
for _ in $(seq 1 1000); do kill -0 "$quillbox_pid" 2>/dev/null || break; sleep 0.01; done
kill -0 "$quillbox_pid" 2>/dev/null && fail "the program did not close with its window"
wait "$quillbox_pid"
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
if grep -E -A20 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$work/quillbox.log" "$work/sway.log"; then
  fail "a sanitizer reported a fault"
fi
echo "PASS: the native editor received exactly the snippets"
