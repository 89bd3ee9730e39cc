#!/usr/bin/env bash
# Runs a command inside a private headless KDE Plasma session (kwin_wayland on a virtual output,
# with XWayland), then stops it.
#
# The session: kwin_wayland (a copy of it, see below), XWayland on an X display of its own, a
# private session bus, PipeWire with wireplumber, and xdg-desktop-portal with its KDE backend, so
# the desktop's portal offers the permission for remote input and global shortcuts as Plasma's
# does. As root it runs as an unprivileged user (see scripts/desktop-session.sh).
#
# The command sees WAYLAND_DISPLAY, DISPLAY (XWayland), XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS
# and XDG_CURRENT_DESKTOP=KDE of the session, DESKTOP_SESSION_DIR (a folder the session's user can
# write, with the logs: kwin.log, portal.log, ...; desktop files put in its data/applications are
# the session's) and QUILLBOX_HOME (default: a folder in DESKTOP_SESSION_DIR). KWIN_OUTPUT sets the
# output's size (default 1280x800).
#
# Debian's kwin_wayland carries a file capability (cap_sys_resource) that an unprivileged
# container cannot grant: exec fails with "Operation not permitted". A copy has none, and kwin
# needs it only to raise its scheduling limits. kwin does not pick a free X display itself here:
# the display's sockets are made for it and handed over (--xwayland-fd).
#
# Exit codes: the command's; 77 when kwin, the portal or PipeWire is not installed (the caller
# reports a skip); 1 when the session could not be started.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

for program in kwin_wayland Xwayland /usr/libexec/xdg-desktop-portal pipewire wireplumber dbus-daemon python3; do
  if ! command -v "$program" >/dev/null 2>&1; then
    echo "with-kwin: $program is not installed (scripts/install-deps.sh installs it)" >&2
    exit 77
  fi
done
kde_backend=
for candidate in /usr/libexec/xdg-desktop-portal-kde /usr/lib/*/libexec/xdg-desktop-portal-kde; do
  [ -x "$candidate" ] && kde_backend=$candidate
done
if [ -z "$kde_backend" ]; then
  echo "with-kwin: xdg-desktop-portal-kde is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
[ $# -gt 0 ] || { echo "usage: with-kwin.sh COMMAND [ARGS...]" >&2; exit 2; }

# shellcheck source=desktop-session.sh
. "$here/desktop-session.sh"
start_session with-kwin
session_env+=(XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5)
start_bus
start_pipewire

cp /usr/bin/kwin_wayland "$session/kwin_wayland" # without the file capability
# kwin starts this once XWayland is up: the session's environment, as kwin hands it to its programs.
printf '#!/bin/sh\nenv >"%s/env.tmp" && mv "%s/env.tmp" "%s/env.ready"\n' "$session" "$session" "$session" >"$session/ready.sh"
chmod 0755 "$session/ready.sh"
read -r -a size <<<"$(echo "${KWIN_OUTPUT:-1280x800}" | tr x ' ')"
start_in_session kwin.log python3 "$here/x11-display-sockets.py" 20 "$session/display" \
  "$session/kwin_wayland" --virtual --width "${size[0]}" --height "${size[1]}" --socket wayland-kwin \
  --xwayland --xwayland-fd "{fd}" --xwayland-display "{display}" \
  --no-lockscreen "$session/ready.sh"
kwin_pid=${session_pids[-1]}
# The display's lock and socket go with the session.
session_cleanup='d=$(cat "$session/display" 2>/dev/null); [ -z "$d" ] || rm -f "/tmp/.X$d-lock" "/tmp/.X11-unix/X$d"'
take_compositor_environment kwin wayland-kwin || exit 1
update_bus_environment WAYLAND_DISPLAY DISPLAY XDG_CURRENT_DESKTOP KDE_FULL_SESSION KDE_SESSION_VERSION

# The KDE backend's questions and its remote input need it on the Wayland display (Qt 5 picks X11
# by itself).
start_portal kde env QT_QPA_PLATFORM=wayland "$kde_backend"
kill -0 "$kwin_pid" 2>/dev/null || { session_log "kwin_wayland ended"; tail -n 30 "$session/kwin.log" >&2; exit 1; }

in_session env DESKTOP_SESSION_DIR="$session" "$@"
