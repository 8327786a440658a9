// SPDX-License-Identifier: MIT
// clipkit: clip image files (.GRA) and clip lists (.LST) on the host.
#include <iostream>
#include <string>

#include "common/version.h"
#include "tools/clipkit/commands.h"

namespace {

using clipkit::Args;

const char USAGE[] = "usage: clipkit COMMAND ARGUMENTS...\n"
                     "       clipkit --help | --version\n"
                     "\n"
                     "  topng CLIP.GRA OUT.PNG [--scale N] [--aspect]   a clip as a PNG\n"
                     "  frompng IN.PNG OUT.GRA [--dither]               a picture of up to 320 x 200 as a clip\n"
                     "  sheet LIST.LST OUT.PNG                          every clip of a list on one PNG\n"
                     "  check LIST.LST                                  the list against its folder\n"
                     "\n"
                     "clipkit COMMAND --help tells more. Exit codes: 0 done (check: consistent),\n"
                     "1 check found something, the list is not a clip list (sheet and check), or\n"
                     "the output is a file the command reads (by any path or link; for sheet also\n"
                     "the list's clips, any case), 2 wrong arguments, 3 an input file missing or\n"
                     "not usable, 4 the output could not be written. A command that fails writes\n"
                     "nothing. man clipkit tells everything.\n";

struct Command {
    const char* name;
    int (*run)(const Args&, std::ostream&);
    const char* help;
};

const Command COMMANDS[] = {
    {"topng", clipkit::topng,
     "usage: clipkit topng CLIP.GRA OUT.PNG [--scale N] [--aspect]\n"
     "\n"
     "Writes the clip as a PNG in the 16 standard colours of the Mode 9 screen\n"
     "(components 00, 55, AA, FF; brown AA5500), one PNG pixel per clip pixel.\n"
     "  --scale N   each pixel N x N (1 to 16)\n"
     "  --aspect    pixels 6/5 as high as wide, as Mode 9 shows them on a 4:3 screen\n"
     "The clip must be a picture of 1..320 x 1..200 pixels that holds all the bytes\n"
     "its header announces (what ORDEX's View shows).\n"},
    {"frompng", clipkit::frompng,
     "usage: clipkit frompng IN.PNG OUT.GRA [--dither]\n"
     "\n"
     "Makes a clip image file of a picture of at most 320 x 200 pixels: each pixel\n"
     "becomes the nearest of the 16 colours (transparent parts count as black), so a\n"
     "picture may have any number of colours.\n"
     "  --dither    Floyd-Steinberg error diffusion instead of the nearest colour alone\n"
     "The file holds exactly what PIXOR would save of that picture on the screen.\n"
     "Refused with exit code 3, and nothing written: a file that is not a PNG, one\n"
     "that is truncated (it ends inside the picture) or damaged, a bigger picture.\n"},
    {"sheet", clipkit::sheet,
     "usage: clipkit sheet LIST.LST OUT.PNG\n"
     "\n"
     "Draws every clip of the list, four to a row, with its file name and its\n"
     "description under it. The clip files are looked for beside the list, by the\n"
     "DOS rules (any case, trailing blanks dropped). A clip that is missing or\n"
     "unreadable is shown as a crossed box that says so. The output may be neither\n"
     "the list nor a clip it names. A file that is not a clip list (see clipkit\n"
     "check --help) is refused with exit code 1, and nothing is written.\n"},
    {"check", clipkit::check,
     "usage: clipkit check LIST.LST\n"
     "\n"
     "Reads the list as ORDEX does and reports, one line each:\n"
     "  missing     lines whose clip file is not in the list's folder\n"
     "  differs     clip files whose header disagrees with the line's width, height\n"
     "              or size (the line holds width - 1 and height - 1)\n"
     "  unreadable  clip files that View would refuse (bad header, too short)\n"
     "  unlisted    .GRA files in the folder that no line names (lines of other\n"
     "              lists in the folder count too)\n"
     "  zeros       lines whose width, height or size the reading rules turn into 0\n"
     "A name that holds a blank or a byte that is not printable ASCII is shown in\n"
     "double quotes, such a byte as \\xNN (a quote or a backslash after a backslash).\n"
     "A file that is not a clip list gets, instead of the report, the first line\n"
     "that shows it: one that holds a NUL byte (also past the Ctrl-Z that ends the\n"
     "text), or one whose file name runs on into column 13, where a list line has a\n"
     "blank (or the first digit or minus of a width too wide for its columns).\n"
     "Exit code 0 only when there is nothing to report, 1 otherwise.\n"},
};

bool is_help(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

} // namespace

int main(int argc, char** argv)
{
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        std::cerr << USAGE;
        return clipkit::EXIT_USAGE;
    }
    if (args[0] == "--version") {
        std::cout << "clipkit " PROGRAMVERSION "\n";
        return clipkit::EXIT_OK;
    }
    if (is_help(args[0])) {
        if (args.size() > 1)
            for (const Command& c : COMMANDS)
                if (args[1] == c.name) {
                    std::cout << c.help;
                    return clipkit::EXIT_OK;
                }
        std::cout << USAGE;
        return clipkit::EXIT_OK;
    }
    for (const Command& c : COMMANDS) {
        if (args[0] != c.name) continue;
        Args rest(args.begin() + 1, args.end());
        for (const std::string& a : rest)
            if (a == "--help" || a == "-h") {
                std::cout << c.help;
                return clipkit::EXIT_OK;
            }
        try {
            return c.run(rest, std::cout);
        } catch (const clipkit::Error& e) {
            std::string own = std::string(c.name) + ": ";
            std::cerr << "clipkit " << (e.message.compare(0, own.size(), own) == 0 ? "" : own) << e.message << "\n";
            return e.code;
        } catch (const std::exception& e) {
            std::cerr << "clipkit " << c.name << ": " << e.what() << "\n";
            return clipkit::EXIT_INPUT;
        }
    }
    std::cerr << "clipkit: no command " << args[0] << "\n\n" << USAGE;
    return clipkit::EXIT_USAGE;
}
