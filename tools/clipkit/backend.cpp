// SPDX-License-Identifier: MIT
// clipkit's platform: the shared routines run on a plain Mode 9 frame buffer
// in memory, and the shared list reader reads through the DOS file rules of
// hostcore from a private folder mounted as drive C: (removed at exit). The
// rest of what a backend gives is there for completeness: clipkit shows no
// screen, reads no key and does not end through the program's exit chain.
#include "tools/clipkit/clipfiles.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/hostcore/backend.h"
#include "platform/mode9.h"
#include "platform/platform.h"

namespace {

uint8_t FRAMEBUFFER[mode9::FBSIZE];
uint8_t MODE = 3;
std::string drive; // the folder of C:

void nothing() {}
int nokey() { return 0; }

void remove_drive()
{
    std::error_code ec;
    if (!drive.empty()) std::filesystem::remove_all(drive, ec);
}

} // namespace

plat::fbbyte* plat::fb_map() { return FRAMEBUFFER; }
void plat::video_set_mode(uint8_t al) { textscreen::set_video_mode(al, MODE, textscreen::console(), FRAMEBUFFER); }
uint8_t plat::video_get_mode() { return MODE; }

textscreen::Screen& textscreen::console()
{
    static Screen screen(Hooks{nothing, nokey, nullptr});
    return screen;
}

dosprog::Program& dosprog::program()
{
    static Program p = [] {
        Program q;
        q.reset(0);
        return q;
    }();
    return p;
}

void dosprog::ended(uint8_t code) { std::exit(code); }

void dosfs::prepare()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "clipkit-XXXXXX").string();
    if (!mkdtemp(&tmpl[0])) throw clipkit::Error{clipkit::EXIT_INPUT, "cannot make a temporary folder"};
    drive = tmpl;
    std::atexit(remove_drive);
    state().mounts['C'] = drive;
}

namespace clipkit {

uint8_t* framebuffer() { return FRAMEBUFFER; }

std::string drive_file(const std::string& name, const std::string& bytes)
{
    dosfs::state(); // mounts C:
    std::ofstream out(drive + "/" + name, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out.flush()) throw Error{EXIT_INPUT, "cannot write the temporary file " + name};
    return "C:\\" + name;
}

} // namespace clipkit
