# SPDX-License-Identifier: MIT
"""Runs the real .COM files in DOSBox (machine=tandy) under a private Xvfb.

    from dosbox import DOSBox
    with DOSBox(folder, ["SHOW9"], artifacts="out/show9") as box:
        box.wait_frame_stable()
        box.screenshot("scene.png")
        box.key("Return")
        box.wait_exit()

Every run gets its own X display (Xvfb picks a free one with -displayfd), its
own run folder (config, logs, screenshots, HOME) and its own process groups,
so runs can go side by side. Everything started is stopped by its process id
when the run ends, also after an exception or a timeout; child processes are
also bound to die with the Python process. Standard library only.
"""

import atexit
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The DOSBox window is 640 x 400 in text mode 3 (80 x 25 cells of 8 x 16) and
# in Mode 9 (320 x 200, each pixel shown as 2 x 2), at the window's top left.
FRAME_W, FRAME_H = 640, 400
FRAME_GEOMETRY = "%dx%d+0+0" % (FRAME_W, FRAME_H)

# Measured here (DOSBox 0.74-3, machine=tandy): with cycles=max the emulated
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


TOOLS = ("Xvfb", "dosbox", "xdotool", "import", "compare")


def check_tools():
    """Raises DOSBoxError naming the programs a run needs that are missing."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        raise DOSBoxError("missing %s (Debian: dosbox xvfb xdotool imagemagick; "
                          "scripts/deps.sh installs them)" % ", ".join(missing))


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


def _remove_stale_runs(root):
    """Removes the run folders left by killed runs (their owner has gone)."""
    root = root or tempfile.gettempdir()
    try:
        names = os.listdir(root)
    except OSError:
        return
    for name in names:
        if not name.startswith("dosbox-run-"):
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


class DOSBox:
    """One DOSBox run under its own Xvfb.

    folder     host folder mounted as C: (None: an empty drive_c in the run folder)
    commands   autoexec lines after "mount c ..." and "c:"; add "exit" to end
               DOSBox when they are done
    cycles     [cpu] cycles ("max", "auto", "fixed 20000", a number)
    artifacts  folder that receives the screenshots, the config and the logs
               when the run fails (an exception leaves the with-block) or
               when keep=True
    run_root   where the run folder is made (default: the system temp folder)
    extra      more config text, e.g. "[dos]\\nkeyboardlayout=none"
    """

    def __init__(self, folder=None, commands=(), cycles=DEFAULT_CYCLES, machine="tandy",
                 artifacts=None, keep=False, run_root=None, extra="", start_timeout=20.0):
        self.folder = folder
        self.commands = list(commands)
        self.cycles = str(cycles)
        self.machine = machine
        self.artifacts = artifacts
        self.keep = keep
        self.run_root = run_root
        self.extra = extra
        self.start_timeout = start_timeout
        self.rundir = None
        self.display = None
        self.window = None
        self.xvfb = None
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
            if self.proc is not None and self.window is not None:
                try:
                    self.screenshot("at-failure.png", crop=False)
                except Exception:
                    pass
        self.stop()
        return False

    def start(self):
        _remove_stale_runs(self.run_root)
        self._make_run("dosbox-run-")
        with open(os.path.join(self.rundir, "owner.pid"), "w") as f:
            f.write("%d\n" % os.getpid())
        os.makedirs(os.path.join(self.rundir, "home"))
        self._start_xvfb()
        self._write_config()
        self._start_dosbox()
        self.window = self._find_window()
        self.ready_after = time.monotonic() - self.started_at

    @staticmethod
    def check_tools():
        check_tools()

    def _make_run(self, prefix):
        """The run folder (with shots/) and the folder to mount, made or
        checked; the run counts as live from here on."""
        self.check_tools()
        _install_term_handler()
        self.rundir = tempfile.mkdtemp(prefix=prefix, dir=self.run_root)
        os.makedirs(os.path.join(self.rundir, "shots"))
        if self.folder is None:
            self.folder = os.path.join(self.rundir, "drive_c")
            os.makedirs(self.folder)
        self.folder = os.path.abspath(self.folder)
        if not os.path.isdir(self.folder):
            raise DOSBoxError("folder to mount is missing: %s" % self.folder)
        _live.add(self)

    def _start_xvfb(self):
        rfd, wfd = os.pipe()
        log = open(os.path.join(self.rundir, "xvfb.log"), "wb")
        try:
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1024x768x24",
                 "-nolisten", "tcp", "-noreset"],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, pass_fds=(wfd,),
                preexec_fn=_die_with_parent)
        finally:
            os.close(wfd)
            log.close()
        # Xvfb writes the display number once it listens
        deadline = time.monotonic() + self.start_timeout
        data = b""
        os.set_blocking(rfd, False)
        try:
            while not data.endswith(b"\n"):
                if self.xvfb.poll() is not None:
                    raise DOSBoxError("Xvfb ended at start (see %s/xvfb.log):\n%s"
                                      % (self.rundir, self._tail("xvfb.log")))
                if time.monotonic() > deadline:
                    raise Timeout("Xvfb did not report a display within %.0f s"
                                  % self.start_timeout)
                try:
                    chunk = os.read(rfd, 64)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                if not chunk:
                    if data:
                        break
                    time.sleep(0.02)
                    continue
                data += chunk
        finally:
            os.close(rfd)
        self.display = int(data.strip())

    def _write_config(self):
        lines = [
            "[sdl]", "output=surface", "fullscreen=false", "autolock=false", "",
            "[dosbox]", "machine=%s" % self.machine, "",
            "[render]", "frameskip=0", "aspect=false", "scaler=normal2x", "",
            "[cpu]", "cycles=%s" % self.cycles, "",
            "[mixer]", "nosound=true", "",
            "[speaker]", "pcspeaker=false", "tandy=off", "",
            "[midi]", "mpu401=none", "mididevice=none", "",
        ]
        if self.extra:
            lines += [self.extra, ""]
        lines += ["[autoexec]", 'mount c "%s"' % self.folder, "c:"] + self.commands
        self.config = os.path.join(self.rundir, "dosbox.conf")
        with open(self.config, "w") as f:
            f.write("\n".join(lines) + "\n")

    def _env(self):
        env = dict(os.environ)
        env.update(DISPLAY=":%d" % self.display, SDL_AUDIODRIVER="dummy",
                   SDL_VIDEODRIVER="x11", HOME=os.path.join(self.rundir, "home"))
        env.pop("XAUTHORITY", None)
        return env

    def _start_dosbox(self):
        log = open(os.path.join(self.rundir, "dosbox.log"), "wb")
        try:
            self.started_at = time.monotonic()
            self.proc = subprocess.Popen(
                ["dosbox", "-conf", self.config], cwd=self.rundir, env=self._env(),
                stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                preexec_fn=_die_with_parent)
        finally:
            log.close()

    def _find_window(self):
        deadline = time.monotonic() + self.start_timeout
        while True:
            if self.proc.poll() is not None:
                raise DOSBoxError("DOSBox ended at start (code %s):\n%s"
                                  % (self.proc.returncode, self._tail("dosbox.log")))
            r = self._x(["xdotool", "search", "--onlyvisible", "--class", "dosbox"],
                        check=False)
            ids = r.stdout.split()
            if ids:
                return ids[0]
            if time.monotonic() > deadline:
                raise Timeout("no DOSBox window within %.0f s" % self.start_timeout)
            time.sleep(0.05)

    def stop(self):
        """Stops DOSBox and Xvfb (by their process ids) and removes the run
        folder, after copying it to artifacts when the run failed or keep."""
        if self._stopped:
            return
        self._stopped = True
        _kill_group(self.proc)
        _kill_group(self.xvfb)
        _live.discard(self)
        if self.rundir and os.path.isdir(self.rundir):
            if self.artifacts and (self._failed or self.keep):
                self._save_artifacts()
            if not self.keep:
                shutil.rmtree(self.rundir, ignore_errors=True)

    def _save_artifacts(self):
        os.makedirs(self.artifacts, exist_ok=True)
        for name in ("dosbox.conf", "dosbox.log", "xvfb.log"):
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

    # ---- helpers ------------------------------------------------------------

    def _x(self, cmd, check=True, timeout=20, binary=False):
        r = subprocess.run(cmd, env=self._env(), capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise DOSBoxError("%s failed (%d): %s" % (cmd[0], r.returncode,
                                                     r.stderr.decode(errors="replace").strip()))
        if not binary:
            r.stdout = r.stdout.decode(errors="replace")
        return r

    def _where(self, shot):
        """Where a screenshot will be found after the run."""
        name = os.path.basename(shot)
        return os.path.join(self.artifacts, name) if self.artifacts else shot

    def _tail(self, name, lines=15):
        try:
            with open(os.path.join(self.rundir, name), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def log(self):
        """DOSBox's own output so far."""
        return self._tail("dosbox.log", 200)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def _check_alive(self):
        if not self.running():
            code = None if self.proc is None else self.proc.returncode
            raise DOSBoxError("DOSBox is not running (code %s):\n%s" % (code, self._tail("dosbox.log")))

    # ---- keys ---------------------------------------------------------------
    # Key names are X keysyms as xdotool takes them: Return, Escape, BackSpace,
    # Up, Down, Left, Right, Prior (PgUp), Next (PgDn), F1..F12, shift+F12,
    # ctrl+Right, ctrl+KP_Add, ctrl+KP_Multiply, a, A, 1, space, ...

    def key(self, *names, delay=20):
        """Presses and releases each named key (combinations with +)."""
        self._check_alive()
        self._x(["xdotool", "key", "--delay", str(delay)] + list(names))

    def type(self, text, delay=20):
        """Types text as keystrokes (use key("Return") for Enter)."""
        self._check_alive()
        self._x(["xdotool", "type", "--delay", str(delay), "--", text])

    def line(self, text, delay=20):
        """Types text and Enter."""
        self.type(text, delay)
        self.key("Return", delay=delay)

    def hotkey(self, letter="t"):
        """Left Shift + Right Shift + letter, both Shifts held."""
        self._check_alive()
        self._x(["xdotool", "keydown", "Shift_L", "keydown", "Shift_R", "sleep", "0.05",
                 "key", letter, "sleep", "0.05", "keyup", "Shift_R", "keyup", "Shift_L"])

    def keydown(self, name):
        self._x(["xdotool", "keydown", name])

    def keyup(self, name):
        self._x(["xdotool", "keyup", name])

    # ---- screen -------------------------------------------------------------

    def window_size(self):
        r = self._x(["xdotool", "getwindowgeometry", "--shell", self.window])
        vals = dict(w.split("=", 1) for w in r.stdout.split() if "=" in w)
        return int(vals["WIDTH"]), int(vals["HEIGHT"])

    def screenshot(self, name=None, crop=True):
        """Saves the window (crop: the 640 x 400 frame) as a PNG in the run's
        shots and returns its path. Copied to artifacts if the run fails."""
        self._check_alive()
        self._shots += 1
        if name is None:
            name = "shot%03d.png" % self._shots
        path = os.path.join(self.rundir, "shots", name)
        cmd = ["import", "-window", self.window]
        if crop:
            cmd += ["-crop", FRAME_GEOMETRY, "+repage"]
        self._x(cmd + [path])
        return path

    def frame(self):
        """The 640 x 400 frame as raw RGB bytes (3 per pixel)."""
        self._check_alive()
        r = self._x(["import", "-window", self.window, "-crop", FRAME_GEOMETRY,
                     "+repage", "-depth", "8", "rgb:-"], binary=True)
        data = r.stdout
        if len(data) != FRAME_W * FRAME_H * 3:
            raise DOSBoxError("frame grab gave %d bytes (window %s)" % (len(data), self.window_size()))
        return data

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
                # DOSBox had ended before that last look: nothing will change
                self._failed = True
                raise DOSBoxError("DOSBox ended while waiting for %s (code %s):\n%s"
                                  % (what, self.proc.returncode, self._tail("dosbox.log")))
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
            time.sleep(interval)

    def wait_file(self, name, timeout=20.0, settle=0.3):
        """Waits until name (any case; "CLIPS/NAME" in a folder) exists on the
        mounted folder and its size has stayed the same for settle seconds;
        returns its path."""
        last = [None, 0.0]

        def ready():
            p = self.find(name)
            if p is None:
                return None
            size = os.path.getsize(p)
            if not self.running():
                return p    # DOSBox has ended: the file is complete
            now = time.monotonic()
            if last[0] != size:
                last[0], last[1] = size, now
                return None
            return p if now - last[1] >= settle else None

        return self.wait_until(ready, timeout, "file %s on %s" % (name, self.folder), 0.05)

    def read_text(self, name):
        """Text of name (any case) on the mounted folder, or None if missing."""
        p = self.find(name)
        if p is None:
            return None
        with open(p, "rb") as f:
            return f.read().decode("cp437")

    def sync(self, fresh=(), everything=False):
        """The drive is the host folder itself: nothing to mirror (JsDOS
        copies its emulator's drive here)."""

    def find(self, name):
        """The host path of name on the drive ("CLIPS/ABCD1.GRA"; any case), or None."""
        head, tail = os.path.split(name.replace("\\", "/"))
        folder = self.folder
        for part in [p for p in head.split("/") if p]:
            folder = find_file(folder, part)
            if folder is None:
                return None
        return find_file(folder, tail)

    def listdir(self, sub=""):
        """The names in a folder of the drive (sorted), [] when it is missing."""
        folder = self.find(sub) if sub else self.folder
        try:
            return sorted(os.listdir(folder)) if folder else []
        except FileNotFoundError:
            return []

    def remove(self, name):
        """Deletes a file of the drive (from the host side), if it is there."""
        p = self.find(name)
        if p is not None:
            os.remove(p)

    def exit_code(self, tag):
        """The exit code recorded by errorlevel_lines(tag): an int, or None
        when none of its codes matched (or the lines have not run yet)."""
        text = (self.read_text(tag + ".TXT") or "").split()
        return int(text[-1]) if text else None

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
        """Waits for DOSBox to end (autoexec ending with "exit"); returns its code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self._failed = True
            raise Timeout("DOSBox did not end within %.0f s" % timeout)


def errorlevel_lines(tag, codes=(0, 1, 255)):
    """Autoexec lines, to follow a program's line, that record its exit code
    in TAG.TXT when it is one of codes (read it with DOSBox.exit_code(tag)).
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


if __name__ == "__main__":
    # python3 dosbox.py FOLDER [COMMAND...]: a quick look; prints the timings
    # and leaves a screenshot in ./dosbox-look.png
    folder = sys.argv[1] if len(sys.argv) > 1 else None
    with DOSBox(folder, sys.argv[2:]) as box:
        print("display :%d, window %s, ready after %.2f s" % (box.display, box.window, box.ready_after))
        time.sleep(2)                     # a look by hand: the commands have no end to wait for
        shutil.copy(box.screenshot(crop=False), "dosbox-look.png")
