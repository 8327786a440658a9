// SPDX-License-Identifier: MIT
// clipkit as the user runs it: exit codes, messages, the files it writes and
// the files it must not write. Clips are cut with GETPIC from a scene on the
// virtual Mode 9 screen and listed with PIXOR's CLIPLINE; PNGs are written
// and read back with libpng.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/cliplist.h"
#include "common/tgraph50.h"
#include "platform/vm/vm.h"
#include "platform/mode9.h"

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void spit(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

struct Result {
    int code;
    std::string out, err;
};

std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class Folder {
public:
    Folder()
    {
        std::string t = (fs::temp_directory_path() / "clipkit-test-XXXXXX").string();
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        if (!::mkdtemp(b.data())) throw std::runtime_error("mkdtemp");
        dir_ = b.data();
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path operator/(const std::string& n) const { return dir_ / n; }
    const fs::path& path() const { return dir_; }
    std::set<std::string> names() const
    {
        std::set<std::string> s;
        for (auto& e : fs::directory_iterator(dir_)) s.insert(e.path().filename().string());
        return s;
    }

private:
    fs::path dir_;
};

// clipkit run by the shell after SETUP (a cd, a limit on the file size...).
Result clipkit(const std::vector<std::string>& args, const std::string& setup = "")
{
    static Folder io;
    std::string cmd = setup + quote(CLIPKIT);
    for (auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote((io / "out").string()) + " 2>" + quote((io / "err").string());
    int st = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.out = slurp(io / "out");
    r.err = slurp(io / "err");
    return r;
}

// ---- clips and pictures ----------------------------------------------------------

// A busy scene on the virtual Mode 9 screen: every colour, neighbours differ.
void scene()
{
    vm::reset();
    uint8_t* fb = vm::framebuffer();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            int c = (x * 5 + y * 3 + (x / 7) * (y / 5)) & 15;
            mode9::setpixel(fb, x, y, c);
        }
}

std::string cut(int x1, int y1, int x2, int y2)
{
    static uint8_t buf[PICTUREBYTES];
    GETPIC(buf, (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2);
    return std::string((const char*)buf,
                       (size_t)(uint16_t)CLIPSIZE((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2));
}

std::string line_for(const std::string& name, int x1, int y1, int x2, int y2)
{
    char l[69];
    CLIPLINE(name.c_str(), (int)name.size(), (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2,
             (uint16_t)CLIPSIZE((int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2), l);
    return std::string(l, 69);
}

int gra_width(const std::string& g) { return ((uint8_t)g[0] | ((uint8_t)g[1] << 8)) / 4; }
int gra_height(const std::string& g) { return (uint8_t)g[2] | ((uint8_t)g[3] << 8); }

// A pixel of a clip image file: rows of (width + 1) div 2 bytes, left pixel high.
int gra_pixel(const std::string& g, int x, int y)
{
    int row = (gra_width(g) + 1) / 2;
    uint8_t b = (uint8_t)g[4 + (size_t)y * row + x / 2];
    return x % 2 ? b & 15 : b >> 4;
}

// The bytes of a clip with every padding nibble (odd widths) set to 0.
std::string without_padding(std::string g)
{
    int w = gra_width(g), h = gra_height(g), row = (w + 1) / 2;
    if (w % 2)
        for (int y = 0; y < h; ++y) g[4 + (size_t)y * row + row - 1] &= (char)0xF0;
    return g;
}

struct Png {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    uint32_t rgb(int x, int y) const
    {
        const uint8_t* p = &rgba[((size_t)y * w + x) * 4];
        return (uint32_t)(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

Png read_png(const fs::path& p)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    Png out;
    if (!png_image_begin_read_from_file(&img, p.c_str())) {
        ADD_FAILURE() << p << ": " << img.message;
        return out;
    }
    img.format = PNG_FORMAT_RGBA;
    out.w = (int)img.width;
    out.h = (int)img.height;
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) ADD_FAILURE() << img.message;
    return out;
}

// RGBA pixels from a function of (x, y).
template <class F> void write_png(const fs::path& p, int w, int h, F rgba)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = rgba(x, y);
            uint8_t* q = &px[((size_t)y * w + x) * 4];
            q[0] = (uint8_t)(v >> 24);
            q[1] = (uint8_t)(v >> 16);
            q[2] = (uint8_t)(v >> 8);
            q[3] = (uint8_t)v;
        }
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)w;
    img.height = (png_uint_32)h;
    img.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&img, p.c_str(), 0, px.data(), 0, nullptr)) << img.message;
}

// ---- topng and frompng -------------------------------------------------------------

struct Rect {
    int x1, y1, x2, y2;
};
void PrintTo(const Rect& r, std::ostream* os) { *os << r.x1 << "," << r.y1 << " to " << r.x2 << "," << r.y2; }

class RoundTrip : public ::testing::TestWithParam<Rect> {};

TEST_P(RoundTrip, PngShowsTheClipInTheStandardColoursAndComesBackAsTheSameClip)
{
    const Rect r = GetParam();
    scene();
    Folder f;
    const std::string gra = cut(r.x1, r.y1, r.x2, r.y2);
    spit(f / "CLIP.GRA", gra);
    Result a = clipkit({"topng", (f / "CLIP.GRA").string(), (f / "CLIP.PNG").string()});
    ASSERT_EQ(a.code, 0) << a.err;
    Png png = read_png(f / "CLIP.PNG");
    const int w = r.x2 - r.x1 + 1, h = r.y2 - r.y1 + 1;
    ASSERT_EQ(png.w, w);
    ASSERT_EQ(png.h, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(png.rgb(x, y), mode9::rgb24(gra_pixel(gra, x, y))) << "pixel " << x << "," << y;

    Result b = clipkit({"frompng", (f / "CLIP.PNG").string(), (f / "BACK.GRA").string()});
    ASSERT_EQ(b.code, 0) << b.err;
    const std::string back = slurp(f / "BACK.GRA");
    ASSERT_EQ(back.size(), gra.size());
    EXPECT_EQ(without_padding(back), without_padding(gra));
    EXPECT_EQ(f.names(), (std::set<std::string>{"CLIP.GRA", "CLIP.PNG", "BACK.GRA"}));
}

INSTANTIATE_TEST_SUITE_P(Clips, RoundTrip,
                         ::testing::Values(Rect{0, 0, 319, 199},     // the whole screen
                                           Rect{7, 0, 7, 0},         // one pixel at an odd X: padding from the screen
                                           Rect{1, 1, 4, 2},         // odd X, even width
                                           Rect{5, 3, 17, 9},        // odd X, odd width
                                           Rect{300, 190, 319, 199}, // bottom right corner
                                           Rect{10, 10, 10, 150},    // one pixel wide
                                           Rect{0, 199, 319, 199})); // one row

TEST(ToPng, EachColourNumberGetsItsStandardColour)
{
    vm::reset();
    uint8_t* fb = vm::framebuffer();
    for (int c = 0; c < 16; c += 2) fb[c / 2] = (uint8_t)(c << 4 | (c + 1));
    Folder f;
    spit(f / "ALL.GRA", cut(0, 0, 15, 0));
    ASSERT_EQ(clipkit({"topng", (f / "ALL.GRA").string(), (f / "ALL.PNG").string()}).code, 0);
    Png png = read_png(f / "ALL.PNG");
    ASSERT_EQ(png.w, 16);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(png.rgb(c, 0), mode9::rgb24(c)) << "colour " << c;
}

TEST(ToPng, ScaleAndMode9Aspect)
{
    scene();
    Folder f;
    const std::string gra = cut(3, 4, 12, 9); // 10 x 6
    spit(f / "C.GRA", gra);
    struct Case {
        std::vector<std::string> opts;
        int w, h;
        int sx, sy;
        bool aspect;
    } cases[] = {
        {{"--scale", "3"}, 30, 18, 3, 3, false},
        {{"--scale=2"}, 20, 12, 2, 2, false},
        {{"--aspect"}, 10, 7, 1, 1, true},                  // 6 x 6/5 = 7.2 rows
        {{"--aspect", "--scale", "5"}, 50, 36, 5, 5, true}, // 6 x 5 x 6/5
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"topng", (f / "C.GRA").string(), (f / "C.PNG").string()};
        args.insert(args.end(), c.opts.begin(), c.opts.end());
        Result r = clipkit(args);
        ASSERT_EQ(r.code, 0) << r.err;
        Png png = read_png(f / "C.PNG");
        ASSERT_EQ(png.w, c.w) << c.opts[0];
        ASSERT_EQ(png.h, c.h) << c.opts[0];
        for (int y = 0; y < png.h; ++y)
            for (int x = 0; x < png.w; ++x) {
                // A pixel is sx wide; with the aspect, row y shows clip row y * 5 / (6 * scale).
                int srcy = c.aspect ? y * 5 / (6 * c.sy) : y / c.sy;
                ASSERT_EQ(png.rgb(x, y), mode9::rgb24(gra_pixel(gra, x / c.sx, srcy))) << x << "," << y;
            }
    }
    // 320 x 200 with the aspect is 4:3.
    spit(f / "S.GRA", cut(0, 0, 319, 199));
    ASSERT_EQ(clipkit({"topng", (f / "S.GRA").string(), (f / "S.PNG").string(), "--aspect"}).code, 0);
    Png s = read_png(f / "S.PNG");
    EXPECT_EQ(s.w, 320);
    EXPECT_EQ(s.h, 240);
}

TEST(FromPng, EachPixelBecomesTheNearestColour)
{
    const struct {
        uint32_t rgba;
        int colour;
    } table[] = {
        {0xA05010FF, 6},                                     // brownish: brown AA5500
        {0x303030FF, 8},                                     // dark grey is nearer than black
        {0x808080FF, 7},                                     // just nearer light grey AA than 55
        {0xFF0000FF, 4},                                     // AA0000 is nearer than FF5555
        {0x60FF60FF, 10}, {0xF0F0F0FF, 15}, {0x00000000, 0}, // transparent: black
        {0xFFFFFF00, 0},  {0x5555FFFF, 9},  {0x00AAAAFF, 3},
    };
    const int n = (int)(sizeof table / sizeof table[0]);
    Folder f;
    write_png(f / "IN.PNG", n, 1, [&](int x, int) { return table[x].rgba; });
    Result r = clipkit({"frompng", (f / "IN.PNG").string(), (f / "OUT.GRA").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string g = slurp(f / "OUT.GRA");
    ASSERT_EQ(gra_width(g), n);
    ASSERT_EQ(gra_height(g), 1);
    ASSERT_EQ(g.size(), (size_t)SIZEOFIMAGE((uint16_t)n, 1));
    for (int i = 0; i < n; ++i) EXPECT_EQ(gra_pixel(g, i, 0), table[i].colour) << "pixel " << i;
}

TEST(FromPng, DitheringMixesColoursToTheShadeWanted)
{
    Folder f;
    write_png(f / "GREY.PNG", 64, 64, [](int, int) { return 0x808080FFu; });
    ASSERT_EQ(clipkit({"frompng", (f / "GREY.PNG").string(), (f / "PLAIN.GRA").string()}).code, 0);
    ASSERT_EQ(clipkit({"frompng", (f / "GREY.PNG").string(), (f / "MIXED.GRA").string(), "--dither"}).code, 0);
    std::string plain = slurp(f / "PLAIN.GRA"), mixed = slurp(f / "MIXED.GRA");
    std::set<int> used;
    long sum = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(gra_pixel(plain, x, y), 7);
            int c = gra_pixel(mixed, x, y);
            used.insert(c);
            sum += (long)(mode9::rgb24(c) & 0xFF); // blue = red = green for the greys
        }
    EXPECT_GE(used.size(), 2u);
    for (int c : used) EXPECT_TRUE(c == 0 || c == 7 || c == 8 || c == 15) << "colour " << c;
    double mean = sum / (64.0 * 64.0);
    EXPECT_NEAR(mean, 128.0, 4.0); // the plain mapping gives 170
}

TEST(Refusals, BadInputGivesAMessageAnExitCodeAndNoFile)
{
    Folder f;
    write_png(f / "WIDE.PNG", 321, 1, [](int, int) { return 0xFFFFFFFFu; });
    write_png(f / "TALL.PNG", 1, 201, [](int, int) { return 0xFFFFFFFFu; });
    write_png(f / "BIG.PNG", 640, 400, [](int, int) { return 0xFFFFFFFFu; });
    spit(f / "TEXT.PNG", "not a picture\r\n");
    scene();
    spit(f / "OK.GRA", cut(0, 0, 9, 9));
    spit(f / "SHORT.GRA", std::string("\x28\x00", 2));
    spit(f / "ZERO.GRA", std::string("\x00\x00\x05\x00", 4) + std::string(20, '\0'));
    spit(f / "WIDE.GRA", std::string("\x04\x05\x01\x00", 4) + std::string(200, '\0')); // 321 pixels
    std::string cutshort = cut(0, 0, 9, 9);
    spit(f / "CUT.GRA", cutshort.substr(0, cutshort.size() - 1));
    fs::create_directory(f / "FOLDER.PNG");
    const std::set<std::string> before = f.names();

    const struct {
        std::vector<std::string> args;
        int code;
        const char* says;
    } table[] = {
        {{"frompng", "WIDE.PNG", "OUT.GRA"}, 3, "321 x 1"},
        {{"frompng", "TALL.PNG", "OUT.GRA"}, 3, "1 x 201"},
        {{"frompng", "BIG.PNG", "OUT.GRA", "--dither"}, 3, "at most 320 x 200"},
        {{"frompng", "NONE.PNG", "OUT.GRA"}, 3, "NONE.PNG"},
        {{"frompng", "TEXT.PNG", "OUT.GRA"}, 3, "not a PNG"},
        {{"frompng", "FOLDER.PNG", "OUT.GRA"}, 3, "folder"},
        {{"topng", "NONE.GRA", "OUT.PNG"}, 3, "NONE.GRA"},
        {{"topng", "SHORT.GRA", "OUT.PNG"}, 3, "shorter than the 4-byte header"},
        {{"topng", "ZERO.GRA", "OUT.PNG"}, 3, "0 x 5"},
        {{"topng", "WIDE.GRA", "OUT.PNG"}, 3, "321 x 1"},
        {{"topng", "CUT.GRA", "OUT.PNG"}, 3, "need 54"},
        {{"topng", "OK.GRA"}, 2, "2 file names"},
        {{"topng", "OK.GRA", "OUT.PNG", "--scale", "0"}, 2, "--scale"},
        {{"topng", "OK.GRA", "OUT.PNG", "--scale", "17"}, 2, "--scale"},
        {{"topng", "OK.GRA", "OUT.PNG", "--scale"}, 2, "--scale"},
        {{"topng", "OK.GRA", "OUT.PNG", "--dither"}, 2, "unknown option --dither"},
        {{"frompng", "TALL.PNG", "OUT.GRA", "--aspect"}, 2, "unknown option --aspect"},
        {{"sheet", "OK.LST"}, 2, "2 file names"},
        {{"sheet", "NONE.LST", "OUT.PNG"}, 3, "NONE.LST"},
        {{"check", "NONE.LST"}, 3, "NONE.LST"},
        {{"check"}, 2, "list"},
        {{"nothing"}, 2, "no command nothing"},
        {{}, 2, "usage"},
    };
    for (auto& t : table) {
        std::vector<std::string> args;
        for (const std::string& a : t.args) args.push_back(a.find('.') != std::string::npos ? (f / a).string() : a);
        Result r = clipkit(args);
        std::string what =
            t.args.empty() ? std::string("(nothing)") : t.args[0] + " " + (t.args.size() > 1 ? t.args[1] : "");
        EXPECT_EQ(r.code, t.code) << what << ": " << r.err;
        EXPECT_NE(r.err.find(t.says), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(f.names(), before) << what << " wrote something";
    }
}

TEST(Refusals, AFailedCommandLeavesAnExistingOutputAsItWas)
{
    Folder f;
    write_png(f / "WIDE.PNG", 321, 10, [](int, int) { return 0xFF0000FFu; });
    spit(f / "OUT.GRA", "old bytes");
    Result r = clipkit({"frompng", (f / "WIDE.PNG").string(), (f / "OUT.GRA").string()});
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(slurp(f / "OUT.GRA"), "old bytes");
    // An output that cannot be made: exit code 4, nothing left behind.
    scene();
    spit(f / "OK.GRA", cut(0, 0, 3, 3));
    r = clipkit({"topng", (f / "OK.GRA").string(), (f / "NODIR" / "OUT.PNG").string()});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_EQ(f.names(), (std::set<std::string>{"WIDE.PNG", "OUT.GRA", "OK.GRA"}));
}

// An indexed PNG: a palette of 0xRRGGBB colours and a colour index per pixel.
template <class F>
void write_indexed_png(const fs::path& p, int w, int h, const std::vector<uint32_t>& palette, F index)
{
    std::vector<uint8_t> px((size_t)w * h), map;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[(size_t)y * w + x] = (uint8_t)index(x, y);
    for (uint32_t c : palette) map.insert(map.end(), {(uint8_t)(c >> 16), (uint8_t)(c >> 8), (uint8_t)c});
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = (png_uint_32)w;
    img.height = (png_uint_32)h;
    img.format = PNG_FORMAT_RGB_COLORMAP;
    img.colormap_entries = (png_uint_32)palette.size();
    ASSERT_TRUE(png_image_write_to_file(&img, p.c_str(), 0, px.data(), 0, map.data())) << img.message;
}

bool printable_text(const std::string& s)
{
    for (unsigned char c : s)
        if ((c < 0x20 || c > 0x7E) && c != '\n') return false;
    return true;
}

TEST(Refusals, APngThatCannotBeUsedIsNamedWithWhatIsWrongInWords)
{
    Folder f;
    write_png(f / "GOOD.PNG", 64, 48, [](int x, int y) { return mode9::rgb24((x * 3 + y) & 15) << 8 | 0xFF; });
    const std::string good = slurp(f / "GOOD.PNG");
    const size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    spit(f / "TEXT.PNG", "a picture, honestly\r\n");
    spit(f / "GIF.PNG", std::string("GIF89a\x40\x01\xC8\x00", 10));
    spit(f / "EMPTY.PNG", "");
    spit(f / "HALF.PNG", good.substr(0, good.size() / 2)); // cut inside the picture data
    spit(f / "HEAD.PNG", good.substr(0, 20));              // cut inside the header
    spit(f / "SIGN.PNG", good.substr(0, 8));               // the signature alone
    spit(f / "SHORTSIG.PNG", good.substr(0, 5));           // part of the signature
    std::string damaged = good;
    damaged[idat + 4 + 20] ^= 0x5A; // a byte of the picture data
    spit(f / "DAMAGED.PNG", damaged);
    std::string noheader = good;
    noheader.replace(12, 4, "IDAT"); // the first chunk is no header
    spit(f / "NOHEADER.PNG", noheader);
    write_png(f / "WIDE.PNG", 321, 200, [](int, int) { return 0x00AA00FFu; });
    write_png(f / "HUGE.PNG", 4000, 3000, [](int, int) { return 0x0000AAFFu; });
    const std::set<std::string> before = f.names();

    const struct {
        const char* file;
        const char* says;
    } table[] = {
        {"TEXT.PNG", "TEXT.PNG: not a PNG file"},
        {"GIF.PNG", "GIF.PNG: not a PNG file"},
        {"EMPTY.PNG", "EMPTY.PNG: not a PNG file (it is empty)"},
        {"HALF.PNG", "HALF.PNG: truncated (the file ends inside the picture)"},
        {"HEAD.PNG", "HEAD.PNG: truncated (the file ends inside the picture)"},
        {"SIGN.PNG", "SIGN.PNG: truncated (the file ends inside the picture)"},
        {"SHORTSIG.PNG", "SHORTSIG.PNG: truncated (the file ends inside the picture)"},
        {"DAMAGED.PNG", "DAMAGED.PNG: damaged (its picture data cannot be decoded)"},
        {"NOHEADER.PNG", "NOHEADER.PNG: damaged (no picture header after the PNG signature)"},
        {"WIDE.PNG", "WIDE.PNG: too large: 321 x 200 pixels, a clip is at most 320 x 200"},
        {"HUGE.PNG", "HUGE.PNG: too large: 4000 x 3000 pixels, a clip is at most 320 x 200"},
    };
    for (auto& t : table) {
        Result r = clipkit({"frompng", (f / t.file).string(), (f / "OUT.GRA").string()});
        EXPECT_EQ(r.code, 3) << t.file << ": " << r.err;
        EXPECT_EQ(r.err, "clipkit frompng: " + (f / t.says).string() + "\n") << t.file;
        EXPECT_EQ(r.out, "") << t.file;
        EXPECT_EQ(f.names(), before) << t.file << " wrote something";
    }

    // Any number of colours is taken, each pixel to the nearest of the 16: an
    // indexed PNG of 17 colours, the 17th between light grey and white.
    std::vector<uint32_t> seventeen;
    for (int c = 0; c < 16; ++c) seventeen.push_back(mode9::rgb24(c));
    seventeen.push_back(0xDDDDDD);
    write_indexed_png(f / "MANY.PNG", 17, 2, seventeen, [](int x, int) { return x; });
    Result r = clipkit({"frompng", (f / "MANY.PNG").string(), (f / "MANY.GRA").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string g = slurp(f / "MANY.GRA");
    ASSERT_EQ(gra_width(g), 17);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 17; ++x) EXPECT_EQ(gra_pixel(g, x, y), x < 16 ? x : 15) << x << "," << y;
}

TEST(Help, EveryCommandExplainsItself)
{
    for (const char* c : {"topng", "frompng", "sheet", "check"}) {
        Result r = clipkit({c, "--help"});
        EXPECT_EQ(r.code, 0) << c;
        const std::string head = std::string("usage: clipkit ") + c + " ";
        EXPECT_EQ(r.out.compare(0, head.size(), head), 0) << r.out;
        EXPECT_EQ(clipkit({"help", c}).out, r.out);
    }
    Result r = clipkit({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* c : {"topng", "frompng", "sheet", "check"}) EXPECT_NE(r.out.find(c), std::string::npos);
}

// ---- check ---------------------------------------------------------------------------

// A folder as PIXOR leaves it: ABCD1..ABCD8.GRA and their lines.
struct Catalogue {
    Folder f;
    std::vector<std::string> lines;
    Catalogue()
    {
        scene();
        for (int i = 1; i <= 8; ++i) {
            int x1 = i * 11, y1 = i * 7, x2 = x1 + i * 3, y2 = y1 + 20 - i;
            std::string name = "ABCD" + std::to_string(i) + ".GRA";
            spit(f / name, cut(x1, y1, x2, y2));
            lines.push_back(line_for(name, x1, y1, x2, y2));
        }
    }
    void write_list()
    {
        std::string s;
        for (auto& l : lines) s += l;
        spit(f / "ABCD.LST", s);
    }
    Result check() { return clipkit({"check", (f / "ABCD.LST").string()}); }
};

std::vector<std::string> report_lines(const std::string& out)
{
    std::vector<std::string> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

TEST(Check, AListAsPixorWroteItIsConsistent)
{
    Catalogue c;
    // DOS rules: a file the host holds in lower case, a name with trailing
    // blanks, empty lines, and another list's clip in the same folder.
    fs::rename(c.f / "ABCD2.GRA", c.f / "abcd2.gra");
    c.lines.insert(c.lines.begin() + 3, "\r\n");
    c.write_list();
    spit(c.f / "WXYZ1.GRA", cut(0, 0, 4, 4));
    spit(c.f / "WXYZ.LST", line_for("WXYZ1.GRA", 0, 0, 4, 4));
    spit(c.f / "NOTES.TXT", "not a clip");
    Result r = c.check();
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out, "ABCD.LST: 8 lines, consistent with its folder\n");
}

TEST(Check, EachKindOfInconsistencyIsReported)
{
    Catalogue c;
    // line 1: its file has gone
    fs::remove(c.f / "ABCD1.GRA");
    // line 2: a clip of another size under its name
    spit(c.f / "ABCD2.GRA", cut(0, 0, 9, 4));
    // line 3: its file lost its last byte
    std::string three = slurp(c.f / "ABCD3.GRA");
    spit(c.f / "ABCD3.GRA", three.substr(0, three.size() - 1));
    // line 4: a one-pixel-wide clip whose width field holds "0 " (left-aligned)
    spit(c.f / "ABCD4.GRA", cut(50, 50, 50, 59));
    c.lines[3] = line_for("ABCD4.GRA", 50, 50, 50, 59);
    c.lines[3].replace(13, 3, "0  ");
    // line 5: a name that leads out of the folder
    c.lines[4].replace(0, 12, "..\\ABCD5.GRA");
    // a clip no line names
    spit(c.f / "ABCD9.GRA", cut(0, 0, 3, 3));
    c.write_list();
    Result r = c.check();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(report_lines(r.out),
              (std::vector<std::string>{
                  "missing     line 1: ABCD1.GRA: no such file",
                  "differs     line 2: ABCD2.GRA: the line says width 6, height 18, size 80; the file's header "
                  "gives width 9, height 4, size 29",
                  "unreadable  line 3: ABCD3.GRA: 93 bytes, the header's 10 x 18 pixels need 94",
                  "zeros       line 4: ABCD4.GRA: width reads as 0 (no number right-aligned in its columns)",
                  "missing     line 5: ..\\ABCD5.GRA: not a file name in the list's folder",
                  "unlisted    ABCD5.GRA: no line names it",
                  "unlisted    ABCD9.GRA: no line names it",
                  "ABCD.LST: 8 lines; 2 missing, 1 differ, 1 unreadable, 2 unlisted, 1 with fields read as 0",
              }));
}

TEST(Check, FieldsThatReadAsZeroAndFieldsThatHoldZero)
{
    Catalogue c;
    // One pixel clips: width and height 0, truly.
    spit(c.f / "ABCD1.GRA", cut(3, 3, 3, 3));
    c.lines[0] = line_for("ABCD1.GRA", 3, 3, 3, 3);
    c.lines[1].replace(13, 3, "  $");               // "$" and no digits
    c.lines[2].replace(17, 3, "1 2");               // a blank inside
    c.lines[3].replace(21, 5, "65536");             // low 16 bits: 0
    c.lines[4] = c.lines[4].substr(0, 15) + "\r\n"; // cut off after the width: height, size missing
    c.lines[5].replace(13, 13, "  0   0     0");    // real zeros, read as zeros
    c.write_list();
    Result r = c.check();
    EXPECT_EQ(r.code, 1);
    std::vector<std::string> zeros;
    for (auto& l : report_lines(r.out))
        if (l.compare(0, 5, "zeros") == 0) zeros.push_back(l);
    EXPECT_EQ(zeros,
              (std::vector<std::string>{
                  "zeros       line 2: ABCD2.GRA: width reads as 0 (no number right-aligned in its columns)",
                  "zeros       line 3: ABCD3.GRA: height reads as 0 (no number right-aligned in its columns)",
                  "zeros       line 4: ABCD4.GRA: size reads as 0 (no number right-aligned in its columns)",
                  "zeros       line 5: ABCD5.GRA: height, size read as 0 (no number right-aligned in its columns)",
              }))
        << r.out;
    // line 6's zeros are real, so it only differs from its file
    EXPECT_NE(r.out.find("differs     line 6:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("line 1:"), std::string::npos) << r.out;
}

TEST(Check, BytesThatAreNotPrintableAreShownEscaped)
{
    Catalogue c;
    c.lines[0].replace(0, 12, "AB\x1B[2J.GRA  ");       // an escape sequence that clears a terminal
    c.lines[1].replace(0, 12, "\xE9T\xE9\x07.GRA    "); // bytes above 7Eh and a bell
    c.lines[2].replace(0, 12, "A\"B\\C.GRA   ");        // quote and backslash, shown as they are when plain
    c.lines[3].replace(0, 12, "A B\"\\.GRA   ");        // and escaped when the name is quoted
    c.write_list();
    spit(c.f / "U\tV.GRA", cut(0, 0, 3, 3)); // a host name with a tab
    Result r = c.check();
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(printable_text(r.out)) << r.out;
    std::vector<std::string> names;
    for (auto& l : report_lines(r.out))
        if (l.compare(0, 7, "missing") == 0 || l.compare(0, 8, "unlisted") == 0) names.push_back(l);
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "missing     line 1: \"AB\\x1B[2J.GRA  \": not a file name in the list's folder",
                  "missing     line 2: \"\\xE9T\\xE9\\x07.GRA    \": not a file name in the list's folder",
                  "missing     line 3: A\"B\\C.GRA: not a file name in the list's folder",
                  "missing     line 4: \"A B\\\"\\\\.GRA   \": not a file name in the list's folder",
                  "unlisted    ABCD1.GRA: no line names it",
                  "unlisted    ABCD2.GRA: no line names it",
                  "unlisted    ABCD3.GRA: no line names it",
                  "unlisted    ABCD4.GRA: no line names it",
                  "unlisted    \"U\\x09V.GRA\": no line names it",
              }))
        << r.out;
}

// ---- sheet ---------------------------------------------------------------------------

// Where the picture P, scaled by S, lies in the sheet (-1 when nowhere).
int find_scaled(const Png& sheet, const std::string& gra, int s)
{
    int w = gra_width(gra) * s, h = gra_height(gra) * s;
    uint32_t first = mode9::rgb24(gra_pixel(gra, 0, 0));
    for (int y0 = 0; y0 + h <= sheet.h; ++y0)
        for (int x0 = 0; x0 + w <= sheet.w; ++x0) {
            if (sheet.rgb(x0, y0) != first) continue;
            bool same = true;
            for (int y = 0; y < h && same; ++y)
                for (int x = 0; x < w && same; ++x)
                    same = sheet.rgb(x0 + x, y0 + y) == mode9::rgb24(gra_pixel(gra, x / s, y / s));
            if (same) return y0 * sheet.w + x0;
        }
    return -1;
}

TEST(Sheet, EveryClipWithMissingAndUnreadableOnesShownAsSuch)
{
    Catalogue c;
    fs::remove(c.f / "ABCD4.GRA");
    spit(c.f / "ABCD6.GRA", "junk");
    c.write_list();
    Result r = clipkit({"sheet", (c.f / "ABCD.LST").string(), (c.f / "SHEET.PNG").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (c.f / "SHEET.PNG").string() + ": 8 clips, 1 missing, 1 unreadable\n");
    Png png = read_png(c.f / "SHEET.PNG");
    ASSERT_GT(png.w, 0);
    // Clip 1 (4 x 20 pixels) is shown whole, scaled up by a whole factor.
    const std::string one = slurp(c.f / "ABCD1.GRA");
    bool found = false;
    for (int s = 1; s <= 8 && !found; ++s) found = find_scaled(png, one, s) >= 0;
    EXPECT_TRUE(found) << "clip 1 is not on the sheet";
    // The two that cannot be shown are marked in light red, which the scene's
    // clips would also have: look for the marks' dark red crosses instead.
    long dark = 0;
    for (int y = 0; y < png.h; ++y)
        for (int x = 0; x < png.w; ++x) dark += png.rgb(x, y) == 0x550000;
    EXPECT_GT(dark, 2 * 200);
}

TEST(Sheet, AnEmptyListGivesASheetThatSaysSo)
{
    Folder f;
    spit(f / "NONE.LST", "");
    Result r = clipkit({"sheet", (f / "NONE.LST").string(), (f / "NONE.PNG").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (f / "NONE.PNG").string() + ": 0 clips\n");
    EXPECT_GT(read_png(f / "NONE.PNG").w, 0);
}

// ---- outputs that are inputs, and writes that fail -------------------------------------

// Every file below a folder: its bytes, or where it points for a link.
std::map<std::string, std::string> contents(const fs::path& dir)
{
    std::map<std::string, std::string> m;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string rel = e.path().lexically_relative(dir).string();
        if (e.is_symlink())
            m[rel] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            m[rel] = "(folder)";
        else
            m[rel] = slurp(e.path());
    }
    return m;
}

// The names whose contents differ between two snapshots, or that only one holds.
std::string changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::string s;
    for (auto& b : before) {
        auto a = after.find(b.first);
        if (a == after.end())
            s += " " + b.first + " (gone)";
        else if (a->second != b.second)
            s += " " + b.first + " (changed)";
    }
    for (auto& a : after)
        if (!before.count(a.first)) s += " " + a.first + " (new)";
    return s;
}

// A catalogue with a clip held in lower case on the host, a lone clip and a
// PNG, and links to them from another folder.
struct Inputs : Catalogue {
    Inputs()
    {
        fs::rename(f / "ABCD2.GRA", f / "abcd2.gra");
        write_list();
        spit(f / "CLIP.GRA", cut(20, 30, 59, 59));
        write_png(f / "PIC.PNG", 12, 8, [](int x, int y) { return mode9::rgb24((x + y) & 15) << 8 | 0xFF; });
        fs::create_directory(f / "LINKS");
        fs::create_hard_link(f / "CLIP.GRA", f / "LINKS/CLIP.HARD");
        fs::create_symlink("../CLIP.GRA", f / "LINKS/CLIP.SYM");
        fs::create_hard_link(f / "PIC.PNG", f / "LINKS/PIC.HARD");
        fs::create_symlink("../PIC.PNG", f / "LINKS/PIC.SYM");
        fs::create_hard_link(f / "ABCD.LST", f / "LINKS/LIST.HARD");
        fs::create_symlink(f / "ABCD.LST", f / "LINKS/LIST.SYM");
        fs::create_hard_link(f / "ABCD5.GRA", f / "LINKS/CLIP5.HARD");
        fs::create_symlink("../ABCD6.GRA", f / "LINKS/CLIP6.SYM");
    }
};

TEST(Overwrite, AnOutputThatIsAFileTheCommandReadsIsRefusedBeforeAnythingIsWritten)
{
    // Paths are below the folder, or relative to it with "cd" (sheet: the
    // list's folder is then "."); @ is the folder. The message names the
    // file read.
    const struct {
        bool cd;
        std::vector<std::string> args;
        const char* names;
    } table[] = {
        {false, {"topng", "CLIP.GRA", "CLIP.GRA"}, "CLIP.GRA"},
        {false, {"topng", "CLIP.GRA", "./CLIP.GRA"}, "CLIP.GRA"},
        {false, {"topng", "CLIP.GRA", "LINKS/../CLIP.GRA"}, "CLIP.GRA"},
        {false, {"topng", "CLIP.GRA", "LINKS/CLIP.HARD"}, "CLIP.GRA"},
        {false, {"topng", "CLIP.GRA", "LINKS/CLIP.SYM", "--scale=2"}, "CLIP.GRA"},
        {true, {"topng", "CLIP.GRA", "@/CLIP.GRA"}, "CLIP.GRA"},
        {false, {"frompng", "PIC.PNG", "PIC.PNG"}, "PIC.PNG"},
        {false, {"frompng", "PIC.PNG", "LINKS/PIC.HARD", "--dither"}, "PIC.PNG"},
        {false, {"frompng", "PIC.PNG", "LINKS/PIC.SYM"}, "PIC.PNG"},
        {true, {"frompng", "LINKS/PIC.SYM", "./PIC.PNG"}, "PIC.SYM"},
        {false, {"sheet", "ABCD.LST", "ABCD.LST"}, "ABCD.LST"},
        {false, {"sheet", "ABCD.LST", "./ABCD.LST"}, "ABCD.LST"},
        {false, {"sheet", "ABCD.LST", "LINKS/LIST.HARD"}, "ABCD.LST"},
        {false, {"sheet", "ABCD.LST", "LINKS/LIST.SYM"}, "ABCD.LST"},
        {false, {"sheet", "LINKS/LIST.SYM", "ABCD.LST"}, "LIST.SYM"},
        {false, {"sheet", "ABCD.LST", "ABCD3.GRA"}, "ABCD3.GRA"},
        {false, {"sheet", "ABCD.LST", "LINKS/CLIP5.HARD"}, "ABCD5.GRA"},
        {false, {"sheet", "ABCD.LST", "LINKS/CLIP6.SYM"}, "ABCD6.GRA"},
        {true, {"sheet", "ABCD.LST", "ABCD7.GRA"}, "ABCD7.GRA"},
        // The clips and the list in the list's folder, by the DOS rules:
        // any case.
        {false, {"sheet", "ABCD.LST", "abcd.lst"}, "ABCD.LST"},
        {false, {"sheet", "ABCD.LST", "abcd3.Gra"}, "ABCD3.GRA"},
        {false, {"sheet", "ABCD.LST", "ABCD2.GRA"}, "abcd2.gra"},
        {false, {"sheet", "ABCD.LST", "LINKS/../abcd8.gra"}, "ABCD8.GRA"},
        {true, {"sheet", "./ABCD.LST", "Abcd1.gra"}, "ABCD1.GRA"},
    };
    for (auto& t : table) {
        Inputs in;
        const auto before = contents(in.f.path());
        const std::string top = in.f.path().string();
        std::vector<std::string> args;
        for (size_t i = 0; i < t.args.size(); ++i) {
            const std::string& a = t.args[i];
            args.push_back(a[0] == '@' ? top + a.substr(1) : i == 0 || t.cd || a[0] == '-' ? a : top + "/" + a);
        }
        std::string what;
        for (auto& a : t.args) what += " " + a;
        Result r = clipkit(args, t.cd ? "cd " + quote(top) + " && " : "");
        EXPECT_EQ(r.code, 1) << what << ": " << r.err;
        EXPECT_NE(r.err.find("which " + t.args[0] + " reads"), std::string::npos) << what << ": " << r.err;
        EXPECT_NE(r.err.find(t.names), std::string::npos) << what << ": " << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(changes(before, contents(in.f.path())), "") << what;
    }
}

TEST(Overwrite, TheSameNameInAnotherFolderOrAClipOfAnotherListIsWritten)
{
    Inputs in;
    spit(in.f / "WXYZ1.GRA", cut(0, 0, 7, 7));
    spit(in.f / "WXYZ.LST", line_for("WXYZ1.GRA", 0, 0, 7, 7));
    const struct {
        std::vector<std::string> args;
        const char* made;
    } table[] = {
        {{"topng", "CLIP.GRA", "LINKS/CLIP.GRA"}, "LINKS/CLIP.GRA"},
        {{"frompng", "PIC.PNG", "LINKS/PIC.PNG"}, "LINKS/PIC.PNG"},
        {{"sheet", "ABCD.LST", "LINKS/ABCD3.GRA"}, "LINKS/ABCD3.GRA"},
        {{"sheet", "ABCD.LST", "LINKS/ABCD.LST"}, "LINKS/ABCD.LST"},
        {{"sheet", "WXYZ.LST", "ABCD.PNG"}, "ABCD.PNG"},
    };
    for (auto& t : table) {
        auto before = contents(in.f.path());
        std::vector<std::string> args = {t.args[0], (in.f / t.args[1]).string(), (in.f / t.args[2]).string()};
        Result r = clipkit(args);
        EXPECT_EQ(r.code, 0) << t.args[2] << ": " << r.err;
        before[t.made] = slurp(in.f / t.made);
        EXPECT_GT(before[t.made].size(), 8u) << t.made;
        EXPECT_EQ(changes(before, contents(in.f.path())), "") << t.args[2];
    }
}

// A file size limit stands in for a full disk: writes beyond it fail (with
// SIGXFSZ ignored) or the signal ends the run (SIGXFSZ as it comes).
TEST(Overwrite, AWriteThatFailsOrIsCutOffLeavesTheOldOutputByteForByte)
{
    Catalogue c;
    c.write_list();
    spit(c.f / "WHOLE.GRA", cut(0, 0, 319, 199));
    write_png(c.f / "BUSY.PNG", 320, 200,
              [](int x, int y) { return mode9::rgb24((x * 3 + y * 7 + x / 5) & 15) << 8 | 0xFF; });
    const std::string old = "old bytes\r\n";
    const struct {
        const char* cmd;
        const char* in;
        const char* out;
    } table[] = {
        {"topng", "WHOLE.GRA", "OUT.PNG"},
        {"frompng", "BUSY.PNG", "OUT.GRA"},
        {"sheet", "ABCD.LST", "SHEET.PNG"},
    };
    // A run that is cut off leaves the virtual machine's folder behind.
    Folder scratch;
    const std::string limit = "export TMPDIR=" + quote(scratch.path().string()) + " && ulimit -f 4 && "; // 2048 bytes
    for (auto& t : table) {
        spit(c.f / t.out, old);
        const auto before = contents(c.f.path());
        const std::vector<std::string> args = {t.cmd, (c.f / t.in).string(), (c.f / t.out).string()};

        Result r = clipkit(args, limit + "trap '' XFSZ && ");
        EXPECT_EQ(r.code, 4) << t.cmd << ": " << r.err;
        EXPECT_NE(r.err.find(std::string(t.out) + ": cannot write it (File too large)"), std::string::npos) << r.err;
        EXPECT_EQ(changes(before, contents(c.f.path())), "") << t.cmd << ", the write failed";

        r = clipkit(args, limit);
        EXPECT_EQ(r.code, 128 + SIGXFSZ) << t.cmd << ": " << r.err;
        EXPECT_EQ(changes(before, contents(c.f.path())), "") << t.cmd << ", the run was cut off";

        // Without the limit the output is made: it is bigger than the limit.
        r = clipkit(args);
        EXPECT_EQ(r.code, 0) << t.cmd << ": " << r.err;
        EXPECT_GT(slurp(c.f / t.out).size(), 2048u) << t.cmd;
    }
}

// ---- files that are not clip lists -----------------------------------------------------

TEST(NotAList, CheckAndSheetNameTheFirstLineThatIsNoListLineAndWriteNothing)
{
    Catalogue c;
    scene();
    std::string junk;
    for (int i = 0; i < 5000; ++i) junk += (char)((i * 7919 + i / 13) & 0xFF);
    junk[4000] = 0x1A;
    std::string png;
    {
        Folder p;
        write_png(p / "P.PNG", 8, 8, [](int, int) { return 0xFFFFFFFFu; });
        png = slurp(p / "P.PNG");
    }
    std::string nul = "";
    for (auto& l : c.lines) nul += l;
    nul[4 * 69 + 39] = '\0'; // line 5, column 40: the description
    std::string longname = "";
    for (auto& l : c.lines) longname += l;
    longname.replace(69, 0, "WXYZ"); // line 2: a name of 13 characters
    const struct {
        const char* what;
        std::string bytes;
        const char* says;
    } table[] = {
        {"binary junk", junk, "line 1, column 1: a NUL byte"},
        {"a clip image file", cut(0, 0, 9, 9), "line 1, column 2: a NUL byte"},
        {"a PNG", png, "line 3, column 1: a NUL byte"}, // a Ctrl-Z hides nothing after it
        {"a NUL in a good list", nul, "line 5, column 40: a NUL byte"},
        {"a text file", "Notes\r\n\r\nThe clips came from the title screen.\r\n",
         "line 3: \"The clips ca\" runs on into column 13 (\"m\"), where a list line has a blank"},
        {"a text file with LF line ends", "Notes\nThe clips came from the title screen.\n",
         "line 2: \"The clips ca\" runs on into column 13 (\"m\"), where a list line has a blank"},
        {"a name too long in a good list", longname,
         "line 2: \"WXYZABCD2.GR\" runs on into column 13 (\"A\"), where a list line has a blank"},
    };
    for (auto& t : table) {
        spit(c.f / "NOT.LST", t.bytes);
        const auto before = contents(c.f.path());
        const std::string says = (c.f / "NOT.LST").string() + ": not a clip list: " + t.says + "\n";
        Result r = clipkit({"check", (c.f / "NOT.LST").string()});
        EXPECT_EQ(r.code, 1) << t.what << ": " << r.err;
        EXPECT_EQ(r.err, "clipkit check: " + says) << t.what;
        EXPECT_EQ(r.out, "") << t.what;
        r = clipkit({"sheet", (c.f / "NOT.LST").string(), (c.f / "SHEET.PNG").string()});
        EXPECT_EQ(r.code, 1) << t.what << ": " << r.err;
        EXPECT_EQ(r.err, "clipkit sheet: " + says) << t.what;
        EXPECT_EQ(r.out, "") << t.what;
        EXPECT_EQ(changes(before, contents(c.f.path())), "") << t.what;
    }
}

TEST(NotAList, LinesTheWritersMakeAndLinesOrdexReadsLenientlyStayListLines)
{
    Catalogue c;
    c.lines[0].replace(12, 4, "-100");          // ORDEX writes a width of -100 from column 13
    c.lines[1] = "\r\n";                        // an empty line
    c.lines[2] = std::string(67, ' ') + "\r\n"; // blanks: an entry without a name
    c.lines[3] = "ABCD4.GRA\r\n";               // cut short, no blank after the name
    c.lines[4].replace(13, 3, "7  ");           // a number that reads as 0
    c.lines[5][40] = '\x1B';                    // an escape in a description
    std::string bytes;
    for (auto& l : c.lines) bytes += l;
    bytes += "\x1A";
    bytes += std::string(3, '\0'); // NULs past a Ctrl-Z count too:
    spit(c.f / "ABCD.LST", bytes);
    EXPECT_NE(c.check().err.find("line 9, column 1: a NUL byte"), std::string::npos);
    bytes.resize(bytes.size() - 3);
    spit(c.f / "ABCD.LST", bytes);
    Result r = c.check();
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        report_lines(r.out),
        (std::vector<std::string>{
            "differs     line 1: ABCD1.GRA: the line says width 100, height 19, size 44; the file's header "
            "gives width 3, height 19, size 44",
            "missing     line 3: \"            \": no file name",
            "zeros       line 3: \"            \": width, height, size read as 0 (no number right-aligned in its "
            "columns)",
            "differs     line 4: ABCD4.GRA: the line says width 0, height 0, size 0; the file's header gives "
            "width 12, height 16, size 123",
            "zeros       line 4: ABCD4.GRA: width, height, size read as 0 (no number right-aligned in its columns)",
            "differs     line 5: ABCD5.GRA: the line says width 0, height 15, size 132; the file's header gives "
            "width 15, height 15, size 132",
            "zeros       line 5: ABCD5.GRA: width reads as 0 (no number right-aligned in its columns)",
            "unlisted    ABCD2.GRA: no line names it",
            "unlisted    ABCD3.GRA: no line names it",
            "ABCD.LST: 7 lines; 1 missing, 3 differ, 0 unreadable, 2 unlisted, 3 with fields read as 0",
        }))
        << r.out;
    r = clipkit({"sheet", (c.f / "ABCD.LST").string(), (c.f / "SHEET.PNG").string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, (c.f / "SHEET.PNG").string() + ": 7 clips, 1 missing\n");
}

} // namespace
