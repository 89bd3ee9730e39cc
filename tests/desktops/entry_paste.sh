#!/usr/bin/env bash
# The entry on a real desktop, as a user meets it: the real program through XWayland, the desktop's
# own portal lending the paste keys, and a native Wayland Qt editor and a native GTK editor (each
# writes its text to a file on every change, and whether it is the active window). A keyboard of
# the desktop types; `quillbox --entry` runs as the desktop's shortcut would run it. Run inside
# scripts/with-kwin.sh or scripts/with-mutter.sh:
#   entry_paste.sh kwin|mutter QUILLBOX QT_EDITOR ROUNDS
# Per editor: type, entry, 4, 2, type more, ROUNDS times; the editor must hold exactly what was
# typed with the snippets. On GNOME, whose dialog asks at every start, the permission is given
# through the keyboard, then refused at a second start: the information list says to press Ctrl+V
# and no key reaches the editor. Prints the measured times; exits 1 on the first fault.
set -uo pipefail
desktop=$1
quillbox=$2
qt_editor=$3
rounds=$4
here=$(cd "$(dirname "$0")" && pwd)
work=$DESKTOP_SESSION_DIR
folder=$QUILLBOX_HOME
pids=()
cleanup() { exec 3>&- 2>/dev/null; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT

now_ms() { echo $(($(date +%s%N) / 1000000)); }
editor_file=
fail() {
  echo "FAIL: $*"
  [ -z "$editor_file" ] || echo "editor got: $(od -An -c "$editor_file" 2>/dev/null | tr -s ' ')"
  echo "--- information list:"; info_lines
  echo "--- quillbox:"; tail -n 20 "$work/quillbox.log"
  exit 1
}
# wait_until TIMEOUT_MS COMMAND...: until the command succeeds, looking again each time.
wait_until() {
  local until=$(($(now_ms) + $1))
  shift
  while ! "$@" >/dev/null 2>&1; do
    [ "$(now_ms)" -lt "$until" ] || return 1
    sleep 0.01
  done
}
text_is() { [ "$(cat "$editor_file" 2>/dev/null)" = "$1" ]; }
editor_active() { [ "$(cat "$editor_file.active" 2>/dev/null)" = 1 ]; }
x_active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
info_lines() { /usr/bin/python3 "$here/accessible.py" lines Quillbox 2>/dev/null; }
info_has() { info_lines | grep -qF -- "$1"; }

typed=0
answered() { [ "$(grep -c . "$work/keyboard.out")" -gt "$typed" ]; }
key() { # one command of the test keyboard, waited for
  echo "$*" >&3
  typed=$((typed + 1))
  wait_until 5000 answered || fail "the test keyboard hangs at: $*"
  tail -n 1 "$work/keyboard.out" | grep -q '^ok$' || fail "the test keyboard could not type: $*"
}
# Alt+Tab until the condition holds: a desktop may leave a new window without the focus.
switch_until() {
  local tries
  for tries in 1 2 3 4 5 6; do
    "$@" && return 0
    key down Alt_L
    key tap Tab
    key up Alt_L
    wait_until 1000 "$@" && return 0
  done
  "$@"
}

# A folder of its own: slot 42 holds a marked text. The window keeps to the right edge, on top.
mkdir -p "$folder/_Settings" "$folder/_SnippetFiles"
printf 'Language = English\nStartPosition = 960,0\nAltGr = False\nTopmost = True\n' |
  iconv -f UTF-8 -t UTF-16 >"$folder/_Settings/Settings.txt"
for n in $(seq 1 51); do printf '#%02d: text %d\n' "$n" "$n"; done |
  sed -e 's/^#42: .*/#42: pasted-42/' | iconv -f UTF-8 -t UTF-16 >"$folder/_SnippetFiles/+Default.txt"

mkfifo "$work/keyboard.in"
case $desktop in
  mutter) /usr/bin/python3 "$here/desktop_keyboard.py" mutter <"$work/keyboard.in" >"$work/keyboard.out" 2>&1 & ;;
  *) /usr/bin/python3 "$here/desktop_keyboard.py" portal <"$work/keyboard.in" >"$work/keyboard.out" 2>&1 & ;;
esac
pids+=($!)
exec 3>"$work/keyboard.in"
wait_until 30000 grep -q '^ready' "$work/keyboard.out" || fail "the test keyboard did not start: $(cat "$work/keyboard.out")"
typed=0

start_quillbox() {
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$quillbox" --default-folder >"$work/quillbox.log" 2>&1 &
  quillbox_pid=$!
  pids+=($quillbox_pid)
  wait_until 20000 sh -c 'xdotool search --name "^Quillbox v" | grep -q .' || fail "the program's window did not open"
}
# GNOME's question: its switch for remote input, then Share (Alt+S), or Cancel (Escape).
answer_gnome() { # allow|refuse
  asked() { [ "$(/usr/bin/python3 "$here/accessible.py" has xdg-desktop-portal-gnome frame 'Remote desktop')" = 1 ]; }
  wait_until 20000 asked || fail "GNOME's question for remote input did not come"
  switch_until x_active_is 'Remote desktop' || fail "the question did not get the focus"
  if [ "$1" = refuse ]; then
    key tap Escape
    return
  fi
  local checked
  checked() { [ "$(/usr/bin/python3 "$here/accessible.py" checked xdg-desktop-portal-gnome 'Allow remote interaction')" = 1 ]; }
  # The switch's row takes the keyboard once the dialog has settled: a space before that is lost.
  local tries
  for tries in 1 2 3 4 5; do
    checked && break
    key tap space
    wait_until 1000 checked && break
  done
  checked || fail "the switch for remote input did not turn on"
  key down Alt_L
  key tap s
  key up Alt_L
}

start_quillbox
permission_line="the paste keys go through the desktop's permission for remote input"
if [ "$desktop" = mutter ]; then
  answer_gnome allow
  how_often="This desktop keeps no permission for the paste keys: it asks at every start of Quillbox."
else
  # Plasma's question needs QML modules of a full Plasma install, which the session lacks: its
  # portal grants the keys without asking, as the line must then say.
  how_often="This desktop allowed the paste keys without asking."
fi
wait_until 20000 info_has "$permission_line" || fail "the information list does not say the paste goes through the permission"
wait_until 5000 info_has "$how_often" || fail "the information list does not say: $how_often"
# GlobalShortcuts: KDE Plasma 5.27 answers with no shortcut bound; GNOME 43 has none at all.
if [ "$desktop" = kwin ]; then
  wait_until 5000 info_has "bind the command quillbox --entry to a key" || fail "no line on how to bind the entry"
fi
info_has "shortcut \"Start snippet entry\"" && fail "a shortcut is named that the desktop did not bind"
echo "--- the information list:"
info_lines

window_times=()
text_times=()
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# run_rounds NAME: the entry ROUNDS times into the editor that has the focus.
run_rounds() {
  local name=$1 expected i t_start t_window t_digit t_text
  key tap a
  wait_until 3000 text_is a || fail "$name: typing does not reach the editor"
  expected=a
  for i in $(seq 1 "$rounds"); do
    t_start=$(now_ms)
    (cd "$HOME" && "$quillbox" --entry >>"$work/entry.log" 2>&1) &
    wait_until 5000 x_active_is Quillbox || fail "$name, round $i: no entry window took the focus"
    t_window=$(now_ms)
    key tap 4
    key tap 2
    t_digit=$(now_ms)
    expected="${expected}pasted-42"
    wait_until 5000 text_is "$expected" || fail "$name, round $i: the editor did not receive exactly the snippet"
    t_text=$(now_ms)
    wait_until 2000 editor_active || fail "$name, round $i: the focus did not go back to the editor"
    key tap b
    expected="${expected}b"
    wait_until 3000 text_is "$expected" || fail "$name, round $i: the key typed after the paste was lost or doubled"
    window_times+=($((t_window - t_start)))
    text_times+=($((t_text - t_digit)))
  done
  echo "$name: exact pastes $rounds of $rounds"
}

# start_editor NAME COMMAND...: the editor opens and gets the focus.
start_editor() {
  local name=$1
  shift
  editor_file="$work/$name.txt"
  rm -f "$editor_file" "$editor_file.active"
  "$@" "$name" "$editor_file" >"$work/$name.log" 2>&1 &
  editor_pid=$!
  pids+=($editor_pid)
  wait_until 10000 test -e "$editor_file.active" || fail "$name did not start: $(cat "$work/$name.log")"
  switch_until editor_active || fail "$name did not get the focus"
}

start_editor qt-editor env QT_QPA_PLATFORM=wayland "$qt_editor" --write-each-change
run_rounds "native Qt editor"
kill "$editor_pid"
start_editor gtk-editor env GDK_BACKEND=wayland /usr/bin/python3 "$here/gtk_editor.py"
run_rounds "native GTK editor"
echo "entry to entry window focused: median $(median "${window_times[@]}") ms; second digit to text in the editor: median $(median "${text_times[@]}") ms"

# Refused (GNOME asks again at the next start): the snippet waits on the clipboard, no key is sent.
if [ "$desktop" = mutter ]; then
  kill "$quillbox_pid"
  wait "$quillbox_pid" 2>/dev/null
  start_quillbox
  answer_gnome refuse
  wait_until 20000 info_has "press Ctrl+V" || fail "refused: the information list does not say to press Ctrl+V"
  switch_until editor_active || fail "the GTK editor did not get the focus back"
  before=$(cat "$editor_file")
  (cd "$HOME" && "$quillbox" --entry >>"$work/entry.log" 2>&1) &
  wait_until 5000 x_active_is Quillbox || fail "refused: no entry window took the focus"
  key tap 4
  key tap 2
  wait_until 3000 editor_active || fail "refused: the focus did not go back to the editor"
  # Once the program has given up the paste (its line says so), no key of its may come any more.
  wait_until 5000 info_has "The snippet is on the clipboard: press Ctrl+V." ||
    fail "refused: the information list does not say the snippet is on the clipboard"
  key tap c
  wait_until 3000 text_is "${before}c" || fail "refused: keys reached the editor besides the one typed"
  echo "refused: the snippet waits on the clipboard, and no key was sent"
fi

kill "$quillbox_pid"
wait "$quillbox_pid" 2>/dev/null
if grep -E -A20 'ERROR: [A-Za-z]+Sanitizer|runtime error:' "$work/quillbox.log" "$work/entry.log" 2>/dev/null; then
  fail "a sanitizer reported a fault"
fi
echo "PASS: both native editors received exactly the snippets"
