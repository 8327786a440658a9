// Clip files and lists for clipkit, through the shared routines.
#include "tools/clipkit/clipfiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/clipfile.h"
#include "common/tgraph50.h"
#include "ordex/ordex.h"
#include "platform/host/dosfs.h"
#include "platform/host/vm.h"
#include "platform/platform.h"
#include "platform/term/palette.h"

namespace fs = std::filesystem;

namespace clipkit {

std::string read_file(const std::string& path, size_t limit, uintmax_t* size)
{
    std::error_code ec;
    if (fs::is_directory(path, ec)) throw Error{EXIT_INPUT, path + ": is a folder, not a file"};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error{EXIT_INPUT, path + ": cannot read it (" + std::strerror(errno) + ")"};
    uintmax_t n = fs::file_size(path, ec);
    if (ec) n = 0;
    if (size) *size = n;
    std::string bytes;
    if (limit) {
        bytes.resize(limit);
        in.read(&bytes[0], (std::streamsize)limit);
        bytes.resize((size_t)in.gcount());
    } else {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (in.bad()) throw Error{EXIT_INPUT, path + ": cannot read it"};
    if (size && ec) *size = bytes.size();
    return bytes;
}

void write_file(const std::string& path, const std::string& bytes)
{
    fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw Error{EXIT_OUTPUT, path + ": is a folder"};
    fs::path part = target;
    part += ".part-" + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) throw Error{EXIT_OUTPUT, path + ": cannot write it (" + std::strerror(errno) + ")"};
        out.write(bytes.data(), (std::streamsize)bytes.size());
        out.close();
        if (!out) {
            fs::remove(part, ec);
            throw Error{EXIT_OUTPUT, path + ": cannot write it"};
        }
    }
    fs::rename(part, target, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove(part, ignore);
        throw Error{EXIT_OUTPUT, path + ": cannot write it (" + ec.message() + ")"};
    }
}

// ---- pictures -------------------------------------------------------------------

ClipInfo inspect_clip(const std::string& bytes, uintmax_t length)
{
    ClipInfo c;
    c.length = length;
    if (bytes.size() < 4) {
        c.state = ClipInfo::SHORT;
        return c;
    }
    uint16_t w, h;
    bool valid = PICTUREHEADER((const uint8_t*)bytes.data(), &w, &h);
    c.width = w;
    c.height = h;
    if (!valid) {
        c.state = ClipInfo::BADSIZE;
        return c;
    }
    c.need = SIZEOFIMAGE((uint16_t)c.width, (uint16_t)c.height);
    c.state = length < c.need || bytes.size() < c.need ? ClipInfo::TRUNCATED : ClipInfo::OK;
    return c;
}

std::string clip_problem(const ClipInfo& c)
{
    switch (c.state) {
    case ClipInfo::OK: return "";
    case ClipInfo::SHORT:
        return std::to_string(c.length) + " bytes, shorter than the 4-byte header";
    case ClipInfo::BADSIZE:
        return "the header says " + std::to_string(c.width) + " x " + std::to_string(c.height) +
               " pixels, not a picture of 1..320 x 1..200";
    case ClipInfo::TRUNCATED:
        return std::to_string(c.length) + " bytes, the header's " + std::to_string(c.width) + " x " +
               std::to_string(c.height) + " pixels need " + std::to_string(c.need);
    }
    return "unreadable";
}

Picture load_clip(const std::string& path)
{
    uintmax_t length = 0;
    std::string bytes = read_file(path, PICTUREBYTES, &length);
    ClipInfo info = inspect_clip(bytes, length);
    if (info.state != ClipInfo::OK) throw Error{EXIT_INPUT, path + ": not a clip image: " + clip_problem(info)};
    return decode_clip(bytes, info);
}

Picture decode_clip(const std::string& bytes, const ClipInfo& info)
{
    static uint8_t buf[PICTUREBYTES];
    std::memcpy(buf, bytes.data(), info.need);
    // Whole pixels, as View draws it.
    buf[0] = (uint8_t)(4 * info.width);
    buf[1] = (uint8_t)((4 * info.width) >> 8);
    uint8_t* fb = vm::framebuffer();
    std::memset(fb, 0, mode9::FBSIZE);
    PUTPIC(buf, 0, 0);
    Picture p;
    p.width = info.width;
    p.height = info.height;
    p.pixels.resize((size_t)p.width * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) p.pixels[(size_t)y * p.width + x] = mode9::pixel(fb, x, y);
    return p;
}

std::string encode_clip(const Picture& pic)
{
    uint8_t* fb = vm::framebuffer();
    std::memset(fb, 0, mode9::FBSIZE);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            uint8_t& b = fb[mode9::offset(x, y)];
            uint8_t c = pic.at(x, y) & 15;
            b = (x & 1) ? (uint8_t)((b & 0xF0) | c) : (uint8_t)((b & 0x0F) | (c << 4));
        }
    static uint8_t buf[PICTUREBYTES];
    const int16_t x2 = (int16_t)(pic.width - 1), y2 = (int16_t)(pic.height - 1);
    GETPIC(buf, 0, 0, x2, y2);
    return std::string((const char*)buf, (size_t)(uint16_t)CLIPSIZE(0, 0, x2, y2));
}

// ---- lists ----------------------------------------------------------------------

std::vector<ListLine> read_list(const std::string& bytes)
{
    // The bytes go onto the virtual machine's disk, where the shared line
    // reader takes them apart as ORDEX does.
    const char* path = "C:\\CLIPKIT.LST";
    vm::write_file(path, bytes);
    int16_t h = plat::f_open(path, plat::OPEN_READ);
    if (h < 0) throw Error{EXIT_INPUT, "cannot read the list"};
    LINEREADER reader;
    reader.start(h);
    std::vector<ListLine> out;
    char line[LINECHARS];
    int n = 0, number = 0;
    while (reader.next(line, n)) {
        ++number;
        if (n == 0) continue;            // empty lines make no entry
        ListLine l;
        l.number = number;
        RECORDFROMLINE(line, n, l.rec);
        // A field that holds a real 0 still holds a number when its 0s are
        // made 1s; one that the rules made 0 still reads as 0.
        char probe[LINECHARS];
        for (int i = 0; i < n; ++i) probe[i] = line[i] == '0' ? '1' : line[i];
        LISTTYPE p;
        RECORDFROMLINE(probe, n, p);
        l.zerowidth = l.rec.WIDTH == 0 && p.WIDTH == 0;
        l.zeroheight = l.rec.HEIGHT == 0 && p.HEIGHT == 0;
        l.zerosize = l.rec.BUFFER == 0 && p.BUFFER == 0;
        out.push_back(l);
    }
    plat::f_close(h);
    plat::f_delete(path);
    return out;
}

std::string clip_name(const LISTTYPE& rec)
{
    return std::string(rec.FILENAME.S, (size_t)rec.FILENAME.trimmed_size());
}

std::string find_clip(const fs::path& dir, const LISTTYPE& rec, std::string& why)
{
    why.clear();
    if (rec.FILENAME.trimmed_size() == 0) {
        why = "no file name";
        return "";
    }
    std::string dosname = dosfs::dos_name(clip_name(rec));
    // A name from a list never leads out of the list's folder.
    if (!BARENAME(rec.FILENAME) || dosname.empty()) {
        why = "not a file name in the list's folder";
        return "";
    }
    std::string entry = dosfs::find_entry(dir, dosname);
    std::error_code ec;
    if (entry.empty() || !fs::exists(dir / entry, ec)) {
        why = "no such file";
        return "";
    }
    if (fs::is_directory(dir / entry, ec)) {
        why = "is a folder";
        return "";
    }
    return entry;
}

} // namespace clipkit
