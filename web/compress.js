// SPDX-License-Identifier: MIT
// make web's precompressed files: beside each file F of the page that
// compresses, F.gz (gzip -9) and F.br (brotli, quality 11), kept only when
// smaller than F. A cache folder keeps them by content, so the emulator's
// files are compressed once. Prints the bytes a first visit loads: raw,
// gzip, brotli, against the goal.
//   node web/compress.js WEB_DIR CACHE_DIR FILE...   (FILE: what a first visit loads)
'use strict';
const fs = require('fs'), path = require('path'), zlib = require('zlib'), crypto = require('crypto');
const [dir, cache, ...first] = process.argv.slice(2);
const GOAL = 800000;
const SMALL = 256;                // bytes; smaller files go as they are
fs.mkdirSync(cache, {recursive: true});

function walk(d, out) {
  for (const e of fs.readdirSync(d, {withFileTypes: true})) {
    const p = path.join(d, e.name);
    if (e.isDirectory()) walk(p, out); else out.push(p);
  }
  return out;
}

const KINDS = {
  gz: b => zlib.gzipSync(b, {level: 9}),
  br: b => zlib.brotliCompressSync(b, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
                                                [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length}}),
};
const sizes = new Map();          // file -> {raw, gz, br}: what is sent for each
for (const f of walk(dir, [])) {
  const raw = fs.readFileSync(f);
  const s = {raw: raw.length, gz: raw.length, br: raw.length};
  if (raw.length >= SMALL) {
    const key = crypto.createHash('sha256').update(raw).digest('hex');
    for (const [kind, make] of Object.entries(KINDS)) {
      const kept = path.join(cache, key + '.' + kind);
      let packed;
      if (fs.existsSync(kept)) {
        packed = fs.readFileSync(kept);
      } else {
        packed = make(raw);
        fs.writeFileSync(kept + '.part', packed);
        fs.renameSync(kept + '.part', kept);
      }
      if (packed.length < raw.length) {
        fs.writeFileSync(f + '.' + kind, packed);
        s[kind] = packed.length;
      }
    }
  }
  sizes.set(path.relative(dir, f), s);
}
const total = {raw: 0, gz: 0, br: 0};
for (const f of first) {
  const s = sizes.get(f);
  if (!s) { console.error('compress: ' + f + ' is not in ' + dir); process.exit(1); }
  for (const k of Object.keys(total)) total[k] += s[k];
}
const mb = n => (n / 1e6).toFixed(2) + ' MB';
console.log('make_web: a first visit loads ' + first.length + ' files: ' + total.raw + ' bytes (' + mb(total.raw) + ') raw, ' +
            total.gz + ' (' + mb(total.gz) + ') gzip, ' + total.br + ' (' + mb(total.br) + ') brotli; goal at most ' + mb(GOAL) +
            ' transferred');
if (Math.min(total.gz, total.br) > GOAL) { console.error('make_web: a first visit is over the goal'); process.exit(1); }
