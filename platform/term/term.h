// SPDX-License-Identifier: MIT
// The terminal backend of platform.h: a real Linux terminal as the 80 x 25
// colour screen and the keyboard, the Mode 9 frame buffer shown in 24-bit
// colour half blocks while a program waits for a key in that mode, and the
// DOS file rules on a host folder that is drive C:.
#pragma once
#include <string>

namespace term {

// Puts drive C: on DIR (its root; DIR must be a folder), sets the command
// tail ("" or e.g. " /T") and takes over the terminal: raw keys without
// echo, the alternate screen, no line wrap. Everything is put back on every
// way out (the end of the program, Ctrl-C, a fatal error, a signal). False,
// with a message in ERROR, when stdin or stdout is not a terminal or DIR is
// no folder.
bool start(const std::string& dir, const std::string& tail, std::string& error);

} // namespace term
