#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The web page's figures beside their goals: bytes, start, processor time, key latency (bench/web_page.js).
# usage: bench/extra/web_page.sh BUILD_DIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
[ -f "$build/web/index.html" ] || { echo "web_page: no $build/web (build first)" >&2; exit 1; }
chromium="$(command -v chromium || echo /usr/bin/chromium)"
NODE_PATH="$here/../../node_modules" node "$here/../web_page.js" --web "$build/web" --chromium "$chromium"
