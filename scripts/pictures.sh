#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make pictures: every picture of the README taken again, into docs/:
#   the tour's five (e2e/tour.py --pictures: the dialog, the cross-hair and
#   its enlargement, ORDEX's list and View), the contact sheet
#   (tools/make_docs_sheet.sh) and the web page (the screenshot of its test,
#   web/test/test_page.js). Each PNG is stored compressed, with the same pixels.
#   scripts/pictures.sh BUILD_DIR [DOCS_DIR]
# PICTURES_WEB_SHOT=FILE takes the page's picture from FILE, a screenshot the
# page's test has just made, instead of running that test (e2e.pictures).
set -euo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:?usage: scripts/pictures.sh BUILD_DIR [DOCS_DIR]}" && pwd)"
docs="${2:-$repo/docs}"
fail() { echo "pictures: $*" >&2; exit 1; }

echo "pictures: the tour in DOSBox (about 20 s)"
# its screenshots and drive in a folder of their own, not the demo's
python3 "$repo/e2e/tour.py" --build "$build" --out "$build/pictures-tour" --pictures "$docs" |
  sed -n '/^README pictures:/,$ s/^  \(.*\.png\)$/pictures: \1/p'
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "the tour failed"

bash "$repo/tools/make_docs_sheet.sh" "$build" "$docs/sheet.png"
echo "pictures: $docs/sheet.png"

shot="${PICTURES_WEB_SHOT:-}"
if [ -z "$shot" ]; then
  echo "pictures: the web page's test in headless chromium (about 60 s)"
  (cd "$build" && ctest -R '^web\.page$' --output-on-failure >"$build/web-test-pictures.log" 2>&1) ||
    { cat "$build/web-test-pictures.log" >&2; fail "the web page's test failed"; }
  shot="$build/web-test/page.png"
fi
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
