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

  // A clip image file: {width, height, pixels} (one colour number a pixel,
  // row by row), or {error} when View would refuse it. The header's width in
  // bits is taken in whole pixels (div 4); a picture is 1..320 x 1..200 and
  // the file holds at least its 4 + height * ((width + 1) div 2) bytes; bytes
  // after those are ignored, and so is the padding nibble of an odd width.
  function decodeGra(bytes) {
    if (bytes.length < 4) return {error: bytes.length + ' bytes, shorter than the 4-byte header'};
    const width = ((bytes[0] | (bytes[1] << 8)) >>> 2);
    const height = bytes[2] | (bytes[3] << 8);
    if (width < 1 || width > 320 || height < 1 || height > 200)
      return {error: 'the header says ' + width + ' x ' + height + ' pixels, not a picture of 1..320 x 1..200'};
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

  // The picture as RGBA bytes, each pixel scale x scale.
  function toRGBA(pic, scale) {
    scale = scale || 1;
    const w = pic.width * scale, h = pic.height * scale;
    const out = new Uint8ClampedArray(w * h * 4);
    for (let y = 0; y < h; ++y)
      for (let x = 0; x < w; ++x) {
        const c = PALETTE[pic.pixels[Math.floor(y / scale) * pic.width + Math.floor(x / scale)]];
        const o = (y * w + x) * 4;
        out[o] = c[0]; out[o + 1] = c[1]; out[o + 2] = c[2]; out[o + 3] = 255;
      }
    return {width: w, height: h, data: out};
  }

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
      const s = String.fromCharCode.apply(null, line.slice(0, 67));
      entries.push({
        file: s.slice(0, 12).replace(/ +$/, ''),
        width: listNumber(s.slice(13, 16)),
        height: listNumber(s.slice(17, 20)),
        size: listNumber(s.slice(21, 26)),
        desc: s.slice(27, 67),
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
      } else if (line.length < 67) {
        line.push(b);
      }
    }
    flush();
    return entries;
  }

  const api = {PALETTE, decodeGra, toRGBA, listNumber, parseList};
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.Clips = api;
})(typeof self !== 'undefined' ? self : this);
