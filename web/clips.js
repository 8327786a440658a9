// SPDX-License-Identifier: MIT
// Clip image files (.GRA) and clip list files (.LST), read by the rules of
// ORDEX's View and list loading, so that the page shows what the programs
// would: used by the page and, under Node, by its tests.
(function (root) {
  'use strict';

  // The 16 colours of the Mode 9 screen (components 00, 55, AA, FF; brown
  // AA5500), as clipkit and the emulators show them.
  const PALETTE = [
    [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
    [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
    [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
    [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
  ];

  // The Mode 9 screen's geometry: make web writes this line from
  // platform/mode9.h, and the house test house.mode9 checks the source's
  // copy against the header.
  const MODE9 = {WIDTH: 320, HEIGHT: 200, LINEBYTES: 160, BANKS: 4, BANKSIZE: 8192, FBSIZE: 32768}; // MODE9 GEOMETRY

  // A clip image file: {width, height, pixels} (one colour number a pixel,
  // row by row), or {error} when View would refuse it. The header's width in
  // bits is taken in whole pixels (div 4); a picture is 1..320 x 1..200 and
  // the file holds at least its 4 + height * ((width + 1) div 2) bytes; bytes
  // after those are ignored, and so is the padding nibble of an odd width.
  function decodeGra(bytes) {
    if (bytes.length < 4) return {error: bytes.length + ' bytes, shorter than the 4-byte header'};
    const width = ((bytes[0] | (bytes[1] << 8)) >>> 2);
    const height = bytes[2] | (bytes[3] << 8);
    if (width < 1 || width > MODE9.WIDTH || height < 1 || height > MODE9.HEIGHT)
      return {error: 'the header says ' + width + ' x ' + height + ' pixels, not a picture of 1..' + MODE9.WIDTH +
                     ' x 1..' + MODE9.HEIGHT};
    const row = (width + 1) >> 1;
    const need = 4 + height * row;
    if (bytes.length < need)
      return {error: bytes.length + ' bytes, the header\'s ' + width + ' x ' + height + ' pixels need ' + need};
    const pixels = new Uint8Array(width * height);
    for (let y = 0; y < height; ++y) {
      const src = 4 + y * row;
      for (let x = 0; x < width; ++x) {
        const b = bytes[src + (x >> 1)];
        pixels[y * width + x] = (x & 1) ? (b & 15) : (b >> 4);
      }
    }
    return {width, height, pixels};
  }

  // The picture as RGBA bytes, each pixel scale x scale, or with ASPECT
  // 6/5 as high (Mode 9 on a 4:3 screen), rows as clipkit topng --aspect
  // gives them.
  function toRGBA(pic, scale, aspect) {
    scale = scale || 1;
    const w = pic.width * scale;
    const h = aspect ? Math.floor((pic.height * scale * 6 + 2) / 5) : pic.height * scale;
    const out = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const sy = Math.min(pic.height - 1, aspect ? Math.floor(y * 5 / (6 * scale)) : Math.floor(y / scale));
        const c = PALETTE[pic.pixels[sy * pic.width + Math.floor(x / scale)]];
        const o = (y * w + x) * 4;
        out[o] = c[0]; out[o + 1] = c[1]; out[o + 2] = c[2]; out[o + 3] = 255;
      }
    return {width: w, height: h, data: out};
  }

  // The list line's columns (from 0) and widths: make web writes this line
  // from common/cliplist.h, and the clips test checks the source's copy
  // against the header.
  const LINE = {CHARS: 67, NAMECOL: 0, NAMEWIDTH: 12, WIDTHCOL: 13, WIDTHWIDTH: 3, HEIGHTCOL: 17, HEIGHTWIDTH: 3, SIZECOL: 21, SIZEWIDTH: 5, DESCCOL: 27, DESCWIDTH: 40}; // LINE LAYOUT
  const field = (s, col, width) => s.slice(col, col + width);

  // A number field of a list line: leading blanks skipped, then an optional
  // sign and decimal digits, or $ and hexadecimal digits, and nothing else;
  // anything else is 0. Kept as a signed 16-bit value.
  function listNumber(field) {
    const m = /^ *(?:([+-]?)([0-9]+)|\$([0-9A-Fa-f]+))$/.exec(field);
    if (!m) return 0;
    let v = 0;
    if (m[3] !== undefined) {
      for (const ch of m[3]) v = (v * 16 + parseInt(ch, 16)) & 0xFFFF;
    } else {
      for (const ch of m[2]) v = (v * 10 + (ch.charCodeAt(0) - 48)) & 0xFFFF;
      if (m[1] === '-') v = (-v) & 0xFFFF;
    }
    return v >= 0x8000 ? v - 0x10000 : v;
  }

  // The lines of a clip list file as ORDEX loads them: a line ends at CR LF,
  // at CR alone or at LF alone; a Ctrl-Z is no text wherever it stands; only
  // the first 67 characters count, empty lines are skipped. Each entry:
  // {file (columns 1-12 without trailing blanks), width, height, size
  // (the three numbers as stored), desc (columns 28-67)}.
  function parseList(bytes) {
    const entries = [];
    let line = [];
    const flush = () => {
      if (line.length === 0) return;
      const s = String.fromCharCode.apply(null, line.slice(0, LINE.CHARS));
      entries.push({
        file: field(s, LINE.NAMECOL, LINE.NAMEWIDTH).replace(/ +$/, ''),
        width: listNumber(field(s, LINE.WIDTHCOL, LINE.WIDTHWIDTH)),
        height: listNumber(field(s, LINE.HEIGHTCOL, LINE.HEIGHTWIDTH)),
        size: listNumber(field(s, LINE.SIZECOL, LINE.SIZEWIDTH)),
        desc: field(s, LINE.DESCCOL, LINE.DESCWIDTH),
      });
      line = [];
    };
    for (let i = 0; i < bytes.length; ++i) {
      const b = bytes[i];
      if (b === 0x1A) continue;
      if (b === 13 || b === 10) {
        flush();
        let j = i + 1;
        while (b === 13 && j < bytes.length && bytes[j] === 0x1A) ++j;
        if (b === 13 && bytes[j] === 10) i = j;
      } else if (line.length < LINE.CHARS) {
        line.push(b);
      }
    }
    flush();
    return entries;
  }

  // ---- PNG in ------------------------------------------------------------------

  // A PNG file's chunks: {width, height, depth, type, interlace, palette,
  // trns, idat (the compressed picture)}, or {error}.
  function pngChunks(bytes) {
    const SIG = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
    if (bytes.length < 8 || SIG.some((b, i) => bytes[i] !== b)) return {error: 'not a PNG file'};
    const be32 = at => ((bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3]) >>> 0;
    const out = {palette: null, trns: null, idat: []};
    let at = 8, head = false, end = false;
    while (at + 8 <= bytes.length) {
      const len = be32(at), kind = String.fromCharCode(bytes[at + 4], bytes[at + 5], bytes[at + 6], bytes[at + 7]);
      if (at + 12 + len > bytes.length) return {error: 'truncated'};
      const data = bytes.subarray(at + 8, at + 8 + len);
      if (kind === 'IHDR') {
        if (len !== 13) return {error: 'damaged (a bad picture header)'};
        out.width = be32(at + 8); out.height = be32(at + 12);
        out.depth = data[8]; out.type = data[9]; out.interlace = data[12];
        head = true;
      } else if (!head) {
        return {error: 'damaged (no picture header after the PNG signature)'};
      } else if (kind === 'PLTE') {
        out.palette = data;
      } else if (kind === 'tRNS') {
        out.trns = data;
      } else if (kind === 'IDAT') {
        out.idat.push(data);
      } else if (kind === 'IEND') {
        end = true;
        break;
      }
      at += 12 + len;
    }
    if (!head) return {error: 'truncated'};
    if (!end || !out.idat.length) return {error: 'truncated'};
    const depths = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}[out.type];
    if (!depths || !depths.includes(out.depth) || out.interlace > 1 || (out.type === 3 && !out.palette))
      return {error: 'damaged (a picture header no PNG has)'};
    // clipkit takes 16-bit samples as linear light; the page does not go there
    if (out.depth === 16) return {error: 'a PNG of 16-bit samples (make it 8-bit, or use clipkit frompng)'};
    const n = out.idat.reduce((k, d) => k + d.length, 0);
    const idat = new Uint8Array(n);
    let k = 0;
    for (const d of out.idat) { idat.set(d, k); k += d.length; }
    out.idat = idat;
    return out;
  }

  // The pixels of a PNG, its picture data inflated (RAW), as 8-bit RGBA:
  // {width, height, data}, or {error}.
  function pngPixels(info, raw) {
    const {width: w, height: h, depth, type} = info;
    const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type];
    const bpp = Math.max(1, (channels * depth) >> 3);          // bytes a pixel, for the filters
    const rgba = new Uint8ClampedArray(w * h * 4);
    const passes = info.interlace ? [[0, 0, 8, 8], [4, 0, 8, 8], [0, 4, 4, 8], [2, 0, 4, 4], [0, 2, 2, 4], [1, 0, 2, 2], [0, 1, 1, 2]]
                                  : [[0, 0, 1, 1]];
    const tr = info.trns;
    const grey16 = tr && type === 0 && tr.length >= 2 ? (tr[0] << 8) | tr[1] : -1;
    const rgb16 = tr && type === 2 && tr.length >= 6 ? [(tr[0] << 8) | tr[1], (tr[2] << 8) | tr[3], (tr[4] << 8) | tr[5]] : null;
    let at = 0;
    for (const [x0, y0, dx, dy] of passes) {
      const pw = Math.ceil((w - x0) / dx), ph = Math.ceil((h - y0) / dy);
      if (pw <= 0 || ph <= 0) continue;
      const stride = Math.ceil(pw * channels * depth / 8);
      let prev = new Uint8Array(stride);
      for (let r = 0; r < ph; ++r) {
        if (at + 1 + stride > raw.length) return {error: 'truncated'};
        const f = raw[at];
        const line = raw.slice(at + 1, at + 1 + stride);
        at += 1 + stride;
        for (let i = 0; i < stride; ++i) {
          const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
          let p;
          if (f === 0) p = 0;
          else if (f === 1) p = a;
          else if (f === 2) p = b;
          else if (f === 3) p = (a + b) >> 1;
          else if (f === 4) {
            const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
            p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          } else return {error: 'damaged (its picture data cannot be decoded)'};
          line[i] = (line[i] + p) & 0xFF;
        }
        prev = line;
        const sample = (x, ch) => {                 // sample CH of pixel X of the line, and its 16-bit value
          if (depth === 16) { const o = (x * channels + ch) * 2; return [line[o], (line[o] << 8) | line[o + 1]]; }
          if (depth === 8) { const v = line[x * channels + ch]; return [v, v]; }
          const bit = x * depth, v = (line[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
          return [type === 3 ? v : Math.round(v * 255 / ((1 << depth) - 1)), v];
        };
        const y = y0 + r * dy;
        for (let i = 0; i < pw; ++i) {
          const o = (y * w + x0 + i * dx) * 4;
          let px;
          if (type === 3) {
            const v = sample(i, 0)[0];
            if (v * 3 + 2 >= info.palette.length) return {error: 'damaged (a colour not in its palette)'};
            px = [info.palette[v * 3], info.palette[v * 3 + 1], info.palette[v * 3 + 2], tr && v < tr.length ? tr[v] : 255];
          } else if (type === 0 || type === 4) {
            const [g, g16] = sample(i, 0);
            px = [g, g, g, type === 4 ? sample(i, 1)[0] : g16 === grey16 ? 0 : 255];
          } else {
            const s = [0, 1, 2].map(ch => sample(i, ch));
            const clear = rgb16 && s.every((v, ch) => v[1] === rgb16[ch]);
            px = [s[0][0], s[1][0], s[2][0], type === 6 ? sample(i, 3)[0] : clear ? 0 : 255];
          }
          rgba[o] = px[0]; rgba[o + 1] = px[1]; rgba[o + 2] = px[2]; rgba[o + 3] = px[3];
        }
      }
    }
    return {width: w, height: h, data: rgba};
  }

  // clipkit frompng's rule: a colour over black by its alpha, then the
  // nearest of the 16 (the squared distance; the lower number on a tie).
  function nearestColour(r, g, b) {
    let best = 0, bestd = -1;
    for (let c = 0; c < 16; ++c) {
      const k = PALETTE[c];
      const d = (r - k[0]) * (r - k[0]) + (g - k[1]) * (g - k[1]) + (b - k[2]) * (b - k[2]);
      if (bestd < 0 || d < bestd) { bestd = d; best = c; }
    }
    return best;
  }
  function toClip(rgba) {
    const {width, height, data} = rgba;
    const pixels = new Uint8Array(width * height);
    for (let i = 0; i < pixels.length; ++i) {
      const a = data[i * 4 + 3];
      const over = k => Math.floor((data[i * 4 + k] * a + 127) / 255);
      pixels[i] = nearestColour(over(0), over(1), over(2));
    }
    return {width, height, pixels};
  }

  // A picture as the clip image file PIXOR would save of it (the padding
  // nibble of an odd width 0).
  function encodeGra(pic) {
    const row = (pic.width + 1) >> 1;
    const out = new Uint8Array(4 + pic.height * row);
    out[0] = (pic.width * 4) & 0xFF; out[1] = (pic.width * 4) >> 8;
    out[2] = pic.height & 0xFF; out[3] = pic.height >> 8;
    for (let y = 0; y < pic.height; ++y)
      for (let x = 0; x < pic.width; ++x)
        out[4 + y * row + (x >> 1)] |= pic.pixels[y * pic.width + x] << ((x & 1) ? 0 : 4);
    return out;
  }

  // A clip list line for FILE (a picture of WIDTH x HEIGHT pixels, SIZE
  // bytes), with CR LF, in PIXOR's columns.
  // The name DOS makes of a file's name when it opens it (the programs'
  // rule, common/dosname.cpp): blanks dropped, letters upper case, 8
  // characters before the dot and 3 after it, a final dot gone; '' when DOS
  // opens no file by it. Two names are one file when they give the same.
  function dosResolve(name) {
    const parts = name.replace(/ /g, '').replace(/[a-z]/g, c => c.toUpperCase()).split('.');
    if (parts.length > 2 || parts[0] === '') return '';
    const ext = parts.length > 1 ? parts[1].slice(0, 3) : '';
    return parts[0].slice(0, 8) + (ext ? '.' + ext : '');
  }

  function listLine(file, width, height, size, desc) {
    const out = Array(LINE.CHARS).fill(' ');
    const put = (text, col) => { for (let i = 0; i < text.length; ++i) out[col + i] = text[i]; };
    const number = (v, col, width) => { const t = String(v); put(t, col + width - t.length); };
    put(file.slice(0, LINE.NAMEWIDTH), LINE.NAMECOL);
    number(width - 1, LINE.WIDTHCOL, LINE.WIDTHWIDTH);
    number(height - 1, LINE.HEIGHTCOL, LINE.HEIGHTWIDTH);
    number(size, LINE.SIZECOL, LINE.SIZEWIDTH);
    put((desc || '').replace(/[^\x20-\x7E]/g, '_').slice(0, LINE.DESCWIDTH), LINE.DESCCOL);
    return out.join('') + '\r\n';
  }

  // A list's bytes with every line naming FILE (its name field, as DOS reads it)
  // given WIDTH, HEIGHT and SIZE, its description and line end as they
  // were: {bytes, count} (count 0: no line names it, the bytes unchanged).
  function restateLine(bytes, file, width, height, size) {
    const head = listLine(file, width, height, size, '').slice(0, LINE.DESCCOL);
    const out = [];
    let count = 0, start = 0;
    const line = end => {
      const text = bytes.subarray(start, end);
      const name = String.fromCharCode.apply(null, Array.from(text.subarray(0, LINE.NAMEWIDTH)).filter(b => b !== 0x1A));
      if (!text.subarray(0, LINE.DESCCOL).includes(0x1A) && dosResolve(name) === dosResolve(file)) {
        ++count;
        for (let i = 0; i < head.length; ++i) out.push(head.charCodeAt(i));
        for (const b of text.subarray(LINE.DESCCOL)) out.push(b);
      } else {
        for (const b of text) out.push(b);
      }
    };
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] !== 13 && bytes[i] !== 10) continue;
      line(i);
      out.push(bytes[i]);
      start = i + 1;
    }
    if (start < bytes.length) line(bytes.length);
    return {bytes: Uint8Array.from(out), count};
  }

  const api = {LINE, MODE9, PALETTE, decodeGra, toRGBA, listNumber, parseList, pngChunks, pngPixels, nearestColour,
               toClip, encodeGra, listLine, dosResolve, restateLine};
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.Clips = api;
})(typeof self !== 'undefined' ? self : this);
