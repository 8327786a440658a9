// SPDX-License-Identifier: MIT
// PNG files of 8-bit RGB or RGBA pixels (what clipkit, fbtool and the
// browser write), read to {width, height, rgb} with 3 bytes a pixel, and
// seeThrough, the number of pixels that are not fully opaque.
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

module.exports = {readPng, firstDifference};
