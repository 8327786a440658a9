// SPDX-License-Identifier: MIT
// clipkit's reading and writing of clip files and lists. The files are read
// and written with the C++ library; their contents are taken apart and put
// together by the shared routines (LINEREADER, RECORDFROMLINE, GETPIC,
// PUTPIC, SIZEOFIMAGE) on a Mode 9 frame buffer in memory and through the
// DOS file rules of platform/hostcore (backend.cpp), and the clip file
// names follow those rules.
#pragma once
#include <stdint.h>
#include <filesystem>
#include <string>
#include <vector>

#include "common/cliplist.h"

namespace clipkit {

// 1: check found something, the list is not a clip list, or the output would
// replace a file the command reads.
enum ExitCode {
    EXIT_OK = 0,
    EXIT_INCONSISTENT = 1,
    EXIT_NOT_A_LIST = 1,
    EXIT_SAME_FILE = 1,
    EXIT_USAGE = 2,
    EXIT_INPUT = 3,
    EXIT_OUTPUT = 4
};

// What ends a command: the message for the user and the exit code.
struct Error {
    int code;
    std::string message;
};

// Text from a file in double quotes, for a report: printable ASCII as it is,
// a quote and a backslash after a backslash, every other byte as \xNN.
std::string quoted(const std::string& text);

// At most LIMIT bytes of a file (the whole file when LIMIT is 0); SIZE gets
// its length. Throws Error(EXIT_INPUT) when it cannot be read.
std::string read_file(const std::string& path, size_t limit = 0, uintmax_t* size = nullptr);
// Writes beside PATH and puts the new file in its place only when all of it
// is on the disk: a failure, or a signal that ends the run (SIGINT, SIGTERM,
// SIGHUP, SIGXFSZ), leaves nothing new and PATH as it was.
// Throws Error(EXIT_OUTPUT).
void write_file(const std::string& path, const std::string& bytes);
// Throws Error(EXIT_SAME_FILE) when OUTPUT is one of the files COMMAND reads:
// the same file by any path (a link, "./", ".."). With DOS_RULES, also a
// name in an input's folder that matches the input's name in any case, as
// the DOS rules find files there.
void refuse_overwrite(const char* command, const std::string& output, const std::vector<std::string>& inputs,
                      bool dos_rules = false);

// The Mode 9 frame buffer the shared routines draw on (backend.cpp).
uint8_t* framebuffer();
// Puts BYTES in a file NAME on drive C: (a private folder) for the shared
// routines to read; returns its DOS path.
std::string drive_file(const std::string& name, const std::string& bytes);

// A picture as colour numbers 0..15, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// What the header of a clip image file says and whether the file holds the
// picture it announces, as ORDEX's View judges it.
struct ClipInfo {
    enum State { OK, SHORT, BADSIZE, TRUNCATED } state = SHORT;
    int width = 0, height = 0; // pixels (header width in bits div 4) and rows
    uint16_t need = 0;         // SIZEOFIMAGE(width, height)
    uintmax_t length = 0;      // bytes in the file
};
ClipInfo inspect_clip(const std::string& bytes, uintmax_t length);
std::string clip_problem(const ClipInfo& info); // "" when OK
// Reads a clip image file: Error(EXIT_INPUT) when it is missing or unreadable.
Picture load_clip(const std::string& path);
// The picture as PUTPIC draws it at 0, 0 (the file's bytes, INFO.state OK).
Picture decode_clip(const std::string& bytes, const ClipInfo& info);
// The clip image file of a picture of 1..320 x 1..200, as GETPIC cuts it
// from a screen that holds the picture at 0, 0 and colour 0 beside it.
std::string encode_clip(const Picture& pic);

// One line of a clip list file that the reading rules turn into a record.
struct ListLine {
    int number; // line number in the file, from 1 (empty lines counted)
    LISTTYPE rec;
    // Fields that read as 0 because the reading rules made them so (no
    // number there, or one that is not right-aligned...), not because they
    // hold a 0.
    bool zerowidth, zeroheight, zerosize;
};
// The lines of a list as ORDEX reads them. Throws Error(EXIT_NOT_A_LIST),
// naming NAME and the first such line, when the file is not a clip list: a
// line holds a NUL byte (also past the Ctrl-Z that ends the text), or a
// line's file name runs on into column 13, where a list line has the blank
// after its 12 columns (or the first character of a width too wide for its 3).
std::vector<ListLine> read_list(const std::string& bytes, const std::string& name);

// The host file a line's file name denotes in DIR, by the DOS rules (trailing
// blanks dropped, any case, 8.3); "" when there is none. WHY tells what is
// wrong when there is none.
std::string find_clip(const std::filesystem::path& dir, const LISTTYPE& rec, std::string& why);
// The file name of a record without trailing blanks.
std::string clip_name(const LISTTYPE& rec);

} // namespace clipkit
