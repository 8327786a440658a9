// SPDX-License-Identifier: MIT
// The web page in headless Chromium, driven with real key events as a
// visitor would: SHOW9's scene pixel for pixel, a clip cut with PIXOR's hot
// key, read back through the Clips panel and the emulator's files against
// the host model, ORDEX viewing it, drive C: after a reload, a visitor's own
// files, and starting afresh. Every request that is not to the page's own
// server fails the test.
//   node web/test/test_page.js --web BUILD/web --fbtool FBTOOL --clipkit CLIPKIT
//        [--artifacts DIR] [--chromium /usr/bin/chromium]
// DIR gets page.png (the page after the clips) and, on a failure, the
// screen and the page at that moment.
'use strict';
const fs = require('fs'), os = require('os'), path = require('path');
const {execFileSync, spawnSync, spawn} = require('child_process');
const puppeteer = require('puppeteer-core');
const {readPng, firstDifference, makePng} = require('./png.js');

const opt = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error('--' + name + ' is missing');
  return fallback;
};
const webDir = path.resolve(opt('web')), fbtool = opt('fbtool'), clipkit = opt('clipkit');
const chromium = opt('chromium', '/usr/bin/chromium');
const artifacts = opt('artifacts', '');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'web-page-'));
const sleep = ms => new Promise(r => setTimeout(r, ms));
// how long a step may take before it counts as failed: long, for a loaded
// machine; every wait ends as soon as what it waits for is there
const WAIT = 60000;

// ---- the host model ----------------------------------------------------------

const {sceneFb, screen: scene, crosshair, selection, cut, viewed, listLine} = require('./scene.js')(fbtool, work);
function topng(gra) {           // clipkit's PNG of a clip
  const g = path.join(work, 'topng.gra'), out = path.join(work, 'topng.png');
  fs.writeFileSync(g, gra);
  execFileSync(clipkit, ['topng', g, out]);
  return readPng(fs.readFileSync(out));
}

// fbtool's own rendering of the scene is the one the DOSBox tests compare with
{
  const png = path.join(work, 'scene.png');
  execFileSync(fbtool, ['png', sceneFb, png]);
  const d = firstDifference(scene, readPng(fs.readFileSync(png)));
  if (d) throw new Error('the scene drawn here is not fbtool\'s: ' + d);
}

// ---- the page's server and the browser ---------------------------------------------

// web/serve.py, as make web-serve runs it: the precompressed files
const server = spawn('python3', [path.join(__dirname, '..', 'serve.py'), webDir, '--port', '0'],
                     {stdio: ['ignore', 'pipe', 'inherit']});
let serverOut = '';
const serving = new Promise((resolve, reject) => {
  server.stdout.on('data', d => {
    serverOut += d;
    let nl;
    while ((nl = serverOut.indexOf('\n')) >= 0) {
      const line = serverOut.slice(0, nl);
      serverOut = serverOut.slice(nl + 1);
      const m = /^serving (http:\/\/[^/]+)\//.exec(line);
      if (m) resolve(m[1]);
      if (line.startsWith('missing: ')) missing.push(line.slice(9));
    }
  });
  server.on('exit', c => reject(new Error('serve.py ended with ' + c)));
});

const outside = [];        // requests to anything but the page's server
const missing = [];        // files the page asked for and the server lacks
let browser = null, page = null, origin = '';
const dialogs = [], answers = [];   // the page's questions, and the answers to give (yes unless false)

async function launch() {
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                // no name resolves: nothing but the local server can answer
                '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({
    executablePath: chromium, headless: true, args, ignoreDefaultArgs: ['--enable-automation'],
    userDataDir: fs.mkdtempSync(path.join(work, 'profile-')), defaultViewport: {width: 1400, height: 940},
  });
  page = await newPage();
}

// A tab of the same browser (one profile), its requests guarded.
async function newPage() {
  const p = await browser.newPage();
  await p.setRequestInterception(true);
  p.on('request', rq => {
    const url = rq.url();
    if (process.env.WEB_TEST_LOG) console.log('request: ' + url.slice(0, 100));
    if (url.startsWith(origin + '/') || url.startsWith('blob:' + origin + '/') || url.startsWith('data:')) {
      rq.continue();
    } else {
      outside.push(url);
      rq.abort('blockedbyclient');
    }
  });
  p.on('pageerror', e => console.log('page error: ' + e.message));
  p.on('dialog', d => {
    dialogs.push(d.message());
    answers.shift() === false ? d.dismiss() : d.accept();
  });
  return p;
}

// ---- what the test sees of the page ------------------------------------------------

// The screen as the page draws it (640 x 400 in Mode 9 from either
// emulator), and the number of frames painted before it (its data-frames).
async function screenNow(p = page) {
  const {url, frames} = await p.evaluate(() => {
    const c = document.getElementById('screen');
    return {frames: Number(c.dataset.frames || 0), url: c.toDataURL('image/png')};
  });
  return Object.assign(readPng(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64')), {frames});
}

// The screen once TEST(shot) holds for it: looked at again as each new
// frame is painted (the page paints only frames that change the screen).
// Returns the shot; fails with WHY(shot) after MS.
let lastScreen = null;
async function screenUntil(test, why, ms = WAIT, p = page) {
  const end = Date.now() + ms;
  for (;;) {
    lastScreen = await screenNow(p);
    if (test(lastScreen)) return lastScreen;
    const left = end - Date.now();
    if (left <= 0) throw new Error(why(lastScreen));
    await p.waitForFunction(n => Number(document.getElementById('screen').dataset.frames || 0) > n,
                            {polling: 'mutation', timeout: left}, lastScreen.frames).catch(() => {});
  }
}
const waitScreen = (want, what, ms = WAIT, p = page) =>
  screenUntil(shot => !firstDifference(shot, want),
              shot => what + ': the screen is not as it should be (' + firstDifference(shot, want) + ')', ms, p);
const waitScreenNot = (old, what, ms = WAIT) =>
  screenUntil(shot => !!firstDifference(shot, old), () => what + ': the screen stays as it was', ms);

// What the page's document shows once FN(arg) is true in it: asked again at
// each change of the document. Fails with WHY() after MS.
async function pageUntil(fn, arg, why, ms = WAIT, p = page) {
  await p.waitForFunction(fn, {polling: 'mutation', timeout: ms}, arg).catch(async e => {
    if (e.name !== 'TimeoutError') throw e;
    throw new Error(await why());
  });
}

// The emulator's state (the running program, its drive) and the drive kept
// in the browser change with no event the test can wait on: PROBE() is asked
// every EVERY ms until TEST holds for what it gives. Fails with WHY(last)
// after MS.
async function askUntil(probe, test, why, ms = WAIT, every = 50) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await probe();
    if (test(got)) return got;
    if (Date.now() > end) throw new Error(why(got));
    await sleep(every);
  }
}

const ci = (fn, ...args) => page.evaluate(fn, ...args);
const running = () => ci(() => pixorWeb.runningProgram());
const waitProgram = (name, ms = WAIT) =>
  askUntil(running, now => now === name, now => 'waited for ' + name + ' to run, but ' + now + ' runs', ms);
async function emulatorFile(p) {
  return Buffer.from(await ci(async p => Array.from(await pixorWeb.readFile(p)), p));
}
async function driveFiles() {
  return ci(async () => {
    const out = {};
    const walk = (n, pre) => { for (const c of n.nodes || []) c.nodes ? walk(c, pre + c.name + '/') : (out[pre + c.name] = c.size); };
    walk(await pixorWeb.fsTree(), '');
    return out;
  });
}
// What a link of the page downloads: the entry of FILE in the Clips panel
// and its link LABEL, or the element of id FILE when LABEL is null.
async function linkBytes(file, label) {
  const got = await ci(async (file, label) => {
    let a = null;
    if (label === null) {
      a = document.getElementById(file);
    } else {
      for (const card of document.querySelectorAll('#clips .clip'))
        if (card.querySelector('.name').textContent === file)
          a = Array.from(card.querySelectorAll('a')).find(x => x.textContent === label);
    }
    if (!a) return null;
    return {download: a.download, bytes: Array.from(new Uint8Array(await (await fetch(a.href)).arrayBuffer()))};
  }, file, label);
  if (!got) throw new Error('no link ' + label + ' for ' + file);
  return Object.assign(Buffer.from(got.bytes), {download: got.download});
}
// The Clips panel's entries: file, size text, description and the links.
async function panelRows() {
  return ci(() => Array.from(document.querySelectorAll('#clips .clip'), card => {
    const text = cls => card.querySelector('.' + cls).textContent;
    const links = {};
    for (const a of card.querySelectorAll('a')) links[a.textContent] = {href: a.href, download: a.download};
    const img = card.querySelector('img.preview');
    return {file: text('name'), size: text('size'), desc: text('desc'), picture: text('picture'),
            preview: img ? img.src : null, links};
  }));
}
async function waitPanel(files, what, ms = WAIT) {
  await pageUntil(want => JSON.stringify(Array.from(document.querySelectorAll('#clips .clip .name'), n => n.textContent)) === want,
                  JSON.stringify(files),
                  async () => what + ': the Clips panel lists ' + JSON.stringify((await panelRows()).map(r => r.file)) +
                              ', not ' + JSON.stringify(files), ms);
  return panelRows();
}

// Until drive C: kept in the browser (IndexedDB) holds FILES.
async function keptFiles(p = page) {
  return p.evaluate(() => new Promise(resolve => {
      const rq = indexedDB.open('pixor-ordex');
      rq.onerror = () => resolve([]);
      rq.onsuccess = () => {
        const db = rq.result;
        if (!db.objectStoreNames.contains('drive')) { db.close(); resolve([]); return; }
        const get = db.transaction('drive').objectStore('drive').get('C');
        get.onsuccess = () => { db.close(); resolve(get.result ? Object.keys(get.result.files) : []); };
        get.onerror = () => { db.close(); resolve([]); };
      };
    }));
}
const waitKept = (files, what, ms = WAIT, p = page) =>
  askUntil(() => keptFiles(p), kept => files.every(f => kept.includes(f)),
           kept => what + ': the drive kept in the browser holds ' + kept.join(' '), ms, 200);

function same(got, want, what) {
  if (Buffer.compare(got, want) !== 0) {
    let i = 0;
    while (i < got.length && i < want.length && got[i] === want[i]) ++i;
    throw new Error(what + ': ' + got.length + ' bytes, ' + want.length + ' expected, first difference at byte ' + i);
  }
}

// a key held DELAY ms as a finger would; the page spaces the machine's key events itself
const key = (code, delay = 30) => page.keyboard.press(code, {delay});
async function keys(code, n) { for (let i = 0; i < n; ++i) await key(code); }
async function withShift(code, n = 1) {
  await page.keyboard.down('ShiftLeft');
  await keys(code, n);
  await page.keyboard.up('ShiftLeft');
}
async function hotKey() {
  await page.keyboard.down('ShiftLeft');
  await page.keyboard.down('ShiftRight');
  await key('KeyT', 50);
  await page.keyboard.up('ShiftRight');
  await page.keyboard.up('ShiftLeft');
}
async function button(name, n = 1) {
  for (let i = 0; i < n; ++i) await page.click(`#keys [data-key="${name}"]`);
}
// Text typed key by key, Shift held for upper case and ':'.
async function typeKeys(text) {
  for (const ch of text) {
    if (ch >= 'a' && ch <= 'z') await key('Key' + ch.toUpperCase());
    else if (ch >= '0' && ch <= '9') await key('Digit' + ch);
    else if (ch === ':') await withShift('Semicolon');
    else if (ch === '\\') await key('Backslash');
    else if (ch === '\r') await key('Enter');
    else if (ch === ' ') await key('Space');
    else if (ch === '.') await key('Period');
    else if (ch === '*') await key('NumpadMultiply');
    else throw new Error('no key for ' + ch);
  }
}

// ORDEX's list screen drawn to its end (80 x 25 cells of 8 x 16): entry 1
// of the page marked (row 8, a blank of the green bar) and the bar's last
// word ("uit" of Quit, grey, columns 55-57) there. Keys typed from then on
// reach its command loop.
async function waitOrdexList(what, ms = 60000) {
  const cell = (shot, col, row) => {
    const out = [];
    for (let y = (row - 1) * 16; y < row * 16; ++y)
      for (let x = (col - 1) * 8; x < col * 8; ++x) out.push(shot.rgb.subarray((y * shot.width + x) * 3, (y * shot.width + x) * 3 + 3).join(','));
    return out;
  };
  return screenUntil(shot => shot.width === 640 && shot.height === 400 &&
                       cell(shot, 14, 8).every(c => c === '0,170,0') && cell(shot, 57, 24).includes('170,170,170'),
                     () => what + ': ORDEX\'s list is not on the screen', ms);
}

async function waitStatus(re, what, ms = WAIT, p = page) {
  const status = () => p.evaluate(() => document.getElementById('status').textContent);
  await pageUntil(([source, flags]) => new RegExp(source, flags).test(document.getElementById('status').textContent),
                  [re.source, re.flags], async () => what + ': the status line says ' + JSON.stringify(await status()) + ', not ' + re, ms, p);
  return status();
}
const focused = () => ci(() => document.activeElement && document.activeElement.id);
// "Saved as FILE: its card is outlined" has been said: the card is outlined
// and the drive kept in the browser holds the clip, both at that moment
async function saidIsSo(file, p = page) {
  const card = await p.evaluate(() => { const c = document.querySelector('#clips .clip.fresh .name'); return c && c.textContent; });
  const kept = await keptFiles(p);
  if (card !== file || !kept.includes('CLIPS/' + file))
    throw new Error('"Saved as ' + file + '" is said, the card outlined is ' + card + ', the browser keeps ' + kept.join(' '));
}
const hintShown = () => ci(() => getComputedStyle(document.getElementById('focushint')).display !== 'none');

async function waitReady(what) {
  await page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.state), {timeout: 60000});
  const state = await ci(() => document.body.dataset.state + ': ' + document.getElementById('status').textContent);
  if (!state.startsWith('ready')) throw new Error(what + ': the page says ' + state);
}

// FILES dragged in and dropped on the page P, as from a file manager.
async function drop(files, p = page) {
  const drag = await p.createCDPSession();
  const data = {items: [], files, dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop']) await drag.send('Input.dispatchDragEvent', {type, x: 1000, y: 300, data});
  await drag.detach();
}

// The focused element, and the contrast of its focus ring (the outline, or
// the box-shadow of one that has none) with the page's background.
async function focusRing() {
  return ci(() => {
    const lum = c => {
      const [r, g, b] = c.match(/[\d.]+/g).slice(0, 3).map(v => {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
      });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const el = document.activeElement;
    const shown = el.type === 'file' ? el.closest('label') : el;   // the file choice shows it on its label
    const st = getComputedStyle(shown);
    let ring = st.outlineStyle !== 'none' && parseFloat(st.outlineWidth) > 0 ? st.outlineColor : null;
    if (!ring && st.boxShadow !== 'none') ring = st.boxShadow.match(/rgba?\([^)]*\)/)[0];
    const name = el.id || el.dataset.key || el.tagName.toLowerCase();
    if (!ring) return {name, contrast: 0};
    const a = lum(ring), b = lum(getComputedStyle(document.body).backgroundColor);
    return {name, ring, contrast: (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)};
  });
}

// the key events the page gives the machine: how many so far, and those since N
const keyCount = () => ci(() => pixorWeb.keyCount());
const keysSince = n => ci(n => pixorWeb.keysSince(n), n);
// the line of IMPORT.LST for a clip made of a dropped file FROM
const imported = (file, w, h, size, from) => file.padEnd(12) + ' ' + String(w - 1).padStart(3) + ' ' + String(h - 1).padStart(3) +
                                            ' ' + String(size).padStart(5) + ' ' + ('from ' + from).padEnd(40) + '\r\n';

// ---- the visit, step by step ----------------------------------------------------------

// the clips the visit cuts, and what is seen of them
const clip1 = cut(149, 80, 201, 130);                       // odd X, odd width
const line1 = listLine('CLIP1.GRA', 149, 80, 201, 130);
const view = viewed(clip1);
const mine = cut(11, 61, 60, 100);                          // the visitor's own clip
const photoGra = path.join(work, 'photo.gra');              // clipkit frompng's clip of a dropped PNG

async function guard() {
  // the guard itself: a request elsewhere is caught
  await page.goto(origin + '/LICENSE.txt');
  const canary = 'http://canary.invalid/';
  await ci(async u => { try { await fetch(u); } catch (e) { /* blocked */ } }, canary);
  if (outside.join() !== canary) throw new Error('the guard against other servers saw ' + JSON.stringify(outside));
  outside.length = 0;
}

// 1. SHOW9's scene with PIXOR resident; the bytes of the first visit
async function firstVisit() {
  const net = await page.createCDPSession();
  await net.send('Network.enable');
  await net.send('Network.clearBrowserCache');
  let transferred = 0;
  const encodings = {};
  net.on('Network.responseReceived', e => {
    const h = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    encodings[new URL(e.response.url).pathname] = h['content-encoding'] || 'none';
  });
  net.on('Network.loadingFinished', e => { transferred += e.encodedDataLength; });
  // a link of 20 Mbit/s: the bar has time to move
  await net.send('Network.emulateNetworkConditions', {offline: false, latency: 20, downloadThroughput: 2.5e6, uploadThroughput: 2.5e6});
  // the states of the page and the bar's values, as they come
  await page.evaluateOnNewDocument(() => {
    window.seen = {states: [], bar: []};
    new MutationObserver(() => {
      const b = document.body, bar = document.getElementById('progress');
      if (b && b.dataset.state !== window.seen.states[window.seen.states.length - 1]) {
        const cover = document.getElementById('starting');
        window.seen.states.push(b.dataset.state);
        window.seen.covered = window.seen.covered || [];
        window.seen.covered.push(cover ? getComputedStyle(cover).display !== 'none' : null);
        // ready means ready: the panel's list choice filled, 44 px at least
        const lists = document.getElementById('lists');
        if (b.dataset.state === 'ready' && lists)
          window.seen.atReady = {lists: lists.options.length, width: lists.getBoundingClientRect().width};
      }
      if (bar && bar.value !== window.seen.bar[window.seen.bar.length - 1]) window.seen.bar.push(bar.value);
    }).observe(document, {subtree: true, attributes: true, childList: true});
  });
  const t0 = Date.now();
  await page.goto(origin + '/');
  await waitScreen(scene, 'SHOW9 at start', 60000);
  console.log('web: from navigation to SHOW9\'s scene: ' + (Date.now() - t0) + ' ms');
  await waitReady('start');
  await net.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  await net.detach();
  // the screen shows as soon as the machine draws, before PIXOR is installed;
  // the bar moves while the files load
  const seen = await ci(() => window.seen);
  const at = seen.states.indexOf('installing');
  if (at < 0 || seen.states.indexOf('ready') < at || seen.covered[at] !== false)
    throw new Error('the page goes through ' + JSON.stringify(seen));
  if (!seen.bar.some(v => v > 0 && v < 1) || seen.bar[seen.bar.length - 1] !== 1)
    throw new Error('the progress bar shows ' + JSON.stringify(seen.bar));
  if (!seen.atReady || seen.atReady.lists < 1 || seen.atReady.width < 44)
    throw new Error('at ready the list choice is ' + JSON.stringify(seen.atReady));
  const wasmSent = encodings['/emulators/wdosbox.wasm'];
  console.log('web: a first visit transferred ' + transferred + ' bytes (the wasm sent as ' + wasmSent + ')');
  if (!['br', 'gzip'].includes(wasmSent)) throw new Error('the wasm is sent as ' + wasmSent);
  if (transferred > 800000) throw new Error('a first visit transferred ' + transferred + ' bytes, over 0.8 MB');
  if (encodings['/emulators/wdosbox-x.wasm']) throw new Error('a first visit loads DOSBox-X');
  const text = await ci(() => document.body.innerText);
  for (const log of ['mounted as local directory', 'DOSBox-X !', 'C:\\>'])
    if (text.includes(log)) throw new Error('the page shows the emulator\'s output: ' + log);
  const hint = await ci(() => document.getElementById('hotkey').textContent);
  if (!/Left Shift \+ Right Shift \+ T/.test(hint)) throw new Error('no hot key line: ' + hint);
  const footer = await ci(() => document.querySelector('footer').textContent.replace(/\s+/g, ' '));
  for (const want of ['machine is DOSBox, from', 'emulators 8.4', 'GPL-2.0', 'MIT licence', 'github.com/js-dos/emulators'])
    if (!footer.includes(want)) throw new Error('the footer does not name ' + want + ': ' + footer);
  for (const [f, words] of [['LICENSE.txt', ['MIT License']],
                            ['emulators/LICENSE.txt', ['GNU GENERAL PUBLIC LICENSE', 'Version 2']],
                            ['emulators/NOTICES.txt', ['DOSBox-X', 'The DOSBox Team', 'SDL', 'libzip', 'zlib licence']]]) {
    const r = await ci(async f => { const r = await fetch(f); return {status: r.status, text: await r.text()}; }, f);
    if (r.status !== 200) throw new Error(f + ': ' + r.status);
    for (const w of words) if (!r.text.includes(w)) throw new Error(f + ' does not say ' + w);
  }
  // the help names every key of the cross-hair and of ORDEX; the D and R
  // buttons say what they do
  const help = await ci(() => document.getElementById('help').textContent.replace(/\s+/g, ' '));
  for (const k of ['F11', 'F12', 'Shift+F11', 'Shift+F12', 'Ctrl+Left', 'Ctrl+Right', 'Ctrl+keypad +', 'Ctrl+keypad *',
                   'Enter', 'D instead clips', 'Esc leaves', 'R removes PIXOR', 'Up and Down', 'PgUp and PgDn', 'V views',
                   'D describes', 'R renames', 'E erases', 'Y and N', 'Q or Esc quits', 'Tab and Shift+Tab leave'])
    if (!help.includes(k)) throw new Error('the help does not name ' + k + ': ' + help);
  const titles = await ci(() => ['d', 'r'].map(k => document.querySelector(`#keys [data-key="${k}"]`)?.title || ''));
  if (!/^D: clip the last rectangle again/.test(titles[0]) || !/^R: remove PIXOR from memory/.test(titles[1]))
    throw new Error('the D and R buttons say ' + JSON.stringify(titles));
  // the screen at 4:3, whatever the frame's own size, or in whole pixels
  const screenBox = () => ci(() => { const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, r.height]; });
  let box = await screenBox();
  if (Math.abs(box[0] / box[1] - 4 / 3) > 0.01) throw new Error('the screen is shown at ' + box.join(' x '));
  await page.select('#scaling', 'whole');
  box = await screenBox();
  if (box[0] % 640 !== 0 || box[1] !== box[0] * 400 / 640) throw new Error('in whole pixels the screen is ' + box.join(' x '));
  await page.select('#scaling', 'aspect');
  box = await screenBox();
  if (Math.abs(box[0] / box[1] - 4 / 3) > 0.01) throw new Error('back at 4:3 the screen is ' + box.join(' x '));
  // footer links open in a new tab
  const sameTab = await ci(() => Array.from(document.querySelectorAll('footer a')).filter(a => a.target !== '_blank').map(a => a.href));
  if (sameTab.length) throw new Error('footer links in the same tab: ' + sameTab.join(' '));
  // the whole screen as a PNG, from the emulator
  await page.click('#shot');
  await page.waitForFunction(() => document.getElementById('shotlink').href.startsWith('blob:'), {timeout: WAIT});
  const shot = await linkBytes('shotlink', null);
  const shotDiff = firstDifference(readPng(shot), scene);
  if (shotDiff || shot.download !== 'SCREEN.PNG') throw new Error('the screen PNG ' + shot.download + ': ' + shotDiff);
  // the sound switch: off at first, the speaker's sound stopped
  const audioIs = async want => {
    await page.waitForFunction(w => pixorWeb.audio.length > 0 && pixorWeb.audio.every(s => s === w), {timeout: WAIT}, want)
      .catch(async () => { throw new Error('the sound is ' + JSON.stringify(await ci(() => pixorWeb.audio)) + ', not ' + want); });
  };
  await audioIs('suspended');
  await page.click('label.switch');
  await audioIs('running');
  await page.click('label.switch');
  await audioIs('suspended');
  // full screen, and back
  await page.click('#full');
  await page.waitForFunction(() => document.fullscreenElement && document.fullscreenElement.id === 'frame', {timeout: WAIT});
  await ci(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement, {timeout: WAIT});
}

// 1a. reachable by everyone: every aria-label is on an element of a role
// (the button groups are groups), so the two D and the two R buttons are
// told apart; Tab reaches "Add files to C:\" and Space opens its choice;
// the focus ring is at least 4.5:1 against the page's background wherever
// Tab goes (the screen, the buttons, the panel)
async function reachable() {
  const bare = await ci(() => Array.from(document.querySelectorAll('[aria-label]'))
    .filter(el => !el.matches('button, a[href], input, select, progress, [role]')).map(el => el.tagName + ' ' + el.getAttribute('aria-label')));
  if (bare.length) throw new Error('aria-labels on elements without a role: ' + bare.join(', '));
  const drNames = await ci(() => Array.from(document.querySelectorAll('#keys [data-key="d"], #keys [data-key="r"]'), b => {
    const g = b.closest('[role="group"][aria-label]');
    return (g ? g.getAttribute('aria-label') + ': ' : '') + b.textContent;
  }));
  if (new Set(drNames).size !== 4 || drNames.some(n => !n.includes(': ')))
    throw new Error('a screen reader hears the D and R buttons as ' + JSON.stringify(drNames));
  await page.click('header h1');
  const rings = [];
  for (let i = 0; i < 80 && (!rings.length || rings[rings.length - 1].name !== 'add'); ++i) {
    await key('Tab');
    rings.push(await focusRing());
  }
  if (rings[0].name !== 'screen' || rings[rings.length - 1].name !== 'add')
    throw new Error('Tab goes to ' + rings.map(r => r.name).join(' '));
  const faint = rings.filter(r => r.contrast < 4.5);
  if (faint.length) throw new Error('focus rings under 4.5:1: ' + faint.map(r => r.name + ' ' + r.contrast.toFixed(2)).join(', '));
  const keyed = path.join(work, 'keyed.txt');
  fs.writeFileSync(keyed, 'chosen by keys');
  const [chooser] = await Promise.all([page.waitForFileChooser({timeout: WAIT}), key('Space')]);
  await chooser.accept([keyed]);
  await waitStatus(/On C:\\ now: keyed\.txt as KEYED\.TXT/, 'a file chosen by keys', WAIT);
}

// 2. the hot key; the first corner at 149, 80 (odd X), the second at 201,
// 130: a clip 53 pixels wide (odd) and 51 high
// after a click on the help the keys are the page's, and a hint says so;
// the hot key goes to the machine all the same and gives the screen back
async function hotKeyCorners() {
  await page.click('#help summary');
  if (await focused() === 'screen' || !(await hintShown())) throw new Error('no hint that the screen has lost the focus');
  await hotKey();
  await waitScreen(crosshair(160, 100), 'the cross-hair after the hot key');
  if (await focused() !== 'screen' || await hintShown()) throw new Error('the hot key did not give the screen the focus');
  await waitStatus(/cross-hair is on: the arrows move it.*Ctrl\+arrows.*Enter fixes corner 1 of 2.*D clips.*Esc leaves.*R removes/,
                   'after the hot key');
  await button('sf11', 2);                  // X - 10
  await page.focus('#screen');
  await key('ArrowLeft');                   // X - 1
  await keys('F11', 4);                     // Y - 20
  await waitScreen(crosshair(149, 80), 'the first corner');
}

// 2a. the Pause button, and a hidden tab, stop the machine where it is
// the emulator's count of its own time slices goes up only while it runs
async function pauseAndHidden() {
  const slices = p => p.evaluate(async () => (await pixorWeb.ci.asyncifyStats()).nonSkippableSleepCount);
  // it runs: 20 more slices come (a loaded machine takes longer, never fails)
  const runs = async (p, what) => {
    const a = await slices(p);
    await askUntil(() => slices(p), b => b - a >= 20, () => what + ': the machine does not run', WAIT, 100);
  };
  // it stands: a whole second without a slice, within five (the slice under
  // way when the pause came may still end in the first); no event tells
  // that nothing happens, so this one watches a time
  const stands = async (p, what) => {
    let a = await slices(p), ran = 0;
    for (let i = 0; i < 5; ++i) {
      await sleep(1000);
      const b = await slices(p);
      if (b === a) return;
      ran = b - a;
      a = b;
    }
    throw new Error(what + ', the machine ran ' + ran + ' time slices a second');
  };
  await runs(page, 'before the pause');
  await page.click('#pause');
  if (await ci(() => document.body.dataset.paused) !== 'button') throw new Error('the Pause button does not pause');
  await stands(page, 'paused by the button');
  await page.click('#pause');
  await runs(page, 'after Resume');
  // a change made as the tab is hidden is kept while it is hidden (its
  // machine paused, the watcher's rounds stopped)
  await ci(() => pixorWeb.ci.fsWriteFile('HIDDEN.TXT', new TextEncoder().encode('written as the tab hides')));
  const blank = await newPage();
  await blank.goto(origin + '/LICENSE.txt');
  await blank.bringToFront();
  await page.waitForFunction(() => document.body.dataset.paused === 'hidden', {timeout: WAIT, polling: 100});
  await waitKept(['HIDDEN.TXT'], 'a change made as the tab was hidden');
  await stands(page, 'hidden');
  await blank.close();
  await page.bringToFront();
  await page.waitForFunction(() => document.body.dataset.paused === '', {timeout: WAIT, polling: 100});
  await runs(page, 'the tab shown again');
  await waitScreen(crosshair(149, 80), 'the first corner after the pauses');
  await page.focus('#screen');
  await key('Enter');
  await waitStatus(/^Corner 1 of 2 is fixed: .*Enter for corner 2 of 2/, 'after the first corner');
  await withShift('F12', 10);               // X + 50
  await button('right', 2);
  await button('f12', 10);                  // Y + 50
  await waitScreen(selection(149, 80, 201, 130), 'the second corner and the outline');
  await page.focus('#screen');
  await key('Enter');
  await waitScreen(scene, 'SHOW9 after the clip');
  await waitStatus(/^Saved as C:\\CLIPS\\CLIP1\.GRA: its card is outlined/, 'after the second corner');
  await saidIsSo('CLIP1.GRA');
  await page.waitForFunction(() => { const c = document.querySelector('#clips .clip.fresh .name'); return c && c.textContent === 'CLIP1.GRA'; },
                             {timeout: WAIT});

  // Tab and Shift+Tab leave the screen without reaching the machine (SHOW9
  // would end on any key); a click on the screen gives it back
  // the key events the page gives the machine: none of Tab
  const before = await keyCount();
  await key('Tab');
  if (await focused() === 'screen') throw new Error('Tab does not leave the screen');
  await page.click('#screen');
  if (await focused() !== 'screen') throw new Error('a click does not give the screen the focus');
  await withShift('Tab');
  if (await focused() === 'screen') throw new Error('Shift+Tab does not leave the screen');
  const sent = await keysSince(before);
  if (sent.some(([code]) => code === 258) || await running() !== 'SHOW9')
    throw new Error('Tab reached the machine: ' + JSON.stringify(sent) + ', ' + await running() + ' runs');
  await page.click('#screen');
}

// 3. the clip and the list: the emulator's files, the panel's downloads
async function clipAndList() {
  const rows = await waitPanel(['CLIP1.GRA'], 'after the clip');
  same(await emulatorFile('CLIPS/CLIP1.GRA'), clip1, 'CLIPS\\CLIP1.GRA in the emulator');
  same(await emulatorFile('CLIPS/CLIP.LST'), Buffer.from(line1, 'latin1'), 'CLIPS\\CLIP.LST in the emulator');
  const r1 = rows[0];
  if (r1.size !== '53 \u00d7 51, 1381 bytes' || r1.desc !== '(no description)')
    throw new Error('the panel says ' + JSON.stringify(r1));
  const gra1 = await linkBytes('CLIP1.GRA', '.GRA');
  same(gra1, clip1, 'the panel\'s CLIP1.GRA');
  const png1 = await linkBytes('CLIP1.GRA', 'PNG');
  if (gra1.download !== 'CLIP1.GRA' || png1.download !== 'CLIP1.PNG')
    throw new Error('download names ' + gra1.download + ' ' + png1.download);
  let d = firstDifference(readPng(png1), topng(clip1));
  if (d) throw new Error('the panel\'s PNG is not clipkit\'s: ' + d);
  if (r1.preview !== r1.links.PNG.href) throw new Error('the preview is not the PNG');
  // the PNG at the preview's size too: twice as large, at 4:3
  const big1 = await linkBytes('CLIP1.GRA', 'PNG 2\u00d7 4:3');
  if (big1.download !== 'CLIP1-2X.PNG') throw new Error('the 2x PNG is called ' + big1.download);
  {
    const g = path.join(work, 'big.gra'), out = path.join(work, 'big.png');
    fs.writeFileSync(g, clip1);
    execFileSync(clipkit, ['topng', g, out, '--scale', '2', '--aspect']);
    d = firstDifference(readPng(big1), readPng(fs.readFileSync(out)));
    if (d) throw new Error('the panel\'s 2x 4:3 PNG is not clipkit\'s: ' + d);
  }
  const zip = await linkBytes('zip', null);
  if (zip.download !== 'CLIPS.zip') throw new Error('the zip is called ' + zip.download);
  const zipFile = path.join(work, 'clips.zip');
  fs.writeFileSync(zipFile, zip);
  const unzip = spawnSync('python3', ['-c', `
import sys, zipfile, json
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(json.dumps({i.filename: z.read(i).hex() for i in z.infolist()}))`, zipFile], {encoding: 'utf8'});
  if (unzip.status !== 0) throw new Error('the zip: ' + unzip.stderr);
  const inZip = JSON.parse(unzip.stdout);
  const wantZip = {'CLIPS/': '', 'CLIPS/CLIP.LST': Buffer.from(line1, 'latin1').toString('hex'), 'CLIPS/CLIP1.GRA': clip1.toString('hex')};
  if (JSON.stringify(inZip) !== JSON.stringify(wantZip)) throw new Error('the zip holds ' + Object.keys(inZip).join(', '));
}

// 4. ORDEX views the clip: any key leaves SHOW9, the ORDEX button starts it;
// a word about a program goes when the program ends, and Clip at the DOS
// prompt says why nothing happens
async function ordexViews() {
  await button('ordex');
  await waitStatus(/^SHOW9 is running: leave it first/, 'ORDEX over SHOW9');
  await key('Space');
  await waitProgram('COMMAND');
  await waitStatus(/^$/, 'after SHOW9 ended');
  await button('clip');
  await waitStatus(/^Nothing happens at the DOS prompt: PIXOR clips a Mode 9 picture/, 'Clip at the prompt');
  await button('ordex');
  await waitProgram('ORDEX');
  await page.focus('#screen');
  await typeKeys('clip\rc:\\clips\r');
  await waitOrdexList('ORDEX on CLIP.LST');
  await key('KeyV');
  await waitScreen(view, 'ORDEX\'s View of CLIP1.GRA');
  await key('Space');
  await waitScreenNot(view, 'ORDEX\'s list after the View');
  // the hot key over ORDEX's list, which is text: the page says the
  // cross-hair did not come
  const listScreen = await waitOrdexList('ORDEX\'s list after the View');
  await hotKey();
  await waitStatus(/^The cross-hair did not come: PIXOR clips a Mode 9 picture only/, 'the hot key over text');
  if (firstDifference(await screenNow(), listScreen)) throw new Error('the hot key over ORDEX\'s list changed the screen');
  await key('KeyQ');
  await waitProgram('COMMAND');
}

// 5. a visitor's own files: a clip and a list naming it, put on C:\
async function visitorFiles() {
  const upload = [[path.join(work, 'my picture.gra'), mine],
                  [path.join(work, 'mine.lst'), Buffer.from(listLine('MY_PICTU.GRA', 11, 61, 60, 100), 'latin1')]];
  for (const [f, b] of upload) fs.writeFileSync(f, b);
  const input = await page.$('#add');
  await input.uploadFile(...upload.map(u => u[0]));
  await page.waitForFunction(() => /MY_PICTU\.GRA/.test(document.getElementById('status').textContent), {timeout: WAIT});
  // told once the panel shows it: the new list is there to choose
  if (!(await ci(() => Array.from(document.getElementById('lists').options).some(o => o.value === 'MINE.LST'))))
    throw new Error('the drop is told before the panel offers MINE.LST');
  const onDrive = await driveFiles();
  if (onDrive['MY_PICTU.GRA'] !== mine.length || !('MINE.LST' in onDrive))
    throw new Error('the visitor\'s files on C: ' + JSON.stringify(onDrive));
  await page.select('#lists', 'MINE.LST');
  await waitPanel(['MY_PICTU.GRA'], 'the visitor\'s list');
  const d = firstDifference(readPng(await linkBytes('MY_PICTU.GRA', 'PNG')), topng(mine));
  if (d) throw new Error('the PNG of the visitor\'s clip: ' + d);
  // six clips at 1366 x 768: the cards of one width, the zip link, Add
  // files and Start afresh still in view
  await page.setViewport({width: 1366, height: 768});
  await page.select('#lists', 'SAMPLES/DEMO.LST');
  await waitPanel(['DEMO1.GRA', 'DEMO2.GRA', 'DEMO3.GRA', 'DEMO4.GRA', 'DEMO5.GRA', 'DEMO6.GRA'], 'the samples');
  const layout = await ci(() => {
    scrollTo(0, 0);
    const box = el => { const r = el.getBoundingClientRect(); return [Math.round(r.top), Math.round(r.bottom)]; };
    return {widths: Array.from(document.querySelectorAll('#clips .clip'), c => c.getBoundingClientRect().width),
            controls: [box(document.getElementById('zip')), box(document.querySelector('label.button')), box(document.getElementById('afresh'))],
            height: innerHeight};
  });
  if (new Set(layout.widths).size !== 1) throw new Error('cards of different widths: ' + layout.widths.join(' '));
  if (!layout.controls.every(([t, b]) => t >= 0 && b <= layout.height)) throw new Error('controls out of view: ' + JSON.stringify(layout));
  await page.setViewport({width: 1400, height: 940});
  await page.select('#lists', 'CLIPS/CLIP.LST');
  await waitPanel(['CLIP1.GRA'], 'back to CLIP.LST');
}

// 5a. drops that would replace: two long names of one DOS name, names
// already on C: (replaced only on a yes), one of the page's programs and a
// device name
async function dropsThatReplace() {
  const second1 = cut(0, 0, 9, 9), second2 = cut(20, 20, 29, 25);
  const newList = Buffer.from(listLine('MY_PICTU.GRA', 11, 61, 60, 100) + listLine('MY_PIC~1.GRA', 0, 0, 9, 9), 'latin1');
  // and PNG in: a PNG of up to 320 x 200 becomes a clip by clipkit frompng's
  // rule, listed with the clip no dropped list names in IMPORT.LST
  const photo = makePng({w: 40, h: 30, type: 2, depth: 8, sample: (x, y, c) => (x * 37 + y * 91 + c * 53) & 0xFF});
  const huge = makePng({w: 321, h: 10, type: 2, depth: 8, sample: () => 0});
  const drops = [['my picture 1.gra', second1], ['my picture 2.gra', second2], ['pixor.com', Buffer.from('not PIXOR')],
                 ['con.txt', Buffer.from('a device')], ['Mine.lst', newList], ['photo.png', photo], ['huge.png', huge]];
  const dropDir = fs.mkdtempSync(path.join(work, 'drop-'));
  for (const [f, b] of drops) fs.writeFileSync(path.join(dropDir, f), b);
  dialogs.length = 0;
  answers.push(false, false, true);         // keep MY_PICTU.GRA twice, replace MINE.LST
  await (await page.$('#add')).uploadFile(...drops.map(x => path.join(dropDir, x[0])));
  await page.waitForFunction(() => /con\.txt/.test(document.getElementById('status').textContent), {timeout: WAIT});
  const dropSays = await ci(() => document.getElementById('status').textContent);
  const wantAsked = ['C:\\MY_PICTU.GRA is there already. Replace it with my picture 1.gra?',
                     'C:\\MY_PICTU.GRA is there already. Replace it with my picture 2.gra?',
                     'C:\\MINE.LST is there already. Replace it with Mine.lst?'];
  if (dialogs.length !== wantAsked.length || !dialogs.every((q, i) => q.startsWith(wantAsked[i])))
    throw new Error('the drop asked ' + JSON.stringify(dialogs));
  for (const want of ['my picture 1.gra as MY_PIC~1.GRA', 'my picture 2.gra as MY_PIC~2.GRA', 'pixor.com as PIXOR~1.COM',
                      'Mine.lst as MINE.LST', 'con.txt (CON is the name of a DOS device', 'photo.png, a 40 \u00d7 30 clip, as PHOTO.GRA',
                      'listed in C:\\IMPORT.LST', 'huge.png (321 \u00d7 10 pixels; a clip is at most 320 \u00d7 200)'])
    if (!dropSays.includes(want)) throw new Error('after the drop the page says: ' + dropSays + ' (not ' + want + ')');
  const afterDrop = await driveFiles();
  if ('CON.TXT' in afterDrop || 'CON' in afterDrop) throw new Error('a device name on C: ' + JSON.stringify(afterDrop));
  for (const [f, want] of [['MY_PICTU.GRA', mine], ['MY_PIC~1.GRA', second1], ['MY_PIC~2.GRA', second2],
                           ['PIXOR~1.COM', Buffer.from('not PIXOR')], ['MINE.LST', newList],
                           ['PIXOR.COM', fs.readFileSync(path.join(webDir, 'drive', 'PIXOR.COM'))]])
    same(await emulatorFile(f), want, f + ' after the drop');
  if ('HUGE.GRA' in afterDrop || 'HUGE.PNG' in afterDrop) throw new Error('a PNG over 320 x 200 is on C:');
  const photoFile = path.join(work, 'photo.png');
  fs.writeFileSync(photoFile, photo);
  execFileSync(clipkit, ['frompng', photoFile, photoGra]);
  same(await emulatorFile('PHOTO.GRA'), fs.readFileSync(photoGra), 'PHOTO.GRA against clipkit frompng');
  same(await emulatorFile('IMPORT.LST'), Buffer.from(imported('MY_PIC~2.GRA', 10, 6, 34, 'my picture 2.gra') +
                                                     imported('PHOTO.GRA', 40, 30, 604, 'photo.png'), 'latin1'), 'IMPORT.LST');
  await waitPanel(['MY_PIC~2.GRA', 'PHOTO.GRA'], 'the clips added to IMPORT.LST');
  const d = firstDifference(readPng(await linkBytes('PHOTO.GRA', 'PNG')), topng(fs.readFileSync(photoGra)));
  if (d) throw new Error('the PNG of the PNG made a clip: ' + d);
}

// 5c. a clip replaced by a drop (yes to the question): its one line in
// IMPORT.LST gets the new size, its description kept
async function replacedByDrop() {
  const photo2 = makePng({w: 20, h: 10, type: 2, depth: 8, sample: (x, y, c) => (x * 11 + y * 29 + c * 71) & 0xFF});
  const photo2File = path.join(fs.mkdtempSync(path.join(work, 'again-')), 'photo.png');
  fs.writeFileSync(photo2File, photo2);
  dialogs.length = 0;
  answers.push(true);
  await drop([photo2File]);
  await waitStatus(/photo\.png, a 20 \u00d7 10 clip, as PHOTO\.GRA/, 'PHOTO.GRA replaced', WAIT);
  if (dialogs.length !== 1 || !dialogs[0].startsWith('C:\\PHOTO.GRA is there already'))
    throw new Error('replacing PHOTO.GRA asked ' + JSON.stringify(dialogs));
  execFileSync(clipkit, ['frompng', photo2File, photoGra]);
  const photo2Gra = fs.readFileSync(photoGra);
  same(await emulatorFile('PHOTO.GRA'), photo2Gra, 'the new PHOTO.GRA against clipkit frompng');
  same(await emulatorFile('IMPORT.LST'), Buffer.from(imported('MY_PIC~2.GRA', 10, 6, 34, 'my picture 2.gra') +
                                                     imported('PHOTO.GRA', 20, 10, photo2Gra.length, 'photo.png'), 'latin1'),
       'IMPORT.LST after PHOTO.GRA was replaced');
  const rows = await waitPanel(['MY_PIC~2.GRA', 'PHOTO.GRA'], 'IMPORT.LST after PHOTO.GRA was replaced');
  if (rows[1].size !== '20 \u00d7 10, ' + photo2Gra.length + ' bytes') throw new Error('the new PHOTO.GRA is shown as ' + rows[1].size);
}

// 5d. a drop named as a folder is refused as such, without a question
async function dropNamedAsFolder() {
  const asFolder = path.join(fs.mkdtempSync(path.join(work, 'folder-')), 'clips');
  fs.writeFileSync(asFolder, 'not a folder');
  dialogs.length = 0;
  await drop([asFolder]);
  await waitStatus(/^Not put on C:\\: clips \(C:\\CLIPS is a folder\)\.$/, 'a drop named CLIPS', WAIT);
  if (dialogs.length) throw new Error('a drop named CLIPS asked ' + JSON.stringify(dialogs));
}

// 5e. a read of a file that is gone (the page's own read, as when a DOS
// batch deletes its temporary file meanwhile) fails at once, and that name
// is read and kept when a batch makes it again: saving goes on
async function goneRead() {
  const gone = await ci(async () => {
    const t = performance.now();
    try { await pixorWeb.readFile('T.TMP'); return 'read'; } catch (e) { return {ms: performance.now() - t, said: e.message}; }
  });
  // told as gone by the tree, not given up after the file calls' time limit
  if (gone === 'read' || !/T\.TMP is gone/.test(gone.said)) throw new Error('the read of a file that is gone: ' + JSON.stringify(gone));
  const bat = path.join(fs.mkdtempSync(path.join(work, 'bat-')), 'tmp.bat');
  fs.writeFileSync(bat, '@echo off\r\n' + 'copy clips\\clip.lst t.tmp\r\ndel t.tmp\r\n'.repeat(8) + 'copy clips\\clip.lst t.tmp\r\n');
  await drop([bat]);
  await waitStatus(/TMP\.BAT/, 'the batch dropped', WAIT);
  await page.focus('#screen');
  await typeKeys('tmp\r');
  await waitKept(['T.TMP', 'TMP.BAT'], 'after the batch');
  same(await emulatorFile('T.TMP'), Buffer.from(line1, 'latin1'), 'the batch\'s T.TMP');
}

// 5b. a second tab of the same browser: it leaves the drive to the first
// until told to take it over; then the first keeps its last state, stops
// and says so, and writes nothing more
async function secondTab() {
  await waitKept(['CLIPS/CLIP1.GRA', 'MINE.LST'], 'before the second tab');
  const other = await newPage();
  await other.goto(origin + '/');
  await other.waitForFunction(() => document.body.dataset.state === 'elsewhere', {timeout: WAIT});
  const says = await other.evaluate(() => document.getElementById('elsewhere').innerText);
  if (!/open in another tab/.test(says)) throw new Error('the second tab says ' + says);
  // a tab without the drive has no zip to give: no link that would download the page
  const zipOf = p => p.evaluate(() => { const z = document.getElementById('zip'); return {href: z.getAttribute('href'), shown: z.getClientRects().length > 0}; });
  const otherZip = await zipOf(other);
  if (otherZip.shown || otherZip.href) throw new Error('the second tab offers the zip link ' + JSON.stringify(otherZip));
  // it waits in the queue for the drive's lock, which the first tab holds
  await askUntil(() => other.evaluate(async () => {
    const q = await navigator.locks.query();
    return {held: q.held.map(l => l.name), pending: q.pending.map(l => l.name)};
  }), q => q.held.includes('pixor-ordex-drive') && q.pending.includes('pixor-ordex-drive'),
  q => 'the second tab does not wait for the drive: locks ' + JSON.stringify(q), WAIT, 100);
  if (await other.evaluate(() => document.body.dataset.state) !== 'elsewhere')
    throw new Error('the second tab started its own machine');
  // the first tab's last change comes through the handover
  await ci(() => pixorWeb.ci.fsWriteFile('FIRST.TXT', new TextEncoder().encode('first tab')));
  await other.click('#takeover');
  await page.waitForFunction(() => document.body.dataset.state === 'stopped', {timeout: WAIT, polling: 200});
  const stoppedSays = await ci(() => document.getElementById('elsewhere').innerText);
  if (!/another tab now.*stopped/s.test(stoppedSays)) throw new Error('the first tab says ' + stoppedSays);
  await other.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 60000});
  const otherFiles = await other.evaluate(async () => {
    const out = [];
    const walk = (n, pre) => { for (const c of n.nodes || []) c.nodes ? walk(c, pre + c.name + '/') : out.push(pre + c.name); };
    walk(await pixorWeb.fsTree(), '');
    return out;
  });
  for (const f of ['CLIPS/CLIP1.GRA', 'MINE.LST', 'FIRST.TXT'])
    if (!otherFiles.includes(f)) throw new Error('the second tab\'s C: lacks ' + f + ': ' + otherFiles.join(' '));
  const second = path.join(work, 'second.txt');
  fs.writeFileSync(second, 'second tab');
  await (await other.$('#add')).uploadFile(second);
  await other.waitForFunction(() => /SECOND\.TXT/.test(document.getElementById('status').textContent), {timeout: WAIT});
  await ci(() => pixorWeb.ci.fsWriteFile('LATE.TXT', new TextEncoder().encode('after the handover')));
  {
    await waitKept(['SECOND.TXT'], 'the second tab does not keep its drive', WAIT, other);
    // a write the stopped tab must not make comes with no event: three
    // rounds of its watcher (one a second) and its save would have made it
    await sleep(3000);
    const kept = await keptFiles(other);
    for (const f of ['CLIPS/CLIP1.GRA', 'CLIPS/CLIP.LST', 'MINE.LST', 'FIRST.TXT', 'SECOND.TXT'])
      if (!kept.includes(f)) throw new Error('after the handover the kept drive lacks ' + f);
    if (kept.includes('LATE.TXT')) throw new Error('the first tab still writes the drive after the handover');
  }
  // a clip made in the second tab is in the browser once the page says
  // "Saved as": a reload right then finds it
  await other.bringToFront();
  await waitScreen(scene, 'SHOW9 in the second tab', 60000, other);
  await other.focus('#screen');
  await other.keyboard.down('ShiftLeft');
  await other.keyboard.down('ShiftRight');
  await other.keyboard.press('KeyT', {delay: 50});
  await other.keyboard.up('ShiftRight');
  await other.keyboard.up('ShiftLeft');
  await waitScreen(crosshair(160, 100), 'the cross-hair in the second tab', WAIT, other);
  await other.keyboard.press('KeyD', {delay: 30});
  await waitStatus(/^Saved as C:\\CLIPS\\CLIP2\.GRA: its card is outlined/, 'D in the second tab', WAIT, other);
  await saidIsSo('CLIP2.GRA', other);
  await other.reload();
  await other.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 60000});
  const reloaded = await other.evaluate(async () => (await pixorWeb.fsTree()).nodes.find(n => n.name === 'CLIPS').nodes.map(n => n.name));
  if (!reloaded.includes('CLIP2.GRA')) throw new Error('the clip said saved is gone after a reload: ' + reloaded.join(' '));
  // a third tab waits while the second keeps the drive and starts when it
  // closes; the first, stopped, says that the tab with the drive has gone
  const third = await newPage();
  await third.goto(origin + '/');
  await third.waitForFunction(() => document.body.dataset.state === 'elsewhere', {timeout: WAIT});
  if ((await zipOf(third)).shown) throw new Error('the third tab offers a zip before it has a drive');
  await other.close();
  await third.waitForFunction(() => document.body.dataset.state === 'ready', {timeout: 60000});
  if (await third.evaluate(() => !document.getElementById('elsewhere').hidden)) throw new Error('the third tab started still saying it is open elsewhere');
  await third.close();
  await page.waitForFunction(() => /has closed/.test(document.getElementById('elsewhere-text').textContent), {timeout: WAIT, polling: 200})
    .catch(async () => { throw new Error('with the other tabs closed the first says ' + await ci(() => document.getElementById('elsewhere-text').textContent)); });
  await page.bringToFront();
}

// 6. drive C: after a reload; PIXOR goes on with CLIP2.GRA, and D (the
// Clip button, then D) clips the whole screen
async function reload() {
  await waitKept(['CLIPS/CLIP1.GRA', 'CLIPS/CLIP2.GRA', 'CLIPS/CLIP.LST', 'MY_PICTU.GRA', 'MINE.LST'], 'before the reload');
  // the reload asks again and gets 304: the emulator is not sent again
  const net6 = await page.createCDPSession();
  await net6.send('Network.enable');
  const sent6 = new Map(), wasm6 = new Set();
  net6.on('Network.responseReceived', e => { if (e.response.url.endsWith('/emulators/wdosbox.wasm')) wasm6.add(e.requestId); });
  net6.on('Network.loadingFinished', e => sent6.set(e.requestId, e.encodedDataLength));
  const t1 = Date.now();
  await page.reload();
  // a file dropped while the machine starts waits for it
  const early = path.join(work, 'early.txt');
  fs.writeFileSync(early, 'dropped early');
  if (await ci(() => document.body.dataset.state) === 'ready') throw new Error('the page was up before the early drop');
  {                                         // dragged in and dropped, as from a file manager
    const drag = await page.createCDPSession();
    const data = {items: [], files: [early], dragOperationsMask: 1};
    for (const type of ['dragEnter', 'dragOver', 'drop']) await drag.send('Input.dispatchDragEvent', {type, x: 1000, y: 300, data});
    await drag.detach();
  }

  await waitScreen(scene, 'SHOW9 after the reload', 60000);
  await waitReady('after the reload');
  await page.waitForFunction(() => /early\.txt as EARLY\.TXT/.test(document.getElementById('status').textContent), {timeout: WAIT});
  same(await emulatorFile('EARLY.TXT'), Buffer.from('dropped early'), 'the file dropped during the start');
  console.log('web: from reload to SHOW9\'s scene: ' + (Date.now() - t1) + ' ms');
  {
    const wasmBytes = Array.from(wasm6, id => sent6.get(id));
    if (wasmBytes.length !== 1 || !(wasmBytes[0] < 20000))
      throw new Error('on a reload the wasm comes as ' + JSON.stringify(wasmBytes) + ' bytes, not a 304');
    await net6.detach();
  }
  await waitPanel(['CLIP1.GRA', 'CLIP2.GRA'], 'after the reload');
  same(await linkBytes('CLIP1.GRA', '.GRA'), clip1, 'CLIP1.GRA after the reload');
  const kept = await driveFiles();
  if (!('MY_PICTU.GRA' in kept)) throw new Error('the visitor\'s clip is gone after the reload');
  // Esc: the status line says what PIXOR did with it, whichever that was
  await button('clip');
  await waitScreen(crosshair(160, 100), 'the cross-hair after the Clip button');
  await button('esc');
  await waitScreen(scene, 'the scene after Esc');
  await waitStatus(/^Esc: no clip; the picture is as it was/, 'after Esc', WAIT);
  await button('clip');
  await waitScreen(crosshair(160, 100), 'the cross-hair after Esc');
  await page.focus('#screen');
  await key('KeyD');
  await waitScreen(scene, 'SHOW9 after D');
  await waitPanel(['CLIP1.GRA', 'CLIP2.GRA', 'CLIP3.GRA'], 'after D');
  same(await emulatorFile('CLIPS/CLIP2.GRA'), cut(0, 0, 319, 199), 'CLIP2.GRA (the whole screen, in the second tab)');
  same(await emulatorFile('CLIPS/CLIP3.GRA'), cut(0, 0, 319, 199), 'CLIP3.GRA (the whole screen)');
  const lines3 = line1 + listLine('CLIP2.GRA', 0, 0, 319, 199) + listLine('CLIP3.GRA', 0, 0, 319, 199);
  same(await emulatorFile('CLIPS/CLIP.LST'), Buffer.from(lines3, 'latin1'), 'CLIP.LST with three clips');
  await waitStatus(/^Saved as C:\\CLIPS\\CLIP3\.GRA/, 'after D');
  await saidIsSo('CLIP3.GRA');
  await page.waitForFunction(() => Array.from(document.querySelectorAll('img.preview')).every(i => i.complete && i.naturalWidth > 0));
  if (artifacts) {
    fs.mkdirSync(artifacts, {recursive: true});
    await page.screenshot({path: path.join(artifacts, 'page.png')});
  }

  // R removes PIXOR: the page says so and no longer calls it resident
  await button('clip');
  await waitScreen(crosshair(160, 100), 'the cross-hair before R');
  await button('r');
  await waitScreen(scene, 'SHOW9 after R');
  await waitStatus(/^R: PIXOR has left memory/, 'after R');
  const residentSays = await ci(() => document.getElementById('hotkey').textContent);
  if (/PIXOR is resident/.test(residentSays) || !/not resident/.test(residentSays)) throw new Error('after R the page says ' + residentSays);
  const keysAtR = await keyCount();
  await button('clip');
  await waitStatus(/^Nothing happens: PIXOR is not resident/, 'Clip after R');
  const clipSent = await keysSince(keysAtR);
  if (clipSent.length || firstDifference(await screenNow(), scene) || await running() !== 'SHOW9')
    throw new Error('the Clip button after R reached the machine: ' + JSON.stringify(clipSent));
  // the hot key's own keys after R: the page says nothing happens, and the
  // T does not reach SHOW9, which would end on it (the status line is
  // emptied first, as it says the same after the Clip button)
  await ci(() => { document.getElementById('status').textContent = ''; });
  await page.focus('#screen');
  const keysAtHot = await keyCount();
  await hotKey();
  await waitStatus(/^Nothing happens: PIXOR is not resident/, 'the hot key after R');
  const hotSent = await keysSince(keysAtHot);
  if (hotSent.some(([code]) => code === 84) || await running() !== 'SHOW9')
    throw new Error('the hot key after R reached the machine: ' + JSON.stringify(hotSent) + ', ' + await running() + ' runs');

  // a rename in ORDEX after R is no clip: once the panel shows it and the
  // browser keeps it, the status line has not called it saved
  await key('Space');                       // SHOW9 ends
  await waitProgram('COMMAND');
  await button('ordex');
  await waitProgram('ORDEX');
  await page.focus('#screen');
  await typeKeys('clip\rc:\\clips\r');
  await waitOrdexList('ORDEX before the rename');
  await key('KeyR');
  await typeKeys('renamed\r');
  await waitPanel(['RENAMED.GRA', 'CLIP2.GRA', 'CLIP3.GRA'], 'after the rename in ORDEX');
  await waitKept(['CLIPS/RENAMED.GRA'], 'after the rename in ORDEX');
  const renameSays = await ci(() => document.getElementById('status').textContent);
  if (/Saved as|being kept/.test(renameSays)) throw new Error('after a rename in ORDEX the page says ' + renameSays);
  await key('KeyQ');
  await waitProgram('COMMAND');
}

// 6a. a phone: 390 x 844 with touch. The text field types for the
// machine, the buttons give ORDEX's keys, every target is 44 px or more,
// and the Clips panel comes into view with the screen still in sight
async function phone() {
  await page.emulate({viewport: {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2},
                      userAgent: await browser.userAgent()});
  await page.reload();
  await waitScreen(scene, 'SHOW9 on the phone', 60000);
  await waitReady('on the phone');
  const small = await ci(() => {
    const out = [];
    for (const one of document.querySelectorAll('button, a, input, select, summary, label.button')) {
      const el = one.type === 'checkbox' && one.closest('label') || one;   // a switch is its label
      const r = el.getBoundingClientRect(), st = getComputedStyle(el);
      if (st.display === 'none' || st.visibility === 'hidden' || el.closest('[hidden]') || r.width === 0) continue;
      if (el.type === 'file') continue;            // inside its label
      if (r.width < 44 || r.height < 44) out.push((el.id || el.dataset.key || el.textContent.trim().slice(0, 20)) + ' ' + Math.round(r.width) + 'x' + Math.round(r.height));
    }
    return out;
  });
  if (small.length) throw new Error('targets under 44 px on the phone: ' + small.join(', '));
  const tap = async sel => {
    const el = await page.$(sel);
    await el.scrollIntoView();
    const b = await el.boundingBox();
    await page.touchscreen.tap(b.x + b.width / 2, b.y + b.height / 2);
  };
  await tap('#typein');
  if (await focused() !== 'typein') throw new Error('a tap does not put the focus in the text field');
  await page.keyboard.type(' ');            // SHOW9 ends on any key
  await waitProgram('COMMAND');
  await tap('#keys [data-key="ordex"]');
  await waitProgram('ORDEX');
  await tap('#typein');
  await page.keyboard.type('clip');
  await page.keyboard.press('Enter');
  await page.keyboard.type('c:\\clips');
  await page.keyboard.press('Enter');
  await waitOrdexList('ORDEX on the phone');
  await tap('#keys [data-key="kv"]');
  await waitScreen(view, 'ORDEX\'s View of CLIP1.GRA on the phone');
  await tap('#keys [data-key="pgdn"]');     // any key leaves the View
  await waitScreenNot(view, 'ORDEX\'s list after the View on the phone');
  await tap('#keys [data-key="kq"]');
  await waitProgram('COMMAND');
  await (await page.$('#panel h2')).scrollIntoView();
  const inSight = await ci(() => {
    const f = document.getElementById('frame').getBoundingClientRect(), p = document.getElementById('panel').getBoundingClientRect();
    return {frame: [f.top, f.bottom], panel: p.top, height: innerHeight};
  });
  if (inSight.frame[0] < 0 || inSight.frame[1] > inSight.height || inSight.panel > inSight.height)
    throw new Error('on the phone the screen and the panel are not both in sight: ' + JSON.stringify(inSight));
  await page.emulate({viewport: {width: 1400, height: 940}, userAgent: await browser.userAgent()});
}

// 6b. a clip that cannot be saved (its folder gone): the page tells it by
// the dark screen of PIXOR's failure sound
async function failedClip() {
  await waitScreen(scene, 'SHOW9 after the phone', 60000);   // the change of viewport loads the page again
  await waitReady('after the phone');
  await page.focus('#screen');
  await key('Space');                       // SHOW9 ends
  await waitProgram('COMMAND');
  // by DOS, as a visitor would: the page's own reads never race a delete
  await page.focus('#screen');
  await typeKeys('del clips\\*.gra\r');
  await typeKeys('del clips\\*.lst\r');
  await typeKeys('rd clips\r');
  await askUntil(() => ci(async () => (await pixorWeb.fsTree()).nodes.map(n => n.name.toUpperCase())), top => !top.includes('CLIPS'),
                 top => 'del and rd leave C:\\CLIPS: ' + top.join(' '), WAIT, 100);
  await typeKeys('show9\r');
  await waitScreen(scene, 'SHOW9 without CLIPS', WAIT);
  await hotKey();
  await waitScreen(crosshair(160, 100), 'the cross-hair without CLIPS');
  await key('KeyD');
  await waitStatus(/^The clip could not be saved: PIXOR gave its two low beeps with the screen dark/,
                   'after D without its folder');
  await waitScreen(scene, 'SHOW9 after the failed clip');
  const left = Object.keys(await driveFiles()).filter(p => p.startsWith('CLIPS/'));
  if (left.length) throw new Error('the failed clip left ' + left.join(' '));
  await key('Space');                       // SHOW9 ends
  await waitProgram('COMMAND');
}

// 7. start afresh: the page's own drive again
async function afresh() {
  await Promise.all([page.waitForNavigation({timeout: 60000}), page.click('#afresh')]);
  await waitScreen(scene, 'SHOW9 after starting afresh', 60000);
  await waitReady('after starting afresh');
  const fresh = await driveFiles();
  const names = Object.keys(fresh).filter(p => !p.startsWith('.jsdos/')).sort();
  const wantNames = ['CLIPS/CLIP.LST', 'ORDEX.COM', 'PIXOR.COM', 'SAMPLES/DEMO.LST', 'SAMPLES/DEMO1.GRA', 'SAMPLES/DEMO2.GRA',
                     'SAMPLES/DEMO3.GRA', 'SAMPLES/DEMO4.GRA', 'SAMPLES/DEMO5.GRA', 'SAMPLES/DEMO6.GRA', 'SHOW9.COM'];
  if (JSON.stringify(names) !== JSON.stringify(wantNames)) throw new Error('after starting afresh C: holds ' + names.join(' '));
  if (fresh['CLIPS/CLIP.LST'] !== 0) throw new Error('after starting afresh CLIP.LST is not empty');
  for (const f of ['SAMPLES/DEMO.LST', 'SAMPLES/DEMO1.GRA'])
    same(await emulatorFile(f), fs.readFileSync(path.join(webDir, 'drive', f)), f + ' after starting afresh');
}

const STEPS = [
  ['the guard against other servers', guard],
  ['first visit: SHOW9\'s scene, its bytes, the footer, the help, the screen', firstVisit],
  ['reachable by everyone: roles, Tab, the focus ring', reachable],
  ['the hot key and the first corner', hotKeyCorners],
  ['Pause, a hidden tab, the second corner, Tab', pauseAndHidden],
  ['the clip and the list through the panel', clipAndList],
  ['ORDEX views the clip; Clip at the prompt and over text', ordexViews],
  ['a visitor\'s own files', visitorFiles],
  ['drops that would replace, device names, PNG in', dropsThatReplace],
  ['a clip replaced by a drop', replacedByDrop],
  ['a drop named as a folder', dropNamedAsFolder],
  ['a read of a file that is gone', goneRead],
  ['a second tab, the takeover, a third tab', secondTab],
  ['drive C: after a reload; Esc, D and R; a rename in ORDEX', reload],
  ['a phone: touch and the text field', phone],
  ['a clip that cannot be saved', failedClip],
  ['start afresh', afresh],
];

// The steps in order, each named: a failure says in which step it came.
async function visit() {
  await launch();
  for (const [name, step] of STEPS) {
    try {
      await step();
    } catch (e) {
      e.message = 'step "' + name + '": ' + e.message;
      throw e;
    }
    console.log('web: step passed: ' + name);
  }
}

serving.then(async o => {
  origin = o;
  let failed = null;
  try {
    await visit();
  } catch (e) {
    failed = e;
  }
  if (!failed && outside.length) failed = new Error('requests to other servers: ' + outside.join(' '));
  if (!failed && missing.length) failed = new Error('files the page lacks: ' + missing.join(' '));
  if (failed && artifacts && page) {
    fs.mkdirSync(artifacts, {recursive: true});
    try {
      await page.screenshot({path: path.join(artifacts, 'failed-page.png')});
      fs.writeFileSync(path.join(artifacts, 'failed-screen.png'),
                       Buffer.from((await page.evaluate(() => document.getElementById('screen').toDataURL())).split(',')[1], 'base64'));
    } catch (e) { /* the page is gone */ }
  }
  if (browser) await browser.close();
  server.kill();
  fs.rmSync(work, {recursive: true, force: true});
  if (failed) {
    console.log('FAIL: ' + (failed.stack || failed));
    process.exit(1);
  }
  console.log('web: the page passed every step');
  process.exit(0);
});
