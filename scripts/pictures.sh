#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make pictures: every picture of the README taken again, into docs/:
#   the tour's five (e2e/tour.py --pictures: the dialog, the cross-hair and
#   its enlargement, ORDEX's list and View), the contact sheet
#   (tools/make_docs_sheet.sh) and the web page (the screenshot of its test,
#   web/test/test_page.js). Each PNG is stored compressed, with the same pixels.
#   scripts/pictures.sh BUILD_DIR [DOCS_DIR]
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: scripts/pictures.sh BUILD_DIR [DOCS_DIR]}" && pwd)"
docs="${2:-$repo/docs}"
fail() { echo "pictures: $*" >&2; exit 1; }

echo "pictures: the tour in DOSBox (about 20 s)"
python3 "$repo/e2e/tour.py" --build "$build" --pictures "$docs" | sed -n 's/^  \(.*\/docs\/.*\.png\)$/pictures: \1/p'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "the tour failed"

bash "$repo/tools/make_docs_sheet.sh" "$build" "$docs/sheet.png"
echo "pictures: $docs/sheet.png"

echo "pictures: the web page's test in headless chromium (about 15 s)"
(cd "$build" && ctest -R '^web\.page$' --output-on-failure >"$build/web-test-pictures.log" 2>&1) ||
  { cat "$build/web-test-pictures.log" >&2; fail "the web page's test failed"; }
shot="$build/web-test/page.png"
[ -f "$shot" ] || fail "the web page's test left no $shot"
tmp="$docs/web-page.png.tmp.png"
convert "$shot" -strip -define png:compression-level=9 "$tmp"
if [ "$(compare -metric AE "$shot" "$tmp" null: 2>&1)" != 0 ]; then
  rm -f "$tmp"
  fail "the compressed web-page.png differs from the screenshot"
fi
mv "$tmp" "$docs/web-page.png"
echo "pictures: $docs/web-page.png"
echo "pictures: done: the seven README pictures in $docs (git diff --stat docs shows what changed)"
