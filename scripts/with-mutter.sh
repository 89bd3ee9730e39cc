#!/usr/bin/env bash
# Runs a command inside a private headless GNOME session (mutter on a virtual monitor, with
# XWayland), then stops it.
#
# The session: mutter (headless, one virtual monitor), XWayland, a private session bus, PipeWire
# with wireplumber, and xdg-desktop-portal with its GNOME backend, so the desktop's portal offers
# the permission for remote input as GNOME's does, with GNOME's own dialog. As root it runs as an
# unprivileged user (see scripts/desktop-session.sh).
#
# The command sees WAYLAND_DISPLAY, DISPLAY (XWayland), XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS
# and XDG_CURRENT_DESKTOP=GNOME of the session, DESKTOP_SESSION_DIR (a folder the session's user
# can write, with the logs: mutter.log, portal.log, ...) and QUILLBOX_HOME (default: a folder in
# DESKTOP_SESSION_DIR). MUTTER_OUTPUT sets the monitor's size (default 1280x800).
#
# mutter takes the first X display from :0 whose lock file and sockets are free, and gives up after
# a few dozen: as root the session runs in a mount namespace of its own with a private
# /tmp/.X11-unix, so the sockets of other X servers of the machine never stand in its way (their
# lock files in /tmp still count, so no display number is used twice).
#
# Exit codes: the command's; 77 when mutter, the portal or PipeWire is not installed (the caller
# reports a skip); 1 when the session could not be started.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

for program in mutter Xwayland /usr/libexec/xdg-desktop-portal /usr/libexec/xdg-desktop-portal-gnome pipewire wireplumber dbus-daemon; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "with-mutter: $program is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
[ $# -gt 0 ] || { echo "usage: with-mutter.sh COMMAND [ARGS...]" >&2; exit 2; }

if [ "$(id -u)" -eq 0 ] && [ -z "${WITH_MUTTER_NAMESPACE:-}" ]; then
  # No exec: the namespace's mounts go when its last process ends, and so does this one's.
  WITH_MUTTER_NAMESPACE=1 unshare --mount --propagation private -- "$0" "$@"
  exit $?
fi
if [ -n "${WITH_MUTTER_NAMESPACE:-}" ]; then
  mount -t tmpfs -o mode=1777 with-mutter-x11 /tmp/.X11-unix ||
    { echo "with-mutter: cannot give the session a /tmp/.X11-unix of its own" >&2; exit 1; }
fi

# shellcheck source=desktop-session.sh
. "$here/desktop-session.sh"
start_session with-mutter
session_env+=(XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1)
start_bus
start_pipewire

printf '#!/bin/sh\nenv >"%s/env.tmp" && mv "%s/env.tmp" "%s/env.ready"\nexec sleep infinity\n' \
  "$session" "$session" "$session" >"$session/ready.sh"
chmod 0755 "$session/ready.sh"
start_in_session mutter.log mutter --headless --wayland --wayland-display wayland-mutter \
  --virtual-monitor "${MUTTER_OUTPUT:-1280x800}" --sm-disable -- "$session/ready.sh"
mutter_pid=${session_pids[-1]}
# A mutter that is stopped may leave its displays' lock files behind: the ones naming no process
# any more go with the session.
session_cleanup='for lock in /tmp/.X*-lock; do p=$(tr -d " " <"$lock" 2>/dev/null); [ -n "$p" ] && ! kill -0 "$p" 2>/dev/null && [ "$(stat -c %U "$lock")" = "$session_user" ] && rm -f "$lock"; done'
take_compositor_environment mutter wayland-mutter || exit 1
update_bus_environment WAYLAND_DISPLAY DISPLAY XAUTHORITY XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP GSETTINGS_BACKEND NO_AT_BRIDGE

start_portal gnome /usr/libexec/xdg-desktop-portal-gnome
kill -0 "$mutter_pid" 2>/dev/null || { session_log "mutter ended"; tail -n 30 "$session/mutter.log" >&2; exit 1; }

in_session env DESKTOP_SESSION_DIR="$session" "$@"
