// SPDX-License-Identifier: MIT
// What a backend of the host DOS services provides: the virtual machine of
// the tests (platform/vm), the terminal (platform/term) and clipkit
// (tools/clipkit/backend.cpp) each define these four, and the services of
// this folder (DOS files, the text screen, the program's side of DOS) run
// on them.
#pragma once
#include <stdint.h>

#include "platform/hostcore/dosfs.h"
#include "platform/hostcore/dosprog.h"
#include "platform/hostcore/textscreen.h"

namespace dosfs {
// Sets up the drives when the file state is first used.
void prepare();
} // namespace dosfs

namespace dosprog {
// The program state.
Program& program();
// The end of the program after the exit chain ran (CODE is the exit code
// then in force).
[[noreturn]] void ended(uint8_t code);
} // namespace dosprog

namespace textscreen {
// The screen.
Screen& console();
} // namespace textscreen
