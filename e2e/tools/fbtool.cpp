// SPDX-License-Identifier: MIT
// fbtool: SHOW9's drawing on the virtual Tandy 1000, and frame-buffer files.
//
//   fbtool scene OUT.fb                 SHOW9's test scene: the 32 KB frame buffer
//   fbtool show FILE.GRA OUT.fb         SHOW9 FILE.GRA: the frame buffer it shows
//   fbtool put FILE.GRA OUT.fb [X Y]    PUTPIC (replacing) on a cleared screen
//   fbtool gra IN.fb X1 Y1 X2 Y2 OUT.gra   GETPIC of a rectangle: a clip image file
//   fbtool png IN.fb OUT.png|OUT.ppm    the screen as DOSBox shows it: 640 x 400,
//                                       each pixel 2 x 2, the 16 standard colours
//
// A frame-buffer file is the 32768 bytes at B800:0000 (four banks of 2000h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/tgraph50.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"
#include "show9/scene.h"
#include "show9/show9.h"
#include "tools/clipkit/clipfiles.h"
#include "tools/clipkit/png.h"
#include "platform/mode9.h"

namespace {

enum { FBBYTES = mode9::FBSIZE, SCALE = 2, OUTW = 320 * SCALE, OUTH = 200 * SCALE };

[[noreturn]] void die(const std::string& msg)
{
    std::fprintf(stderr, "fbtool: %s\n", msg.c_str());
    std::exit(2);
}

std::string readbytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) die("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void writebytes(const std::string& path, const void* p, size_t n)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(p), (std::streamsize)n);
    if (!f) die("cannot write " + path);
}

std::string readfb(const std::string& path)
{
    std::string fb = readbytes(path);
    if (fb.size() != FBBYTES) die(path + ": a frame buffer is 32768 bytes, not " + std::to_string(fb.size()));
    return fb;
}

int number(const char* s)
{
    char* end;
    long v = std::strtol(s, &end, 10);
    if (*s == 0 || *end != 0) die(std::string("not a number: ") + s);
    return (int)v;
}

bool endswith(const std::string& s, const std::string& t)
{
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int render(const std::string& in, const std::string& out)
{
    std::string fb = readfb(in);
    clipkit::Image img;
    img.resize(OUTW, OUTH);
    for (int y = 0; y < OUTH; ++y)
        for (int x = 0; x < OUTW; ++x) {
            const mode9::RGB& k = mode9::COLOURS[mode9::pixel((const uint8_t*)fb.data(), x / SCALE, y / SCALE)];
            img.set(x, y, k.r, k.g, k.b);
        }
    std::string file;
    if (endswith(out, ".ppm") || endswith(out, ".PPM")) {
        file = "P6\n" + std::to_string(OUTW) + " " + std::to_string(OUTH) + "\n255\n";
        file.append(img.rgb.begin(), img.rgb.end());
    } else {
        try {
            file = clipkit::png_encode(img);
        } catch (const clipkit::Error& e) {
            die(e.message);
        }
    }
    writebytes(out, file.data(), file.size());
    return 0;
}

// Runs SHOW9 on the virtual machine with the command tail; the frame buffer
// at the moment it waits for its key goes to out. Returns SHOW9's exit code
// when it ended without waiting (a refused file), printing its screen.
int runshow9(const std::string& tail, const std::string& gra, const std::string& out)
{
    vm::reset();
    if (!gra.empty()) vm::write_file("C:\\" + tail.substr(1), readbytes(gra));
    vm::set_command_tail(tail);
    std::vector<uint8_t> shown;
    vm::on_key_wait([&] {
        if (shown.empty() && vm::video_mode() == 9) shown.assign(vm::framebuffer(), vm::framebuffer() + FBBYTES);
        vm::key(13);
    });
    int code = vm::run(program_main);
    if (shown.empty()) {
        for (int r = 1; r <= 25; ++r)
            if (!vm::row_trimmed(r).empty()) std::fprintf(stderr, "%s\n", vm::row_trimmed(r).c_str());
        std::fprintf(stderr, "fbtool: SHOW9 ended with %d without showing a picture\n", code);
        return code ? code : 1;
    }
    writebytes(out, shown.data(), shown.size());
    return 0;
}

int getclip(const std::string& in, int x1, int y1, int x2, int y2, const std::string& out)
{
    if (!(0 <= x1 && x1 <= x2 && x2 <= 319 && 0 <= y1 && y1 <= y2 && y2 <= 199))
        die("the rectangle must lie on the screen with X1 <= X2, Y1 <= Y2");
    std::string fb = readfb(in);
    vm::reset();
    std::memcpy(vm::framebuffer(), fb.data(), FBBYTES);
    static uint8_t buffer[PICTUREBYTES + 16];
    GETPIC(buffer, (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
    writebytes(out, buffer, (size_t)(uint16_t)CLIPSIZE((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2));
    return 0;
}

int putclip(const std::string& gra, const std::string& out, int x, int y)
{
    vm::reset();
    vm::write_file("C:\\CLIP.GRA", readbytes(gra));
    static uint8_t buffer[PICTUREBYTES];
    int r = LOADPICTURE("C:\\CLIP.GRA", buffer);
    if (r != LOADOK) die(gra + ": not a whole clip image file");
    int w = (buffer[0] | (buffer[1] << 8)) / 4, h = buffer[2] | (buffer[3] << 8);
    if (x < 0 || y < 0 || x + w > 320 || y + h > 200) die("the picture does not fit there");
    std::memset(vm::framebuffer(), 0, FBBYTES);
    PUTPICREPLACE(buffer, (int16_t)x, (int16_t)y);
    writebytes(out, vm::framebuffer(), FBBYTES);
    return 0;
}

void usage()
{
    std::fprintf(stderr,
                 "usage: fbtool scene OUT.fb\n"
                 "       fbtool show FILE.GRA OUT.fb\n"
                 "       fbtool put FILE.GRA OUT.fb [X Y]\n"
                 "       fbtool gra IN.fb X1 Y1 X2 Y2 OUT.gra\n"
                 "       fbtool png IN.fb OUT.png|OUT.ppm\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) usage();
    std::string cmd = argv[1];
    if (cmd == "scene" && argc == 3) return runshow9("", "", argv[2]);
    if (cmd == "show" && argc == 4) return runshow9(" PICTURE.GRA", argv[2], argv[3]);
    if (cmd == "put" && (argc == 4 || argc == 6))
        return putclip(argv[2], argv[3], argc == 6 ? number(argv[4]) : 0, argc == 6 ? number(argv[5]) : 0);
    if (cmd == "gra" && argc == 8)
        return getclip(argv[2], number(argv[3]), number(argv[4]), number(argv[5]), number(argv[6]), argv[7]);
    if (cmd == "png" && argc == 4) return render(argv[2], argv[3]);
    usage();
}
