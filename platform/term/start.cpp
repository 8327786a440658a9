// SPDX-License-Identifier: MIT
// Start-up of a program on the terminal backend: `NAME [/switch...] [DIR]`.
// DIR (default: the current directory) is drive C:; the switches are the
// program's command line, as typed after its name at the DOS prompt.
#include "platform/term/term.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const char* name = argc > 0 ? argv[0] : "program";
    if (const char* s = std::strrchr(name, '/')) name = s + 1;
    std::string dir, tail;
    bool havedir = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("usage: %s [/T] [DIR]\n"
                        "Runs the program in this terminal. DIR (default: the current directory)\n"
                        "is drive C:, so a list written in DOS opens unchanged. /T and other\n"
                        "switches (words starting with / that name no file) are passed on as\n"
                        "the program's command line.\n"
                        "Ctrl-C acts as Ctrl-Break.\n",
                        name);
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
