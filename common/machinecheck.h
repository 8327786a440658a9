// SPDX-License-Identifier: MIT
// What a program's start asks of the command line and the machine
// (machinecheck.cpp). Install-only in PIXOR.
#pragma once

// The machine test: the ROM's maker name and the machine byte (CHECKFORTANDY),
// and that with the memory size (TANDY1000).
bool CHECKFORTANDY();
bool TANDY1000();

// True when the first command-line parameter is exactly "/T" or "/t".
bool SKIPMACHINECHECK();

// Ends the program with USAGE on a line of its own and exit code 1 when the
// command line holds an option other than /T. Words that are no options are
// not read.
void CHECKOPTIONS(const char* USAGE);

// True when /T skips the test, the machine is a Tandy 1000, or the user says
// it is one: a box with TITLE asks when the test cannot tell.
bool MACHINEACCEPTED(const char* TITLE);
