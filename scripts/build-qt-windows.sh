#!/usr/bin/env bash
# Makes Qt 6 for 64-bit Windows (mingw-w64) ready for the Windows build, and prints its folder.
#
#   scripts/build-qt-windows.sh
#
# The folder is $QUILLBOX_QT_WINDOWS, default ~/.cache/quillbox/qt6-mingw. When it already holds
# a Qt for Windows, nothing is done. Otherwise a ready build is unpacked when one is given
# ($QUILLBOX_QT_WINDOWS_ARCHIVE, or qt6.4.2-mingw-w64-x86_64.tar.xz in ../shared/toolchains beside
# the project), else Qt base is built from Debian's own source package of the host's Qt version
# (6.4.2 on Debian 12): shared libraries; Core, Gui, Widgets, Network, Test, Xml; the Windows
# platform plugin and styles; no OpenGL, SQL, D-Bus, SSL, printing or tablet events. The build
# takes about 1,250 steps, some 40 minutes on an idle two-core machine, and needs the host's
# qt6-base-dev and qt6-base-dev-tools (moc, rcc and uic run on the host).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prefix="${QUILLBOX_QT_WINDOWS:-$HOME/.cache/quillbox/qt6-mingw}"
log() { echo "build-qt-windows: $*" >&2; }

if [ -f "$prefix/lib/cmake/Qt6/qt.toolchain.cmake" ] && [ -f "$prefix/bin/Qt6Widgets.dll" ]; then
  echo "$prefix"
  exit 0
fi

archive="${QUILLBOX_QT_WINDOWS_ARCHIVE:-$here/../shared/toolchains/qt6.4.2-mingw-w64-x86_64.tar.xz}"
if [ -f "$archive" ]; then
  log "unpacking $archive into $prefix"
  rm -rf "$prefix.part"
  mkdir -p "$prefix.part"
  tar -xJf "$archive" -C "$prefix.part" --strip-components=1
  rm -rf "$prefix"
  mv "$prefix.part" "$prefix"
  echo "$prefix"
  exit 0
fi

log "no ready build: building Qt base for Windows from source into $prefix (about 40 minutes)"
export DEBIAN_FRONTEND=noninteractive
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
need=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix ninja-build cmake qt6-base-dev qt6-base-dev-tools
  dpkg-dev xz-utils)
dpkg -s "${need[@]}" >/dev/null 2>&1 || $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
# Source packages come from the same archive as the binary ones: its first "Types: deb" stanza.
if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  awk 'BEGIN{RS=""; ORS="\n\n"} /Types: deb/ {sub(/Types: deb/, "Types: deb-src"); print; exit}' \
    /etc/apt/sources.list.d/debian.sources | $sudo tee /etc/apt/sources.list.d/quillbox-qt-source.sources >/dev/null
  $sudo apt-get update -qq
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source --download-only qt6-base >/dev/null
tar -xJf qt6-base_*.orig.tar.xz
src=$(ls -d qtbase-everywhere-src-* | head -1)
cmake -S "$src" -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_INSTALL_PREFIX="$prefix.part" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF -DFEATURE_system_zlib=OFF \
  -DINPUT_openssl=no -DFEATURE_ssl=OFF -DFEATURE_schannel=OFF -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=ON
cmake --build build --parallel "$(nproc)"
rm -rf "$prefix.part"
cmake --install build
x86_64-w64-mingw32-strip --strip-unneeded "$prefix.part"/bin/*.dll "$prefix.part"/plugins/*/*.dll 2>/dev/null || true
rm -rf "$prefix"
mv "$prefix.part" "$prefix"
echo "$prefix"
