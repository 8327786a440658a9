// SPDX-License-Identifier: MIT
// PNG files of 8-bit RGB or RGBA pixels (what clipkit, fbtool and the
// browser write), read to {width, height, rgb} with 3 bytes a pixel, and
// seeThrough, the number of pixels that are not fully opaque; and makePng,
// PNG files of any colour type for the tests of PNG in.
'use strict';
const zlib = require('zlib');

function readPng(buf) {
  const sig = [0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A];
  if (buf.length < 8 || sig.some((b, i) => buf[i] !== b)) throw new Error('not a PNG');
  let width = 0, height = 0, type = -1;
  const idat = [];
  for (let at = 8; at + 8 <= buf.length;) {
    const len = buf.readUInt32BE(at);
    const kind = buf.toString('latin1', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('PNG of ' + data[8] + '-bit or interlaced pixels');
      type = data[9];
    } else if (kind === 'IDAT') {
      idat.push(data);
    } else if (kind === 'IEND') {
      break;
    }
    at += 12 + len;
  }
  const channels = {2: 3, 6: 4}[type];
  if (!channels) throw new Error('PNG colour type ' + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pix = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = pix.subarray(y * stride, (y + 1) * stride);
    const up = y > 0 ? pix.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? row[x - channels] : 0;
      const b = up[x];
      const c = x >= channels ? up[x - channels] : 0;
      let p;
      switch (f) {
        case 0: p = 0; break;
        case 1: p = a; break;
        case 2: p = b; break;
        case 3: p = (a + b) >> 1; break;
        case 4: {
          const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
          p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          break;
        }
        default: throw new Error('PNG filter ' + f);
      }
      row[x] = (src[x] + p) & 0xFF;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  let seeThrough = 0;
  for (let i = 0, j = 0; i < pix.length; i += channels, j += 3) {
    if (channels === 4 && pix[i + 3] !== 255) ++seeThrough;
    rgb[j] = pix[i]; rgb[j + 1] = pix[i + 1]; rgb[j + 2] = pix[i + 2];
  }
  return {width, height, rgb, seeThrough};
}

// The first pixel where two pictures differ, as text, or null when equal.
function firstDifference(a, b) {
  if (a.seeThrough || b.seeThrough) return (a.seeThrough || b.seeThrough) + ' pixels not opaque';
  if (a.width !== b.width || a.height !== b.height)
    return a.width + ' x ' + a.height + ' against ' + b.width + ' x ' + b.height;
  for (let i = 0; i < a.rgb.length; i += 3) {
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      const n = i / 3, hex = (p, k) => p.rgb.subarray(k, k + 3).toString('hex');
      return 'pixel ' + (n % a.width) + ', ' + Math.floor(n / a.width) + ' is ' + hex(a, i) + ', not ' + hex(b, i);
    }
  }
  return null;
}

function crc(buf) {
  let c = 0xFFFFFFFF;
  for (const b of buf) { c ^= b; for (let k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >>> 1) : c >>> 1; }
  return (c ^ 0xFFFFFFFF) >>> 0;
}
function chunk(kind, data) {
  const len = Buffer.alloc(4); len.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
  const c = Buffer.alloc(4); c.writeUInt32BE(crc(body));
  return Buffer.concat([len, body, c]);
}
// A PNG of W x H: SAMPLE(x, y, channel) gives each sample (of DEPTH bits),
// the rows filtered by every filter in turn.
function makePng({w, h, type, depth, sample, palette, trns, extra}) {
  const channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[type];
  const stride = Math.ceil(w * channels * depth / 8), bpp = Math.max(1, (channels * depth) >> 3);
  const rows = [];
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < h; ++y) {
    const line = Buffer.alloc(stride);
    for (let x = 0; x < w; ++x)
      for (let ch = 0; ch < channels; ++ch) {
        const v = sample(x, y, ch);
        if (depth === 16) line.writeUInt16BE(v, (x * channels + ch) * 2);
        else if (depth === 8) line[x * channels + ch] = v;
        else { const bit = (x * channels + ch) * depth; line[bit >> 3] |= v << (8 - depth - (bit & 7)); }
      }
    const f = y % 5, out = Buffer.alloc(stride + 1);
    out[0] = f;
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
      const p = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][f];
      out[i + 1] = (line[i] - p) & 0xFF;
    }
    rows.push(out);
    prev = line;
  }
  const head = Buffer.alloc(13);
  head.writeUInt32BE(w, 0); head.writeUInt32BE(h, 4); head[8] = depth; head[9] = type;
  const parts = [Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]), chunk('IHDR', head)];
  if (palette) parts.push(chunk('PLTE', Buffer.from(palette)));
  if (trns) parts.push(chunk('tRNS', Buffer.from(trns)));
  if (extra) parts.push(extra);
  const z = zlib.deflateSync(Buffer.concat(rows));
  parts.push(chunk('IDAT', z.subarray(0, 10)), chunk('IDAT', z.subarray(10)), chunk('IEND', Buffer.alloc(0)));
  return Buffer.concat(parts);
}

module.exports = {readPng, firstDifference, makePng, chunk};
