// SPDX-License-Identifier: MIT
// The page's readers of clip files against the host tools: every clip
// decoded by web/clips.js gives the pixels of `clipkit topng`, and a clip
// clipkit refuses is refused; list lines by ORDEX's reading rules; the zip
// of the Clips panel read back by Python's zipfile.
//   node web/test/test_clips.js --fbtool FBTOOL --clipkit CLIPKIT
'use strict';
const fs = require('fs'), os = require('os'), path = require('path');
const {execFileSync, spawnSync} = require('child_process');
const Clips = require('../clips.js');
const Zip = require('../zip.js');
const {readPng, firstDifference} = require('./png.js');

const arg = name => {
  const i = process.argv.indexOf('--' + name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error('--' + name + ' is missing');
  return process.argv[i + 1];
};
const fbtool = arg('fbtool'), clipkit = arg('clipkit');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-clips-'));
let failures = 0, checks = 0;
function check(ok, what) {
  ++checks;
  if (!ok) { ++failures; console.log('FAIL: ' + what); }
}

// ---- clip image files ----------------------------------------------------------

const {cut} = require('./scene.js')(fbtool, work);
function header(bits, rows) { const b = Buffer.alloc(4); b.writeUInt16LE(bits, 0); b.writeUInt16LE(rows, 2); return b; }

const oddRows = cut(149, 80, 201, 130);         // odd X, odd width 53
const withPadding = Buffer.from(oddRows);
for (let y = 0; y < 51; ++y) withPadding[4 + y * 27 + 26] |= 0x0F;   // the padding nibbles all set
const clips = [
  ['whole screen', cut(0, 0, 319, 199)],
  ['odd X, odd width', oddRows],
  ['odd X, odd width, padding nibbles set', withPadding],
  ['odd X, even width', cut(7, 3, 50, 20)],
  ['odd X, odd width up to the right edge', cut(301, 190, 319, 199)],
  ['even X, odd width', cut(10, 10, 12, 12)],
  ['one pixel at odd X', cut(7, 0, 7, 0)],
  ['one column, the whole height', cut(319, 0, 319, 199)],
  ['width in bits not a multiple of 4', Buffer.concat([header(4 * 5 + 3, 2), Buffer.from([0x12, 0x34, 0x5F, 0x67, 0x89, 0xAF])])],
  ['bytes after the picture', Buffer.concat([cut(20, 20, 24, 22), Buffer.from([1, 2, 3, 4, 5])])],
  ['one byte short', cut(20, 20, 24, 22).subarray(0, 12)],
  ['width 0', Buffer.concat([header(0, 1), Buffer.from([0x11])])],
  ['width 321', Buffer.concat([header(4 * 321, 1), Buffer.alloc(161, 0x22)])],
  ['height 201', Buffer.concat([header(4, 201), Buffer.alloc(201, 0x30)])],
  ['three bytes', Buffer.from([4, 0, 1])],
];

for (const [name, bytes] of clips) {
  const gra = path.join(work, 'clip.gra'), png = path.join(work, 'clip.png');
  fs.writeFileSync(gra, bytes);
  fs.rmSync(png, {force: true});
  const run = spawnSync(clipkit, ['topng', gra, png], {encoding: 'utf8'});
  const pic = Clips.decodeGra(new Uint8Array(bytes));
  if (run.status !== 0) {
    check(run.status === 3, name + ': clipkit topng ended with ' + run.status + ' ' + run.stderr);
    check(pic.error, name + ': clipkit refuses it (' + run.stderr.trim() + ') but the page decodes it');
    continue;
  }
  if (pic.error) { check(false, name + ': clipkit decodes it but the page refuses it: ' + pic.error); continue; }
  const want = readPng(fs.readFileSync(png));
  const rgba = Clips.toRGBA(pic, 1);
  const got = {width: rgba.width, height: rgba.height, rgb: Buffer.alloc(rgba.width * rgba.height * 3)};
  for (let i = 0, j = 0; i < rgba.data.length; i += 4, j += 3) {
    got.rgb[j] = rgba.data[i]; got.rgb[j + 1] = rgba.data[i + 1]; got.rgb[j + 2] = rgba.data[i + 2];
  }
  const diff = firstDifference(got, want);
  check(diff === null, name + ': ' + diff);
  // twice the size at 4:3, as clipkit topng --scale 2 --aspect
  fs.rmSync(png, {force: true});
  execFileSync(clipkit, ['topng', gra, png, '--scale', '2', '--aspect']);
  const big = Clips.toRGBA(pic, 2, true), wantBig = readPng(fs.readFileSync(png));
  const gotBig = {width: big.width, height: big.height, rgb: Buffer.alloc(big.width * big.height * 3)};
  for (let i = 0, j = 0; i < big.data.length; i += 4, j += 3) {
    gotBig.rgb[j] = big.data[i]; gotBig.rgb[j + 1] = big.data[i + 1]; gotBig.rgb[j + 2] = big.data[i + 2];
  }
  const diffBig = firstDifference(gotBig, wantBig);
  check(diffBig === null, name + ' at 2x, 4:3: ' + diffBig);
}
// the padding nibble is never drawn
check(Buffer.compare(Buffer.from(Clips.decodeGra(oddRows).pixels), Buffer.from(Clips.decodeGra(withPadding).pixels)) === 0,
      'padding nibbles change the picture');

// ---- clip list lines --------------------------------------------------------------

// The page's copy of the list line's layout is the header's (make web
// writes it from there; the source's copy must agree).
{
  const names = Object.keys(Clips.LINE);
  const py = spawnSync('python3', ['-c', `
import sys, json; sys.path.insert(0, sys.argv[1]); import cheader
names = json.loads(sys.argv[2])
print(json.dumps(dict(zip(names, cheader.values("common/cliplist.h", *["LINE" + n for n in names])))))
`, path.join(__dirname, '..', '..', 'e2e'), JSON.stringify(names)], {encoding: 'utf8'});
  check(py.status === 0, 'cheader: ' + py.stderr);
  if (py.status === 0)
    check(JSON.stringify(JSON.parse(py.stdout)) === JSON.stringify(Clips.LINE),
          'the line layout in clips.js ' + JSON.stringify(Clips.LINE) + ' is not the header\'s ' + py.stdout.trim());
}

const line = (name, w, h, size, desc) =>
  name.padEnd(12) + ' ' + w.padStart(3) + ' ' + h.padStart(3) + ' ' + size.padStart(5) + ' ' + desc.padEnd(40);
const listCases = [
  // [what, file text, entries as [file, width, height, size, desc]]
  ['a line PIXOR writes', line('CLIP1.GRA', '52', '50', '1381', '.'.repeat(40)) + '\r\n',
   [['CLIP1.GRA', 52, 50, 1381, '.'.repeat(40)]]],
  ['CR alone ends a line, an empty line is skipped, a Ctrl-Z hides nothing after it',
   line('A1.GRA', '0', '0', '5', 'x') + '\r\r\n' + line('A2.GRA', '1', '1', '6', 'y') + '\r\n\x1A' + line('A3.GRA', '1', '1', '6', 'z') + '\x1A\x1A',
   [['A1.GRA', 0, 0, 5, 'x'.padEnd(40)], ['A2.GRA', 1, 1, 6, 'y'.padEnd(40)], ['A3.GRA', 1, 1, 6, 'z'.padEnd(40)]]],
  ['LF alone ends a line, a Ctrl-Z between CR and LF is no text',
   line('L1.GRA', '0', '0', '5', 'a') + '\n' + line('L2.GRA', '0', '0', '5', 'b') + '\r\x1A\n' + line('L3.GRA', '0', '0', '5', 'c') + '\n',
   [['L1.GRA', 0, 0, 5, 'a'.padEnd(40)], ['L2.GRA', 0, 0, 5, 'b'.padEnd(40)], ['L3.GRA', 0, 0, 5, 'c'.padEnd(40)]]],
  ['a last line without CR LF, only 67 characters count',
   line('B.GRA', '319', '199', '32004', 'whole') + 'MORE',
   [['B.GRA', 319, 199, 32004, 'whole'.padEnd(40)]]],
  ['numbers: a blank after the digits, hexadecimal, signs, 16 bits',
   line('X.GRA', ' 5 ', '$1F', '-12', '') + '\r\n' + line('Y.GRA', '+7', 'abc', '99999', 'd') + '\r\n' + 'SHORT',
   [['X.GRA', 0, 31, -12, ''.padEnd(40)], ['Y.GRA', 7, 0, 99999 - 65536 * 2, 'd'.padEnd(40)], ['SHORT', 0, 0, 0, '']]],
];
for (const [what, text, want] of listCases) {
  const got = Clips.parseList(Uint8Array.from(text, c => c.charCodeAt(0)))
    .map(e => [e.file, e.width, e.height, e.size, e.desc]);
  check(JSON.stringify(got) === JSON.stringify(want), 'list: ' + what + ': ' + JSON.stringify(got) + ' instead of ' + JSON.stringify(want));
}

// ---- names: the name DOS makes of each spelling, as the host tests' table has it ------------

const names = fs.readFileSync(path.join(__dirname, '..', '..', 'tests', 'common', 'hostile_names.h'), 'latin1');
const table = names.slice(names.indexOf('spellings()'));
const spellings = [...table.slice(0, table.indexOf('};')).matchAll(/\{"([^"]*)", "([^"]*)"\}/g)];
check(spellings.length > 10, 'the table of spellings read');
for (const [, text, dos] of spellings)
  check(Clips.dosResolve(text) === dos, 'name: ' + JSON.stringify(text) + ' gives ' + JSON.stringify(Clips.dosResolve(text)) + ' instead of ' + JSON.stringify(dos));

// ---- PNG in: the page's clip of a PNG is clipkit frompng's, byte for byte ------------

const zlib = require('zlib');
const {makePng, chunk} = require('./png.js');
let seed = 12345;
const rnd = n => { seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF; return seed % n; };
const noise = [];
for (let i = 0; i < 320 * 200 * 4; ++i) noise.push(rnd(256));
const at = (x, y, ch, w) => noise[((y * w + x) * 4 + ch) % noise.length];
const pal = []; for (let i = 0; i < 256; ++i) pal.push(rnd(256), rnd(256), rnd(256));
const pngCases = [
  ['RGB, odd width', {w: 53, h: 17, type: 2, depth: 8, sample: (x, y, c) => at(x, y, c, 53)}],
  ['RGB, the whole screen', {w: 320, h: 200, type: 2, depth: 8, sample: (x, y, c) => at(x, y, c, 320)}],
  ['RGB, halfway colours (ties)', {w: 16, h: 16, type: 2, depth: 8, sample: (x, y, c) => [0x2A, 0x2B, 0x7F, 0x80, 0xAA, 0xD4, 0xD5, 0x55][(x + y * 3 + c * 5) % 8]}],
  ['RGBA, see-through parts', {w: 31, h: 9, type: 6, depth: 8, sample: (x, y, c) => c === 3 ? [0, 255, 128, 1, 254][(x + y) % 5] : at(x, y, c, 31)}],
  ['palette of 8 bits with tRNS', {w: 40, h: 10, type: 3, depth: 8, sample: (x, y) => at(x, y, 0, 40), palette: pal, trns: pal.slice(0, 100)}],
  ['palette of 4 bits', {w: 21, h: 7, type: 3, depth: 4, sample: (x, y) => at(x, y, 1, 21) & 15, palette: pal.slice(0, 48)}],
  ['palette of 1 bit', {w: 13, h: 5, type: 3, depth: 1, sample: (x, y) => (x ^ y) & 1, palette: [255, 0, 0, 0, 0, 255]}],
  ['grey of 2 bits', {w: 11, h: 6, type: 0, depth: 2, sample: (x, y) => (x + y) & 3}],
  ['grey of 8 bits with a see-through grey', {w: 33, h: 8, type: 0, depth: 8, sample: (x, y) => at(x, y, 2, 33) & 0xF0, trns: [0, 0x80]}],
  ['grey and alpha', {w: 9, h: 9, type: 4, depth: 8, sample: (x, y, c) => at(x, y, c, 9)}],
  ['one pixel', {w: 1, h: 1, type: 2, depth: 8, sample: (x, y, c) => [0x80, 0x40, 0xC0][c]}],
];
// interlaced (Adam7), made by ImageMagick
const interlaced = path.join(work, 'interlaced.png');
execFileSync('convert', ['-size', '37x23', 'gradient:#ff8000-#0040c0', '-depth', '8', '-interlace', 'PNG',
                         '-define', 'png:exclude-chunks=all', interlaced]);
pngCases.push(['interlaced', {file: interlaced}]);
for (const [name, made] of pngCases) {
  const png = made.file ? fs.readFileSync(made.file) : makePng(made);
  if (made.file) check(png[28] === 1, 'png ' + name + ': not interlaced');
  const inFile = path.join(work, 'in.png'), outFile = path.join(work, 'out.gra');
  fs.writeFileSync(inFile, png);
  fs.rmSync(outFile, {force: true});
  const run = spawnSync(clipkit, ['frompng', inFile, outFile], {encoding: 'utf8'});
  if (run.status !== 0) { check(false, 'png ' + name + ': clipkit frompng: ' + run.stderr); continue; }
  const info = Clips.pngChunks(new Uint8Array(png));
  if (info.error) { check(false, 'png ' + name + ': ' + info.error); continue; }
  const rgba = Clips.pngPixels(info, zlib.inflateSync(info.idat));
  if (rgba.error) { check(false, 'png ' + name + ': ' + rgba.error); continue; }
  const gra = Buffer.from(Clips.encodeGra(Clips.toClip(rgba)));
  const want = fs.readFileSync(outFile);
  let i = 0;
  while (i < gra.length && gra[i] === want[i]) ++i;
  check(Buffer.compare(gra, want) === 0, 'png ' + name + ': the page\'s clip differs from clipkit\'s at byte ' + i +
        ' (' + gra.length + ' bytes, ' + want.length + ' expected)');
}
// files the page must refuse, as clipkit does
{
  const good = makePng(pngCases[0][1]);
  for (const [name, bytes] of [['a GIF', Buffer.from('GIF89a')], ['truncated', good.subarray(0, good.length - 20)],
                               ['no picture header', Buffer.concat([good.subarray(0, 8), chunk('IEND', Buffer.alloc(0))])],
                               ['16-bit samples', makePng({w: 4, h: 4, type: 2, depth: 16, sample: () => 0x8000})]]) {
    const info = Clips.pngChunks(new Uint8Array(bytes));
    check(info.error, 'png ' + name + ': the page reads it');
  }
}
// the list line of an added clip: PIXOR's columns, as the page reads them back
{
  const line = Clips.listLine('PIC.GRA', 53, 17, 481, 'from my pic.png \u00e9');
  check(line.length === 69 && line.endsWith('\r\n'), 'list line: ' + JSON.stringify(line));
  const e = Clips.parseList(Uint8Array.from(line, c => c.charCodeAt(0)))[0];
  check(JSON.stringify([e.file, e.width, e.height, e.size, e.desc.trim()]) === JSON.stringify(['PIC.GRA', 52, 16, 481, 'from my pic.png _']),
        'list line read back: ' + JSON.stringify(e));
}

// a clip replaced by a drop: the lines naming it (any case) get its new
// numbers, every other byte of the list as it was (descriptions, line
// ends, other lines, a Ctrl-Z at the end)
{
  const b = t => Uint8Array.from(t, c => c.charCodeAt(0));
  const old = (name, desc) => name.padEnd(12) + '   9   9    54 ' + desc;
  const now = (name, desc) => name.padEnd(12) + '  19   9   104 ' + desc;
  for (const [what, list, want, count] of [
    ['CR LF, the one line in the middle', old('A.GRA', 'first') + '\r\n' + old('PHOTO.GRA', 'mine') + '\r\n' + old('B.GRA', 'x') + '\r\n',
     old('A.GRA', 'first') + '\r\n' + now('PHOTO.GRA', 'mine') + '\r\n' + old('B.GRA', 'x') + '\r\n', 1],
    ['LF and CR, lower case, no end', old('photo.gra', 'a') + '\n' + old('PHOTO.GRA', 'b') + '\r' + old('PHOTO.GRA', 'c'),
     now('PHOTO.GRA', 'a') + '\n' + now('PHOTO.GRA', 'b') + '\r' + now('PHOTO.GRA', 'c'), 3],
    ['a short line and Ctrl-Z at the end', 'PHOTO.GRA\r\n\x1a\x1a', now('PHOTO.GRA', '') + '\r\n\x1a\x1a', 1],
    ['no line names it', old('PHOTOS.GRA', 'p') + '\r\n', old('PHOTOS.GRA', 'p') + '\r\n', 0],
  ]) {
    const got = Clips.restateLine(b(list), 'PHOTO.GRA', 20, 10, 104);
    check(got.count === count && Buffer.from(got.bytes).toString('latin1') === want,
          'restateLine, ' + what + ': ' + got.count + ' ' + JSON.stringify(Buffer.from(got.bytes).toString('latin1')));
  }
}

// ---- the folder as a zip -------------------------------------------------------------

const files = [
  {name: 'CLIPS/', bytes: new Uint8Array(0)},
  {name: 'CLIPS/CLIP.LST', bytes: Uint8Array.from(line('CLIP1.GRA', '52', '50', '1381', '.'.repeat(40)) + '\r\n', c => c.charCodeAt(0))},
  {name: 'CLIPS/CLIP1.GRA', bytes: new Uint8Array(oddRows)},
  {name: 'CLIPS/EMPTY.GRA', bytes: new Uint8Array(0)},
];
const zipPath = path.join(work, 'clips.zip');
fs.writeFileSync(zipPath, Zip.makeZip(files, new Date(2026, 0, 2, 3, 4, 6)));
const py = spawnSync('python3', ['-c', `
import sys, zipfile, json, base64
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
print(json.dumps({"bad": bad, "entries": [[i.filename, i.is_dir(), list(i.date_time), base64.b64encode(z.read(i)).decode()] for i in z.infolist()]}))
`, zipPath], {encoding: 'utf8'});
check(py.status === 0, 'zipfile cannot read the zip: ' + py.stderr);
if (py.status === 0) {
  const r = JSON.parse(py.stdout);
  check(r.bad === null, 'zipfile finds a bad entry: ' + r.bad);
  const want = files.map(f => [f.name, f.name.endsWith('/'), [2026, 1, 2, 3, 4, 6], Buffer.from(f.bytes).toString('base64')]);
  check(JSON.stringify(r.entries) === JSON.stringify(want), 'zip entries: ' + JSON.stringify(r.entries).slice(0, 300));
}
// a second reader, Info-ZIP's: every CRC and both directories
{
  const t = spawnSync('unzip', ['-tq', zipPath], {encoding: 'utf8'});
  check(t.status === 0 && /No errors detected/.test(t.stdout), 'unzip -t: ' + t.status + ' ' + t.stdout + t.stderr);
}

fs.rmSync(work, {recursive: true, force: true});
console.log(failures ? failures + ' of ' + checks + ' checks failed' : 'all ' + checks + ' checks passed');
process.exit(failures ? 1 : 0);
