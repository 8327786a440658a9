// SPDX-License-Identifier: MIT
// The page: a Tandy 1000 (DOSBox, machine=tandy; DOSBox-X with ?dosbox-x) with
// PIXOR, ORDEX and SHOW9 on drive C:, PIXOR resident over SHOW9's test scene at start, the
// keyboard by physical key, buttons for the keys a small keyboard lacks, the
// clips of the lists on C: and drive C: kept in the browser between visits.
(function () {
  'use strict';

  const CLIPNAME = 'CLIP';          // PIXOR's answers: C:\CLIPS\CLIP.LST
  const CLIPFOLDER = 'CLIPS';
  const LIST = CLIPFOLDER + '/' + CLIPNAME + '.LST';
  const DB = 'pixor-ordex', STORE = 'drive', DRIVEKEY = 'C';
  const FOLDERMARK = '.FOLDER';      // stands for an empty folder at start
  // the emulator: the package's DOSBox build (0.4 MB on the wire), or with
  // ?dosbox-x its DOSBox-X (2 MB), the other emulator of the programs' tests
  const BUILD = new URLSearchParams(location.search).has('dosbox-x') ? 'dosbox-x' : 'dosbox';

  const $ = id => document.getElementById(id);
  const sleep = ms => new Promise(r => setTimeout(r, ms));
  const KEYGAP = 20;                 // ms between two key events
  const ANSWERGAP = 3;               // ms between those of PIXOR's installation answers

  // KeyboardEvent.code to the emulator's key codes.
  const KEYS = {
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
    PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
    Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93, Backquote: 96,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333,
    NumpadAdd: 334, NumpadEnter: 335, NumpadEqual: 336,
    ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
    ShiftRight: 344, ControlRight: 345, AltRight: 346,
  };
  for (let i = 0; i < 26; ++i) KEYS['Key' + String.fromCharCode(65 + i)] = 65 + i;
  for (let i = 0; i < 10; ++i) {
    KEYS['Digit' + i] = 48 + i;
    KEYS['Numpad' + i] = 320 + i;
  }
  for (let i = 1; i <= 12; ++i) KEYS['F' + i] = 289 + i;
  const K = KEYS;

  // Characters typed for the visitor (answers, commands, the text field):
  // key and Shift on a US keyboard, or null for a character it lacks.
  const PLAIN = {' ': 'Space', '\r': 'Enter', '\n': 'Enter', '\\': 'Backslash', '/': 'Slash', '.': 'Period',
                 ';': 'Semicolon', '-': 'Minus', ',': 'Comma', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight',
                 '\'': 'Quote', '`': 'Backquote'};
  const SHIFTED = {'!': 'Digit1', '@': 'Digit2', '#': 'Digit3', '$': 'Digit4', '%': 'Digit5', '^': 'Digit6',
                   '&': 'Digit7', '*': 'Digit8', '(': 'Digit9', ')': 'Digit0', '_': 'Minus', '+': 'Equal',
                   '{': 'BracketLeft', '}': 'BracketRight', '|': 'Backslash', ':': 'Semicolon', '"': 'Quote',
                   '<': 'Comma', '>': 'Period', '?': 'Slash', '~': 'Backquote'};
  function keyOfChar(ch) {
    if (ch >= 'a' && ch <= 'z') return [K['Key' + ch.toUpperCase()], false];
    if (ch >= 'A' && ch <= 'Z') return [K['Key' + ch], true];
    if (ch >= '0' && ch <= '9') return [K['Digit' + ch], false];
    if (PLAIN[ch]) return [K[PLAIN[ch]], false];
    if (SHIFTED[ch]) return [K[SHIFTED[ch]], true];
    return null;
  }

  // The status line beside the screen. A text about a program (FOR) goes
  // when that program is no longer running.
  let sayingFor = null;
  function say(text, forProgram) {
    $('status').textContent = text;
    sayingFor = forProgram || null;
  }

  let ci = null;
  let held = new Set();
  let manifest = null;

  // Key events go to the emulator one after another, a little apart, and
  // the keys of one chord or text are never mixed with others.
  let keyQueue = Promise.resolve();
  function queued(fn) {
    keyQueue = keyQueue.then(fn).catch(() => {});
    return keyQueue;
  }

  // the key events given to the machine: how many, and the last of them
  let keyCount = 0;
  const keyLog = [];
  async function send(code, down, gap = KEYGAP) {
    if (ci) {
      // a key after the word that no cross-hair came: what changes now is the program's
      if (down && late && ![K.ShiftLeft, K.ShiftRight, K.ControlLeft, K.ControlRight].includes(code)) late = null;
      ci.sendKeyEvent(code, down);
      ++keyCount;
      keyLog.push([code, down]);
      if (keyLog.length > 100) keyLog.shift();
    }
    await sleep(gap);
  }

  // Keys pressed together and let go in the reverse order.
  function chord(codes, gap = KEYGAP, hold = 30) {
    return queued(async () => {
      for (const c of codes) await send(c, true, gap);
      await sleep(hold);
      for (const c of codes.slice().reverse()) await send(c, false, gap);
    });
  }

  async function typeText(text, gap = KEYGAP, hold = 30) {
    for (const ch of text) {
      const key = keyOfChar(ch);
      if (!key) continue;
      await chord(key[1] ? [K.ShiftLeft, key[0]] : [key[0]], gap, hold);
    }
  }

  // The text field for a touch screen: what is typed in it goes to the
  // machine as keys, and the field stays empty.
  function typeField() {
    const field = $('typein');
    field.addEventListener('input', () => {
      const text = field.value;
      field.value = '';
      if (!ready()) return;
      for (const ch of text) if (ch === 'd' || ch === 'D' || ch === 'r' || ch === 'R') watchKey('Key' + ch.toUpperCase(), new Set());
      gate.then(() => typeText(text));
    });
    field.addEventListener('keydown', e => {
      const keys = {Enter: K.Enter, Backspace: K.Backspace, Escape: K.Escape, Tab: null};
      if (!(e.key in keys) || keys[e.key] === null || !ready()) return;
      if (e.key === 'Backspace' && field.value) return;
      e.preventDefault();
      watchKey(e.key === 'Escape' ? 'Escape' : e.key, new Set());
      gate.then(() => chord([keys[e.key]]));
    });
  }

  // ---- drive C: in the browser (IndexedDB) ----------------------------------

  // The emulator's files one call at a time: it refuses a second read of a
  // file while the first is under way.
  // Every call ends: one the emulator never answers (a read that fails can
  // stay unsettled) is given up after FSWAIT, and the queue goes on.
  const FSWAIT = 15000;
  let fsQueue = Promise.resolve();
  function fsDo(fn) {
    const p = fsQueue.then(() => new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the emulator did not answer a call on its files')), FSWAIT);
      Promise.resolve().then(fn).then(v => { clearTimeout(timer); resolve(v); },
                                      e => { clearTimeout(timer); reject(e); });
    }));
    fsQueue = p.catch(() => {});
    return p;
  }
  const fsTree = () => fsDo(() => ci.fsTree());

  // A file that is gone when the emulator comes to read it (a DOS batch's
  // temporary file, deleted meanwhile) gets no answer, and the emulator then
  // refuses every later read of that name: the tree tells that it is gone,
  // and the read is forgotten so that the name can be read again.
  const READLOOK = 250;              // ms before the tree is asked whether the file is there
  function readFile(path) {
    return fsDo(async () => {
      const read = ci.fsReadFile(path);
      for (;;) {
        const got = await Promise.race([read.then(bytes => ({bytes})), sleep(READLOOK).then(() => null)]);
        if (got) return got.bytes;
        if (!hasPath(await ci.fsTree(), path)) {
          forgetRead(path);
          throw Object.assign(new Error('C:\\' + path.replace(/\//g, '\\') + ' is gone'), {gone: path});
        }
      }
    }).catch(e => {
      if (!e.gone) forgetRead(path);   // given up after FSWAIT
      throw e;
    });
  }
  function hasPath(tree, path) {
    let node = tree;
    for (const part of path.split('/')) {
      node = (node.nodes || []).find(n => n.name.toUpperCase() === part.toUpperCase());
      if (!node) return false;
    }
    return !node.nodes;
  }
  function forgetRead(path) {
    for (const k of ['fsGetFilePromise', 'fsGetFileResolve', 'fsGetFileParts'])
      if (ci && ci[k] && typeof ci[k] === 'object') delete ci[k][path];
  }

  function openDb() {
    return new Promise((resolve, reject) => {
      const rq = indexedDB.open(DB, 1);
      rq.onupgradeneeded = () => rq.result.createObjectStore(STORE);
      rq.onsuccess = () => resolve(rq.result);
      rq.onerror = () => reject(rq.error);
    });
  }

  async function dbDo(mode, fn) {
    const db = await openDb();
    try {
      return await new Promise((resolve, reject) => {
        const tx = db.transaction(STORE, mode);
        const rq = fn(tx.objectStore(STORE));
        tx.oncomplete = () => resolve(rq.result);
        tx.onerror = () => reject(tx.error);
      });
    } finally {
      db.close();
    }
  }

  const loadDrive = () => dbDo('readonly', s => s.get(DRIVEKEY));
  const storeDrive = drive => dbDo('readwrite', s => s.put(drive, DRIVEKEY));
  const forgetDrive = () => dbDo('readwrite', s => s.delete(DRIVEKEY));

  // Every file and folder of C: as the emulator has it now.
  function walk(node, prefix, files, folders) {
    for (const n of node.nodes || []) {
      const path = prefix + n.name;
      if (path === '.jsdos') continue;
      if (n.nodes) {
        folders.push(path);
        walk(n, path + '/', files, folders);
      } else {
        files.push({path, size: n.size});
      }
    }
  }

  async function driveTree() {
    const files = [], folders = [];
    walk(await fsTree(), '', files, folders);
    return {files, folders};
  }

  // ---- one tab keeps the drive ---------------------------------------------------

  // Only the tab that holds the lock writes drive C: to the browser. Another
  // tab asks it to let go: it keeps its drive a last time, stops and says so,
  // and the lock passes on. A tab that does not answer loses the lock anyway.
  const LOCK = 'pixor-ordex-drive';
  const locks = navigator.locks;
  const channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LOCK) : null;
  const TAKEWAIT = 8000;           // ms the other tab has to let go
  let owner = !locks;              // without Web Locks each tab keeps its own
  let letGo = null;

  function holdDrive(options) {
    return new Promise(resolve => {
      locks.request(LOCK, options, lock => {
        if (!lock) { resolve(false); return undefined; }
        owner = true;
        if (channel) channel.postMessage('mine');   // a stopped tab learns who keeps the drive
        resolve(true);
        return new Promise(r => { letGo = r; });
      }).catch(() => {
        if (owner) stopped();         // taken without a word
        resolve(false);
      });
    });
  }

  // This tab's place in the lock's queue, one at a time: the drive comes
  // when the other tab lets go or is closed.
  let queuedFor = null;
  function queueForDrive() {
    if (!queuedFor) {
      const abort = new AbortController();
      queuedFor = {abort, got: holdDrive({signal: abort.signal}).then(got => { queuedFor = null; return got; })};
    }
    return queuedFor;
  }

  async function takeDrive() {
    if (channel) channel.postMessage('take');
    const q = queueForDrive();
    const timer = setTimeout(() => q.abort.abort(), TAKEWAIT);
    let got = await q.got;
    clearTimeout(timer);
    if (!got) got = await holdDrive({steal: true});
    return got;
  }

  if (channel) channel.onmessage = async e => {
    if (e.data === 'mine' && document.body.dataset.state === 'stopped') {
      elsewhere(NOWELSEWHERE);
      whenFree();
    }
    if (e.data !== 'take' || !owner) return;
    stopWatching = true;
    try {
      if (ci && document.body.dataset.state === 'ready') {
        await refresh(true);             // the last changes
        await saving;
      }
    } finally {
      stopped();
    }
  };

  // This tab has let go of the drive: nothing is written from here on.
  function stopped() {
    owner = false;
    stopWatching = true;
    if (ci && !paused) ci.pause();
    paused = true;
    if (letGo) { letGo(); letGo = null; }
    document.body.dataset.state = 'stopped';
    elsewhere(NOWELSEWHERE);
    whenFree();
  }
  const NOWELSEWHERE = 'The page is open in another tab now, which keeps drive C:. This tab has stopped and keeps nothing.';

  // A stopped tab: the lock free again means the tab with the drive has
  // closed (the lock is let go at once; a tab that takes it says 'mine').
  function whenFree() {
    if (!locks) return;
    locks.request(LOCK, () => {
      if (document.body.dataset.state === 'stopped')
        elsewhere('The tab that kept drive C: has closed. "Use it here" starts this tab again from the drive it kept.');
    }).catch(() => {});
  }

  function elsewhere(text) {
    $('elsewhere-text').textContent = text;
    $('elsewhere').hidden = false;
  }

  // SAVEDRIVE's promise is true once TREE is in the browser: a file gone
  // meanwhile is left out, as the drive now has it.
  let saving = Promise.resolve(true);
  let saves = 0;
  let forgetting = false;            // Start afresh: nothing is kept any more
  function saveDrive(tree) {
    if (!owner) return saving;
    const done = saving.then(async () => {
      if (!owner || forgetting) return false;
      const drive = {saved: Date.now(), folders: tree.folders, files: {}};
      for (const f of tree.files) {
        try {
          drive.files[f.path] = await readFile(f.path);
        } catch (e) {
          if (!e.gone) throw e;
        }
      }
      if (forgetting) return false;
      await storeDrive(drive);
      ++saves;
      $('saved').textContent = 'Drive C: kept in this browser (' + new Date(drive.saved).toLocaleTimeString() + ').';
      $('saved').dataset.saves = String(saves);
      return true;
    }).catch(e => {
      $('saved').textContent = 'Drive C: could not be kept in this browser (' + e.message + '); the page tries again.';
      return false;
    });
    saving = done;
    return done;
  }

  // ---- the emulator -----------------------------------------------------------

  // fixed cycles near the machine's own speed: the emulator works no harder
  // than that while the screen stands still (cycles=max took a whole core)
  const CYCLES = 3000;
  function dosboxConf() {
    return [
      '[sdl]', 'autolock=false', 'output=surface', 'usescancodes=true',
      '[dosbox]', 'machine=tandy', 'fastbioslogo=true', 'memsize=1',
      '[cpu]', 'cycles=fixed ' + CYCLES,
      '[mixer]', 'nosound=false',
      '[autoexec]', 'mount c .', 'c:', 'PIXOR /T', 'SHOW9', '',
    ].join('\n');
  }

  // The emulator's worker sleeps by asking this side to wake it, and asks
  // again at once until its time has come: a whole core spent on the round
  // trips while the machine waits. The answer goes after WAKEGAP instead; a
  // machine behind its time catches up in its next slice.
  const WAKEGAP = 2;                 // ms
  let paced = false;
  function pacedWakeUps() {
    if (paced) return;
    paced = true;
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
      if (message && message.name === 'wc-sync-sleep') {
        setTimeout(() => post.call(this, message, ...rest), WAKEGAP);
        return;
      }
      post.call(this, message, ...rest);
    };
  }

  async function fetchBytes(url) {
    const r = await fetch(url);
    if (!r.ok) throw new Error(url + ': ' + r.status);
    return new Uint8Array(await r.arrayBuffer());
  }

  // The files of C: at start: kept from an earlier visit, or the page's own.
  async function startingDrive() {
    let kept = null;
    try { kept = await loadDrive(); } catch (e) { kept = null; }
    if (kept && kept.files) return {kept: true, files: kept.files, folders: kept.folders || []};
    const files = {};
    await Promise.all(manifest.files.map(async p => { files[p] = await fetchBytes('drive/' + p); }));
    return {kept: false, files, folders: manifest.folders};
  }

  // PIXOR's installation dialog, answered as a visitor would: clip name,
  // folder and, when the list is there from an earlier visit, append from the
  // first free clip number.
  function pixorAnswers(files) {
    let text = CLIPNAME.toLowerCase() + '\rc:\\' + CLIPFOLDER.toLowerCase() + '\r';
    if (files[LIST]) {
      let last = 0;
      const re = new RegExp('^' + CLIPFOLDER + '/' + CLIPNAME + '([0-9]+)\\.GRA$', 'i');
      for (const p of Object.keys(files)) {
        const m = re.exec(p);
        if (m) last = Math.max(last, parseInt(m[1], 10));
      }
      text += 'a' + (last + 1) + '\r';
    }
    return text;
  }

  // the running program's name; DOSBox names its own shell DOSBOX, DOSBox-X COMMAND
  async function runningProgram() {
    const name = await ci.getRunningProgram();
    return name === 'DOSBOX' ? 'COMMAND' : name;
  }

  const STARTWAIT = 60000;           // ms for a step of the start, on a slow machine too
  async function waitForProgram(name, ms) {
    const until = performance.now() + ms;
    while (performance.now() < until) {
      if ((await runningProgram()) === name) return true;
      await sleep(25);
    }
    return false;
  }

  // ---- pause: by hand, and while the tab is hidden ------------------------------

  let pausedByHand = false, paused = false;
  function pauseNow() {
    const want = !!ci && owner && (pausedByHand || document.hidden);
    if (!ci || !owner || want === paused) return;
    paused = want;
    if (want) ci.pause(); else ci.resume();
    document.body.dataset.paused = want ? (pausedByHand ? 'button' : 'hidden') : '';
    sound();
  }
  function pauseByHand(on) {
    pausedByHand = on;
    $('pause').textContent = on ? 'Resume' : 'Pause';
    $('pause').setAttribute('aria-pressed', String(on));
    pauseNow();
    if (!on) $('screen').focus();
  }
  // what has changed since the last round goes to the browser as the tab
  // is hidden or left (a reload, a close)
  const KEEPWAIT = 5000;             // ms a hidden tab's machine runs on for that
  function keepNow() {
    if (!owner || !ci || !ready() || stopWatching) return Promise.resolve();
    return Promise.race([refresh(false).catch(() => {}), sleep(KEEPWAIT)]);
  }
  // the machine pauses once that is done: a paused machine does not answer
  // the page's calls
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) keepNow().then(pauseNow); else pauseNow();
  });
  addEventListener('pagehide', keepNow);

  let lastImage = null;              // the screen as last drawn
  // The screen in whole pixels up to 640 x 400, as DOSBox-X sends it:
  // DOSBox's 320 x 200 of Mode 9 and 640 x 200 of text are doubled, so the
  // page looks the same on either emulator.
  const across = w => Math.max(1, Math.floor(640 / w)), down = h => Math.max(1, Math.floor(400 / h));
  function showFrames() {
    const canvas = $('screen');
    const ctx = canvas.getContext('2d');
    let image = null, painted = 0;
    ci.events().onFrameSize((w, h) => {
      canvas.width = w * across(w);
      canvas.height = h * down(h);
      image = null;
    });
    ci.events().onFrame((rgb, rgba) => {
      if (document.body.dataset.state === 'starting') {
        document.body.dataset.state = 'installing';
        say('PIXOR is being installed (clip name ' + CLIPNAME + ', folder C:\\' + CLIPFOLDER +
            '): what you type now reaches the machine once SHOW9\'s picture is up.' +
            (waiting.length ? ' Then these go on C:\\: ' + waiting.map(f => f.name).join(', ') + '.' : ''));
      }
      const src = rgba || rgb;
      if (!src) return;
      const w = ci.width(), h = ci.height(), sx = across(w), sy = down(h), W = w * sx;
      if (canvas.width !== W || canvas.height !== h * sy) { canvas.width = W; canvas.height = h * sy; image = null; }
      // the emulator sends its frames whether the screen changed or not: a
      // frame as drawn already costs no painting
      let changed = !image;
      if (!image) image = lastImage = ctx.createImageData(W, h * sy);
      const d = image.data, step = rgba ? 4 : 3;
      for (let y = 0, i = 0; y < h; ++y) {
        for (let x = 0; x < w; ++x, i += step) {
          const j = (y * sy * W + x * sx) * 4;
          if (!changed && d[j] === src[i] && d[j + 1] === src[i + 1] && d[j + 2] === src[i + 2]) continue;
          changed = true;
          for (let dy = 0; dy < sy; ++dy) {
            for (let dx = 0, k = j + dy * W * 4; dx < sx; ++dx, k += 4) {
              d[k] = src[i]; d[k + 1] = src[i + 1]; d[k + 2] = src[i + 2]; d[k + 3] = 255;
            }
          }
        }
      }
      if (!changed) return;
      ctx.putImageData(image, 0, 0);
      canvas.dataset.frames = String(++painted);    // what the page's test waits on
      if (clipping === 'aim' || clipping === 'saving') darkCheck(d);
      if (late || escSent) lateCheck();
    });
  }

  async function start() {
    if (sessionStorage.getItem('take')) {
      sessionStorage.removeItem('take');
      await takeDrive();
    } else if (locks && !(await holdDrive({ifAvailable: true}))) {
      document.body.dataset.state = 'elsewhere';
      elsewhere('The page is open in another tab, which keeps drive C: in this browser.');
      // that tab closed: this one starts (unless "Use it here" has begun it)
      queueForDrive().got.then(got => {
        if (!got || document.body.dataset.state !== 'elsewhere') return;
        $('elsewhere').hidden = true;
        return boot();
      }).catch(e => failed('The emulator did not start (' + e + ').'));
      return;
    }
    await boot();
  }

  async function takeOver() {
    $('elsewhere').hidden = true;
    if (document.body.dataset.state === 'stopped') {
      // this tab's machine is behind the other's: start again from the kept drive
      sessionStorage.setItem('take', '1');
      location.reload();
      return;
    }
    document.body.dataset.state = 'loading';
    await takeDrive();
    await boot();
  }

  // The emulator fetches its files with XMLHttpRequest: their progress,
  // the wasm's above all, moves the bar.
  function watchLoading() {
    const bar = $('progress');
    const open = XMLHttpRequest.prototype.open;
    const done = new Map();
    XMLHttpRequest.prototype.open = function (method, url) {
      const name = String(url);
      if (/\/emulators\/[^/]+$/.test(new URL(name, location.href).pathname)) {
        done.set(name, 0);
        // the files come compressed: their sizes as they are, from drive.json
        const size = (manifest.emulator.sizes || {})[name.slice(name.lastIndexOf('/') + 1)];
        this.addEventListener('progress', e => {
          const total = e.lengthComputable ? e.total : size;
          if (total > 0) done.set(name, Math.min(1, e.loaded / total));
          bar.value = Math.max(bar.value, Math.min(...done.values()));
        });
        this.addEventListener('load', () => { done.set(name, 1); bar.value = Math.max(bar.value, Math.min(...done.values())); });
      }
      return open.apply(this, arguments);
    };
    return () => { XMLHttpRequest.prototype.open = open; bar.value = 1; };
  }

  async function boot() {
    document.body.dataset.state = 'starting';
    manifest = await (await fetch('drive.json')).json();
    const loaded = watchLoading();
    footer();
    const drive = await startingDrive();
    const init = [{dosboxConf: dosboxConf(), jsdosConf: {version: '8'}}];
    for (const [path, bytes] of Object.entries(drive.files))
      init.push({path, contents: new Uint8Array(bytes)});
    const marks = [];
    for (const f of drive.folders) {
      if (!Object.keys(drive.files).some(p => p.startsWith(f + '/'))) {
        marks.push(f + '/' + FOLDERMARK);
        init.push({path: f + '/' + FOLDERMARK, contents: new Uint8Array(0)});
      }
    }
    emulators.pathPrefix = new URL('emulators/', location.href).href;
    pacedWakeUps();
    // the sound plays through an audio worklet, whose context the page
    // keeps to stop it while the sound is off or the machine paused
    const Audio = window.AudioContext;
    if (Audio) {
      window.AudioContext = function (...args) {
        const c = new Audio(...args);
        audio.push(c);
        c.addEventListener('statechange', () => sound());
        return c;
      };
    }
    try {
      const options = {audioWorklet: !!Audio};
      ci = await (BUILD === 'dosbox-x' ? emulators.dosboxXWorker(init, options) : emulators.dosboxWorker(init, options));
    } finally {
      if (Audio) window.AudioContext = Audio;
    }
    loaded();
    sound();
    showFrames();
    for (const m of marks) await fsDo(() => ci.fsDeleteFile(m));
    if (!(await waitForProgram('PIXOR', STARTWAIT))) return failed('PIXOR did not start.');
    // the page's own answers as fast as the machine's keyboard takes them
    await typeText(pixorAnswers(drive.files), ANSWERGAP, ANSWERGAP);
    if (!(await waitForProgram('SHOW9', STARTWAIT))) return failed('PIXOR\'s installation did not finish.');
    program = 'SHOW9';
    // ready means ready: the Clips panel and its list drawn once
    try { await refresh(true); } catch (e) { say('Drive C: could not be read (' + e.message + ').'); }
    document.body.dataset.state = 'ready';
    openGate();
    $('screen').focus();
    focusHint();
    say(drive.kept ? 'Drive C: as you left it.' : '');
    pauseNow();
    watch();
    if (waiting.length) {
      const files = waiting;
      waiting = [];
      await addFiles(files);
    }
  }

  function failed(why) {
    document.body.dataset.state = 'failed';
    say(why + ' Start afresh to try again.');
  }

  // ---- the screen: as a PNG, full screen, its scaling -----------------------------

  // The speaker: PIXOR's beeps are how it says a capture failed.
  const audio = [];
  // the emulator resumes its sound at the first click or key: the switch has the last word
  for (const kind of ['pointerdown', 'keydown']) document.addEventListener(kind, () => setTimeout(sound, 0), true);
  function sound() {
    if (!ci) return;
    const on = $('sound').checked && !paused;
    if (on) ci.unmute(); else ci.mute();
    for (const c of audio) {
      if (on && c.state === 'suspended') c.resume().catch(() => {});
      if (!on && c.state === 'running') c.suspend().catch(() => {});
    }
  }

  // The whole screen, 640 x 400 (DOSBox's 320 x 200 of Mode 9 in whole
  // pixels of 2 x 2, as DOSBox-X has it), downloaded as a PNG.
  async function screenPng() {
    if (!ci) return;
    const shot = await ci.screenshot();
    const frame = document.createElement('canvas');
    frame.width = shot.width;
    frame.height = shot.height;
    frame.getContext('2d').putImageData(shot, 0, 0);
    const canvas = document.createElement('canvas');
    canvas.width = shot.width * Math.max(1, Math.floor(640 / shot.width));
    canvas.height = shot.height * Math.max(1, Math.floor(400 / shot.height));
    const ctx = canvas.getContext('2d');
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(frame, 0, 0, canvas.width, canvas.height);
    const blob = await new Promise(r => canvas.toBlob(r, 'image/png'));
    const a = $('shotlink');
    if (a.href) URL.revokeObjectURL(a.href);
    a.href = URL.createObjectURL(blob);
    a.click();
    $('screen').focus();
  }

  // The 4:3 picture fills the frame; whole pixels show 640 x 400 at the
  // largest whole multiple that fits, so every pixel is the same size.
  function scaling() {
    const whole = $('scaling').value === 'whole';
    document.body.classList.toggle('whole', whole);
    const frame = $('frame'), screen = $('screen');
    frame.style.width = screen.style.width = screen.style.height = '';
    if (!whole) return;
    const full = !!document.fullscreenElement;
    const k = Math.max(1, Math.floor(full ? Math.min(innerWidth / 640, innerHeight / 400) : frame.parentElement.clientWidth / 640));
    if (full) {
      screen.style.width = k * 640 + 'px';
      screen.style.height = k * 400 + 'px';
    } else {
      frame.style.width = k * 640 + 'px';
    }
  }

  // ---- keyboard and buttons ---------------------------------------------------

  // The visitor's keys wait while the page answers PIXOR's installation.
  let openGate = null;
  const gate = new Promise(r => { openGate = r; });
  const visitorKey = (code, down) => gate.then(() => queued(() => send(code, down)));

  function keyboard() {
    const screen = $('screen');
    screen.addEventListener('keydown', e => {
      const code = KEYS[e.code];
      if (code === undefined || e.code === 'Tab') return;    // Tab leaves the screen
      e.preventDefault();
      if (held.has(code)) return;      // the emulator repeats a held key itself
      // with PIXOR gone the hot key's T is kept from the machine, as the
      // page says nothing happens (SHOW9 would end on it)
      const hot = e.code === 'KeyT' && held.has(K.ShiftLeft) && held.has(K.ShiftRight);
      if (hot && ready() && resident === 'no') { hotKey(); return; }
      held.add(code);
      if (ready()) watchKey(e.code, held);
      visitorKey(code, true);
    });
    screen.addEventListener('keyup', e => {
      const code = KEYS[e.code];
      if (code === undefined) return;
      e.preventDefault();
      if (!held.delete(code)) return;
      visitorKey(code, false);
    });
    screen.addEventListener('blur', () => {
      const up = Array.from(held);
      held = new Set();
      gate.then(() => queued(async () => { for (const code of up) await send(code, false); }));
      focusHint();
    });
    screen.addEventListener('focus', focusHint);
    screen.addEventListener('pointerdown', () => screen.focus());
    // a key typed elsewhere on the page (after a click on the help, a link,
    // the list choice) goes to the screen, and the screen takes the focus
    document.addEventListener('keydown', e => {
      if (e.target === screen || e.code === 'Tab' || KEYS[e.code] === undefined) return;
      const t = e.target;
      if (t.closest && t.closest('input, textarea, select, [contenteditable]')) return;
      if ((e.code === 'Enter' || e.code === 'Space') && t.closest && t.closest('a, button, summary, label')) return;
      if (!ready()) return;
      screen.focus();
      screen.dispatchEvent(new KeyboardEvent('keydown', {code: e.code, key: e.key, shiftKey: e.shiftKey, ctrlKey: e.ctrlKey, bubbles: false}));
      e.preventDefault();
    });
  }

  function focusHint() {
    document.body.classList.toggle('unfocused', document.activeElement !== $('screen'));
  }

  // ---- what PIXOR does, as far as the page sees it ---------------------------

  // The keys of the cross-hair the page follows: the hot key puts it on
  // (over a program that shows a picture), Enter fixes corner 1 and then 2,
  // D saves the last rectangle again, Esc leaves, R removes PIXOR.
  let clipping = null;               // null, 'aim', 'second' or 'saving'
  let resident = 'yes';              // 'yes', 'no' or 'maybe' (installed again)
  let program = '';                  // the running program, as last asked
  let pictureBefore = null;          // the screen when the hot key came
  let clipsBefore = null;            // the clip files then
  let freshClip = '';                // the last clip saved, outlined in the panel
  let clipTimer = 0;
  let escSent = false;               // Esc pressed since the hot key
  let darkSeen = false;              // PIXOR's failure sign since the hot key or the save
  let hotKeys = 0;                   // hot keys so far: a timer of an earlier one does nothing
  let announce = null;               // {path, name} of a new clip not yet told as saved

  const AIMING = 'PIXOR\'s cross-hair is on: the arrows move it (F11/F12 up/down by five, Shift+F11/Shift+F12 ' +
                 'left/right by five; of the Ctrl+arrows Ctrl+Left/Ctrl+Right go to the left/right edge, ' +
                 'Ctrl+keypad +/* to the top/bottom edge); Enter fixes corner 1 of 2; D clips the last rectangle ' +
                 'again (the whole screen at first); Esc leaves; R removes PIXOR.';
  const SECOND = 'Corner 1 of 2 is fixed: move to the opposite corner (right of and below it: the cross-hair ' +
                 'stops at corner 1\'s row and column) and press Enter for corner 2 of 2 (Esc leaves).';

  function residentLine() {
    const line = $('hotkey');
    if (resident === 'no') {
      line.textContent = 'PIXOR is not resident now (R removed it): the PIXOR button at the DOS prompt installs it again.';
    } else if (resident === 'maybe') {
      line.textContent = 'PIXOR has been started again: if its installation finished, Left Shift + Right Shift + T (or Clip) cuts a piece of a picture.';
    }
  }

  function watchKey(code, down) {
    const shifts = down.has(K.ShiftLeft) && down.has(K.ShiftRight);
    if (code === 'KeyT' && shifts) { hotKey(); return; }
    if (!clipping || down.has(K.ControlLeft) || down.has(K.ControlRight)) {
      if (code === 'KeyR' && !clipping && program === 'PIXOR' && resident === 'yes') removed();
      return;
    }
    if (code === 'KeyR') { removed(); return; }
    if (clipping === 'aim' && code === 'KeyD') return clipSaving('D: the last rectangle again, being saved\u2026');
    if (code === 'Enter' || code === 'NumpadEnter') {
      if (clipping === 'aim') { clipping = 'second'; say(SECOND); return; }
      if (clipping === 'second') return clipSaving('Corner 2 of 2 is fixed: the clip is being saved\u2026');
    }
    if (code === 'Escape' && clipping !== 'saving') escaped();
  }

  async function hotKey() {
    if (!ci || !ready()) return false;
    if (resident === 'no') {
      say('Nothing happens: PIXOR is not resident (R removed it). Install it again with the PIXOR button at the DOS prompt.');
      return false;
    }
    if (clipping) return true;
    // the state is set at once, so that the keys that follow (R, Esc, Enter)
    // find it while the page still asks the machine what runs
    pictureBefore = lastImage ? lastImage.data.slice() : null;
    const mine = ++hotKeys;
    clipping = 'aim';
    escSent = false;
    darkSeen = false;
    clipsBefore = null;
    program = await runningProgram();
    if (program === 'COMMAND') {
      if (clipping === 'aim') clipping = null;
      say('Nothing happens at the DOS prompt: PIXOR clips a Mode 9 picture, and the prompt is text. Start SHOW9 (or V in ORDEX) first.', 'COMMAND');
      return false;
    }
    const files = await clipFiles();
    if (!clipping) return true;             // settled meanwhile: R, Esc or a failure
    clipsBefore = files;
    if (clipping === 'aim') say(AIMING);
    // no cross-hair on the screen: PIXOR did not come up (over text it only beeps)
    setTimeout(() => {
      if (mine !== hotKeys || clipping !== 'aim' || escSent || !screenIsBefore()) return;
      clipping = null;
      // a slow machine may still bring it: the frames tell (lateCheck)
      late = {mine, files: clipsBefore, until: performance.now() + 30000};
      clipsBefore = null;
      say('The cross-hair did not come: PIXOR clips a Mode 9 picture only, and over text it just beeps.');
    }, 1500);
    return true;
  }

  // What a frame tells at once: the cross-hair has come after all, or the
  // picture is back after Esc.
  let late = null;
  function lateCheck() {
    if (late && (late.mine !== hotKeys || clipping || performance.now() > late.until)) late = null;
    if (late && !screenIsBefore()) {
      clipping = 'aim';
      clipsBefore = late.files;
      late = null;
      say(AIMING);
    }
    if (escSent && (clipping === 'aim' || clipping === 'second') && screenIsBefore()) {
      clipping = null;
      clipsBefore = null;
      say('Esc: no clip; the picture is as it was.');
    }
  }

  function screenIsBefore() {
    const now = lastImage ? lastImage.data : null;
    return !!now && !!pictureBefore && now.length === pictureBefore.length && now.every((v, i) => v === pictureBefore[i]);
  }

  function removed() {
    clipping = null;
    clipsBefore = null;
    resident = 'no';
    residentLine();
    say('R: PIXOR has left memory. The PIXOR button at the DOS prompt installs it again.');
  }

  async function clipFiles() {
    const tree = await driveTree();
    return new Set(tree.files.map(f => f.path).filter(p => /^CLIPS\/[^/]+\.GRA$/i.test(p)));
  }

  const SAVEWAIT = 8000;             // ms a clip takes at most to come, on a slow machine too
  function clipSaving(text) {
    clipping = 'saving';
    darkSeen = false;
    say(text);
    clearTimeout(clipTimer);
    clipTimer = setTimeout(() => {
      if (clipping !== 'saving') return;
      clipping = null;
      say('No new clip file has come: PIXOR gives two low beeps when a clip does not fit on the disk.');
    }, SAVEWAIT);
  }

  // PIXOR's sign of a failure: the whole screen dark while its sound plays
  // (a picture that is dark itself tells nothing).
  function allDark(d) {
    for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return false;
    return true;
  }
  function darkCheck(d) {
    if (darkSeen || !pictureBefore || allDark(pictureBefore) || !allDark(d)) return;
    darkSeen = true;
    if (clipping === 'saving') {
      clearTimeout(clipTimer);
      say('The clip could not be saved: PIXOR gave its two low beeps with the screen dark (no room on the disk, ' +
          'or its folder has gone). Nothing was written; that clip number is used up.');
    } else {
      say('PIXOR refused the hot key: the falling beep with the screen dark. No clip number is left ' +
          '(they go up to 9998), or DOS stayed busy too long.');
    }
    clipping = null;
    clipsBefore = null;
  }

  // Esc: the picture as it was before the hot key means PIXOR has left.
  function escaped() {
    const was = clipping, mine = hotKeys;
    escSent = true;
    say('Esc\u2026');
    setTimeout(async () => {
      if (mine !== hotKeys || clipping !== was) return;
      if (screenIsBefore()) {
        clipping = null;
        clipsBefore = null;
        say('Esc: no clip; the picture is as it was.');
      } else {
        say((was === 'aim' ? AIMING : SECOND) + ' (PIXOR here does not take Esc: finish with Enter, or D.)');
      }
    }, 1500);
  }

  // A round of the watcher: the running program and the clip files.
  function watchRound(now, tree) {
    if (now !== program) {
      if (program === 'PIXOR' && resident === 'no') { resident = 'maybe'; residentLine(); }
      program = now;
      if (sayingFor && sayingFor !== now) say('');
      // the picture under the cross-hair is gone: a clip file that comes
      // from now on is another program's (a rename in ORDEX)
      if (clipping !== 'saving') { clipping = null; clipsBefore = null; }
    }
    if (!clipsBefore) return;
    const fresh = tree.files.map(f => f.path).filter(p => /^CLIPS\/[^/]+\.GRA$/i.test(p) && !clipsBefore.has(p));
    if (fresh.length) {
      const name = fresh[fresh.length - 1].slice(6);
      clipsBefore = null;
      clipping = null;
      clearTimeout(clipTimer);
      freshClip = name;
      if (chosenList !== LIST) chosenList = LIST;
      announce = {path: fresh[fresh.length - 1], name};
      say('The clip is in C:\\CLIPS\\' + name + ': it is being kept in this browser\u2026');
    }
  }

  // A notice by the screen when the panel is out of sight (a narrow screen).
  function notice(text) {
    const panel = $('panel').getBoundingClientRect();
    if (panel.top < innerHeight && panel.bottom > 0 && panel.left < innerWidth) return;
    const n = $('notice');
    n.querySelector('span').textContent = text;
    n.hidden = false;
    clearTimeout(notice.timer);
    notice.timer = setTimeout(() => { n.hidden = true; }, 8000);
  }

  const BUTTONS = {
    // the chord only where it can do something: at the prompt it would type a T
    clip: async () => { if (await hotKey()) await chord([K.ShiftLeft, K.ShiftRight, K.KeyT]); },
    up: () => chord([K.ArrowUp]),
    down: () => chord([K.ArrowDown]),
    left: () => chord([K.ArrowLeft]),
    right: () => chord([K.ArrowRight]),
    enter: () => { watchKey('Enter', new Set()); return chord([K.Enter]); },
    f11: () => chord([K.F11]),
    f12: () => chord([K.F12]),
    sf11: () => chord([K.ShiftLeft, K.F11]),
    sf12: () => chord([K.ShiftLeft, K.F12]),
    ctop: () => chord([K.ControlLeft, K.NumpadAdd]),
    cbottom: () => chord([K.ControlLeft, K.NumpadMultiply]),
    cleft: () => chord([K.ControlLeft, K.ArrowLeft]),
    cright: () => chord([K.ControlLeft, K.ArrowRight]),
    esc: () => { watchKey('Escape', new Set()); return chord([K.Escape]); },
    d: () => { watchKey('KeyD', new Set()); return chord([K.KeyD]); },
    r: () => { watchKey('KeyR', new Set()); return chord([K.KeyR]); },
    kv: () => chord([K.KeyV]),
    ke: () => chord([K.KeyE]),
    kq: () => chord([K.KeyQ]),
    ky: () => chord([K.KeyY]),
    kn: () => chord([K.KeyN]),
    pgup: () => chord([K.PageUp]),
    pgdn: () => chord([K.PageDown]),
    show9: () => run('SHOW9'),
    pixor: () => run('PIXOR /T'),
    ordex: () => run('ORDEX /T'),
  };

  async function run(command) {
    if (!ci) return;
    const now = program = await runningProgram();
    if (now !== 'COMMAND') {
      say(now + ' is running: leave it first (' + (now === 'SHOW9' ? 'any key' : 'Esc or Q') + ').', now);
      return;
    }
    say('');
    await typeText(command + '\r');
  }

  function buttons() {
    for (const b of document.querySelectorAll('[data-key]')) {
      b.addEventListener('pointerdown', e => e.preventDefault());   // keep the screen's focus
      b.addEventListener('click', async () => {
        await BUTTONS[b.dataset.key]();
        // back to the screen, unless the focus is in the text field
        const now = document.activeElement;
        if (now === b || now === document.body || now === $('screen')) $('screen').focus();
      });
    }
    $('pause').addEventListener('click', () => pauseByHand(!pausedByHand));
    $('shot').addEventListener('click', screenPng);
    $('sound').checked = localStorage.getItem('pixor-sound') === 'on';
    $('sound').addEventListener('change', () => { localStorage.setItem('pixor-sound', $('sound').checked ? 'on' : 'off'); sound(); });
    $('full').addEventListener('click', () => {
      if (document.fullscreenElement) document.exitFullscreen();
      else $('frame').requestFullscreen().then(() => $('screen').focus()).catch(() => say('This browser gives the page no full screen.'));
    });
    $('scaling').value = localStorage.getItem('pixor-scaling') || 'aspect';
    $('scaling').addEventListener('change', () => { localStorage.setItem('pixor-scaling', $('scaling').value); scaling(); });
    addEventListener('resize', scaling);
    document.addEventListener('fullscreenchange', scaling);
    scaling();
    $('paused').addEventListener('click', () => pauseByHand(false));
    $('afresh').addEventListener('click', async () => {
      if (!owner) return;
      if (!confirm('Start afresh? Drive C: goes back to the files the page came with.')) return;
      // a round under way writes nothing after this: the drive stays forgotten
      stopWatching = true;
      forgetting = true;
      await saving;
      await forgetDrive();
      location.reload();
    });
    $('add').addEventListener('change', e => addFiles(e.target.files));
    document.addEventListener('dragover', e => { e.preventDefault(); document.body.classList.add('dropping'); });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', e => {
      e.preventDefault();
      document.body.classList.remove('dropping');
      addFiles(e.dataTransfer.files);
    });
  }

  // A file's name in DOS form: upper case, at most 8 + 3 characters of
  // those a DOS name may hold.
  function dosName(name) {
    const clean = s => s.toUpperCase().replace(/[^A-Z0-9!#$%&'()@^_`{}~-]/g, '_');
    const dot = name.lastIndexOf('.');
    const base = clean(dot > 0 ? name.slice(0, dot) : name).slice(0, 8) || 'FILE';
    const ext = dot > 0 ? clean(name.slice(dot + 1)).slice(0, 3) : '';
    return ext ? base + '.' + ext : base;
  }

  // DOS opens these names as devices, whatever the extension.
  const IMPORTLIST = 'IMPORT.LST';   // the list of added clips, unless another is chosen
  const DEVICES = /^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9]|CLOCK\$)$/;
  const PROGRAMS = ['PIXOR.COM', 'ORDEX.COM', 'SHOW9.COM'];

  // NAME with ~1, ~2... at the end of its first part, not in TAKEN.
  function freeName(name, taken) {
    const dot = name.indexOf('.');
    const base = dot < 0 ? name : name.slice(0, dot), ext = dot < 0 ? '' : name.slice(dot);
    for (let n = 1; ; ++n) {
      const tail = '~' + n;
      const next = base.slice(0, 8 - tail.length) + tail + ext;
      if (!taken.has(next)) return next;
    }
  }

  const ready = () => document.body.dataset.state === 'ready';
  let waiting = [];                  // files dropped before the machine is up

  async function addFiles(list) {
    if (!list || !list.length) return;
    const files = Array.from(list);
    if (!ready()) {
      if (document.body.dataset.state === 'stopped') {
        say('This tab has stopped: drop the files in the tab that keeps drive C:.');
        return;
      }
      waiting.push(...files);
      say('Once the machine has started, these go on C:\\: ' + waiting.map(f => f.name).join(', ') + '.');
      return;
    }
    const tree = await driveTree();
    const into = $('into').value || IMPORTLIST;
    const intoFolder = into.includes('/') ? into.slice(0, into.lastIndexOf('/') + 1) : '';
    // the names taken in a folder ('' for C:\), upper case
    const takenIn = folder => new Set(tree.files.concat(tree.folders.map(p => ({path: p})))
      .filter(f => f.path.startsWith(folder) && !f.path.slice(folder.length).includes('/'))
      .map(f => f.path.slice(folder.length).toUpperCase()));
    const taken = {'': takenIn('')};
    if (intoFolder) taken[intoFolder] = takenIn(intoFolder);
    const mine = new Set();          // paths this drop has used
    const listsDropped = new Set();  // the lists this drop has put there
    const put = [], refused = [], clips = [], lists = [];
    for (const f of files) {
      let bytes = new Uint8Array(await f.arrayBuffer());
      let name = dosName(f.name), folder = '', from = f.name;
      // a PNG becomes a clip, by clipkit frompng's rule
      if (/\.png$/i.test(f.name) || Clips.pngChunks(bytes.subarray(0, 8)).error !== 'not a PNG file') {
        const made = await clipOfPng(bytes);
        if (made.error) { refused.push(f.name + ' (' + made.error + ')'); continue; }
        bytes = made.gra;
        name = dosName(f.name.replace(/\.[^.]*$/, '') + '.GRA');
        from = f.name + ', a ' + made.width + ' \u00d7 ' + made.height + ' clip,';
      }
      const isClip = /\.GRA$/.test(name);
      if (isClip) folder = intoFolder;
      const device = name.split('.')[0];
      if (DEVICES.test(device)) {
        refused.push(f.name + ' (' + device + ' is the name of a DOS device; rename the file first)');
        continue;
      }
      const here = taken[folder];
      const dos = p => 'C:\\' + p.replace(/\//g, '\\');
      if (tree.folders.some(p => p.toUpperCase() === folder + name)) {
        refused.push(f.name + ' (' + dos(folder + name) + ' is a folder)');
        continue;
      }
      let why = '', replaces = false;
      if (!folder && PROGRAMS.includes(name)) {
        why = name + ' is the page\'s own program';
      } else if (here.has(name)) {
        const ask = !mine.has(folder + name) && confirm('C:\\' + (folder + name).replace(/\//g, '\\') + ' is there already. Replace it with ' +
                                                        f.name + '?\n(Cancel keeps both: ' + f.name + ' gets another name.)');
        if (!ask) why = name + ' is taken';
        else replaces = !mine.has(folder + name);
      }
      if (why) name = freeName(name, here);
      await fsDo(() => ci.fsWriteFile(folder + name, bytes.slice()));   // the emulator takes the buffer
      here.add(name);
      mine.add(folder + name);
      if (isClip) clips.push({path: folder + name, folder, name, bytes, from: f.name, replaces});
      if (/\.LST$/.test(name)) { lists.push(bytes); listsDropped.add(folder + name); }
      put.push((name === f.name ? name : from + ' as ' + (folder + name).replace(/\//g, '\\')) + (why ? ' (' + why + ')' : ''));
    }
    // clips no list of the drop names get a line in the list for added clips
    const named = new Set();
    for (const l of lists) for (const e of Clips.parseList(l)) named.add(Clips.dosResolve(e.file));
    const lines = [];
    for (const c of clips) {
      if (!intoFolder && named.has(c.name)) continue;
      const pic = Clips.decodeGra(c.bytes);
      if (pic.error) { refused.push(c.from + ' in no list (' + pic.error + ')'); continue; }
      // a clip replaced: the lines that name it in the lists of its folder
      // get its new size, and it gets no second line
      if (c.replaces && await restate(tree, c, pic, listsDropped)) continue;
      lines.push(Clips.listLine(c.name, pic.width, pic.height, c.bytes.length, 'from ' + c.from));
    }
    if (lines.length) {
      await appendLines(into, tree, lines.join(''));
      chosenList = into;
      put.push('listed in C:\\' + into.replace(/\//g, '\\'));
    }
    const parts = [];
    if (put.length) parts.push('On C:\\ now: ' + put.join(', ') + '.');
    if (refused.length) parts.push('Not put on C:\\: ' + refused.join(', ') + '.');
    // the panel first: what the status line tells is there to see
    try { await refresh(true); } catch (e) { parts.push('The Clips panel could not be drawn again (' + e.message + ').'); }
    say(parts.join(' '));
  }

  // The lines naming clip C in the lists of its folder on the drive as
  // TREE has it (but those in SKIP) given the size of PIC: true when one did.
  async function restate(tree, c, pic, skip) {
    let any = false;
    for (const f of tree.files) {
      const p = f.path;
      if (!/\.LST$/i.test(p) || skip.has(p) || !p.startsWith(c.folder) || p.slice(c.folder.length).includes('/')) continue;
      const now = Clips.restateLine(await readFile(p), c.name, pic.width, pic.height, c.bytes.length);
      if (!now.count) continue;
      await fsDo(() => ci.fsWriteFile(p, now.bytes));
      any = true;
    }
    return any;
  }

  // A PNG of at most 320 x 200 as a clip image file: {gra, width, height} or {error}.
  async function clipOfPng(bytes) {
    const info = Clips.pngChunks(bytes);
    if (info.error) return info;
    if (info.width > 320 || info.height > 200)
      return {error: info.width + ' \u00d7 ' + info.height + ' pixels; a clip is at most 320 \u00d7 200'};
    if (info.width < 1 || info.height < 1) return {error: 'an empty picture'};
    let raw;
    try {
      const stream = new Blob([info.idat]).stream().pipeThrough(new DecompressionStream('deflate'));
      raw = new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (e) {
      return {error: 'damaged (its picture data cannot be decoded)'};
    }
    const rgba = Clips.pngPixels(info, raw);
    if (rgba.error) return rgba;
    return {gra: Clips.encodeGra(Clips.toClip(rgba)), width: info.width, height: info.height};
  }

  // LINES at the end of the list LIST, as PIXOR adds them: a run of Ctrl-Z
  // at the very end cut, an unended last line ended first.
  async function appendLines(list, tree, lines) {
    let old = new Uint8Array(0);
    if (tree.files.some(f => f.path.toUpperCase() === list.toUpperCase())) old = await readFile(list);
    let end = old.length;
    while (end > 0 && old[end - 1] === 0x1A) --end;
    let text = Array.from(old.subarray(0, end), b => String.fromCharCode(b)).join('');
    if (text && !/[\r\n]$/.test(text)) text += '\r\n';
    text += lines;
    await fsDo(() => ci.fsWriteFile(list, Uint8Array.from(text, c => c.charCodeAt(0))));
  }

  // ---- the Clips panel ----------------------------------------------------------

  let urls = [];
  let lastSignature = '';
  let chosenList = LIST;
  let stopWatching = false;

  function blobUrl(bytes, type) {
    const u = URL.createObjectURL(new Blob([bytes], {type}));
    urls.push(u);
    return u;
  }

  function pngOf(pic, scale, aspect) {
    const canvas = document.createElement('canvas');
    const rgba = Clips.toRGBA(pic, scale || 1, aspect);
    canvas.width = rgba.width;
    canvas.height = rgba.height;
    canvas.getContext('2d').putImageData(new ImageData(rgba.data, rgba.width, rgba.height), 0, 0);
    return new Promise(resolve => canvas.toBlob(resolve, 'image/png'));
  }

  function link(text, href, download) {
    const a = document.createElement('a');
    a.textContent = text;
    a.href = href;
    a.download = download;
    return a;
  }

  async function showClips(tree) {
    const byPath = new Map(tree.files.map(f => [f.path.toUpperCase(), f]));
    const lists = tree.files.filter(f => /\.LST$/i.test(f.path)).map(f => f.path).sort();
    if (!lists.includes(chosenList)) chosenList = lists.includes(LIST) ? LIST : (lists[0] || LIST);
    const select = $('lists');
    select.replaceChildren(...lists.map(p => new Option('C:\\' + p.replace(/\//g, '\\'), p, false, p === chosenList)));
    const into = $('into'), intoNow = into.value || IMPORTLIST;
    const intoLists = lists.includes(IMPORTLIST) ? lists : [IMPORTLIST].concat(lists);
    into.replaceChildren(...intoLists.map(p => new Option('C:\\' + p.replace(/\//g, '\\') + (lists.includes(p) ? '' : ' (new)'), p, false, p === intoNow)));

    // the links of the last round stay good for a while: a click or a
    // download just begun as the panel is drawn again still gets its file
    const old = urls;
    urls = [];
    setTimeout(() => { for (const u of old) URL.revokeObjectURL(u); }, 60000);
    const body = $('clips');
    const rows = [];
    const folder = chosenList.includes('/') ? chosenList.slice(0, chosenList.lastIndexOf('/') + 1) : '';
    const entries = byPath.has(chosenList.toUpperCase()) ? Clips.parseList(await readFile(chosenList)) : [];
    for (const e of entries) {
      const card = document.createElement('div');
      card.className = 'clip' + (chosenList === LIST && e.file === freshClip ? ' fresh' : '');
      const part = (cls, text) => {
        const el = card.appendChild(document.createElement('div'));
        el.className = cls;
        if (text !== undefined) el.textContent = text;
        return el;
      };
      const picture = part('picture');
      part('name', e.file);
      part('size', (e.width + 1) + ' \u00d7 ' + (e.height + 1) + ', ' + e.size + ' bytes');
      // PIXOR's forty dots, or blanks, are no description
      const desc = e.desc.replace(/ +$/, '');
      part('desc', /^\.*$/.test(desc) ? '(no description)' : desc);
      const links = part('links');
      const f = byPath.get(folder.toUpperCase() + Clips.dosResolve(e.file));
      if (!f) {
        picture.textContent = 'no such file';
      } else {
        const bytes = await readFile(f.path);
        const pic = Clips.decodeGra(bytes);
        links.appendChild(link('.GRA', blobUrl(bytes, 'application/octet-stream'), e.file));
        if (pic.error) {
          picture.textContent = 'not a clip: ' + pic.error;
        } else {
          const png = blobUrl(await pngOf(pic), 'image/png');
          const img = document.createElement('img');
          img.src = png;
          img.alt = e.file;
          img.className = 'preview';
          // Mode 9's pixels on a 4:3 screen: 6/5 as high as wide
          img.style.width = Math.min(2 * pic.width, 320) + 'px';
          img.style.aspectRatio = pic.width + ' / ' + (1.2 * pic.height);
          picture.appendChild(img);
          const base = e.file.replace(/\.[^.]*$/, '');
          const big = blobUrl(await pngOf(pic, 2, true), 'image/png');
          links.append(' ', link('PNG', png, base + '.PNG'), ' ', link('PNG 2\u00d7 4:3', big, base + '-2X.PNG'));
        }
      }
      rows.push(card);
    }
    body.replaceChildren(...rows);
    $('noclips').hidden = rows.length > 0;
    $('noclips').textContent = byPath.has(chosenList.toUpperCase()) ? 'The list is empty.' : 'No clip list yet.';

    // the folder of the list as one zip
    const zipFolder = folder || '';
    const inFolder = tree.files.filter(x => zipFolder ? x.path.startsWith(zipFolder) : !x.path.includes('/'));
    const files = [];
    if (zipFolder) files.push({name: zipFolder, bytes: new Uint8Array(0)});
    for (const x of inFolder) files.push({name: x.path, bytes: await readFile(x.path)});
    const zipName = (zipFolder ? zipFolder.slice(0, -1) : 'C') + '.zip';
    const zip = $('zip');
    zip.hidden = false;
    zip.href = blobUrl(Zip.makeZip(files), 'application/zip');
    zip.download = zipName;
    zip.textContent = 'Download the folder ' + (zipFolder ? zipFolder.slice(0, -1) : 'C:\\') + ' as ' + zipName;
  }

  // One round after another: the watcher's, the visitor's files, a list chosen.
  let rounds = Promise.resolve();
  function refresh(force) {
    const round = rounds.then(() => refreshRound(force));
    rounds = round.catch(() => {});
    return round;
  }

  async function refreshRound(force) {
    if (!ci) return;
    const now = await runningProgram();
    const tree = await driveTree();
    watchRound(now, tree);
    const signature = now + '|' + tree.folders.join(',') + '|' + tree.files.map(f => f.path + ':' + f.size).join(',');
    // a program that ends (ORDEX writing its list) or a file that comes
    // or grows: show the clips again and keep the drive
    if (!force && signature === lastSignature) return;
    // until it is drawn and kept, the next round tries again
    lastSignature = '';
    await showClips(tree);
    const kept = await saveDrive(tree);
    if (kept || !owner) lastSignature = signature;
    // a new clip is told once its card is drawn and it is in the browser
    if (announce && tree.files.some(f => f.path === announce.path)) {
      if (kept) {
        const name = announce.name;
        announce = null;
        say('Saved as C:\\CLIPS\\' + name + ': its card is outlined in the Clips panel.');
        notice('Saved as ' + name + ': see the Clips panel.');
      } else if (!owner) {
        announce = null;
      }
    }
  }

  let driveError = '';             // the status line's word on a failed round
  async function watch() {
    $('lists').addEventListener('change', e => { chosenList = e.target.value; refresh(true); });
    while (!stopWatching) {
      if (!paused) {
        try {
          await refresh(false);
          if (driveError && $('status').textContent === driveError) say('');
          driveError = '';
        } catch (e) {                  // said, and the next round tries again
          driveError = 'Drive C: could not be read just now (' + e.message + '); the page tries again.';
          say(driveError);
        }
      }
      await sleep(1000);
    }
  }

  function footer() {
    const e = manifest.emulator;
    const plain = (text, href) => {
      const a = document.createElement('a');
      a.textContent = text;
      a.href = href;
      a.target = '_blank';
      a.rel = 'noopener';
      return a;
    };
    $('emulator').replaceChildren(
      'The machine is ' + e.names[BUILD] + ', from the npm package ' + e.package + ' ' + e.version + ', licensed under the ',
      plain(e.licence, 'emulators/LICENSE.txt'), '; its source for version ' + e.version + ' is published at ',
      plain(e.source, e.source), '. Notices of the libraries built into it: ',
      plain('NOTICES.txt', 'emulators/NOTICES.txt'), '.');
  }

  // for the page's test: the emulator, and its files through the page's queue
  window.pixorWeb = {get ci() { return ci; }, get audio() { return audio.map(c => c.state); }, readFile, fsTree, runningProgram,
                     // the key events sent since the count was N, once the queue is through
                     keysSince: async n => { await keyQueue; return keyLog.slice(Math.max(0, keyLog.length - (keyCount - n))); },
                     keyCount: async () => { await keyQueue; return keyCount; }};
  keyboard();
  typeField();
  buttons();
  $('takeover').addEventListener('click', () => takeOver().catch(e => failed('The emulator did not start (' + e + ').')));
  start().catch(e => failed('The emulator did not start (' + e + ').'));
})();
