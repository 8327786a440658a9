// SPDX-License-Identifier: MIT
// Clip files and lists for clipkit, through the shared routines.
#include "tools/clipkit/clipfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/clipfile.h"
#include "common/cliplist.h"
#include "common/dosname.h"
#include "common/tgraph50.h"
#include "platform/hostcore/dosfs.h"
#include "platform/platform.h"
#include "platform/mode9.h"
#include "common/variant.h"

namespace fs = std::filesystem;

namespace clipkit {

std::string quoted(const std::string& text)
{
    std::string q = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            q += '\\';
            q += (char)c;
        } else if (c >= 0x20 && c <= 0x7E) {
            q += (char)c;
        } else {
            static const char HEX[] = "0123456789ABCDEF";
            q += "\\x";
            q += HEX[c >> 4];
            q += HEX[c & 15];
        }
    }
    return q + "\"";
}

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

namespace {

// The temporary file being written, for the signal handler to remove once
// its name is whole.
char g_part[4096];
volatile std::sig_atomic_t g_armed = 0;
const int CUT_OFF[] = {SIGHUP, SIGINT, SIGTERM, SIGXFSZ};

extern "C" void drop_part(int sig)
{
    if (g_armed) ::unlink(g_part);
    ::raise(sig); // the handler was reset: ends the run
}

// While it lives, a signal that ends the run removes the temporary file
// first. Signals the caller ignores stay ignored.
class PartGuard {
public:
    explicit PartGuard(const std::string& part)
    {
        std::snprintf(g_part, sizeof g_part, "%s", part.c_str());
        g_armed = part.size() < sizeof g_part;
        for (size_t i = 0; i < std::size(CUT_OFF); ++i) {
            struct sigaction sa;
            std::memset(&sa, 0, sizeof sa);
            sa.sa_handler = drop_part;
            sa.sa_flags = SA_RESETHAND;
            sigemptyset(&sa.sa_mask);
            ::sigaction(CUT_OFF[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN) ::sigaction(CUT_OFF[i], &sa, nullptr);
        }
    }
    ~PartGuard()
    {
        g_armed = 0;
        for (size_t i = 0; i < std::size(CUT_OFF); ++i) ::sigaction(CUT_OFF[i], &old_[i], nullptr);
    }
    PartGuard(const PartGuard&) = delete;
    PartGuard& operator=(const PartGuard&) = delete;

private:
    struct sigaction old_[std::size(CUT_OFF)];
};

std::string because(int err) { return std::string(" (") + std::strerror(err) + ")"; }

// Device and inode of a path, symbolic links followed; false when it is not there.
bool identity(const fs::path& p, dev_t& dev, ino_t& ino)
{
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

bool same_file(const fs::path& a, const fs::path& b)
{
    dev_t da, db;
    ino_t ia, ib;
    return identity(a, da, ia) && identity(b, db, ib) && da == db && ia == ib;
}

fs::path folder_of(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

} // namespace

void write_file(const std::string& path, const std::string& bytes)
{
    fs::path target(path);
    std::error_code ec;
    if (fs::is_directory(target, ec)) throw Error{EXIT_OUTPUT, path + ": is a folder"};
    fs::path part = target;
    part += ".part-" + std::to_string(::getpid());
    PartGuard guard(part.string());
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) {
        // Left by a run that was killed and had our process number.
        ::unlink(part.c_str());
        fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    int err = fd < 0 ? errno : 0;
    if (fd < 0) throw Error{EXIT_OUTPUT, path + ": cannot write it" + because(err)};
    for (size_t done = 0; done < bytes.size() && !err;) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += (size_t)n;
        else if (n == 0)
            err = ENOSPC;
        else if (errno != EINTR)
            err = errno;
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(part.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(part.c_str());
        throw Error{EXIT_OUTPUT, path + ": cannot write it" + because(err)};
    }
}

void refuse_overwrite(const char* command, const std::string& output, const std::vector<std::string>& inputs,
                      bool dos_rules)
{
    const fs::path out(output);
    for (const std::string& input : inputs) {
        const fs::path in(input);
        const bool same = same_file(out, in);
        if (!same &&
            !(dos_rules && dosfs::upper(out.filename().string()) == dosfs::upper(in.filename().string()) &&
              same_file(folder_of(out), folder_of(in))))
            continue;
        throw Error{EXIT_SAME_FILE,
                    output + ": the same file as " + input + (same ? "" : " by the DOS rules (any case)") + ", which " +
                        command + " reads; give another output file"};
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
    case ClipInfo::SHORT: return std::to_string(c.length) + " bytes, shorter than the 4-byte header";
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
    uint8_t* fb = framebuffer();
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
    uint8_t* fb = framebuffer();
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

namespace {

enum { NAMECOLUMNS = 12 };

} // namespace

// The lines by the shared line reader, and the shared rule for a file that
// is no clip list (a NUL byte, a name running on into column 13): what
// ORDEX refuses to open.
std::vector<ListLine> read_list(const std::string& bytes, const std::string& name)
{
    const std::string not_a_list = name + ": not a clip list: ";
    // The bytes go onto drive C:, where the shared line reader takes them
    // apart as ORDEX does.
    const std::string dospath = drive_file("CLIPKIT.LST", bytes);
    const char* path = dospath.c_str();
    int16_t h = plat::f_open(path, plat::OPEN_READ);
    if (h < 0) throw Error{EXIT_INPUT, "cannot read the list"};
    LINEREADER reader;
    reader.start(h);
    std::vector<ListLine> out;
    char line[LINECHARS];
    int n = 0, number = 0;
    std::string fault;
    while (reader.next(line, n)) {
        ++number;
        if (reader.NULCOLUMN) {
            fault = "line " + std::to_string(number) + ", column " + std::to_string(reader.NULCOLUMN) + ": a NUL byte";
            break;
        }
        if (NAMERUNSON(line, n)) {
            fault = "line " + std::to_string(number) + ": " + quoted(std::string(line, NAMECOLUMNS)) +
                " runs on into column 13 (" + quoted(std::string(1, line[NAMECOLUMNS])) +
                "), where a list line has a blank";
            break;
        }
        if (n == 0) continue; // empty lines make no entry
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
    const bool failed = reader.FAILED;
    plat::f_close(h);
    plat::f_delete(path);
    if (!fault.empty()) throw Error{EXIT_NOT_A_LIST, not_a_list + fault};
    if (failed) throw Error{EXIT_INPUT, "cannot read the list"};
    return out;
}

std::string clip_name(const LISTTYPE& rec) { return std::string(rec.FILENAME.S, (size_t)rec.FILENAME.trimmed_size()); }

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
