#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages the build, the tests and the benchmarks need, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-wayland
  libx11-dev libxi-dev libxtst-dev
  libbenchmark-dev
  clang libclang-rt-14-dev
  dbus-daemon libglib2.0-bin
  sway xwayland foot wtype wl-clipboard jq libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  xvfb openbox trayer xdotool xclip x11-utils x11-xkb-utils xauth xterm imagemagick fonts-dejavu-core time
  poppler-utils
  kwin-wayland qtwayland5 xdg-desktop-portal-kde mutter xdg-desktop-portal-gnome
  xdg-desktop-portal pipewire wireplumber dbus-bin python3 python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0
  librsvg2-bin file desktop-file-utils appstream xdg-utils lintian
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 nsis unzip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
