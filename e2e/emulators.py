# SPDX-License-Identifier: MIT
"""The emulators the end-to-end tests run on, by name: "dosbox" (Debian's,
under Xvfb: dosbox.py) and "dosbox-x" (the npm package's, in Node:
jsdos.py). Both are backends of harness.Emulator, which has every call a
test makes; harness.py knows no backend, this module picks one."""
from dosbox import DOSBox
import jsdos
from jsdos import JsDOS

EMULATORS = ("dosbox", "dosbox-x")


def emulator(name):
    """The class of a run on the emulator called name."""
    if name == "dosbox":
        return DOSBox
    if name == "dosbox-x":
        return JsDOS
    raise ValueError("no emulator %r (%s)" % (name, ", ".join(EMULATORS)))


def crashes():
    """How many runs of this process ended because the emulator itself
    crashed (the wasm build now and then does on a loaded machine)."""
    return len(jsdos.CRASHED)
