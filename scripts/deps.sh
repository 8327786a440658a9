#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, testing and the demo need on a Debian machine.
#   scripts/deps.sh [apt|node|all]      (default: all)
#   apt   the Debian packages of the build, the tests and the demo
#   node  Node.js, npm and chromium, and the Node packages of
#         package-lock.json (the web page's emulator, DOSBox-X for the
#         tests, the browser driver of the page's test, the JavaScript
#         linter) in node_modules
# When everything is there it only checks: one dpkg-query and a hash of the
# lock file, well under a second.
set -euo pipefail
what="${1:-all}"
case "$what" in apt|node|all) ;; *) echo "usage: scripts/deps.sh [apt|node|all]" >&2; exit 2 ;; esac
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

pkgs=()
if [ "$what" != node ]; then
  pkgs+=(g++ cmake make binutils libgtest-dev libgmock-dev googletest libbenchmark-dev
         clang libclang-rt-14-dev dosbox xvfb xdotool imagemagick python3 mtools dosfstools
         clang-format clang-tidy zip unzip tmux libpng-dev pkg-config man-db flake8 shellcheck nasm)
fi
if [ "$what" != apt ]; then
  pkgs+=(chromium)
  # Node.js and npm: Debian's, unless the machine has them already
  command -v node >/dev/null || pkgs+=(nodejs)
  command -v npm >/dev/null || pkgs+=(npm)
fi

# one query for all of them; a package never installed is not listed at all
installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${pkgs[@]}" 2>/dev/null | awk '$4 == "installed" {print $1}' || true)"
missing=()
for p in "${pkgs[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

[ "$what" = apt ] && exit 0
# npm ci when node_modules was not installed from this very lock file
stamp="$repo/node_modules/.installed-from"
want="$(sha256sum "$repo/package-lock.json" | cut -d' ' -f1)"
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  echo "deps: installing the Node packages of package-lock.json (npm ci)"
  (cd "$repo" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$want" > "$stamp"
fi
