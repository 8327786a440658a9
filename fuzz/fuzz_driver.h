// SPDX-License-Identifier: MIT
// Runs ORDEX on the virtual machine with a fixed key script: one step each
// time the program waits for a key. Shared by the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console.h"
#include "ordex/ordex.h"
#include "platform/vm/vm.h"

namespace fuzzrun {

struct Step {
    const char* text;           // typed as it stands, or
    int key;                    // a GETKEY code when text is null
    void (*before)() = nullptr; // run first, when set
};

// Returns the exit code, or -1 when the script ran out.
inline int run_ordex(const std::vector<Step>& steps)
{
    size_t next = 0;
    vm::on_key_wait([&] {
        if (next >= steps.size()) return;
        const Step& s = steps[next++];
        if (s.before) s.before();
        if (s.text)
            vm::type(s.text);
        else
            vm::key(s.key);
    });
    int code;
    try {
        code = vm::run(program_main);
    } catch (vm::KeysExhausted&) {
        code = -1;
    }
    vm::on_key_wait(nullptr);
    return code;
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace fuzzrun
