// SPDX-License-Identifier: MIT
// The page's figures, side by side in one run, each beside its goal: the
// page served by web/serve.py on loopback to headless Chromium with a fresh
// profile, the bytes a first visit takes on the wire and the time from
// navigation to SHOW9's scene; the processor time of every process of the
// browser over 10 s, visible and idle on that scene, then hidden behind
// another tab; and the time from a key to the screen it changes (the arrow
// keys moving PIXOR's cross-hair). Exit code 1 when a goal is missed.
//   node bench/web_page.js --web BUILD/web [--chromium /usr/bin/chromium]
'use strict';
const fs = require('fs'), os = require('os'), path = require('path');
const {spawn} = require('child_process');
const puppeteer = require('puppeteer-core');

const opt = (name, fallback) => {
  const i = process.argv.indexOf('--' + name);
  if (i >= 0 && i + 1 < process.argv.length) return process.argv[i + 1];
  if (fallback === undefined) throw new Error('--' + name + ' is missing');
  return fallback;
};
const webDir = path.resolve(opt('web')), chromium = opt('chromium', '/usr/bin/chromium');
const SPAN = 10000;                // ms of each processor-time measure
const GOALS = {bytes: 800000, picture: 1000, visible: 0.20, hidden: 0.05, key: 100};
const KEYS = 8;                    // arrow keys timed
const sleep = ms => new Promise(r => setTimeout(r, ms));
const TICK = 100;                  // clock ticks a second in /proc/PID/stat

function children() {
  const kids = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(d)) continue;
    try {
      const st = fs.readFileSync('/proc/' + d + '/stat', 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
      const parent = Number(f[1]);
      if (!kids.has(parent)) kids.set(parent, []);
      kids.get(parent).push({pid: Number(d), ticks: Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14])});
    } catch (e) { /* gone */ }
  }
  return kids;
}
// Processor seconds of PID and everything under it (children waited for included).
function cpuOf(pid) {
  const kids = children();
  const st = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
  const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
  let ticks = Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
  const walk = p => { for (const k of kids.get(p) || []) { ticks += k.ticks; walk(k.pid); } };
  walk(pid);
  return ticks / TICK;
}

// the measure spans SPAN: what it is about is a state of the page, not an event
async function measure(pid) {
  const c0 = cpuOf(pid), t0 = Date.now();
  await sleep(SPAN);
  return (cpuOf(pid) - c0) / ((Date.now() - t0) / 1000);
}

// In the page from its start: the time (from navigation) of the first frame
// of SHOW9's scene, told by its 16 colours (the DOS prompt and PIXOR's
// dialog have a few), and the times of keys pressed and of the frames that
// change the screen.
function watchPage() {
  window.bench = {scene: 0, keys: [], changes: []};
  let last = null;
  const colours = rgb => {
    const seen = new Set();
    for (let i = 0; i < rgb.length && seen.size < 16; i += 3) seen.add(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size;
  };
  document.addEventListener('keydown', () => window.bench.keys.push(performance.now()), true);
  const hook = setInterval(() => {
    const ci = window.pixorWeb && window.pixorWeb.ci;
    if (!ci) return;
    clearInterval(hook);
    ci.events().onFrame((rgb, rgba) => {
      const now = performance.now(), px = rgb || rgba;
      if (!px) return;
      if (!window.bench.scene && colours(px) >= 16) window.bench.scene = now;
      if (last && (last.length !== px.length || last.some((v, i) => v !== px[i]))) window.bench.changes.push(now);
      last = px.slice();
    });
  }, 1);
}

(async () => {
  const server = spawn('python3', [path.join(__dirname, '..', 'web', 'serve.py'), webDir, '--port', '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const origin = await new Promise((resolve, reject) => {
    server.stdout.on('data', d => { const m = /serving (http:\/\/[^/]+)\//.exec(String(d)); if (m) resolve(m[1]); });
    server.on('exit', c => reject(new Error('serve.py ended with ' + c)));
  });
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-bench-'));
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile,
                                          defaultViewport: {width: 1366, height: 768}});
  let status = 0;
  const line = (what, value, goal, met) => {
    console.log(what.padEnd(44) + value.padStart(12) + '   goal ' + goal + (met ? '' : '   MISSED'));
    if (!met) status = 1;
  };
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    const net = await page.createCDPSession();
    await net.send('Network.enable');
    let bytes = 0;
    net.on('Network.loadingFinished', e => { bytes += e.encodedDataLength; });
    await page.evaluateOnNewDocument(watchPage);
    await page.goto(origin + '/');
    await page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.state), {timeout: 60000});
    if (await page.evaluate(() => document.body.dataset.state) !== 'ready') throw new Error('the page did not start');
    await net.detach();
    await page.waitForFunction(() => window.bench.scene > 0, {timeout: 60000});
    const picture = await page.evaluate(() => window.bench.scene);
    const pid = browser.process().pid;
    const visible = await measure(pid);

    // the cross-hair, then arrows one at a time, each once the last one has shown
    await page.focus('#screen');
    const changes = () => page.evaluate(() => window.bench.changes.length);
    const waitChange = n => page.waitForFunction(k => window.bench.changes.length > k, {timeout: 30000, polling: 'raf'}, n);
    let n = await changes();
    await page.keyboard.down('ShiftLeft');
    await page.keyboard.down('ShiftRight');
    await page.keyboard.press('KeyT');
    await page.keyboard.up('ShiftRight');
    await page.keyboard.up('ShiftLeft');
    await waitChange(n);
    const lags = [];
    for (let i = 0; i < KEYS; ++i) {
      n = await changes();
      const k = await page.evaluate(() => window.bench.keys.length);
      await page.keyboard.press(i % 2 ? 'ArrowLeft' : 'ArrowRight');
      await waitChange(n);
      lags.push(await page.evaluate((k, n) => window.bench.changes[n] - window.bench.keys[k], k, n));
    }
    n = await changes();
    await page.keyboard.press('Escape');
    await waitChange(n);
    lags.sort((a, b) => a - b);
    const worst = lags[lags.length - 1];

    const other = await browser.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    await page.waitForFunction(() => document.body.dataset.paused === 'hidden', {polling: 100, timeout: 30000});
    const hidden = await measure(pid);

    const pct = x => (100 * x).toFixed(1) + ' %';
    line('first visit, bytes on the wire', String(bytes), 'at most ' + GOALS.bytes, bytes <= GOALS.bytes);
    line('navigation to SHOW9\'s scene, loopback', picture.toFixed(0) + ' ms', 'at most ' + GOALS.picture + ' ms',
         picture > 0 && picture <= GOALS.picture);
    line('visible and idle on the scene (10 s)', pct(visible), 'at most ' + pct(GOALS.visible), visible <= GOALS.visible);
    line('key to screen, worst of ' + KEYS + ' arrows (median ' + lags[KEYS >> 1].toFixed(0) + ' ms)',
         worst.toFixed(0) + ' ms', 'at most ' + GOALS.key + ' ms', worst <= GOALS.key);
    line('hidden behind another tab (10 s)', pct(hidden), 'below ' + pct(GOALS.hidden), hidden < GOALS.hidden);
  } catch (e) {
    console.log('web page bench: ' + (e.stack || e));
    status = 1;
  }
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
  process.exit(status);
})();
