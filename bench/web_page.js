// SPDX-License-Identifier: MIT
// The page's cost in processor time: the page served by web/serve.py in
// headless Chromium, the time of every process of the browser summed over
// 10 s, first with the page visible and idle on SHOW9's scene, then with it
// hidden behind another tab. Exit code 1 when the hidden page takes 5 % of
// a core or more.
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
const SPAN = 10000, GOAL = 0.05;
const sleep = ms => new Promise(r => setTimeout(r, ms));
const TICK = 100;                 // clock ticks a second in /proc/PID/stat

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
  let ticks = 0;
  const st = fs.readFileSync('/proc/' + pid + '/stat', 'utf8').slice(0);
  const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
  ticks += Number(f[11]) + Number(f[12]) + Number(f[13]) + Number(f[14]);
  const walk = p => { for (const k of kids.get(p) || []) { ticks += k.ticks; walk(k.pid); } };
  walk(pid);
  return ticks / TICK;
}

async function measure(pid) {
  const c0 = cpuOf(pid), t0 = Date.now();
  await sleep(SPAN);
  return (cpuOf(pid) - c0) / ((Date.now() - t0) / 1000);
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
  try {
    const page = (await browser.pages())[0] || await browser.newPage();
    await page.goto(origin + '/');
    await page.waitForFunction(() => ['ready', 'failed'].includes(document.body.dataset.state), {timeout: 60000});
    if (await page.evaluate(() => document.body.dataset.state) !== 'ready') throw new Error('the page did not start');
    const pid = browser.process().pid;
    await sleep(2000);
    const visible = await measure(pid);
    const other = await browser.newPage();
    await other.goto('about:blank');
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', {polling: 100, timeout: 10000});
    await sleep(1000);
    const hidden = await measure(pid);
    const pct = x => (100 * x).toFixed(1) + ' %';
    console.log('web page, visible and idle on SHOW9\'s scene: ' + pct(visible) + ' of a core (10 s, for information)');
    console.log('web page, hidden behind another tab: ' + pct(hidden) + ' of a core (10 s; goal below ' + pct(GOAL) + ')');
    if (hidden >= GOAL) { console.log('web page hidden: over the goal'); status = 1; }
  } catch (e) {
    console.log('web page bench: ' + (e.stack || e));
    status = 1;
  }
  await browser.close();
  server.kill();
  fs.rmSync(profile, {recursive: true, force: true});
  process.exit(status);
})();
