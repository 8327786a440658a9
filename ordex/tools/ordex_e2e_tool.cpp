// Host helper of ORDEX's DOSBox test, built on the project's own routines.
//
//   ordex_e2e_tool clips DIR N       draws a test scene on the virtual Mode 9
//                                    screen, cuts N clips from it with GETPIC
//                                    and writes DIR/ABCD1.GRA .. ABCDn.GRA and
//                                    DIR/ABCD.LST (PIXOR's lines, CLIPLINE)
//   ordex_e2e_tool render GRA PPM    the screen VIEW shows for a clip: PUTPIC
//                                    (replacing form) at 0, 0 on a cleared
//                                    Mode 9 screen, as a 640 x 400 PPM (2 x 2)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/cliplist.h"
#include "common/tgraph50.h"
#include "platform/host/vm.h"

namespace {

void scene()
{
    uint8_t* fb = vm::framebuffer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int c = ((x / 8) + 3 * (y / 8)) & 15;
            if ((x + y) % 23 == 0) c = 15;
            if ((x - 2 * y) % 31 == 0) c = 4;
            uint8_t& b = fb[0x2000 * (y % 4) + 160 * (y / 4) + x / 2];
            b = x % 2 ? (uint8_t)((b & 0xF0) | c) : (uint8_t)((b & 0x0F) | (c << 4));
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
        if (i == n) { x1 = 0; y1 = 0; x2 = 319; y2 = 199; }   // one whole screen
        GETPIC(buf, (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
        int16_t size = CLIPSIZE((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
        std::string name = "ABCD" + std::to_string(i) + ".GRA";
        if (!write_bytes(dir + "/" + name, buf, (size_t)(uint16_t)size)) return 1;
        char line[69];
        CLIPLINE(name.c_str(), (int)name.size(), (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2,
                 (uint16_t)size, line);
        list.append(line, 69);
    }
    return write_bytes(dir + "/ABCD.LST", list.data(), list.size()) ? 0 : 1;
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
    static const uint8_t rgb[16][3] = {
        { 0x00, 0x00, 0x00 }, { 0x00, 0x00, 0xAA }, { 0x00, 0xAA, 0x00 }, { 0x00, 0xAA, 0xAA },
        { 0xAA, 0x00, 0x00 }, { 0xAA, 0x00, 0xAA }, { 0xAA, 0x55, 0x00 }, { 0xAA, 0xAA, 0xAA },
        { 0x55, 0x55, 0x55 }, { 0x55, 0x55, 0xFF }, { 0x55, 0xFF, 0x55 }, { 0x55, 0xFF, 0xFF },
        { 0xFF, 0x55, 0x55 }, { 0xFF, 0x55, 0xFF }, { 0xFF, 0xFF, 0x55 }, { 0xFF, 0xFF, 0xFF },
    };
    std::string out = "P6\n640 400\n255\n";
    const uint8_t* fb = vm::framebuffer();
    for (int Y = 0; Y < 400; ++Y)
        for (int X = 0; X < 640; ++X) {
            int x = X / 2, y = Y / 2;
            uint8_t b = fb[0x2000 * (y % 4) + 160 * (y / 4) + x / 2];
            int c = x % 2 ? b & 15 : b >> 4;
            out.append((const char*)rgb[c], 3);
        }
    return write_bytes(ppm, out.data(), out.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "clips") return clips(a[1], std::stoi(a[2]));
    if (a.size() == 3 && a[0] == "render") return render(a[1], a[2]);
    std::fprintf(stderr, "usage: ordex_e2e_tool clips DIR N | render GRA PPM\n");
    return 2;
}
