#!/usr/bin/env bash
# Checks the package built in the given build folder with lintian, installs it on this machine (with
# its dependencies), starts the installed program and validates the desktop entry and the AppStream
# metainfo it brought.
set -euo pipefail
build="${1:-build}"
deb=$(ls -t "$build"/quillbox_*.deb | head -n 1)
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Depends/p'

# Any error or warning fails the check. Info and pedantic tags are shown; the one that remains:
# - hardening-no-fortify-functions: the program is built with -D_FORTIFY_SOURCE=2 (see the top
#   CMakeLists.txt), but each of its calls to libc's checkable functions copies into a buffer of a
#   size the compiler either knows to be large enough (the plain call is kept) or cannot know
#   (memory from the heap), so no __*_chk call is left for lintian to find. A call that can
#   overflow a buffer of known size does become one (__memcpy_chk, __read_chk).
echo "== lintian"
lintian --pedantic --display-info --fail-on error,warning "$deb"

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends --reinstall "$(realpath "$deb")" >/dev/null

echo "== installed files"
dpkg -L quillbox | while read -r f; do [ -f "$f" ] && echo "$f"; done
# No display needed to answer --version.
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quillbox --version
desktop-file-validate /usr/share/applications/io.github.quillbox.Quillbox.desktop
# What remains: the info "unknown-tag developer" from AppStream before 1.0 (Debian 12), which reads
# the developer_name beside it instead; and, pedantic, the id's capital letter. It is the application's id in the desktop entry's name, the
# window's desktop file name and the settings of desktops that remember the program; changing it
# would lose those, and reverse-DNS ids with the name's capital are the usual form.
appstreamcli validate --pedantic --no-net /usr/share/metainfo/io.github.quillbox.Quillbox.metainfo.xml
man -l /usr/share/man/man1/quillbox.1* >/dev/null
ls /usr/share/doc/quillbox/Help.pdf /usr/share/doc/quillbox/Hilfe.pdf >/dev/null
for size in scalable 16x16 48x48 256x256; do
  ls /usr/share/icons/hicolor/$size/apps/quillbox.* >/dev/null
done
# The installed program opens its window on a display, in a folder of its own.
folder=$(mktemp -d)
"$(dirname "$0")/with-xvfb.sh" bash -c '
  quillbox --folder "$1" & pid=$!
  for _ in $(seq 1 100); do xdotool search --name "^Quillbox v" >/dev/null 2>&1 && { kill $pid; wait $pid; exit 0; }; sleep 0.1; done
  kill $pid; echo "the installed program opened no window" >&2; exit 1
' _ "$folder"
rm -rf "$folder"
echo "The package installs and starts."
