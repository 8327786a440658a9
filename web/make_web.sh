#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make web: the page that runs the programs in the browser.
#   web/make_web.sh [BUILD_DIR]
# makes BUILD_DIR/web: index.html and the page's scripts, the emulator's
# files from node_modules (npm package emulators, installed by
# scripts/deps.sh) with its licence and notices, and drive/, the files drive
# C: starts with (PIXOR.COM, ORDEX.COM, SHOW9.COM, the sample clips in
# SAMPLES, an empty CLIPS folder), listed in drive.json; beside each file
# its gzip and brotli forms (web/compress.js).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(dirname "$here")"
build="${1:-$repo/build}"
build="$(cd "$build" && pwd)"
pkg="$repo/node_modules/emulators"
out="$build/web"

fail() { echo "make_web: $*" >&2; exit 1; }
for f in "$build/dos/PIXOR.COM" "$build/dos/ORDEX.COM" "$build/dos/SHOW9.COM"; do
  [ -e "$f" ] || fail "$f is missing; run make first"
done
[ -e "$pkg/package.json" ] || fail "$pkg is missing; run scripts/deps.sh (npm ci)"
stage="$(mktemp -d "$build/web.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
cp "$here/index.html" "$here/page.js" "$here/clips.js" "$here/zip.js" "$here/style.css" "$stage/"
# the list line's layout from its one description, common/cliplist.h
layout="$(python3 -c '
import sys; sys.path.insert(0, sys.argv[1]); import cheader
names = ["CHARS", "NAMECOL", "NAMEWIDTH", "WIDTHCOL", "WIDTHWIDTH", "HEIGHTCOL", "HEIGHTWIDTH",
         "SIZECOL", "SIZEWIDTH", "DESCCOL", "DESCWIDTH"]
values = cheader.values("common/cliplist.h", *["LINE" + n for n in names])
print("{" + ", ".join("%s: %d" % nv for nv in zip(names, values)) + "}")' "$here/../e2e")"
sed -i "s|^  const LINE = {.*}; // LINE LAYOUT\$|  const LINE = $layout; // LINE LAYOUT (common/cliplist.h)|" "$stage/clips.js"
grep -q "LINE LAYOUT (common/cliplist.h)" "$stage/clips.js" || fail "clips.js: the line layout was not written"
# the Mode 9 geometry from its one definition, platform/mode9.h
geometry="$(python3 -c '
import sys; sys.path.insert(0, sys.argv[1]); import cheader
names = ["WIDTH", "HEIGHT", "LINEBYTES", "BANKS", "BANKSIZE", "FBSIZE"]
print("{" + ", ".join("%s: %d" % nv for nv in zip(names, cheader.values("platform/mode9.h", *names))) + "}")' "$here/../e2e")"
sed -i "s|^  const MODE9 = {.*}; // MODE9 GEOMETRY\$|  const MODE9 = $geometry; // MODE9 GEOMETRY (platform/mode9.h)|" "$stage/clips.js"
grep -q "MODE9 GEOMETRY (platform/mode9.h)" "$stage/clips.js" || fail "clips.js: the Mode 9 geometry was not written"
cp "$repo/LICENSE" "$stage/LICENSE.txt"

# the emulator: the package's script, its DOSBox build (what a visitor gets)
# and DOSBox-X (page.html?dosbox-x: it shows PIXOR's dark-screen sign); its
# archive library is for bundles, which the page does not use
mkdir "$stage/emulators"
for f in emulators.js wdosbox.js wdosbox.wasm wdosbox-x.js wdosbox-x.wasm; do
  cp "$pkg/dist/$f" "$stage/emulators/"
done
cp "$pkg/LICENSE" "$stage/emulators/LICENSE.txt"
cp "$here/NOTICES.txt" "$stage/emulators/NOTICES.txt"

# drive C:
bash "$repo/dist/make_drive.sh" "$build" "$stage/drive"
(cd "$stage/drive" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) |
  node -e '
    const pkg = require(process.argv[1]);
    const files = require("fs").readFileSync(0, "utf8").split("\n").filter(Boolean);
    const source = pkg.repository.url.replace(/^git\+/, "").replace(/\.git$/, "");
    const sizes = {};
    for (const f of ["wdosbox.js", "wdosbox.wasm", "wdosbox-x.js", "wdosbox-x.wasm"])
      sizes[f] = require("fs").statSync(process.argv[2] + "/" + f).size;
    console.log(JSON.stringify({
      emulator: {names: {dosbox: "DOSBox", "dosbox-x": "DOSBox-X"}, package: pkg.name, version: pkg.version,
                 licence: pkg.license, source, sizes},
      folders: ["CLIPS", "SAMPLES"],
      files,
    }, null, 1));' "$pkg/package.json" "$stage/emulators" > "$stage/drive.json"

# F.gz and F.br beside each file (web/serve.py sends them); the figures of a
# first visit: the page, its scripts, the emulator and every file of drive C:
first=(index.html style.css clips.js zip.js page.js drive.json
       emulators/emulators.js emulators/wdosbox.js emulators/wdosbox.wasm)
while IFS= read -r f; do first+=("drive/$f"); done < <(cd "$stage/drive" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
node "$here/compress.js" "$stage" "$build/web-compressed" "${first[@]}"

rm -rf "$out"
mv "$stage" "$out"
chmod 755 "$out"
trap - EXIT
# make web prints the figures (web/figures.sh)
