#!/usr/bin/env bash
# Runs a command inside a private headless sway session with XWayland, then stops it.
#
# sway refuses to run as root, so as root the session (and the command) runs as an unprivileged
# user: SWAY_USER when set, else "quillbox-test", created when missing. Otherwise it runs as the
# caller. The command sees WAYLAND_DISPLAY, DISPLAY (XWayland), SWAYSOCK and XDG_RUNTIME_DIR of the
# session, SWAY_SESSION_DIR: a folder the session's user can write, with the session's log
# (sway.log), and QUILLBOX_HOME (default: a folder in SWAY_SESSION_DIR), where `quillbox --entry`
# run by the binding from the home folder looks for the running copy.
#
# The session's config binds a bare tap of AltGr to `quillbox --entry` (the first quillbox on PATH,
# or QUILLBOX_BIN), as a user would; its only output is SWAY_OUTPUT (default 1280x800), and its
# keyboard layout SWAY_XKB_LAYOUT (default de, where AltGr is ISO_Level3_Shift). The environment is
# not passed on, except ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS for a sanitized build.
#
# Exit codes: the command's; 77 when sway is not installed (the caller reports a skip); 1 when the
# session could not be started.
set -uo pipefail

if ! command -v sway >/dev/null 2>&1; then
  echo "with-sway: sway is not installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
[ $# -gt 0 ] || { echo "usage: with-sway.sh COMMAND [ARGS...]" >&2; exit 2; }

run_as=()
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  user=${SWAY_USER:-quillbox-test}
  if ! id "$user" >/dev/null 2>&1; then
    # Another run may create it at the same moment: only its existence afterwards counts.
    useradd --create-home --shell /bin/sh "$user" >/dev/null 2>&1 || true
    id "$user" >/dev/null 2>&1 || { echo "with-sway: cannot create the user $user" >&2; exit 1; }
  fi
  run_as=(runuser -u "$user" --)
fi
home=$(getent passwd "$user" | cut -d: -f6)

session=$(mktemp -d /tmp/with-sway.XXXXXX)
runtime="$session/runtime"
mkdir -m 0700 "$runtime"
chmod 0755 "$session"
[ ${#run_as[@]} -eq 0 ] || chown -R "$user" "$session"

quillbox=${QUILLBOX_BIN:-quillbox}
cat >"$session/config" <<EOF
xwayland enable
output * resolution ${SWAY_OUTPUT:-1280x800} background #336699 solid_color
bindsym --release ISO_Level3_Shift exec $quillbox --entry
exec env > $session/env.ready
EOF

sway_env=(env -i HOME="$home" USER="$user" LOGNAME="$user" PATH="$PATH" SHELL=/bin/sh
  XDG_RUNTIME_DIR="$runtime" LANG="${LANG:-C.UTF-8}"
  WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman
  XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=sway XKB_DEFAULT_LAYOUT="${SWAY_XKB_LAYOUT:-de}"
  QUILLBOX_HOME="${QUILLBOX_HOME:-$session/quillbox}")
# A sanitized build's options reach the programs of the session, the bound `quillbox --entry` too.
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!name:-}" ] || sway_env+=("$name=${!name}")
done
(cd "$home" 2>/dev/null || cd /; exec "${run_as[@]}" "${sway_env[@]}" sway -c "$session/config" >"$session/sway.log" 2>&1) &
sway_pid=$!

cleanup() {
  # The session's own clients (the command's windows, XWayland) go with it.
  kill "$sway_pid" 2>/dev/null
  wait "$sway_pid" 2>/dev/null
  [ -n "${KEEP_SWAY_SESSION:-}" ] || rm -rf "$session"
}
trap cleanup EXIT INT TERM

for _ in $(seq 1 200); do
  [ -s "$session/env.ready" ] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$session/env.ready" ]; then
  echo "with-sway: sway did not start; its log:" >&2
  tail -n 30 "$session/sway.log" >&2
  exit 1
fi
sleep 0.1 # the exec's environment is written as it starts: let it finish

value() { sed -n "s/^$1=//p" "$session/env.ready" | head -n 1; }
wayland=$(value WAYLAND_DISPLAY)
display=$(value DISPLAY)
swaysock=$(value SWAYSOCK)

"${run_as[@]}" "${sway_env[@]}" WAYLAND_DISPLAY="$wayland" DISPLAY="$display" SWAYSOCK="$swaysock" \
  SWAY_SESSION_DIR="$session" "$@"
