// SPDX-License-Identifier: MIT
// Host helper of ORDEX's DOSBox test, built on the project's own routines.
//
//   ordex_e2e_tool clips DIR N       draws a test scene on the virtual Mode 9
//                                    screen, cuts N clips from it with GETPIC
//                                    and writes DIR/ABCD1.GRA .. ABCDn.GRA and
//                                    DIR/ABCD.LST (PIXOR's lines, CLIPLINE)
//   ordex_e2e_tool render GRA PPM    the screen VIEW shows for a clip: PUTPIC
//                                    (replacing form) at 0, 0 on a cleared
//                                    Mode 9 screen, as a 640 x 400 PPM (2 x 2)
//   ordex_e2e_tool expect DIR STEPS OUT
//                                    runs ORDEX /T on the virtual machine with
//                                    the files of DIR as drive C: and the key
//                                    steps of the file STEPS (one step a line,
//                                    fed each time ORDEX waits for a key). At
//                                    each wait the screen goes to OUT/screenN.txt
//                                    (text: a line "cursor COL ROW VISIBLE",
//                                    then 25 rows of 80 cells "CCFB", hex
//                                    character, foreground, background) or
//                                    OUT/screenN.ppm (Mode 9); at the end the
//                                    exit code to OUT/exit.txt and drive C: to
//                                    OUT/drive/.
//
// Step lines are blank-separated keys with xdotool's names: Down, Up, Next
// (PgDn), Prior (PgUp), Return, Escape, space, BackSpace, period, ctrl+Pause
// (Ctrl-Break), or a single letter or digit.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "common/cliplist.h"
#include "common/console.h"
#include "common/tgraph50.h"
#include "ordex/ordex.h"
#include "platform/vm/vm.h"
#include "platform/mode9.h"
#include "common/variant.h"

namespace {

void scene()
{
    uint8_t* fb = vm::framebuffer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int c = ((x / 8) + 3 * (y / 8)) & 15;
            if ((x + y) % 23 == 0) c = 15;
            if ((x - 2 * y) % 31 == 0) c = 4;
            mode9::setpixel(fb, x, y, c);
        }
}

bool write_bytes(const std::string& path, const void* p, size_t n)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(p, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

int clips(const std::string& dir, int n)
{
    vm::reset();
    scene();
    static uint8_t buf[PICTUREBYTES];
    std::string list;
    for (int i = 1; i <= n; ++i) {
        // rectangles of many shapes: odd and even corners, thin and wide
        int x1 = (i * 37) % 250, y1 = (i * 23) % 150;
        int x2 = x1 + 5 + (i * 13) % 60, y2 = y1 + 3 + (i * 7) % 45;
        if (i == n) {
            x1 = 0;
            y1 = 0;
            x2 = 319;
            y2 = 199;
        } // one whole screen
        GETPIC(buf, (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
        int16_t size = CLIPSIZE((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
        std::string name = "ABCD" + std::to_string(i) + ".GRA";
        if (!write_bytes(dir + "/" + name, buf, (size_t)(uint16_t)size)) return 1;
        char line[69];
        CLIPLINE(name.c_str(), (int)name.size(), (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2, (uint16_t)size,
                 line);
        list.append(line, 69);
    }
    return write_bytes(dir + "/ABCD.LST", list.data(), list.size()) ? 0 : 1;
}

// The Mode 9 frame buffer as DOSBox shows it: 640 x 400, each pixel 2 x 2.
bool write_ppm(const std::string& ppm)
{
    std::string out = "P6\n640 400\n255\n";
    const uint8_t* fb = vm::framebuffer();
    for (int Y = 0; Y < 400; ++Y)
        for (int X = 0; X < 640; ++X) {
            int x = X / 2, y = Y / 2;
            const mode9::RGB& c = mode9::COLOURS[mode9::pixel(fb, x, y)];
            out += (char)c.r;
            out += (char)c.g;
            out += (char)c.b;
        }
    return write_bytes(ppm, out.data(), out.size());
}

int render(const std::string& gra, const std::string& ppm)
{
    std::ifstream in(gra, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4) return 1;
    static uint8_t buf[PICTUREBYTES];
    if (bytes.size() > sizeof buf) bytes.resize(sizeof buf);
    std::copy(bytes.begin(), bytes.end(), buf);
    vm::reset();
    SETCRTMODE(9, true);
    PUTPIC(buf, 0, 0);
    return write_ppm(ppm) ? 0 : 1;
}

bool write_screen(const std::string& path)
{
    std::ostringstream o;
    o << "cursor " << vm::cursor_col() << " " << vm::cursor_row() << " " << (vm::cursor_visible() ? 1 : 0) << "\n";
    char cell[8];
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) {
            vm::Cell k = vm::cell(c, r);
            std::snprintf(cell, sizeof cell, "%02X%X%X", k.ch, k.fg & 15, k.bg & 15);
            o << cell;
        }
        o << "\n";
    }
    std::string t = o.str();
    return write_bytes(path, t.data(), t.size());
}

// Queues one step's keys; false for a name it does not know.
bool feed(const std::string& line)
{
    std::istringstream in(line);
    std::string k;
    while (in >> k) {
        if (k == "Down")
            vm::key(KEYDOWN);
        else if (k == "Up")
            vm::key(KEYUP);
        else if (k == "Next")
            vm::key(KEYPGDN);
        else if (k == "Prior")
            vm::key(KEYPGUP);
        else if (k == "Return")
            vm::key(13);
        else if (k == "Escape")
            vm::key(27);
        else if (k == "space")
            vm::key(' ');
        else if (k == "BackSpace")
            vm::key(8);
        else if (k == "period")
            vm::key('.');
        else if (k == "ctrl+Pause")
            vm::ctrl_break();
        else if (k.size() == 1 && std::isalnum((unsigned char)k[0]))
            vm::key(k[0]);
        else
            return false;
    }
    return true;
}

int expect(const std::string& dir, const std::string& stepsfile, const std::string& out)
{
    namespace fs = std::filesystem;
    std::vector<std::string> steps;
    {
        std::ifstream in(stepsfile);
        for (std::string l; std::getline(in, l);) steps.push_back(l);
    }
    vm::reset();
    vm::set_command_tail(" /T");
    for (auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        vm::write_file("C:\\" + e.path().filename().string(), bytes);
    }
    fs::create_directories(out);
    size_t next = 0;
    bool ok = true;
    vm::on_key_wait([&] {
        std::string base = out + "/screen" + std::to_string(next);
        if (vm::video_mode() == 9)
            ok &= write_ppm(base + ".ppm");
        else
            ok &= write_screen(base + ".txt");
        if (next < steps.size()) {
            if (!feed(steps[next])) {
                std::fprintf(stderr, "unknown key in step %zu: %s\n", next, steps[next].c_str());
                ok = false;
            }
            ++next;
        }
    });
    int code;
    try {
        code = vm::run(program_main);
    } catch (vm::KeysExhausted&) {
        std::fprintf(stderr, "ORDEX still waits for a key after %zu steps\n", next);
        return 1;
    }
    std::string c = std::to_string(code) + "\n";
    ok &= write_bytes(out + "/exit.txt", c.data(), c.size());
    fs::create_directories(out + "/drive");
    for (const std::string& name : vm::list_dir("C:\\")) {
        std::string bytes = vm::read_file("C:\\" + name);
        ok &= write_bytes(out + "/drive/" + name, bytes.data(), bytes.size());
    }
    return ok && next == steps.size() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "clips") return clips(a[1], std::stoi(a[2]));
    if (a.size() == 3 && a[0] == "render") return render(a[1], a[2]);
    if (a.size() == 4 && a[0] == "expect") return expect(a[1], a[2], a[3]);
    std::fprintf(stderr, "usage: ordex_e2e_tool clips DIR N | render GRA PPM | expect DIR STEPS OUT\n");
    return 2;
}
