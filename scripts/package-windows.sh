#!/usr/bin/env bash
# Packs a Windows build: the portable zip and the installer, in the build folder.
#
#   scripts/package-windows.sh BUILD_DIR
#
# BUILD_DIR/quillbox-VERSION-windows-x64.zip   the program's folder, to unpack anywhere
# BUILD_DIR/quillbox-VERSION-setup.exe         a per-user installer (makensis, package nsis)
set -euo pipefail
build="$(cd "$1" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="quillbox-$version-windows-x64"
stage="$build/stage/$name"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" --strip >/dev/null

zip="$build/$name.zip"
rm -f "$zip"
(cd "$build/stage" && cmake -E tar cf "$zip" --format=zip "$name")

# The uninstaller deletes exactly the files the installer put there, listed here.
list="$build/stage/uninstall-files.nsh"
(cd "$stage" && find . -type f | sed 's|^\./||; s|/|\\|g' | sort | sed 's|^|  Delete "$INSTDIR\\|; s|$|"|') >"$list"
(cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||; s|/|\\|g' | sort -r | sed 's|^|  RMDir "$INSTDIR\\|; s|$|"|') >>"$list"
setup="$build/quillbox-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" -DICON="$build/src/quillbox.ico" \
  -DFILELIST="$list" "$(dirname "$0")/../packaging/windows/installer.nsi" >/dev/null
ls -l "$zip" "$setup" | awk '{ printf "%s  %d bytes\n", $9, $5 }'
