# The parts scripts/with-kwin.sh and scripts/with-mutter.sh share; sourced, not run.
#
# A desktop session for a test: the session's user (as root an unprivileged one, DESKTOP_USER or
# "quillbox-test", created when missing, as a compositor and its portal refuse root or its file
# capabilities), a session folder the user can write ($session, with the logs), a private session
# bus that starts the machine's portal services on demand, PipeWire with wireplumber (the portals
# offer screen casts and remote input only with them), and a clean environment for the session's
# programs ($session_env, an `env -i` command line).

session_log() { echo "$script_name: $*" >&2; }

# start_session NAME: the user, the folder, the environment. NAME names the logs' prefix.
start_session() {
  script_name=$1
  run_as=()
  session_user=$(id -un)
  if [ "$(id -u)" -eq 0 ]; then
    session_user=${DESKTOP_USER:-quillbox-test}
    if ! id "$session_user" >/dev/null 2>&1; then
      # Another run may create it at the same moment: only its existence afterwards counts.
      useradd --create-home --shell /bin/sh "$session_user" >/dev/null 2>&1 || true
      id "$session_user" >/dev/null 2>&1 || { session_log "cannot create the user $session_user"; exit 1; }
    fi
    run_as=(runuser -u "$session_user" --)
  fi
  session_home=$(getent passwd "$session_user" | cut -d: -f6)
  session=$(mktemp -d "/tmp/$script_name.XXXXXX")
  chmod 0755 "$session"
  mkdir -m 0700 "$session/runtime" "$session/config" "$session/data"
  mkdir -p "$session/data/applications"
  [ ${#run_as[@]} -eq 0 ] || chown -R "$session_user" "$session"
  session_pids=()
  session_env=(env -i HOME="$session_home" USER="$session_user" LOGNAME="$session_user" PATH="$PATH" SHELL=/bin/sh
    XDG_RUNTIME_DIR="$session/runtime" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
    XDG_CACHE_HOME="$session/cache" LANG="${LANG:-C.UTF-8}" XDG_SESSION_TYPE=wayland
    QUILLBOX_HOME="${QUILLBOX_HOME:-$session/quillbox}")
  # A sanitized build's options reach the programs of the session.
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || session_env+=("$name=${!name}")
  done
  trap stop_session EXIT INT TERM
}

# in_session COMMAND...: runs it as the session's user, in the session's environment, from its home.
in_session() {
  (cd "$session_home" 2>/dev/null || cd /; exec "${run_as[@]}" "${session_env[@]}" "$@")
}

# start_in_session LOG COMMAND...: as in_session, in the background, in a process group of its
# own; its output goes to $session/LOG, and the group (the programs it starts with it) is stopped
# with the session.
start_in_session() {
  local log=$1
  shift
  (cd "$session_home" 2>/dev/null || cd /; exec setsid "${run_as[@]}" "${session_env[@]}" "$@") \
    </dev/null >"$session/$log" 2>&1 &
  session_pids+=($!)
}

# wait_for SECONDS COMMAND...: until the command succeeds; false when the time ran out.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$until" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  "$@" >/dev/null 2>&1
}

# The private session bus, with the machine's service files, so the portal's parts start as the
# real desktop starts them; its address goes into the session's environment.
start_bus() {
  local address_file="$session/bus.address"
  start_in_session bus.log sh -c 'exec dbus-daemon --session --nofork --nopidfile --print-address=5 5>"$1"' sh "$address_file"
  wait_for 10 test -s "$address_file" || { session_log "the session bus did not start"; exit 1; }
  session_env+=(DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$address_file")")
}

start_pipewire() {
  start_in_session pipewire.log pipewire
  wait_for 10 test -S "$session/runtime/pipewire-0" || { session_log "PipeWire did not start"; tail -n 20 "$session/pipewire.log" >&2; exit 1; }
  start_in_session wireplumber.log wireplumber
}

# take_compositor_environment COMPOSITOR WAYLAND_SOCKET: once the compositor has run
# $session/ready.sh, which writes the environment it hands its programs to $session/env.ready, the
# session's programs get its Wayland and X displays (and X authority); false, with the
# compositor's log, when it did not start or its XWayland does not answer.
take_compositor_environment() {
  local compositor=$1 socket=$2
  wait_for 30 test -s "$session/env.ready"
  if [ ! -s "$session/env.ready" ]; then
    session_log "$compositor did not start; its log:"
    tail -n 30 "$session/$compositor.log" >&2
    return 1
  fi
  local display authority
  display=$(sed -n 's/^DISPLAY=//p' "$session/env.ready" | head -n 1)
  authority=$(sed -n 's/^XAUTHORITY=//p' "$session/env.ready" | head -n 1)
  session_env+=(WAYLAND_DISPLAY="$socket" DISPLAY="$display")
  [ -z "$authority" ] || session_env+=(XAUTHORITY="$authority")
  wait_for 20 in_session xdpyinfo && return 0
  session_log "XWayland does not answer on $display"
  tail -n 30 "$session/$compositor.log" >&2
  return 1
}

# start_portal NAME BACKEND...: the desktop's portal backend (its log portal-NAME.log) and the
# portal itself, started now rather than on demand so their logs are the session's; exits, with
# their logs, when the portal offers no remote input within 30 s.
start_portal() {
  local name=$1
  shift
  start_in_session "portal-$name.log" "$@"
  start_in_session portal.log /usr/libexec/xdg-desktop-portal -r
  wait_for 30 in_session dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop \
    /org/freedesktop/portal/desktop org.freedesktop.DBus.Properties.Get \
    string:org.freedesktop.portal.RemoteDesktop string:version && return 0
  session_log "the portal offers no remote input"
  tail -n 20 "$session/portal.log" "$session/portal-$name.log" >&2
  exit 1
}

# Tells the bus's services started from now on the session's display.
update_bus_environment() {
  in_session dbus-update-activation-environment "$@" >/dev/null 2>&1
}

stop_session() {
  local pid
  # The newest first: the programs of the session before the compositor and the bus (whose
  # group holds the services it started).
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    kill -TERM -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  [ -z "${session_cleanup:-}" ] || eval "$session_cleanup"
  [ -n "${KEEP_DESKTOP_SESSION:-}" ] || rm -rf "$session"
}
