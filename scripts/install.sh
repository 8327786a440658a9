#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make install and make uninstall: the host tools clipkit and ordex-term
# (PREFIX/bin) with their manual pages (PREFIX/share/man/man1), and the
# files of the distribution disk, for copying to a DOS machine
# (PREFIX/share/pixor-ordex). DESTDIR, when set, is put in front of every
# path. Uninstall removes exactly what install puts there, for the PREFIX
# it is given, and the folders install made, once they are empty (install
# lists them in share/pixor-ordex/.folders-made).
#   scripts/install.sh [--uninstall] BUILD_DIR [PREFIX]    (PREFIX: /usr/local)
set -euo pipefail
uninstall=0
[ "${1:-}" = --uninstall ] && { uninstall=1; shift; }
build="${1:?usage: scripts/install.sh [--uninstall] BUILD_DIR [PREFIX]}"
prefix="${2:-/usr/local}"
case "$prefix" in /*) ;; *) echo "install: PREFIX must be an absolute path: $prefix" >&2; exit 2 ;; esac
[ -f "$build/cmake_install.cmake" ] || { echo "install: $build is not built (make first)" >&2; exit 1; }
dest="${DESTDIR:-}"

# the files install puts there: an install into an empty folder says
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" >/dev/null
made="$dest$prefix/share/pixor-ordex/.folders-made"

if [ $uninstall -eq 0 ]; then
  # the folders that are not there yet, PREFIX and its parents too, deepest first
  new=()
  while IFS= read -r d; do
    [ -d "$dest$d" ] || new+=("$dest$d")
  done < <({ p="$prefix"; while [ "$p" != / ]; do echo "$p"; p="$(dirname "$p")"; done
             (cd "$stage$prefix" && find . -mindepth 1 -type d | sed "s|^\.|$prefix|"); } | LC_ALL=C sort -r -u)
  DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" | sed -n 's/^-- Installing: /install: /p; s/^-- Up-to-date: /install: (up to date) /p'
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "install: FAILED" >&2; exit 1; }
  # an earlier install's list is kept: those folders are still ours
  if [ ${#new[@]} -gt 0 ]; then printf '%s\n' "${new[@]}" >> "$made"; else touch "$made"; fi
  echo "install: done under $dest$prefix"
  exit 0
fi

folders=()
[ -f "$made" ] && mapfile -t folders < "$made" && rm -f "$made"
removed=0
while IFS= read -r f; do
  if [ -e "$dest$prefix/$f" ] || [ -L "$dest$prefix/$f" ]; then
    rm -f "$dest$prefix/$f"
    echo "uninstall: removed $dest$prefix/$f"
    removed=$((removed + 1))
  fi
done < <(cd "$stage$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
# the folders that are ours alone, and those install made, once empty
if [ -d "$dest$prefix/share/pixor-ordex" ]; then
  find "$dest$prefix/share/pixor-ordex" -depth -type d -empty -delete
fi
while IFS= read -r d; do
  [ -n "$d" ] && rmdir "$d" 2>/dev/null && echo "uninstall: removed the folder $d"
done < <(printf '%s\n' "${folders[@]}" | LC_ALL=C sort -r -u)
echo "uninstall: $removed files removed under $dest$prefix"
