#!/usr/bin/env bash
# Installs the package built in the given build folder on this machine (with its dependencies),
# starts the installed program and validates the desktop entry and the AppStream metainfo it brought.
set -euo pipefail
build="${1:-build}"
deb=$(ls -t "$build"/quillbox_*.deb | head -n 1)
echo "== $deb"
dpkg-deb --info "$deb" | sed -n '/Depends/p'

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends --reinstall "$(realpath "$deb")" >/dev/null

echo "== installed files"
dpkg -L quillbox | while read -r f; do [ -f "$f" ] && echo "$f"; done
# No display needed to answer --version.
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/quillbox --version
desktop-file-validate /usr/share/applications/io.github.quillbox.Quillbox.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.quillbox.Quillbox.metainfo.xml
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
