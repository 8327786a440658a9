// SPDX-License-Identifier: MIT
// The test scene and its cuts, as the page's tests see them: SHOW9's scene
// drawn by fbtool (the host model of the programs' picture routines), the
// clips cut from it, and the screens the page should show over it.
//   const scene = require('./scene.js')(FBTOOL, WORK_DIR);
'use strict';
const fs = require('fs'), path = require('path');
const {execFileSync} = require('child_process');
const {PALETTE} = require('../clips.js');

module.exports = function sceneFixture(fbtool, work) {
  const sceneFb = path.join(work, 'scene.fb');
  execFileSync(fbtool, ['scene', sceneFb]);
  const fb = fs.readFileSync(sceneFb);
  // the colour of pixel X, Y of a Mode 9 frame buffer: four banks of 8 KB
  const fbPixel = (buf, x, y) => {
    const b = buf[0x2000 * (y & 3) + 160 * (y >> 2) + (x >> 1)];
    return x & 1 ? b & 15 : b >> 4;
  };
  // A Mode 9 screen in whole pixels: 640 x 400, each pixel 2 x 2.
  function screenOf(pixel) {
    const rgb = Buffer.alloc(640 * 400 * 3);
    for (let y = 0; y < 400; ++y)
      for (let x = 0; x < 640; ++x) rgb.set(PALETTE[pixel(x >> 1, y >> 1)], (y * 640 + x) * 3);
    return {width: 640, height: 400, rgb};
  }
  // PIXOR's cross-hair over the scene: 8 pixels XOR 15 around (cx, cy)
  const ARMS = [[0, -2], [0, -1], [-2, 0], [-1, 0], [1, 0], [2, 0], [0, 1], [0, 2]];
  const arms = (cx, cy) => new Set(ARMS.map(([dx, dy]) => (cx + dx) + ',' + (cy + dy)));
  function crosshair(cx, cy) {
    const on = arms(cx, cy);
    return screenOf((x, y) => fbPixel(fb, x, y) ^ (on.has(x + ',' + y) ? 15 : 0));
  }
  // While the second corner is chosen: the cross-hair at (x2, y2) and the
  // rectangle's outline from (x1, y1), each edge pixel XOR 15 once, the
  // cross-hair's 5 x 5 plus (centre included) left out.
  function selection(x1, y1, x2, y2) {
    const on = arms(x2, y2);
    const edge = (x, y) => x >= x1 && x <= x2 && y >= y1 && y <= y2 &&
      (x === x1 || x === x2 || y === y1 || y === y2) &&
      !((y === y2 && x >= x2 - 2) || (x === x2 && y >= y2 - 2));
    return screenOf((x, y) => fbPixel(fb, x, y) ^ (on.has(x + ',' + y) || edge(x, y) ? 15 : 0));
  }
  // the clip PIXOR saves of the rectangle x1, y1 - x2, y2, by fbtool
  function cut(x1, y1, x2, y2) {
    const f = path.join(work, `cut-${x1}-${y1}-${x2}-${y2}.gra`);
    execFileSync(fbtool, ['gra', sceneFb, x1, y1, x2, y2, f].map(String));
    return fs.readFileSync(f);
  }
  // ORDEX's View of a clip: PUTPIC at 0, 0 on a cleared screen
  function viewed(gra) {
    const g = path.join(work, 'view.gra'), out = path.join(work, 'view.fb');
    fs.writeFileSync(g, gra);
    execFileSync(fbtool, ['put', g, out]);
    const v = fs.readFileSync(out);
    return screenOf((x, y) => fbPixel(v, x, y));
  }
  // the line PIXOR appends to its list for that clip: the distances between
  // the corners, the size in bytes, forty dots
  const listLine = (name, x1, y1, x2, y2) => {
    const w = x2 - x1 + 1, h = y2 - y1 + 1;
    return name.padEnd(12) + ' ' + String(x2 - x1).padStart(3) + ' ' + String(y2 - y1).padStart(3) + ' ' +
           String(h * ((w + 1) >> 1) + 4).padStart(5) + ' ' + '.'.repeat(40) + '\r\n';
  };
  return {sceneFb, screen: screenOf((x, y) => fbPixel(fb, x, y)), crosshair, selection, cut, viewed, listLine};
};
