// SPDX-License-Identifier: MIT
// DOS file rules over host folders and the file calls of platform.h on them.
// Where the drives are is up to the backend (dosfs::prepare, State::root or
// State::mounts).
#include "platform/hostcore/dosfs.h"
#include "platform/platform.h"
#include "platform/hostcore/backend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstring>

namespace dosfs {

static_assert((int)plat::ERR_NOFILE == (int)E_NOFILE && (int)plat::ERR_NOPATH == (int)E_NOPATH &&
                  (int)plat::ERR_EXISTS == (int)E_EXISTS,
              "the DOS error codes of the interface");

State& state()
{
    static State s;
    if (!s.ready) {
        s.ready = true;
        prepare();
    }
    return s;
}

void close_all()
{
    for (auto& x : state().h) {
        if (x.fd >= 0) ::close(x.fd);
        x = Handle{-1, 0};
    }
}

fs::path drive_folder(char drive)
{
    State& f = state();
    if (!f.root.empty()) return fs::path(f.root) / std::string(1, drive);
    auto it = f.mounts.find(drive);
    return it == f.mounts.end() ? fs::path() : fs::path(it->second);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string upper(std::string s)
{
    for (char& c : s) c = upper(c);
    return s;
}

namespace {

// Host errors (a folder that cannot be read...) count as "not there": the
// file calls report DOS errors, they never throw.
bool is_dir(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

void make_dir(const fs::path& p)
{
    std::error_code ec;
    fs::create_directory(p, ec);
}

bool bad_char(unsigned char c) { return c < 32 || std::strchr("\"*+,:;<=>?[]|", c) != nullptr; }

std::string trim_right(const std::string& s)
{
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

} // namespace

// One name of a path as DOS stores it: upper case, 8.3, blanks dropped
// wherever they stand. Empty when the name is not valid.
std::string dos_name(const std::string& given)
{
    std::string part;
    for (char c : given)
        if (c != ' ') part += c;
    size_t dot = part.find('.');
    std::string base = part.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : part.substr(dot + 1);
    if (ext.find('.') != std::string::npos) return {};
    for (unsigned char c : part)
        if (c != '.' && bad_char(c)) return {};
    base = trim_right(base);
    ext = trim_right(ext);
    if (base.empty()) return {};
    if (base.size() > 8) base.resize(8);
    if (ext.size() > 3) ext.resize(3);
    std::string n = upper(base);
    if (!ext.empty()) n += "." + upper(ext);
    return n;
}

// The entry of a host folder that a DOS name denotes, or "".
std::string find_entry(const fs::path& dir, const std::string& name)
{
    std::error_code ec;
    std::string found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n == name) return n;
        if (found.empty() && upper(n) == name) found = n;
    }
    return found;
}

Resolved resolve(const char* path, Walk walk)
{
    State& f = state();
    Resolved r;
    std::string s = path;
    r.drive = f.drive;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha((unsigned char)s[0])) {
        r.drive = upper(s[0]);
        s.erase(0, 2);
    }
    fs::path drv = drive_folder(r.drive);
    if (drv.empty()) {
        r.err = E_NOPATH;
        return r;
    } // no such drive
    if (!is_dir(drv)) {
        if (walk == CREATE)
            make_dir(drv);
        else if (walk == STRICT) {
            r.err = E_NOPATH;
            return r;
        }
    }
    size_t i = 0;
    if (!s.empty() && (s[0] == '\\' || s[0] == '/'))
        i = 1;
    else
        r.dir = f.cwd[r.drive];

    std::vector<std::string> parts;
    for (;;) {
        size_t j = s.find_first_of("\\/", i);
        parts.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        bool last = k + 1 == parts.size();
        if (p.empty()) {
            if (last) break; // "C:\", "CLIPS\": no final name
            r.err = E_NOPATH;
            return r;
        }
        if (p == "." || p == "..") {
            if (p == "..") {
                if (r.dir.empty()) {
                    r.err = E_NOPATH;
                    return r;
                }
                r.dir.pop_back();
            }
            continue;
        }
        std::string n = dos_name(p);
        if (n.empty()) {
            r.err = E_NOPATH;
            return r;
        }
        std::string e = find_entry(r.dir_path(), n);
        if (last) {
            r.name = n;
            r.entry = e;
            r.isdir = !e.empty() && is_dir(r.dir_path() / e);
            break;
        }
        if (e.empty()) {
            if (walk == STRICT) {
                r.err = E_NOPATH;
                return r;
            }
            if (walk == CREATE) make_dir(r.dir_path() / n);
            r.dir.push_back(n);
        } else {
            if (!is_dir(r.dir_path() / e)) {
                if (walk != VIRTUAL) {
                    r.err = E_NOPATH;
                    return r;
                }
            }
            r.dir.push_back(e);
        }
    }
    return r;
}

Resolved resolve_dir(const std::string& path, Walk walk)
{
    Resolved r = resolve(path.c_str(), walk);
    if (r.err || r.name.empty()) return r;
    if (r.entry.empty()) {
        if (walk == STRICT) {
            r.err = E_NOPATH;
            return r;
        }
        if (walk == CREATE) make_dir(r.dir_path() / r.name);
        r.dir.push_back(r.name);
    } else {
        if (!r.isdir && walk != VIRTUAL) {
            r.err = E_NOPATH;
            return r;
        }
        r.dir.push_back(r.entry);
    }
    r.name.clear();
    r.entry.clear();
    r.isdir = true;
    return r;
}

} // namespace dosfs

// =============================================================================
namespace {

using namespace dosfs;

Handle* handle(int16_t h)
{
    State& f = state();
    if (h < FIRSTHANDLE || h >= NHANDLES || f.h[h].fd < 0) return nullptr;
    return &f.h[h];
}

int free_slot()
{
    State& f = state();
    for (int i = FIRSTHANDLE; i < NHANDLES; ++i)
        if (f.h[i].fd < 0) return i;
    return -1;
}

bool is_readonly(const fs::path& p) { return state().readonly.count(p.string()) != 0; }

int16_t take(int fd, uint8_t mode)
{
    int slot = free_slot();
    state().h[slot] = Handle{fd, mode};
    return (int16_t)slot;
}

} // namespace

namespace plat {

template <class T> static T noted(T v)
{
    if (v < 0) state().lasterr = (int)-v;
    return v;
}
static bool failed(int e)
{
    state().lasterr = e;
    return false;
}

static int16_t open_impl(const char* path, uint8_t mode)
{
    State& f = state();
    if (mode > OPEN_READWRITE) return -E_BADACCESS;
    if (free_slot() < 0) return -E_NOHANDLES;
    Resolved r = resolve(path, STRICT);
    if (r.err) return (int16_t)-r.err;
    if (r.name.empty()) return -E_NOPATH;
    if (r.entry.empty()) return -E_NOFILE;
    if (r.isdir) return -E_DENIED;
    if (mode != OPEN_READ) {
        if (f.wprot) return -E_WRITEPROT;
        if (is_readonly(r.full())) return -E_DENIED;
    }
    int flags = mode == OPEN_READ ? O_RDONLY : mode == OPEN_WRITE ? O_WRONLY : O_RDWR;
    int fd = ::open(r.full().c_str(), flags);
    if (fd < 0) return -E_DENIED;
    return take(fd, mode);
}

static int16_t create_impl(const char* path, bool only_new = false)
{
    State& f = state();
    if (free_slot() < 0) return -E_NOHANDLES;
    Resolved r = resolve(path, STRICT);
    if (r.err) return (int16_t)-r.err;
    if (r.name.empty()) return -E_NOPATH;
    if (r.isdir) return only_new ? -E_EXISTS : -E_DENIED; // as platform/dos/files.cpp says it
    if (only_new && !r.entry.empty()) return -E_EXISTS;
    if (!r.entry.empty() && is_readonly(r.full())) return -E_DENIED;
    if (f.wprot) return -E_WRITEPROT;
    int fd = ::open(r.full().c_str(), O_RDWR | O_CREAT | (only_new ? O_EXCL : O_TRUNC), 0644);
    if (fd < 0) return -E_DENIED;
    return take(fd, OPEN_READWRITE);
}

static int32_t read_impl(int16_t h, void* buf, uint16_t n)
{
    Handle* x = handle(h);
    if (!x) return -E_BADHANDLE;
    if (x->mode == OPEN_WRITE) return -E_DENIED;
    size_t got = 0;
    while (got < n) {
        ssize_t k = ::read(x->fd, (char*)buf + got, n - got);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return got ? (int32_t)got : -E_DENIED;
        if (k == 0) break;
        got += (size_t)k;
    }
    return (int32_t)got;
}

static int32_t write_impl(int16_t h, const void* buf, uint16_t n)
{
    State& f = state();
    Handle* x = handle(h);
    if (!x) return -E_BADHANDLE;
    if (x->mode == OPEN_READ) return -E_DENIED;
    if (f.wprot) return -E_WRITEPROT;
    if (n == 0) {
        if (f.cutignored) return 0;
        off_t pos = ::lseek(x->fd, 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(x->fd, pos) != 0) return -E_DENIED;
        return 0;
    }
    size_t want = n;
    if (f.writesleft >= 0 && (long)want > f.writesleft) {
        if (f.writeerror && f.writesleft == 0) return -f.writeerror;
        want = (size_t)f.writesleft;
    }
    // Only what the file grows by takes room on the disk.
    struct stat st;
    off_t pos = ::lseek(x->fd, 0, SEEK_CUR);
    if (pos < 0 || ::fstat(x->fd, &st) != 0) return -E_DENIED;
    if (f.diskleft >= 0) {
        long inside = st.st_size > pos ? (long)(st.st_size - pos) : 0;
        long room = f.diskleft + inside;
        if ((long)want > room) {
            if (f.disklies) return n; // reported done, nothing stored
            want = (size_t)room;
        }
    }
    size_t put = 0;
    while (put < want) {
        ssize_t k = ::write(x->fd, (const char*)buf + put, want - put);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        put += (size_t)k;
    }
    if (f.diskleft >= 0 && (off_t)(pos + put) > st.st_size) f.diskleft -= (long)(pos + put - st.st_size);
    if (f.writesleft >= 0) f.writesleft -= (long)put;
    return (int32_t)put;
}

bool f_space(int16_t h, uint32_t* cluster, uint32_t* freeclusters)
{
    if (!handle(h)) return false;
    long left = state().diskleft;
    *cluster = 1;
    *freeclusters = left < 0 || left > 0x7FFFFFFFL ? 0x7FFFFFFFu : (uint32_t)left;
    return true;
}

static int32_t seek_impl(int16_t h, int32_t off, uint8_t whence)
{
    Handle* x = handle(h);
    if (!x) return -E_BADHANDLE;
    off_t base;
    switch (whence) {
    case SEEK_FROM_START: base = 0; break;
    case SEEK_FROM_CURRENT: base = ::lseek(x->fd, 0, SEEK_CUR); break;
    case SEEK_FROM_END: {
        struct stat st;
        base = ::fstat(x->fd, &st) == 0 ? st.st_size : -1;
        break;
    }
    default: return -E_BADFUNC;
    }
    if (base < 0) return -E_SEEK;
    long long pos = (long long)base + off;
    // Before the start of the file: refused, the position stays.
    if (pos < 0 || pos > INT32_MAX) {
        return -E_SEEK;
    }
    if (::lseek(x->fd, (off_t)pos, SEEK_SET) < 0) return -E_SEEK;
    return (int32_t)pos;
}

bool f_close(int16_t h)
{
    Handle* x = handle(h);
    if (!x) return failed(E_BADHANDLE);
    ::close(x->fd);
    *x = Handle{-1, 0};
    if (state().closefails) return failed(E_DENIED);
    return true;
}

int16_t f_open(const char* path, uint8_t mode) { return noted(open_impl(path, mode)); }
int16_t f_create(const char* path) { return noted(create_impl(path)); }
int16_t f_create_new(const char* path) { return noted(create_impl(path, true)); }
int32_t f_read(int16_t h, void* buf, uint16_t n) { return noted(read_impl(h, buf, n)); }
int32_t f_write(int16_t h, const void* buf, uint16_t n) { return noted(write_impl(h, buf, n)); }
int32_t f_seek(int16_t h, int32_t off, uint8_t whence) { return noted(seek_impl(h, off, whence)); }

static int rename_err(const char* from, const char* to)
{
    State& f = state();
    Resolved a = resolve(from, STRICT);
    if (a.err) return a.err;
    if (a.name.empty()) return E_NOPATH;
    if (a.entry.empty()) return E_NOFILE;
    if (a.isdir) return E_DENIED;
    Resolved b = resolve(to, STRICT);
    if (b.err) return b.err;
    if (b.name.empty()) return E_NOPATH;
    if (a.drive != b.drive) return E_NOTSAME;
    if (!b.entry.empty()) return E_DENIED;
    if (f.wprot) return E_WRITEPROT;
    fs::path src = a.full(), dst = b.full();
    std::error_code ec;
    fs::rename(src, dst, ec);
    if (ec) return E_DENIED;
    if (f.readonly.erase(src.string())) f.readonly.insert(dst.string());
    return 0;
}

bool f_rename(const char* from, const char* to)
{
    int e = rename_err(from, to);
    return e ? failed(e) : true;
}

bool f_delete(const char* path)
{
    State& f = state();
    Resolved r = resolve(path, STRICT);
    if (r.err) return failed(r.err);
    if (r.name.empty()) return failed(E_NOPATH);
    if (r.entry.empty()) return failed(E_NOFILE);
    if (r.isdir || is_readonly(r.full())) return failed(E_DENIED);
    if (f.wprot) return failed(E_WRITEPROT);
    std::error_code ec;
    if (!fs::remove(r.full(), ec)) return failed(E_DENIED);
    f.readonly.erase(r.full().string());
    return true;
}

// One name as 11 characters, name and extension padded with blanks; a * in
// a pattern stands for ? to the end of its part.
static std::string eleven(const std::string& name)
{
    std::string out(11, ' ');
    size_t dot = name.find('.');
    std::string part[2] = {name.substr(0, dot), dot == std::string::npos ? "" : name.substr(dot + 1)};
    for (int k = 0, at = 0, width = 8; k < 2; ++k, at = 8, width = 3)
        for (size_t i = 0; i < part[k].size() && (int)i < width; ++i) {
            if (part[k][i] == '*') {
                for (int j = (int)i; j < width; ++j) out[at + j] = '?';
                break;
            }
            out[at + i] = upper(part[k][i]);
        }
    return out;
}

static bool find_step(finddata* f)
{
    State& s = state();
    uint32_t search, pos;
    std::memcpy(&search, f->reserved, 4);
    std::memcpy(&pos, f->reserved + 4, 4);
    if (search == 0 || search > s.finds.size() || pos >= s.finds[search - 1].size()) return failed(18);
    const State::Found& x = s.finds[search - 1][pos];
    ++pos;
    std::memcpy(f->reserved + 4, &pos, 4);
    f->attr = x.attr;
    f->time = f->date = 0;
    f->size = x.size;
    std::memset(f->name, 0, sizeof f->name);
    std::memcpy(f->name, x.name.c_str(), x.name.size());
    return true;
}

bool f_find_first(const char* pattern, uint8_t attr, finddata* f)
{
    State& s = state();
    std::string p = pattern;
    size_t cut = p.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? "" : p.substr(0, cut + 1);
    std::string want;
    for (char c : p.substr(dir.size()))
        if (c != ' ') want += c;
    Resolved r = resolve((dir + "A").c_str(), STRICT);
    if (r.err) return failed(r.err);
    const std::string mask = eleven(want);
    std::vector<State::Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(r.dir_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        const std::string d = dos_name(n);
        if (d.empty() || d != upper(n)) continue; // not a name DOS shows
        const bool folder = is_dir(it->path());
        if (folder && !(attr & ATTR_DIRECTORY)) continue;
        const std::string e = eleven(d);
        bool match = true;
        for (int i = 0; i < 11; ++i) match = match && (mask[i] == '?' || mask[i] == e[i]);
        if (!match) continue;
        std::error_code sec;
        const uintmax_t size = folder ? 0 : fs::file_size(it->path(), sec);
        uint8_t a = folder ? (uint8_t)ATTR_DIRECTORY : 0;
        if (is_readonly(it->path())) a |= ATTR_READONLY;
        found.push_back({d, a, sec ? 0u : (uint32_t)size});
    }
    std::sort(found.begin(), found.end(), [](const State::Found& a, const State::Found& b) { return a.name < b.name; });
    if (found.empty()) return failed(E_NOFILE);
    s.finds.push_back(std::move(found));
    const uint32_t search = (uint32_t)s.finds.size(), pos = 0;
    std::memcpy(f->reserved, &search, 4);
    std::memcpy(f->reserved + 4, &pos, 4);
    return find_step(f);
}

bool f_find_next(finddata* f) { return find_step(f); }

char f_current_drive() { return state().drive; }

bool f_current_dir(char drive, char* buf)
{
    State& f = state();
    drive = upper(drive);
    if (drive < 'A' || drive > 'Z' || !is_dir(drive_folder(drive))) return failed(E_BADDRIVE);
    // host names of folders DOS found: upper case is their DOS form
    std::string s;
    for (const std::string& d : f.cwd[drive]) s += (s.empty() ? "" : "\\") + upper(d);
    if (s.size() > 63) return failed(E_NOPATH);
    std::memcpy(buf, s.c_str(), s.size() + 1);
    return true;
}

} // namespace plat
