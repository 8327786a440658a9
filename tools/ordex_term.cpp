// SPDX-License-Identifier: MIT
// ordex-term: ORDEX in a Linux terminal, `ordex-term [/switch...] [DIR |
// LIST.LST]`. DIR (default: the current directory) is drive C:; a list file
// puts C: on its folder and answers ORDEX's two questions with its name and
// C:\. The switches are ORDEX's command line, as typed after its name at the
// DOS prompt.
#include "common/dosname.h"
#include "common/version.h"
#include "platform/platform.h"
#include "platform/term/term.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char NAME[] = "ordex-term";

// "/T", "/?": a slash and one or two characters that name no file. Any other
// word is a path ("/home/clips", "/nodir").
bool is_switch(const std::string& a)
{
    std::error_code ec;
    return a.size() >= 2 && a.size() <= 3 && a[0] == '/' && a.find('/', 1) == std::string::npos &&
        !std::filesystem::exists(a, ec);
}

bool is_list(const std::string& a)
{
    if (a.size() < 4) return false;
    std::string ext = a.substr(a.size() - 4);
    for (char& c : ext) c = (char)std::toupper((unsigned char)c);
    return ext == ".LST";
}

int usage_error(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", NAME, message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::string dir, tail, typed;
    bool havedir = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--version") {
            std::printf("%s %s\n", NAME, PROGRAMVERSION);
            return 0;
        }
        if (a == "--help" || a == "-h") {
            std::printf("usage: %s [/T] [DIR | LIST.LST]\n"
                        "       %s --help | --version\n"
                        "Runs ORDEX, the clip catalogue manager, in this terminal. DIR (default:\n"
                        "the current directory) is drive C:, so a list written in DOS opens\n"
                        "unchanged; a list file (ABCD.LST) is opened at once, its folder as C:.\n"
                        "/T and other switches (a slash and one or two characters that name no\n"
                        "file) are passed on as ORDEX's command line. The terminal must be at\n"
                        "least 80 x 25. Ctrl-C acts as Ctrl-Break. man ordex-term tells more.\n",
                        NAME, NAME);
            return 0;
        }
        if (is_switch(a)) {
            tail += " " + a;
            continue;
        }
        if (!a.empty() && a[0] == '-') return usage_error("unknown option " + a + " (see --help)");
        if (havedir) return usage_error("only one folder or list can be drive C: (see --help)");
        havedir = true;
        std::error_code ec;
        if (is_list(a) && !fs::is_directory(a, ec)) {
            if (!fs::is_regular_file(a, ec)) return usage_error("no such list: " + a);
            std::string stem = fs::path(a).stem().string();
            if (stem.size() != 4 || !CLIPNAMEOK(stem.data(), 4))
                return usage_error(a +
                                   ": ORDEX opens lists named by four characters DOS takes in a name "
                                   "(ABCD.LST)");
            fs::path parent = fs::path(a).parent_path();
            dir = parent.empty() ? "." : parent.string();
            typed = stem + "\r\r"; // the clip name, and C:\ for the path
        } else {
            dir = a;
        }
    }
    std::string error;
    if (!term::start({dir, tail, typed, NAME}, error)) return usage_error(error);
    program_main();
    plat::halt(0);
}
