// SPDX-License-Identifier: MIT
// The terminal backend of platform.h: a real Linux terminal as the 80 x 25
// colour screen and the keyboard, the Mode 9 frame buffer shown in 24-bit
// colour half blocks while a program waits for a key in that mode, and the
// DOS file rules on a host folder that is drive C:.
#pragma once
#include <string>

namespace term {

struct Start {
    std::string dir;   // drive C: (its root; must be a folder); "" the current one
    std::string tail;  // the command tail: "" or e.g. " /T"
    std::string typed; // keys typed ahead, taken before any the terminal sends
    std::string name;  // the program's name in messages
};

// Puts drive C: on S.dir, sets the command tail and the keys typed ahead and
// takes over the terminal: raw keys without echo, the alternate screen, no
// line wrap. Everything is put back on every way out (the end of the
// program, Ctrl-C, a fatal error, a signal). False, with a message in ERROR,
// when stdin or stdout is not a terminal or S.dir is no folder.
//
// The text screen needs a terminal of 80 x 25: while it is smaller, a note
// says so and the program waits for it to grow (its keys are kept); Ctrl-C
// there acts as Ctrl-Break, and when that cannot end the program (checking
// off), it ends it at once with exit code 255.
bool start(const Start& s, std::string& error);

} // namespace term
