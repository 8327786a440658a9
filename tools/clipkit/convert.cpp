// SPDX-License-Identifier: MIT
// clipkit topng and frompng: a clip image file to a PNG and back.
#include "tools/clipkit/commands.h"
#include "tools/clipkit/font.h"

#include <cstdlib>

#include "platform/mode9.h"

namespace clipkit {

void colour_rgb(int c, uint8_t rgb[3])
{
    const mode9::RGB& k = mode9::COLOURS[c & 15];
    rgb[0] = k.r;
    rgb[1] = k.g;
    rgb[2] = k.b;
}

int nearest_colour(int r, int g, int b)
{
    int best = 0;
    long bestd = -1;
    for (int c = 0; c < 16; ++c) {
        const mode9::RGB& k = mode9::COLOURS[c];
        long d = (long)(r - k.r) * (r - k.r) + (long)(g - k.g) * (g - k.g) + (long)(b - k.b) * (b - k.b);
        if (bestd < 0 || d < bestd) {
            bestd = d;
            best = c;
        }
    }
    return best;
}

Picture to_colours(const Image& img, bool dither)
{
    Picture p;
    p.width = img.width;
    p.height = img.height;
    p.pixels.resize((size_t)p.width * p.height);
    if (!dither) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* s = img.at(x, y);
                p.pixels[(size_t)y * p.width + x] = (uint8_t)nearest_colour(s[0], s[1], s[2]);
            }
        return p;
    }
    // Floyd-Steinberg: the error of each pixel goes 7/16 to the right, 3/16
    // below left, 5/16 below and 1/16 below right. Errors in 1/16 units.
    const int w = p.width;
    std::vector<int> cur((size_t)(w + 2) * 3, 0), next((size_t)(w + 2) * 3, 0);
    for (int y = 0; y < p.height; ++y) {
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = img.at(x, y);
            int want[3];
            for (int k = 0; k < 3; ++k) {
                int v = s[k] + cur[(size_t)(x + 1) * 3 + k] / 16;
                want[k] = v < 0 ? 0 : v > 255 ? 255 : v;
            }
            int c = nearest_colour(want[0], want[1], want[2]);
            p.pixels[(size_t)y * w + x] = (uint8_t)c;
            const mode9::RGB& got = mode9::COLOURS[c];
            const int have[3] = {got.r, got.g, got.b};
            for (int k = 0; k < 3; ++k) {
                int e = want[k] - have[k];
                cur[(size_t)(x + 2) * 3 + k] += e * 7;
                next[(size_t)x * 3 + k] += e * 3;
                next[(size_t)(x + 1) * 3 + k] += e * 5;
                next[(size_t)(x + 2) * 3 + k] += e * 1;
            }
        }
        std::swap(cur, next);
    }
    return p;
}

int draw_text(Image& img, int x, int y, const std::string& text, const uint8_t rgb[3])
{
    for (unsigned char ch : text) {
        if (ch < FIRSTGLYPH || ch > LASTGLYPH) ch = '?';
        const uint8_t* g = FONT[ch - FIRSTGLYPH];
        for (int row = 0; row < GLYPHH; ++row)
            for (int col = 0; col < GLYPHW; ++col)
                if (g[row] & (0x10 >> col)) img.set(x + col, y + row, rgb[0], rgb[1], rgb[2]);
        x += GLYPHW + 1;
    }
    return x;
}

namespace {

// Options of a command: the words that are not options, and the options
// given (with a value where they take one).
struct Parsed {
    std::vector<std::string> files;
    int scale = 1;
    bool aspect = false;
    bool dither = false;
};

Parsed parse(const Args& args, const char* command, size_t files, bool scale_aspect, bool dither)
{
    Parsed p;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string value;
        bool has_value = false;
        std::string name = a;
        size_t eq = a.find('=');
        if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            has_value = true;
        }
        if (scale_aspect && name == "--scale") {
            if (!has_value) {
                if (i + 1 >= args.size()) throw Error{EXIT_USAGE, std::string(command) + ": --scale needs a number"};
                value = args[++i];
            }
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || n < 1 || n > 16)
                throw Error{EXIT_USAGE,
                            std::string(command) + ": --scale takes a whole number from 1 to 16, not \"" + value +
                                "\""};
            p.scale = (int)n;
        } else if (scale_aspect && a == "--aspect") {
            p.aspect = true;
        } else if (dither && a == "--dither") {
            p.dither = true;
        } else if (a.size() > 1 && a[0] == '-') {
            throw Error{EXIT_USAGE,
                        std::string(command) + ": unknown option " + a + " (see clipkit " + command + " --help)"};
        } else {
            p.files.push_back(a);
        }
    }
    if (p.files.size() != files)
        throw Error{EXIT_USAGE,
                    std::string(command) + ": needs " + std::to_string(files) + " file names (see clipkit " + command +
                        " --help)"};
    return p;
}

} // namespace

int topng(const Args& args, std::ostream& out)
{
    Parsed p = parse(args, "topng", 2, true, false);
    refuse_overwrite("topng", p.files[1], {p.files[0]});
    Picture pic = load_clip(p.files[0]);
    // Mode 9 on a 4:3 screen: a pixel is 6/5 as high as it is wide.
    const int w = pic.width * p.scale;
    const int h = p.aspect ? (pic.height * p.scale * 6 + 2) / 5 : pic.height * p.scale;
    Image img;
    img.resize(w, h);
    for (int y = 0; y < h; ++y) {
        int sy = p.aspect ? y * 5 / (6 * p.scale) : y / p.scale;
        if (sy >= pic.height) sy = pic.height - 1;
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            colour_rgb(pic.at(x / p.scale, sy), rgb);
            img.set(x, y, rgb[0], rgb[1], rgb[2]);
        }
    }
    write_file(p.files[1], png_encode(img));
    out << p.files[1] << ": " << w << " x " << h << " (" << pic.width << " x " << pic.height << " clip)\n";
    return EXIT_OK;
}

int frompng(const Args& args, std::ostream& out)
{
    Parsed p = parse(args, "frompng", 2, false, true);
    refuse_overwrite("frompng", p.files[1], {p.files[0]});
    std::string bytes = read_file(p.files[0]);
    int w = 0, h = 0;
    png_size(bytes, p.files[0], w, h);
    if (w > mode9::WIDTH || h > mode9::HEIGHT)
        throw Error{EXIT_INPUT,
                    p.files[0] + ": too large: " + std::to_string(w) + " x " + std::to_string(h) +
                        " pixels, a clip is at most 320 x 200"};
    if (w < 1 || h < 1) throw Error{EXIT_INPUT, p.files[0] + ": an empty picture"};
    Image img = png_decode(bytes, p.files[0]);
    Picture pic = to_colours(img, p.dither);
    std::string gra = encode_clip(pic);
    write_file(p.files[1], gra);
    out << p.files[1] << ": " << w << " x " << h << " clip, " << gra.size() << " bytes\n";
    return EXIT_OK;
}

} // namespace clipkit
