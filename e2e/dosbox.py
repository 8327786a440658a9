# SPDX-License-Identifier: MIT
"""The DOSBox backend of the harness (harness.py): the real .COM files in
Debian's DOSBox (machine=tandy) under a private Xvfb.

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

import os
import shutil
import subprocess
import sys
import time

from harness import (DEFAULT_CYCLES, FRAME_H, FRAME_W, DOSBoxError, Emulator,  # noqa: F401
                     Timeout, _die_with_parent, _kill_group, compare_images, errorlevel_lines,
                     find_file, frame_diff, image_size, make_drive, report)

FRAME_GEOMETRY = "%dx%d+0+0" % (FRAME_W, FRAME_H)

TOOLS = ("Xvfb", "dosbox", "xdotool", "import", "compare")


def check_tools():
    """Raises DOSBoxError naming the programs a run needs that are missing."""
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if missing:
        raise DOSBoxError("missing %s (Debian: dosbox xvfb xdotool imagemagick; "
                          "scripts/deps.sh installs them)" % ", ".join(missing))


class DOSBox(Emulator):
    """One DOSBox run under its own Xvfb; the arguments are those of
    harness.Emulator. The mounted folder is the drive itself."""

    NAME = "DOSBox"
    RUN_PREFIX = "dosbox-run-"
    LOGS = ("dosbox.log", "xvfb.log")

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.display = None
        self.window = None
        self.xvfb = None

    # ---- start and stop ---------------------------------------------------

    @staticmethod
    def check_tools():
        check_tools()

    def _launch(self):
        os.makedirs(os.path.join(self.rundir, "home"))
        self._start_xvfb()
        self._write_config(
            ["[sdl]", "output=surface", "fullscreen=false", "autolock=false", ""]
            + self._config_sections()
            + ["[render]", "frameskip=0", "aspect=false", "scaler=normal2x", "",
               "[speaker]", "pcspeaker=false", "tandy=off", "",
               "[midi]", "mpu401=none", "mididevice=none", ""],
            ['mount c "%s"' % self.folder, "c:"])
        self._start_dosbox()
        self.window = self._find_window()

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

    def _halt(self):
        _kill_group(self.proc)
        _kill_group(self.xvfb)

    def _ended(self):
        return self.proc.poll()

    def _x(self, cmd, check=True, timeout=20, binary=False):
        r = subprocess.run(cmd, env=self._env(), capture_output=True, timeout=timeout)
        if check and r.returncode != 0:
            raise DOSBoxError("%s failed (%d): %s" % (cmd[0], r.returncode,
                                                     r.stderr.decode(errors="replace").strip()))
        if not binary:
            r.stdout = r.stdout.decode(errors="replace")
        return r

    # ---- keys ---------------------------------------------------------------

    def _press_keys(self, names, delay):
        self._x(["xdotool", "key", "--delay", str(delay)] + list(names))

    def _type_keys(self, text, delay):
        self._x(["xdotool", "type", "--delay", str(delay), "--", text])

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

    def _save_png(self, path, crop):
        cmd = ["import", "-window", self.window]
        if crop:
            cmd += ["-crop", FRAME_GEOMETRY, "+repage"]
        self._x(cmd + [path])

    def frame(self):
        """The 640 x 400 frame as raw RGB bytes (3 per pixel)."""
        self._check_alive()
        r = self._x(["import", "-window", self.window, "-crop", FRAME_GEOMETRY,
                     "+repage", "-depth", "8", "rgb:-"], binary=True)
        data = r.stdout
        if len(data) != FRAME_W * FRAME_H * 3:
            raise DOSBoxError("frame grab gave %d bytes (window %s)" % (len(data), self.window_size()))
        return data


if __name__ == "__main__":
    # python3 dosbox.py FOLDER [COMMAND...]: a quick look; prints the timings
    # and leaves a screenshot in ./dosbox-look.png
    folder = sys.argv[1] if len(sys.argv) > 1 else None
    with DOSBox(folder, sys.argv[2:]) as box:
        print("display :%d, window %s, ready after %.2f s" % (box.display, box.window, box.ready_after))
        time.sleep(2)                     # a look by hand: the commands have no end to wait for
        shutil.copy(box.screenshot(crop=False), "dosbox-look.png")
