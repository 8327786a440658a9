#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building, testing and the demo need, and
# the Node packages of package-lock.json (the web page's emulator and the
# browser driver of its test) into node_modules.
set -euo pipefail
pkgs=(g++ cmake make binutils libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-14-dev dosbox xvfb xdotool imagemagick python3 mtools dosfstools clang-format zip unzip tmux libpng-dev pkg-config
      chromium)
# Node.js and npm: Debian's, unless the machine has them already
command -v node >/dev/null || pkgs+=(nodejs)
command -v npm >/dev/null || pkgs+=(npm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm ci when node_modules was not installed from this very lock file
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stamp="$repo/node_modules/.installed-from"
want="$(sha256sum "$repo/package-lock.json" | cut -d' ' -f1)"
if [ "$(cat "$stamp" 2>/dev/null)" != "$want" ]; then
  echo "installing the Node packages of package-lock.json (npm ci)"
  (cd "$repo" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  echo "$want" > "$stamp"
fi
