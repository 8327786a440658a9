// SPDX-License-Identifier: MIT
// The emulators of the npm package `emulators` (DOSBox-X and DOSBox built
// for WebAssembly, run headless in Node) for the end-to-end harness:
// e2e/jsdos.py starts this script and talks to it.
//
// Requests come as JSON lines on standard input; each gets one JSON line
// on the file descriptor EMU_REPLY_FD (3 when unset): {"ok": true, ...} or {"ok": false, "error": "..."}.
// The emulator's own output goes to standard output and error (a log).
//
//   {"op": "start", "emulator": "dosbox-x"|"dosbox", "conf": TEXT,
//    "files": [[dospath, hostpath], ...]}     the files land on the folder
//                                             that "mount c ." mounts
//   {"op": "keys", "events": [[code, down, ms], ...]}
//                                             key events of the js-dos key
//                                             table, each followed by ms
//   {"op": "frame", "out": PATH}              the last frame as RGB bytes,
//                                             640 x 400 (a 320 x 200 frame
//                                             doubled); answers width, height
//   {"op": "sync", "dir": PATH, "fresh": [DOSPATH...], "all": BOOL}
//                                             the drive's files mirrored into
//                                             PATH: new ones and those of a new
//                                             size written (those named in fresh,
//                                             or all, read again in any case),
//                                             vanished ones removed; answers
//                                             {name: size}
//   {"op": "delete", "path": DOSPATH}         a file of the drive removed
//   {"op": "stdout"}                          the console text so far
//   {"op": "exit"}                            the emulator ended, then this script
"use strict";
const fs = require("fs");
const path = require("path");
const readline = require("readline");

const dist = path.join(path.dirname(require.resolve("emulators")), path.sep);
require("emulators");
const emulators = globalThis.emulators;
emulators.pathPrefix = dist;

const reply = fs.createWriteStream(null, { fd: Number(process.env.EMU_REPLY_FD || 3) });
function answer(obj) { reply.write(JSON.stringify(obj) + "\n"); }

let ci = null;
let frame = null, frameW = 0, frameH = 0, frames = 0;
let stdout = "";
let exited = false;
const known = new Map();   // drive path -> size, as last mirrored

function sleep(ms) { return new Promise((r) => setTimeout(r, ms)); }

async function start(req) {
  const init = [{ dosboxConf: req.conf, jsdosConf: { version: "8" } }];
  for (const [dos, host] of req.files) {
    // a fresh array: a small Buffer is a view into a shared pool
    const contents = new Uint8Array(fs.readFileSync(host));
    init.push({ path: dos, contents });
    known.set(dos, contents.length);   // the host folder holds it already
  }
  const run = req.emulator === "dosbox" ? emulators.dosboxNode : emulators.dosboxXNode;
  ci = await run.call(emulators, init);
  const ev = ci.events();
  // The frame handed over is reused by the emulator: keep the reference
  // and copy it when asked (requests and frames share this thread).
  ev.onFrame((rgb) => { if (rgb) { frame = rgb; frames++; } });
  ev.onFrameSize((w, h) => { frameW = w; frameH = h; });
  ev.onStdout((m) => { stdout += m; });
  ev.onExit(() => { exited = true; });
  return { width: ci.width(), height: ci.height() };
}

function frameBytes() {
  const w = frameW || ci.width(), h = frameH || ci.height();
  if (!frame || frame.length < w * h * 3) throw new Error("no frame yet");
  const W = 640, H = 400;
  const out = Buffer.alloc(W * H * 3);
  const sx = w <= 320 ? 2 : 1, sy = h <= 200 ? 2 : 1;
  for (let y = 0; y < H; ++y) {
    const fy = Math.floor(y / sy);
    if (fy >= h) break;
    for (let x = 0; x < W; ++x) {
      const fx = Math.floor(x / sx);
      if (fx >= w) break;
      const i = (fy * w + fx) * 3, o = (y * W + x) * 3;
      out[o] = frame[i]; out[o + 1] = frame[i + 1]; out[o + 2] = frame[i + 2];
    }
  }
  return { out, w, h };
}

function walk(node, prefix, into) {
  for (const n of node.nodes || []) {
    const p = prefix ? prefix + "/" + n.name : n.name;
    if (n.name === ".jsdos") continue;
    if (n.nodes) walk(n, p, into); else into.set(p, n.size);
  }
}

async function sync(dir, fresh, all) {
  const tree = await ci.fsTree();
  const now = new Map();
  walk(tree, "", now);
  const again = new Set((fresh || []).map((p) => p.toUpperCase()));
  for (const [p, size] of now) {
    // the tree gives sizes only: a file rewritten at the same size is read
    // again when asked for by name (or all of them)
    if (known.get(p) === size && fs.existsSync(path.join(dir, p)) && !all && !again.has(p.toUpperCase())) continue;
    // only names the tree shows are read: a read of a missing name makes
    // the emulator refuse that name for the rest of the run
    const data = await ci.fsReadFile(p);
    fs.mkdirSync(path.dirname(path.join(dir, p)), { recursive: true });
    fs.writeFileSync(path.join(dir, p), Buffer.from(data));
    known.set(p, data.length);
  }
  for (const p of [...known.keys()]) {
    if (!now.has(p)) {
      fs.rmSync(path.join(dir, p), { force: true });
      known.delete(p);
    }
  }
  return Object.fromEntries(known);
}

async function handle(req) {
  switch (req.op) {
  case "start":
    return start(req);
  case "keys":
    for (const [code, down, ms] of req.events) {
      ci.sendKeyEvent(code, !!down);
      if (ms) await sleep(ms);
    }
    return {};
  case "frame": {
    // the first frame comes a moment after the start
    for (let i = 0; i < 500 && !frame; ++i) await sleep(20);
    const { out, w, h } = frameBytes();
    fs.writeFileSync(req.out, out);
    return { width: w, height: h, frames };
  }
  case "sync":
    return { files: await sync(req.dir, req.fresh, req.all) };
  case "delete":
    known.delete(req.path);
    return { deleted: await ci.fsDeleteFile(req.path) };
  case "stdout":
    return { text: stdout, exited };
  case "exit":
    if (ci && !exited) await ci.exit();
    exited = true;
    return {};
  default:
    throw new Error("unknown request " + req.op);
  }
}

// One request at a time, in order.
const rl = readline.createInterface({ input: process.stdin });
let chain = Promise.resolve();
rl.on("line", (line) => {
  chain = chain.then(async () => {
    let req;
    try {
      req = JSON.parse(line);
      const r = await handle(req);
      answer(Object.assign({ ok: true }, r));
      if (req.op === "exit") setTimeout(() => process.exit(0), 50);
    } catch (e) {
      answer({ ok: false, error: String(e && e.stack || e) });
    }
  });
});
rl.on("close", () => { chain.then(() => process.exit(0)); });
