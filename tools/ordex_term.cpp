// SPDX-License-Identifier: MIT
// ordex-term: ORDEX in a Linux terminal, `ordex-term [/switch...] [DIR]`.
// DIR (default: the current directory) is drive C:; the switches are
// ORDEX's command line, as typed after its name at the DOS prompt.
#include "common/version.h"
#include "platform/platform.h"
#include "platform/term/term.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const char* name = "ordex-term";
    std::string dir, tail;
    bool havedir = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version") {
            std::printf("%s %s\n", name, PROGRAMVERSION);
            return 0;
        }
        if (a == "--help" || a == "-h") {
            std::printf("usage: %s [/T] [DIR]\n"
                        "       %s --help | --version\n"
                        "Runs ORDEX, the clip catalogue manager, in this terminal. DIR (default:\n"
                        "the current directory) is drive C:, so a list written in DOS opens\n"
                        "unchanged. /T and other switches (words starting with / that name no\n"
                        "file) are passed on as ORDEX's command line.\n"
                        "Ctrl-C acts as Ctrl-Break. man ordex-term tells everything.\n",
                        name, name);
            return 0;
        }
        // "/T" is a switch; "/home/clips" a folder.
        std::error_code ec;
        if (a.size() > 1 && a[0] == '/' && !std::filesystem::exists(a, ec)) {
            tail += " " + a;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s (see --help)\n", name, a.c_str());
            return 2;
        } else if (havedir) {
            std::fprintf(stderr, "%s: only one folder can be drive C: (see --help)\n", name);
            return 2;
        } else {
            dir = a;
            havedir = true;
        }
    }
    std::string error;
    if (!term::start(dir, tail, error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return 2;
    }
    program_main();
    plat::halt(0);
}
