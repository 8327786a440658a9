#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make install and make uninstall: the host tools clipkit and ordex-term
# (PREFIX/bin) with their manual pages (PREFIX/share/man/man1), and the
# files of the distribution disk, for copying to a DOS machine
# (PREFIX/share/pixor-ordex). DESTDIR, when set, is put in front of every
# path. Uninstall removes exactly what install puts there, for the PREFIX
# it is given, and the folder share/pixor-ordex.
#   scripts/install.sh [--uninstall] BUILD_DIR [PREFIX]    (PREFIX: /usr/local)
set -euo pipefail
uninstall=0
[ "${1:-}" = --uninstall ] && { uninstall=1; shift; }
build="${1:?usage: scripts/install.sh [--uninstall] BUILD_DIR [PREFIX]}"
prefix="${2:-/usr/local}"
case "$prefix" in /*) ;; *) echo "install: PREFIX must be an absolute path: $prefix" >&2; exit 2 ;; esac
[ -f "$build/cmake_install.cmake" ] || { echo "install: $build is not built (make first)" >&2; exit 1; }
dest="${DESTDIR:-}"

if [ $uninstall -eq 0 ]; then
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" | sed -n 's/^-- Installing: /install: /p; s/^-- Up-to-date: /install: (up to date) /p'
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "install: FAILED" >&2; exit 1; }
  echo "install: done under $dest$prefix"
  exit 0
fi

# the files install would put there: an install into an empty folder says
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
removed=0
while IFS= read -r f; do
  if [ -e "$dest$prefix/$f" ] || [ -L "$dest$prefix/$f" ]; then
    rm -f "$dest$prefix/$f"
    echo "uninstall: removed $dest$prefix/$f"
    removed=$((removed + 1))
  fi
done < <(cd "$stage$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
# the folders that are ours alone, once empty
if [ -d "$dest$prefix/share/pixor-ordex" ]; then
  find "$dest$prefix/share/pixor-ordex" -depth -type d -empty -delete
fi
echo "uninstall: $removed files removed under $dest$prefix"
