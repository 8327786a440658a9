# SPDX-License-Identifier: MIT
"""The end-to-end harness: one emulator run, as a test sees it.

    from emulators import emulator
    with emulator("dosbox")(folder, ["SHOW9"], artifacts="out/show9") as box:
        box.wait_frame_matches(scene_png)
        box.key("Return")
        box.wait_file("DONE.TXT")

`Emulator` holds everything a test calls (start and stop, keys, the waits,
screenshots, the drive's files, exit codes, the artifacts of a failed run);
a backend gives only what differs between emulators: how the run starts and
ends, how keys get in, how a frame comes out and whether the drive has to be
mirrored. dosbox.py is Debian's DOSBox under Xvfb, jsdos.py DOSBox-X of the
npm package in Node; emulators.py picks one by name. Standard library only.
"""

import atexit
import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

# The frame is 640 x 400 in text mode 3 (80 x 25 cells of 8 x 16) and in
# Mode 9 (320 x 200, each pixel shown as 2 x 2).
FRAME_W, FRAME_H = 640, 400

# Measured with DOSBox 0.74-3, machine=tandy: with cycles=max the emulated
# speed ramps up over the first 1.5 s of a run and then varies by 10-25 %
# from run to run (loop passes per clock tick), and DOSBox keeps a host core
# about 85 % busy even while DOS waits for a key. With a fixed value the
# passes per tick are the same in every run, also with 8 runs side by side,
# and an idle DOSBox takes about 20 % of a core at 20000 (5 % at 3000, 46 % at
# 50000). SHOW9's scene takes about 0.35 s to draw at 20000 (2.2 s at 3000).
# E2E_CYCLES in the environment overrides the default.
DEFAULT_CYCLES = os.environ.get("E2E_CYCLES", "fixed 20000")

_live = set()


class DOSBoxError(RuntimeError):
    pass


class Timeout(DOSBoxError):
    pass


def _die_with_parent():
    # Linux: SIGKILL when the Python process goes away, so that a killed test
    # leaves no X server or emulator behind.
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        libc.prctl(1, signal.SIGKILL, 0, 0, 0)   # PR_SET_PDEATHSIG
    except Exception:
        pass
    os.setsid()


def _kill_group(proc, grace=2.0):
    """Stops proc and its process group: SIGTERM, then SIGKILL after grace."""
    if proc is None:
        return
    if proc.poll() is None:
        for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 5.0)):
            try:
                os.killpg(proc.pid, sig)
            except ProcessLookupError:
                break
            except PermissionError:
                proc.send_signal(sig)
            try:
                proc.wait(wait)
                break
            except subprocess.TimeoutExpired:
                continue
    else:
        # the leader has gone; take away what it may have left in its group
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


def _cleanup_all():
    for box in list(_live):
        box.stop()


atexit.register(_cleanup_all)


def _on_term(signum, frame):
    # ctest's timeout sends SIGTERM: unwind so that the with-blocks clean up
    raise SystemExit(128 + signum)


def _install_term_handler():
    try:
        if signal.getsignal(signal.SIGTERM) in (signal.SIG_DFL, None):
            signal.signal(signal.SIGTERM, _on_term)
    except ValueError:
        pass   # not the main thread


def find_file(folder, name):
    """The path of name in folder, matched without regard to case (DOS writes
    upper-case names), or None."""
    want = name.upper()
    try:
        for entry in os.listdir(folder):
            if entry.upper() == want:
                return os.path.join(folder, entry)
    except FileNotFoundError:
        pass
    return None


def _remove_stale_runs(root, prefix):
    """Removes the run folders left by killed runs (their owner has gone)."""
    root = root or tempfile.gettempdir()
    try:
        names = os.listdir(root)
    except OSError:
        return
    for name in names:
        if not name.startswith(prefix):
            continue
        path = os.path.join(root, name)
        try:
            with open(os.path.join(path, "owner.pid")) as f:
                pid = int(f.read())
        except (OSError, ValueError):
            continue
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            shutil.rmtree(path, ignore_errors=True)
        except PermissionError:
            pass


def compare_images(a, b, diff=None):
    """Number of differing pixels of two images (ImageMagick compare -metric AE).
    diff: where to write the difference picture. Raises on a size mismatch or
    an unreadable file."""
    cmd = ["compare", "-metric", "AE", a, b, diff or "null:"]
    r = subprocess.run(cmd, capture_output=True, text=True)
    out = r.stderr.strip()
    if r.returncode not in (0, 1):
        raise DOSBoxError("compare failed (%s vs %s): %s" % (a, b, out))
    try:
        return int(float(out.split()[0]))
    except (ValueError, IndexError):
        raise DOSBoxError("compare gave no count (%s vs %s): %r" % (a, b, out))


def frame_diff(a, b):
    """Number of pixels in which two frames (RGB bytes of the same size) differ."""
    if len(a) != len(b):
        raise ValueError("frames of different sizes")
    if a == b:
        return 0
    row = FRAME_W * 3
    n = 0
    for y in range(0, len(a), row):
        ra, rb = a[y:y + row], b[y:y + row]
        if ra != rb:
            n += sum(1 for x in range(0, row, 3) if ra[x:x + 3] != rb[x:x + 3])
    return n


def image_size(path):
    r = subprocess.run(["identify", "-format", "%w %h", path],
                       capture_output=True, text=True, check=True)
    w, h = r.stdout.split()
    return int(w), int(h)


class Emulator:
    """One emulator run with the drive C: and an autoexec.

    folder     host folder that is drive C: (None: an empty drive_c in the run folder)
    commands   autoexec lines after C: is mounted and made current; add "exit"
               to end the run when they are done (DOSBox; DOSBox-X's shell stays)
    cycles     [cpu] cycles ("max", "auto", "fixed 20000", a number)
    artifacts  folder that receives the screenshots, the config and the logs
               when the run fails (an exception leaves the with-block) or
               when keep=True
    run_root   where the run folder is made (default: the system temp folder)
    extra      more config text, e.g. "[dos]\\nkeyboardlayout=none"

    A backend sets NAME, RUN_PREFIX, LOGS (its log files, the first one
    shown when it fails) and START_TIMEOUT, and gives _launch, _halt,
    _ended, frame, _press_keys, _type_keys, hotkey, keydown, keyup and, when
    its drive is not the host folder itself, MIRRORED, sync and _delete.
    """

    NAME = "the emulator"
    RUN_PREFIX = "emu-run-"
    LOGS = ()
    START_TIMEOUT = 20.0
    FILE_POLL = 0.05      # seconds between two looks at the drive
    MIRRORED = False      # the host folder is a copy of the drive, not the drive

    def __init__(self, folder=None, commands=(), cycles=DEFAULT_CYCLES, machine="tandy",
                 artifacts=None, keep=False, run_root=None, extra="", start_timeout=None):
        self.folder = folder
        self.commands = list(commands)
        self.cycles = str(cycles)
        self.machine = machine
        self.artifacts = artifacts
        self.keep = keep
        self.run_root = run_root
        self.extra = extra
        self.start_timeout = self.START_TIMEOUT if start_timeout is None else start_timeout
        self.rundir = None
        self.config = None
        self.proc = None
        self.started_at = None
        self.ready_after = None
        self._shots = 0
        self._failed = False
        self._stopped = False

    # ---- start and stop ---------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self._failed = True
            self.stop()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            self._failed = True
            if self.running():
                try:
                    self.screenshot("at-failure.png", crop=False)
                except Exception:
                    pass
        self.stop()
        return False

    @staticmethod
    def check_tools():
        """Raises DOSBoxError naming what the backend needs and is missing."""

    def start(self):
        self.check_tools()
        _install_term_handler()
        _remove_stale_runs(self.run_root, self.RUN_PREFIX)
        self.rundir = tempfile.mkdtemp(prefix=self.RUN_PREFIX, dir=self.run_root)
        with open(os.path.join(self.rundir, "owner.pid"), "w") as f:
            f.write("%d\n" % os.getpid())
        os.makedirs(os.path.join(self.rundir, "shots"))
        if self.folder is None:
            self.folder = os.path.join(self.rundir, "drive_c")
            os.makedirs(self.folder)
        self.folder = os.path.abspath(self.folder)
        if not os.path.isdir(self.folder):
            raise DOSBoxError("folder to mount is missing: %s" % self.folder)
        _live.add(self)
        self._launch()
        self.ready_after = time.monotonic() - self.started_at

    def _config_sections(self):
        """The config lines every backend writes, before its autoexec."""
        lines = ["[dosbox]", "machine=%s" % self.machine, "",
                 "[cpu]", "cycles=%s" % self.cycles, "",
                 "[mixer]", "nosound=true", ""]
        return lines

    def _write_config(self, lines, autoexec):
        if self.extra:
            lines = lines + [self.extra, ""]
        lines = lines + ["[autoexec]"] + autoexec + self.commands
        self.config = os.path.join(self.rundir, "dosbox.conf")
        with open(self.config, "w") as f:
            f.write("\n".join(lines) + "\n")

    def stop(self):
        """Ends the run (its processes by their ids) and removes the run
        folder, after copying it to artifacts when the run failed or keep."""
        if self._stopped:
            return
        self._stopped = True
        self._halt()
        _live.discard(self)
        if self.rundir and os.path.isdir(self.rundir):
            if self.artifacts and (self._failed or self.keep):
                self._save_artifacts()
            if not self.keep:
                shutil.rmtree(self.rundir, ignore_errors=True)

    def _save_artifacts(self):
        os.makedirs(self.artifacts, exist_ok=True)
        for name in ("dosbox.conf",) + tuple(self.LOGS):
            p = os.path.join(self.rundir, name)
            if os.path.exists(p):
                shutil.copy(p, self.artifacts)
        shots = os.path.join(self.rundir, "shots")
        for name in sorted(os.listdir(shots)):
            shutil.copy(os.path.join(shots, name), self.artifacts)

    def fail(self, message):
        """Marks the run failed (artifacts are kept) and raises DOSBoxError."""
        self._failed = True
        raise DOSBoxError(message)

    def mark_failed(self):
        self._failed = True

    # ---- state ------------------------------------------------------------

    def _where(self, shot):
        """Where a screenshot will be found after the run."""
        name = os.path.basename(shot)
        return os.path.join(self.artifacts, name) if self.artifacts else shot

    def _tail(self, name, lines=15):
        try:
            with open(os.path.join(self.rundir, name), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except (OSError, TypeError):
            return ""

    def _log_tail(self, lines=15):
        return self._tail(self.LOGS[0], lines) if self.LOGS else ""

    def log(self):
        """The emulator's own output so far."""
        return self._log_tail(200)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def _check_alive(self):
        if not self.running():
            code = None if self.proc is None else self.proc.returncode
            raise DOSBoxError("%s is not running (code %s):\n%s" % (self.NAME, code, self._log_tail()))

    # ---- keys ---------------------------------------------------------------
    # Key names are X keysym names as xdotool takes them: Return, Escape,
    # BackSpace, Up, Down, Left, Right, Prior (PgUp), Next (PgDn), F1..F12,
    # shift+F12, ctrl+Right, ctrl+KP_Add, ctrl+KP_Multiply, a, A, 1, space, ...

    def key(self, *names, delay=20):
        """Presses and releases each named key (combinations with +)."""
        self._check_alive()
        self._press_keys(names, delay)

    def type(self, text, delay=20):
        """Types text as keystrokes (use key("Return") for Enter)."""
        self._check_alive()
        self._type_keys(text, delay)

    def line(self, text, delay=20):
        """Types text and Enter."""
        self.type(text, delay)
        self.key("Return", delay=delay)

    # ---- screen -------------------------------------------------------------

    def _save_png(self, path, crop):
        """Writes the frame as a PNG (crop=False: all the backend shows)."""
        data = self.frame()
        raw = path + ".rgb"
        with open(raw, "wb") as f:
            f.write(data)
        subprocess.run(["convert", "-size", "%dx%d" % (FRAME_W, FRAME_H), "-depth", "8",
                        "rgb:" + raw, path], check=True)
        os.remove(raw)

    def screenshot(self, name=None, crop=True):
        """Saves the frame (crop=False: the whole window, where there is one)
        as a PNG in the run's shots and returns its path. Copied to artifacts
        if the run fails."""
        self._check_alive()
        self._shots += 1
        if name is None:
            name = "shot%03d.png" % self._shots
        path = os.path.join(self.rundir, "shots", name)
        self._save_png(path, crop)
        return path

    def frame_colours(self, data=None):
        """Set of RGB tuples present in the frame (a quick look at what shows)."""
        data = self.frame() if data is None else data
        return {data[i:i + 3] for i in range(0, len(data), 3)}

    # ---- waiting ------------------------------------------------------------

    def wait_until(self, cond, timeout=20.0, what="condition", interval=0.1):
        """Polls cond() until it returns a true value, which is returned. On
        timeout: a screenshot, then Timeout naming what was awaited."""
        deadline = time.monotonic() + timeout
        while True:
            ended = not self.running()
            v = cond()
            if v:
                return v
            if ended:
                # the run had ended before that last look: nothing will change
                self._failed = True
                code = None if self.proc is None else self.proc.returncode
                raise DOSBoxError("%s ended while waiting for %s (code %s):\n%s"
                                  % (self.NAME, what, code, self._log_tail()))
            if time.monotonic() > deadline:
                self._failed = True
                shot = None
                if self.running():
                    try:
                        shot = self.screenshot("timeout.png", crop=False)
                    except Exception:
                        pass
                raise Timeout("waited %.1f s for %s%s" % (
                    timeout, what, "" if shot is None else "; screen saved as %s" % self._where(shot)))
            time.sleep(interval)    # between two looks: a run's screen and files send no event

    def wait_file(self, name, timeout=20.0, settle=0.3):
        """Waits until name (any case; "CLIPS/NAME" in a folder) is on the
        drive and its size has stayed the same for settle seconds; returns
        its host path."""
        last = [None, 0.0]

        def ready():
            p = self.find(name)
            if p is None:
                return None
            size = os.path.getsize(p)
            if not self.MIRRORED and not self.running():
                return p    # the run has ended: the file is complete
            now = time.monotonic()
            if last[0] != size:
                last[0], last[1] = size, now
                return None
            return p if now - last[1] >= settle else None

        return self.wait_until(ready, timeout, "file %s on drive C:" % name, self.FILE_POLL)

    def wait_frame_change(self, before, timeout=20.0):
        """Waits until the frame differs from before (bytes from frame())."""
        return self.wait_until(lambda: (lambda f: f if f != before else None)(self.frame()),
                               timeout, "the screen to change")

    def wait_frame_stable(self, period=0.5, timeout=20.0, differs_from=None, tolerance=160):
        """Waits until the frame has not changed for period seconds (and, if
        given, differs from differs_from); returns its bytes. Changes of at
        most tolerance pixels count as none, so that the blinking text cursor
        (at most one 8 x 16 cell) does not keep the screen unsteady; use
        wait_frame_matches for an exact check."""
        state = {"frame": None, "since": 0.0}

        def stable():
            f = self.frame()
            now = time.monotonic()
            if state["frame"] is None or frame_diff(f, state["frame"]) > tolerance:
                state["frame"], state["since"] = f, now
                return None
            if differs_from is not None and frame_diff(f, differs_from) <= tolerance:
                return None
            return f if now - state["since"] >= period else None

        return self.wait_until(stable, timeout, "a steady screen", 0.1)

    def wait_frame_matches(self, png, timeout=20.0, name="match.png"):
        """Waits until the frame equals the picture png pixel for pixel; on
        timeout the last screenshot and a difference picture are kept."""
        last = {}

        def same():
            shot = self.screenshot(name)
            last["shot"] = shot
            return compare_images(shot, png) == 0

        try:
            return self.wait_until(same, timeout, "the screen to equal %s" % png, 0.2)
        except Timeout:
            shot = last.get("shot")
            if shot:
                diff = os.path.join(self.rundir, "shots", "diff-" + name)
                n = compare_images(shot, png, diff)
                raise Timeout("screen differs from %s in %d pixels (screenshot %s, difference %s)"
                              % (png, n, self._where(shot), self._where(diff)))
            raise

    def wait_exit(self, timeout=20.0):
        """Waits for the run to end (an autoexec ending with "exit"); returns
        the exit code the backend gives."""
        deadline = time.monotonic() + timeout
        while True:
            code = self._ended()
            if code is not None:
                return code
            if time.monotonic() > deadline:
                self._failed = True
                raise Timeout("%s did not end within %.0f s" % (self.NAME, timeout))
            time.sleep(0.05)        # between two looks: DOSBox-X says its DOS ended only when asked

    # ---- the drive ------------------------------------------------------------

    def sync(self, fresh=(), everything=False):
        """Brings the host folder up to date with the drive: nothing to do
        where the drive is the host folder itself."""

    def find(self, name):
        """The host path of name on the drive ("CLIPS/ABCD1.GRA"; any case), or None."""
        self.sync(fresh=[name])
        head, tail = os.path.split(name.replace("\\", "/"))
        folder = self.folder
        for part in [p for p in head.split("/") if p]:
            folder = find_file(folder, part)
            if folder is None:
                return None
        return find_file(folder, tail)

    def listdir(self, sub=""):
        """The names in a folder of the drive (sorted), [] when it is missing."""
        self.sync()
        folder = self.find(sub) if sub else self.folder
        try:
            return sorted(os.listdir(folder)) if folder else []
        except FileNotFoundError:
            return []

    def read_text(self, name):
        """Text of name (any case) on the drive, or None if missing."""
        p = self.find(name)
        if p is None:
            return None
        with open(p, "rb") as f:
            return f.read().decode("cp437")

    def _delete(self, rel):
        """Deletes rel ("CLIPS/A.GRA", as the host folder spells it) on the
        emulator's side; nothing where the drive is the host folder."""

    def remove(self, name):
        """Deletes a file of the drive (from the host side), if it is there."""
        p = self.find(name)
        if p is not None:
            self._delete(os.path.relpath(p, self.folder).replace(os.sep, "/"))
            os.remove(p)

    def exit_code(self, tag):
        """The exit code recorded by errorlevel_lines(tag): an int, or None
        when none of its codes matched (or the lines have not run yet)."""
        text = (self.read_text(tag + ".TXT") or "").split()
        return int(text[-1]) if text else None


def errorlevel_lines(tag, codes=(0, 1, 255)):
    """Autoexec lines, to follow a program's line, that record its exit code
    in TAG.TXT when it is one of codes (read it with exit_code(tag)).
    DOSBox 0.74 opens a line's redirection target before it looks at the IF,
    so a false IF still creates the file (empty, or truncated with >): the
    lines append with >>, and only the content counts."""
    lines = []
    for c in sorted(set(codes)):
        if c == 0:
            lines.append("if not errorlevel 1 echo 0 >> %s.TXT" % tag)
        elif c >= 255:
            lines.append("if errorlevel 255 echo 255 >> %s.TXT" % tag)
        else:
            lines.append("if errorlevel %d if not errorlevel %d echo %d >> %s.TXT" % (c, c + 1, c, tag))
    return lines


def report(label, tmp, keep, problems):
    """Prints the problems and the verdict; keeps TMP when asked or failed.
    Returns the exit status."""
    for p in problems:
        print("PROBLEM:", p)
    if keep or problems:
        print("files kept in", tmp)
    else:
        shutil.rmtree(tmp, ignore_errors=True)
    print(label, "FAILED" if problems else "PASSED")
    return 1 if problems else 0


def make_drive(files, into):
    """Makes into/ holding copies of files (paths; a (source, name) pair names
    the copy), for mounting as C:. Returns into."""
    os.makedirs(into, exist_ok=True)
    for f in files:
        src, name = f if isinstance(f, tuple) else (f, os.path.basename(f))
        shutil.copy(src, os.path.join(into, name))
    return into
