# SPDX-License-Identifier: MIT
"""The second backend of the harness: DOSBox-X (or the other DOSBox) of the npm
package `emulators`, run headless in Node by e2e/emu.js.

    from jsdos import JsDOS
    with JsDOS(folder, ["SHOW9"], artifacts="out/show9") as box:   # as DOSBox(...)
        box.wait_frame_matches(scene_png)

JsDOS is a backend of harness.Emulator, as dosbox.DOSBox is: a test takes
either class (emulators.emulator() picks one by name); this one gives the
start, the keys (X keysym names turned into js-dos key codes), the frames and
the mirror of the drive. The drive lives inside
the emulator: the files of `folder` are copied in at the start, and the
harness mirrors the drive back into `folder` whenever it looks at files
(find, wait_file, read_text, listdir, sync), so tests read the host folder
as with DOSBox. Key events are exact (queued with timestamps, none lost), so
held keys and combinations need no timing margins. Standard library only;
Node and the package come from scripts/deps.sh (npm ci in the repository).
"""

import json
import os
import select
import shutil
import subprocess
import sys
import time

from harness import (DEFAULT_CYCLES, FRAME_H, FRAME_W, DOSBoxError, Emulator, Timeout,
                     _die_with_parent, _kill_group)

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
EMU_JS = os.path.join(HERE, "emu.js")

# The js-dos key table (the codes of a GLFW key).
KEYS = {
    "Escape": 256, "Return": 257, "Tab": 258, "BackSpace": 259, "Insert": 260, "Delete": 261,
    "Right": 262, "Left": 263, "Down": 264, "Up": 265, "Prior": 266, "Next": 267,
    "Home": 268, "End": 269, "Caps_Lock": 280, "Scroll_Lock": 281, "Num_Lock": 282,
    "Pause": 284, "space": 32, "KP_Multiply": 332, "KP_Subtract": 333, "KP_Add": 334,
    "KP_Enter": 335, "Shift_L": 340, "Control_L": 341, "Alt_L": 342, "Shift_R": 344,
    "Control_R": 345, "Alt_R": 346, "shift": 340, "ctrl": 341, "alt": 342,
}
for _i in range(12):
    KEYS["F%d" % (_i + 1)] = 290 + _i
# characters: (code, with Shift)
CHARS = {" ": (32, False), "'": (39, False), ",": (44, False), "-": (45, False), ".": (46, False),
         "/": (47, False), ";": (59, False), "=": (61, False), "[": (91, False), "\\": (92, False),
         "]": (93, False), "`": (96, False), ":": (59, True), "_": (45, True), ">": (46, True),
         "<": (44, True), "?": (47, True), "*": (56, True), "+": (61, True), "\"": (39, True),
         "!": (49, True), "|": (92, True), "\r": (257, False), "\n": (257, False)}
for _c in range(26):
    CHARS[chr(97 + _c)] = (65 + _c, False)
    CHARS[chr(65 + _c)] = (65 + _c, True)
for _c in range(10):
    CHARS[str(_c)] = (48 + _c, False)

# X keysym names of characters (as xdotool takes them)
NAMED = {"period": ".", "comma": ",", "minus": "-", "slash": "/", "backslash": "\\",
         "semicolon": ";", "colon": ":", "equal": "=", "plus": "+", "apostrophe": "'",
         "quotedbl": "\"", "bracketleft": "[", "bracketright": "]", "grave": "`",
         "underscore": "_", "greater": ">", "less": "<", "question": "?", "asterisk": "*",
         "exclam": "!", "bar": "|"}

HOLD_MS = 30     # a key held down
GAP_MS = 30      # between two keys


def check_tools():
    """Raises DOSBoxError when Node or the package is missing."""
    if shutil.which("node") is None:
        raise DOSBoxError("missing node (scripts/deps.sh installs it)")
    if not os.path.isdir(os.path.join(REPO, "node_modules", "emulators")):
        raise DOSBoxError("missing the npm package emulators (scripts/deps.sh runs npm ci)")


def keycode(name):
    if name in KEYS:
        return KEYS[name]
    if len(name) == 1 and name in CHARS and not CHARS[name][1]:
        return CHARS[name][0]
    if len(name) == 1 and name.upper() in CHARS:
        return CHARS[name.upper()][0]
    raise DOSBoxError("no js-dos key for %r" % name)


# The line a run writes to standard error when the emulator itself crashed.
CRASH_MARK = "jsdos: the emulator crashed (a RuntimeError of its wasm code), see"
CRASHED = []                    # the run folders of the runs that crashed, in this process


class JsDOS(Emulator):
    """One run of an emulator of the npm package in Node.

    emulator   "dosbox-x" (default) or "dosbox"
    The other arguments are those of harness.Emulator; extra config text and
    cycles go into the emulator's dosbox.conf."""

    NAME = "the emulator"
    RUN_PREFIX = "jsdos-run-"
    LOGS = ("emu.log",)
    START_TIMEOUT = 30.0
    FILE_POLL = 0.1       # each look asks the emulator for its drive
    MIRRORED = True

    def __init__(self, folder=None, commands=(), cycles=DEFAULT_CYCLES, machine="tandy",
                 artifacts=None, keep=False, run_root=None, extra="", start_timeout=None,
                 emulator="dosbox-x"):
        super().__init__(folder, commands, cycles, machine, artifacts, keep, run_root, extra,
                         start_timeout)
        self.emulator = emulator
        self._reply = None
        self._buf = b""

    # ---- start and stop -----------------------------------------------------

    @staticmethod
    def check_tools():
        check_tools()

    def _launch(self):
        files, dirs = [], []
        for root, ds, fs in os.walk(self.folder):
            rel = os.path.relpath(root, self.folder)
            for d in ds:
                p = os.path.join(root, d)
                if not os.listdir(p):
                    dirs.append(os.path.relpath(p, self.folder).replace(os.sep, "\\"))
            for f in fs:
                dos = f if rel == "." else os.path.join(rel, f).replace(os.sep, "/")
                files.append([dos, os.path.join(root, f)])
        self._write_config(self._config_sections(), ["mount c .", "c:"] + ["md %s" % d for d in dirs])
        rfd, wfd = os.pipe()
        log = open(os.path.join(self.rundir, "emu.log"), "wb")
        env = dict(os.environ, EMU_REPLY_FD=str(wfd))
        try:
            self.started_at = time.monotonic()
            self.proc = subprocess.Popen(["node", EMU_JS], cwd=REPO, env=env,
                                         stdin=subprocess.PIPE, stdout=log, stderr=log,
                                         pass_fds=(wfd,), preexec_fn=_die_with_parent)
        finally:
            os.close(wfd)
            log.close()
        self._reply = rfd
        with open(self.config) as f:
            conf = f.read()
        self._request({"op": "start", "emulator": self.emulator, "conf": conf, "files": files},
                      timeout=self.start_timeout)

    def _request(self, req, timeout=20.0):
        if self.proc is None or self.proc.poll() is not None:
            raise DOSBoxError("the emulator is not running:\n%s" % self._tail("emu.log"))
        self.proc.stdin.write((json.dumps(req) + "\n").encode())
        self.proc.stdin.flush()
        deadline = time.monotonic() + timeout
        while b"\n" not in self._buf:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Timeout("no answer to %s within %.0f s" % (req["op"], timeout))
            r, _, _ = select.select([self._reply], [], [], min(left, 0.5))
            if r:
                chunk = os.read(self._reply, 65536)
                if not chunk:
                    raise DOSBoxError("the emulator ended during %s:\n%s"
                                      % (req["op"], self._tail("emu.log")))
                self._buf += chunk
            elif self.proc.poll() is not None:
                raise DOSBoxError("the emulator ended during %s:\n%s"
                                  % (req["op"], self._tail("emu.log")))
        line, self._buf = self._buf.split(b"\n", 1)
        ans = json.loads(line)
        if not ans.get("ok"):
            raise DOSBoxError("%s failed: %s" % (req["op"], ans.get("error")))
        return ans

    def _halt(self):
        if self.proc is not None and self.proc.poll() is None:
            try:
                self._request({"op": "exit"}, timeout=5)
                self.proc.wait(3)
            except Exception:
                pass
        _kill_group(self.proc)
        # looked at once Node has surely ended: its reply pipe may close
        # before the process is gone
        if self.proc is not None and "RuntimeError" in self._tail("emu.log", 60):
            # the wasm build died of itself (now and then on a loaded
            # machine): said in a line of its own, for crash_retry.py
            sys.stderr.write("%s %s/emu.log\n" % (CRASH_MARK, self.rundir))
            CRASHED.append(self.rundir)
            sys.stderr.flush()
        if self._reply is not None:
            os.close(self._reply)
            self._reply = None

    def _ended(self):
        # the emulator says when its DOS has ended; Node stays up
        return 0 if self._request({"op": "stdout"})["exited"] else None

    def console(self):
        """The text the emulator reported (its shell and int 21h output)."""
        return self._request({"op": "stdout"})["text"]

    # ---- keys -----------------------------------------------------------------

    def _events(self, events):
        total = sum(e[2] for e in events)
        self._request({"op": "keys", "events": events}, timeout=20 + total / 1000.0)

    def _press(self, name, delay):
        mods = name.split("+") if len(name) > 1 else [name]
        mods[-1] = NAMED.get(mods[-1], mods[-1])
        if len(mods[-1]) == 1 and CHARS.get(mods[-1], (0, False))[1]:
            mods.insert(0, "shift")     # "S", ":": the character as typed
        codes = [keycode(m) for m in mods]
        ev = [[c, 1, 0] for c in codes[:-1]] + [[codes[-1], 1, HOLD_MS], [codes[-1], 0, 0]]
        ev += [[c, 0, 0] for c in reversed(codes[:-1])]
        ev[-1][2] = max(delay, GAP_MS)
        return ev

    def _press_keys(self, names, delay):
        ev = []
        for n in names:
            ev += self._press(n, delay)
        self._events(ev)

    def _type_keys(self, text, delay):
        ev = []
        for ch in text:
            if ch not in CHARS:
                raise DOSBoxError("no js-dos key for %r" % ch)
            code, shift = CHARS[ch]
            ev += [[KEYS["shift"], 1, 0]] if shift else []
            ev += [[code, 1, HOLD_MS], [code, 0, 0]]
            ev += [[KEYS["shift"], 0, 0]] if shift else []
            ev[-1][2] = max(delay, GAP_MS)
        self._events(ev)

    def hotkey(self, letter="t", shifts=("Shift_L", "Shift_R")):
        """Both Shift keys held (or those named), letter pressed."""
        code = keycode(letter)
        mods = [keycode(s) for s in shifts]
        ev = [[m, 1, 20] for m in mods] + [[code, 1, HOLD_MS + 20], [code, 0, 20]]
        ev += [[m, 0, 0] for m in reversed(mods)]
        ev[-1][2] = GAP_MS
        self._check_alive()
        self._events(ev)

    def keydown(self, name):
        self._check_alive()
        self._events([[keycode(name), 1, GAP_MS]])

    def keyup(self, name):
        self._check_alive()
        self._events([[keycode(name), 0, GAP_MS]])

    # ---- screen -------------------------------------------------------------------

    def frame(self):
        self._check_alive()
        out = os.path.join(self.rundir, "frame.rgb")
        self._request({"op": "frame", "out": out})
        with open(out, "rb") as f:
            data = f.read()
        if len(data) != FRAME_W * FRAME_H * 3:
            raise DOSBoxError("frame of %d bytes" % len(data))
        return data

    def window_size(self):
        return FRAME_W, FRAME_H

    # ---- the drive -------------------------------------------------------------------

    def sync(self, fresh=(), everything=False):
        """Mirrors the emulator's drive into the host folder. The emulator
        gives names and sizes only: the files named in fresh ("CLIPS/A.LST",
        any case), or all with everything, are read again even at their old
        size."""
        if self.running():
            self._request({"op": "sync", "dir": self.folder, "all": everything,
                           "fresh": [n.replace("\\", "/").lstrip("/") for n in fresh]})

    def _delete(self, rel):
        self._request({"op": "delete", "path": rel})
