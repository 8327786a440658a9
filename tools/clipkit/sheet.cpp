// SPDX-License-Identifier: MIT
// clipkit sheet: every clip of a list on one PNG, each with its file name
// and description under it.
#include "tools/clipkit/commands.h"
#include "tools/clipkit/font.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace clipkit {

namespace {

enum {
    MARGIN = 8,
    PICW = 240,
    PICH = 150, // the picture area of a tile (320 x 200 at 3/4)
    LINEH = GLYPHH + 2,
    TILEW = PICW,
    TILEH = PICH + 4 + 2 * LINEH,
    COLUMNS = 4,
    TITLEH = LINEH + MARGIN,
    MAXTILES = 1000,
};

const uint8_t WHITE[3] = {0xFF, 0xFF, 0xFF}, GREY[3] = {0xAA, 0xAA, 0xAA}, DARK[3] = {0x55, 0x55, 0x55},
              RED[3] = {0xFF, 0x55, 0x55}, YELLOW[3] = {0xFF, 0xFF, 0x55};

void frame(Image& img, int x0, int y0, int w, int h, const uint8_t c[3])
{
    for (int x = x0; x < x0 + w; ++x) {
        img.set(x, y0, c[0], c[1], c[2]);
        img.set(x, y0 + h - 1, c[0], c[1], c[2]);
    }
    for (int y = y0; y < y0 + h; ++y) {
        img.set(x0, y, c[0], c[1], c[2]);
        img.set(x0 + w - 1, y, c[0], c[1], c[2]);
    }
}

// The clip in the picture area: small ones scaled up by a whole factor (at
// most 4), big ones scaled down to fit, each output pixel the mean of the
// clip pixels it covers.
void draw_clip(Image& img, int ax, int ay, const Picture& pic)
{
    int w, h;
    if (pic.width <= PICW && pic.height <= PICH) {
        int s = std::min({PICW / pic.width, PICH / pic.height, 4});
        w = pic.width * s;
        h = pic.height * s;
    } else if ((long)pic.width * PICH >= (long)pic.height * PICW) {
        w = PICW;
        h = std::max(1, pic.height * PICW / pic.width);
    } else {
        h = PICH;
        w = std::max(1, pic.width * PICH / pic.height);
    }
    const int x0 = ax + (PICW - w) / 2, y0 = ay + (PICH - h) / 2;
    frame(img, x0 - 1, y0 - 1, w + 2, h + 2, DARK);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx0 = x * pic.width / w, sx1 = std::max(sx0 + 1, (x + 1) * pic.width / w);
            int sy0 = y * pic.height / h, sy1 = std::max(sy0 + 1, (y + 1) * pic.height / h);
            unsigned sum[3] = {0, 0, 0}, n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx) {
                    uint8_t rgb[3];
                    colour_rgb(pic.at(sx, sy), rgb);
                    for (int k = 0; k < 3; ++k) sum[k] += rgb[k];
                    ++n;
                }
            img.set(x0 + x, y0 + y, (uint8_t)((sum[0] + n / 2) / n), (uint8_t)((sum[1] + n / 2) / n),
                    (uint8_t)((sum[2] + n / 2) / n));
        }
}

// A clip that cannot be shown: a crossed box and the reason.
void draw_placeholder(Image& img, int ax, int ay, const std::string& what)
{
    frame(img, ax, ay, PICW, PICH, RED);
    for (int i = 0; i < PICW; ++i) {
        int y = i * (PICH - 1) / (PICW - 1);
        img.set(ax + i, ay + y, 0x55, 0x00, 0x00);
        img.set(ax + i, ay + PICH - 1 - y, 0x55, 0x00, 0x00);
    }
    int tw = (int)what.size() * (GLYPHW + 1);
    int tx = ax + (PICW - tw) / 2, ty = ay + (PICH - GLYPHH) / 2;
    for (int y = ty - 3; y < ty + GLYPHH + 3; ++y)
        for (int x = tx - 3; x < tx + tw + 2; ++x) img.set(x, y, 0, 0, 0);
    draw_text(img, tx, ty, what, RED);
}

std::string printable(const std::string& s, size_t cols)
{
    std::string t = s;
    size_t e = t.find_last_not_of(' ');
    t = e == std::string::npos ? std::string() : t.substr(0, e + 1);
    if (t.size() > cols) t.resize(cols);
    return t;
}

} // namespace

int sheet(const Args& args, std::ostream& out)
{
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a.size() > 1 && a[0] == '-')
            throw Error{EXIT_USAGE, "sheet: unknown option " + a + " (see clipkit sheet --help)"};
        files.push_back(a);
    }
    if (files.size() != 2) throw Error{EXIT_USAGE, "sheet: needs 2 file names (see clipkit sheet --help)"};
    const fs::path list(files[0]);
    std::vector<ListLine> lines = read_list(read_file(files[0]), files[0]);
    const fs::path dir = list.has_parent_path() ? list.parent_path() : fs::path(".");
    // Every clip the list names, drawn or not, is kept from the output.
    std::vector<std::string> entries(lines.size()), whys(lines.size());
    std::vector<std::string> inputs = {files[0]};
    for (size_t i = 0; i < lines.size(); ++i) {
        entries[i] = find_clip(dir, lines[i].rec, whys[i]);
        if (!entries[i].empty()) inputs.push_back((dir / entries[i]).string());
    }
    refuse_overwrite("sheet", files[1], inputs, true);

    size_t shown = std::min(lines.size(), (size_t)MAXTILES);
    const int cols = (int)std::max<size_t>(1, std::min<size_t>(COLUMNS, shown));
    const int rows = (int)((shown + cols - 1) / cols);
    Image img;
    img.resize(MARGIN + cols * (TILEW + MARGIN), TITLEH + std::max(rows, 1) * (TILEH + MARGIN) + MARGIN);

    std::string title =
        list.filename().string() + ": " + std::to_string(lines.size()) + (lines.size() == 1 ? " clip" : " clips");
    if (shown < lines.size()) title += ", the first " + std::to_string(shown) + " shown";
    draw_text(img, MARGIN, MARGIN, title, YELLOW);
    if (lines.empty()) draw_text(img, MARGIN, TITLEH + MARGIN, "(no clips in the list)", GREY);

    int missing = 0, unreadable = 0;
    for (size_t i = 0; i < shown; ++i) {
        const ListLine& l = lines[i];
        const int tx = MARGIN + (int)(i % cols) * (TILEW + MARGIN);
        const int ty = TITLEH + (int)(i / cols) * (TILEH + MARGIN);
        const std::string& entry = entries[i];
        if (entry.empty()) {
            draw_placeholder(img, tx, ty, whys[i] == "no such file" ? "missing" : whys[i]);
            ++missing;
        } else {
            try {
                draw_clip(img, tx, ty, load_clip((dir / entry).string()));
            } catch (const Error&) {
                draw_placeholder(img, tx, ty, "unreadable");
                ++unreadable;
            }
        }
        draw_text(img, tx, ty + PICH + 4, printable(clip_name(l.rec), 40), WHITE);
        draw_text(img, tx, ty + PICH + 4 + LINEH, printable(std::string(l.rec.DESC.S, l.rec.DESC.LEN), 40), GREY);
    }
    write_file(files[1], png_encode(img));
    out << files[1] << ": " << lines.size() << (lines.size() == 1 ? " clip" : " clips");
    if (missing) out << ", " << missing << " missing";
    if (unreadable) out << ", " << unreadable << " unreadable";
    out << "\n";
    return EXIT_OK;
}

} // namespace clipkit
