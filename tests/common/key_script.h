// SPDX-License-Identifier: MIT
// A key script for driving a program on the virtual machine: each step runs
// when the program waits for a key and none is queued; a step queues keys
// and may look at the machine first. When the steps are used up the next
// wait ends the run (vm::KeysExhausted), which run() reports as -1.
//
//     Script s;
//     s.keys("abcd\r").then([&] { row = vm::row_trimmed(6); }).keys("c:\\clips\r");
//     EXPECT_EQ(s.run(), 0);
//
// Each program's fixture derives its Script from KeyScript<Script> and
// gives run(), which starts that program.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vm/vm.h"

namespace keyscript {

template <class Self> struct KeyScript {
    std::deque<std::function<void()>> steps;
    int waits = 0;        // the steps that ran
    bool ran_out = false; // the program waited for a key after the last step

    // A step: f runs at the next wait for a key.
    Self& then(std::function<void()> f)
    {
        steps.push_back(std::move(f));
        return self();
    }
    Self& keys(const std::string& s)
    {
        return then([s] { vm::type(s); });
    }
    Self& key(int code)
    {
        return then([code] { vm::key(code); });
    }
    // One step per key.
    Self& each(const std::vector<int>& codes)
    {
        for (int c : codes) key(c);
        return self();
    }

    // Runs entry with the steps on the key waits; its exit code, or -1 when
    // it waited for a key after the last step.
    int run_program(void (*entry)())
    {
        vm::on_key_wait([this] {
            if (steps.empty()) return;
            auto f = std::move(steps.front());
            steps.pop_front();
            ++waits;
            f();
        });
        try {
            return vm::run(entry);
        } catch (vm::KeysExhausted&) {
            ran_out = true;
            return -1;
        }
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

} // namespace keyscript
