#!/usr/bin/env bash
# Checks the fake desktop portal from outside, with gdbus, as a program would use it: a remote
# desktop session granted and typing, a global shortcut bound and activated, a session closed, and
# a second portal that refuses and has no global shortcuts. Runs on a bus of its own
# (scripts/with-session-bus.sh).
#
#   fake_portal_check.sh FAKE_PORTAL
set -euo pipefail

command -v gdbus >/dev/null 2>&1 || { echo "fake_portal_check: gdbus is not installed (scripts/install-deps.sh installs it)" >&2; exit 77; }
fake=$1
work=$(mktemp -d)
pids=()
cleanup() { kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits up to ten seconds for a line matching a pattern in a file.
wait_for() {
  for _ in $(seq 1 200); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "no \"$2\" in $1: $(cat "$1" 2>/dev/null)"
}

call() {
  gdbus call --session --dest org.freedesktop.portal.Desktop --object-path /org/freedesktop/portal/desktop \
    --method "$@"
}

start_portal() {
  "$fake" "$@" >"$work/portal.out" &
  portal=$!
  pids+=("$portal")
  wait_for "$work/portal.out" '^ready$'
}

# Every signal from the portal, in the order sent.
gdbus monitor --session --dest org.freedesktop.portal.Desktop >"$work/signals" 2>&1 &
pids+=($!)

start_portal --log "$work/log" --token-prefix check-
wait_for "$work/signals" 'is owned by'

request=$(call org.freedesktop.portal.RemoteDesktop.CreateSession "{'handle_token': <'c1'>, 'session_handle_token': <'rd'>}")
[[ $request =~ ^\(objectpath\ \'/org/freedesktop/portal/desktop/request/1_[0-9]+/c1\',\)$ ]] || fail "CreateSession answered $request"
wait_for "$work/signals" "/c1: org.freedesktop.portal.Request.Response (uint32 0, {'session_handle': <'/org/freedesktop/portal/desktop/session/1_[0-9]*/rd'>})"
session=$(grep -o "session_handle': <'[^']*'" "$work/signals" | head -n 1 | cut -d"'" -f3)

call org.freedesktop.portal.RemoteDesktop.SelectDevices "$session" "{'handle_token': <'c2'>, 'types': <uint32 1>, 'persist_mode': <uint32 2>}" >/dev/null
wait_for "$work/signals" "/c2: org.freedesktop.portal.Request.Response (uint32 0, @a{sv} {})"
call org.freedesktop.portal.RemoteDesktop.Start "$session" '' "{'handle_token': <'c3'>}" >/dev/null
wait_for "$work/signals" "/c3: org.freedesktop.portal.Request.Response (uint32 0, {'devices': <uint32 1>, 'restore_token': <'check-1'>})"
call org.freedesktop.portal.RemoteDesktop.NotifyKeyboardKeysym "$session" '{}' 97 1 >/dev/null
call org.freedesktop.portal.RemoteDesktop.NotifyKeyboardKeysym "$session" '{}' 97 0 >/dev/null

call org.freedesktop.portal.GlobalShortcuts.CreateSession "{'handle_token': <'c4'>, 'session_handle_token': <'gs'>}" >/dev/null
wait_for "$work/signals" "/c4: org.freedesktop.portal.Request.Response"
shortcuts=$(grep -o "session_handle': <'[^']*/gs'" "$work/signals" | cut -d"'" -f3)
call org.freedesktop.portal.GlobalShortcuts.BindShortcuts "$shortcuts" "[('entry', {'description': <'Open the entry'>})]" '' \
  "{'handle_token': <'c5'>}" >/dev/null
wait_for "$work/signals" "/c5: org.freedesktop.portal.Request.Response (uint32 0, {'shortcuts': <\[('entry', {'description': <'Open the entry'>, 'trigger_description': <'Ctrl+Alt+E'>})\]>})"
call io.github.quillbox.FakePortal.Activate entry >/dev/null
wait_for "$work/signals" "org.freedesktop.portal.GlobalShortcuts.Activated (objectpath '$shortcuts', 'entry', uint64 [0-9]*, @a{sv} {})"

# A closed session types no more.
gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "$session" \
  --method org.freedesktop.portal.Session.Close >/dev/null
if call org.freedesktop.portal.RemoteDesktop.NotifyKeyboardKeysym "$session" '{}' 97 1 2>"$work/error"; then
  fail "a closed session still types"
fi
grep -q 'org.freedesktop.DBus.Error.AccessDenied' "$work/error" || fail "closed session: $(cat "$work/error")"

expected="RemoteDesktop.CreateSession
RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=
RemoteDesktop.Start granted token=check-1
key 97 1
key 97 0
GlobalShortcuts.CreateSession
GlobalShortcuts.BindShortcuts entry=Open the entry
GlobalShortcuts.Activated entry
Session.Close $session
key-refused 97 1"
[ "$(cat "$work/log")" = "$expected" ] || fail "log:
$(diff <(echo "$expected") "$work/log")"

# A second portal, after the first has quit: the user says no, and the desktop has no global
# shortcuts.
call io.github.quillbox.FakePortal.Quit >/dev/null
wait "$portal" || fail "the first portal ended with status $?"
start_portal --log "$work/log2" --refuse --no-global-shortcuts
call org.freedesktop.portal.RemoteDesktop.CreateSession "{'handle_token': <'r1'>, 'session_handle_token': <'rd2'>}" >/dev/null
wait_for "$work/signals" "/r1: org.freedesktop.portal.Request.Response"
session=$(grep -o "session_handle': <'[^']*/rd2'" "$work/signals" | cut -d"'" -f3)
call org.freedesktop.portal.RemoteDesktop.SelectDevices "$session" "{'types': <uint32 1>, 'persist_mode': <uint32 2>, 'restore_token': <'check-1'>}" >/dev/null
call org.freedesktop.portal.RemoteDesktop.Start "$session" '' "{'handle_token': <'r2'>}" >/dev/null
wait_for "$work/signals" "/r2: org.freedesktop.portal.Request.Response (uint32 1, @a{sv} {})"
call org.freedesktop.portal.RemoteDesktop.NotifyKeyboardKeysym "$session" '{}' 97 1 2>/dev/null && fail "a refused session types"
call org.freedesktop.portal.GlobalShortcuts.CreateSession '{}' 2>"$work/error" && fail "GlobalShortcuts answered"
grep -q 'org.freedesktop.DBus.Error.UnknownMethod' "$work/error" || fail "GlobalShortcuts: $(cat "$work/error")"

expected="RemoteDesktop.CreateSession
RemoteDesktop.SelectDevices types=1 persist_mode=2 restore_token=check-1
RemoteDesktop.Start refused
key-refused 97 1"
[ "$(cat "$work/log2")" = "$expected" ] || fail "log with --refuse:
$(diff <(echo "$expected") "$work/log2")"
echo "fake_portal_check: passed"
