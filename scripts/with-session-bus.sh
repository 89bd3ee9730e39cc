#!/usr/bin/env bash
# Runs a command with a private D-Bus session bus of its own, then stops the bus.
# The command sees the bus in DBUS_SESSION_BUS_ADDRESS; names it takes there (such as a fake
# desktop portal's) meet no other program's.
#
# Exit codes: the command's; 77 when dbus-daemon is not installed (the caller reports a skip); 1
# when the bus could not be started.
set -uo pipefail

if ! command -v dbus-daemon >/dev/null 2>&1; then
  echo "with-session-bus: dbus-daemon is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
[ $# -gt 0 ] || { echo "usage: with-session-bus.sh COMMAND [ARGS...]" >&2; exit 2; }

# The usual session configuration without its service folders: a name that nobody on the bus owns
# stays unowned, rather than starting the machine's own programs (such as a real portal).
config=$(mktemp)
cat >"$config" <<'CONFIG'
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
# The bus stays a child of this script, so that it is waited for when stopped, and tells its
# address on a file descriptor once it listens.
address_file=$(mktemp)
dbus-daemon --config-file="$config" --nofork --nopidfile --print-address=5 5>"$address_file" </dev/null >/dev/null 2>&1 &
bus=$!
for _ in $(seq 1 200); do
  [ -s "$address_file" ] && break
  sleep 0.05
done
address=$(head -n 1 "$address_file")
rm -f "$address_file"
[ -n "$address" ] || { echo "with-session-bus: dbus-daemon did not start" >&2; kill "$bus" 2>/dev/null; rm -f "$config"; exit 1; }

cleanup() { kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null; rm -f "$config"; }
trap cleanup EXIT INT TERM

DBUS_SESSION_BUS_ADDRESS="$address" "$@"
