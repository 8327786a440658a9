// DOS files on the virtual machine: drive folders under a temporary root,
// DOS path rules (8.3 names, any case, backslashes), a small handle table
// and the faults a test can inject.
#include "platform/platform.h"
#include "platform/host/vm.h"
#include "platform/host/host_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

enum {
    E_BADFUNC = 1, E_NOFILE = 2, E_NOPATH = 3, E_NOHANDLES = 4, E_DENIED = 5,
    E_BADHANDLE = 6, E_BADACCESS = 12, E_NOTSAME = 17, E_WRITEPROT = 19, E_SEEK = 25,
};

constexpr int NHANDLES = 20;
constexpr int FIRSTHANDLE = 5;       // 0..4 belong to the standard devices

struct Handle { int fd; uint8_t mode; };

struct Files {
    std::string root;
    char drive = 'C';
    std::map<char, std::vector<std::string>> cwd;   // host names below the drive folder
    Handle h[NHANDLES];
    long diskleft = -1;
    bool wprot = false;
    std::set<std::string> readonly;  // host paths
    bool ready = false;
    int lasterr = 0;

    Files() { for (auto& x : h) x = Handle{-1, 0}; }
};

Files& F() {
    static Files f;
    return f;
}

void remove_root() {
    Files& f = F();
    if (!f.root.empty()) {
        std::error_code ec;
        fs::remove_all(f.root, ec);
        f.root.clear();
    }
}

void close_all() {
    for (auto& x : F().h) {
        if (x.fd >= 0) ::close(x.fd);
        x = Handle{-1, 0};
    }
}

void fresh() {
    Files& f = F();
    close_all();
    remove_root();
    std::string tmpl = (fs::temp_directory_path() / "tandyvm-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!::mkdtemp(buf.data())) throw std::runtime_error("vm: cannot make a temporary directory");
    f.root = buf.data();
    fs::create_directory(fs::path(f.root) / "C");
    f.drive = 'C';
    f.cwd.clear();
    f.diskleft = -1;
    f.wprot = false;
    f.readonly.clear();
    f.lasterr = 0;
    if (!f.ready) {
        f.ready = true;
        std::atexit([] { close_all(); remove_root(); });
    }
}

Files& files() {
    Files& f = F();
    if (!f.ready) fresh();
    return f;
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string upper(std::string s) {
    for (char& c : s) c = upper(c);
    return s;
}

bool bad_char(unsigned char c) {
    return c < 32 || std::strchr("\"*+,:;<=>?[]|", c) != nullptr;
}

std::string trim_right(const std::string& s) {
    size_t e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// One name of a path as DOS stores it: upper case, 8.3, trailing blanks of
// either part gone. Empty when the name is not valid.
std::string dos_name(const std::string& part) {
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
std::string find_entry(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    std::string found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        if (n == name) return n;
        if (found.empty() && upper(n) == name) found = n;
    }
    return found;
}

enum Walk { STRICT, CREATE, VIRTUAL };

struct Resolved {
    int err = 0;
    char drive = 'C';
    std::vector<std::string> dir;    // host names from the drive folder down
    std::string name;                // final name in DOS form ("" if none)
    std::string entry;               // host name of the existing final entry, or ""
    bool isdir = false;              // entry is a folder

    fs::path dir_path() const {
        fs::path p = fs::path(F().root) / std::string(1, drive);
        for (auto& d : dir) p /= d;
        return p;
    }
    fs::path full() const { return entry.empty() ? dir_path() / name : dir_path() / entry; }
};

Resolved resolve(const char* path, Walk walk) {
    Files& f = files();
    Resolved r;
    std::string s = path;
    r.drive = f.drive;
    if (s.size() >= 2 && s[1] == ':' && std::isalpha((unsigned char)s[0])) {
        r.drive = upper(s[0]);
        s.erase(0, 2);
    }
    fs::path drv = fs::path(f.root) / std::string(1, r.drive);
    if (!fs::is_directory(drv)) {
        if (walk == CREATE) fs::create_directory(drv);
        else if (walk == STRICT) { r.err = E_NOPATH; return r; }
    }
    size_t i = 0;
    if (!s.empty() && (s[0] == '\\' || s[0] == '/')) i = 1;
    else r.dir = f.cwd[r.drive];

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
            if (last) break;          // "C:\", "CLIPS\": no final name
            r.err = E_NOPATH;
            return r;
        }
        if (p == "." || p == "..") {
            if (p == "..") {
                if (r.dir.empty()) { r.err = E_NOPATH; return r; }
                r.dir.pop_back();
            }
            continue;
        }
        std::string n = dos_name(p);
        if (n.empty()) { r.err = E_NOPATH; return r; }
        std::string e = find_entry(r.dir_path(), n);
        if (last) {
            r.name = n;
            r.entry = e;
            r.isdir = !e.empty() && fs::is_directory(r.dir_path() / e);
            break;
        }
        if (e.empty()) {
            if (walk == STRICT) { r.err = E_NOPATH; return r; }
            if (walk == CREATE) fs::create_directory(r.dir_path() / n);
            r.dir.push_back(n);
        } else {
            if (!fs::is_directory(r.dir_path() / e)) {
                if (walk != VIRTUAL) { r.err = E_NOPATH; return r; }
            }
            r.dir.push_back(e);
        }
    }
    return r;
}

// The whole path as a folder: its final name, if any, becomes part of dir.
Resolved resolve_dir(const std::string& path, Walk walk) {
    Resolved r = resolve(path.c_str(), walk);
    if (r.err || r.name.empty()) return r;
    if (r.entry.empty()) {
        if (walk == STRICT) { r.err = E_NOPATH; return r; }
        if (walk == CREATE) fs::create_directory(r.dir_path() / r.name);
        r.dir.push_back(r.name);
    } else {
        if (!r.isdir && walk != VIRTUAL) { r.err = E_NOPATH; return r; }
        r.dir.push_back(r.entry);
    }
    r.name.clear();
    r.entry.clear();
    r.isdir = true;
    return r;
}

Handle* handle(int16_t h) {
    Files& f = files();
    if (h < FIRSTHANDLE || h >= NHANDLES || f.h[h].fd < 0) return nullptr;
    return &f.h[h];
}

int free_slot() {
    Files& f = files();
    for (int i = FIRSTHANDLE; i < NHANDLES; ++i)
        if (f.h[i].fd < 0) return i;
    return -1;
}

bool is_readonly(const fs::path& p) { return files().readonly.count(p.string()) != 0; }

int16_t take(int fd, uint8_t mode) {
    int slot = free_slot();
    files().h[slot] = Handle{fd, mode};
    return (int16_t)slot;
}

std::string dos_text(const std::string& s) { return "\"" + s + "\""; }

} // namespace

// =============================================================================
namespace vm {
namespace detail {
void files_reset() { fresh(); }
} // namespace detail
} // namespace vm

namespace plat {

template <class T> static T noted(T v) {
    if (v < 0) files().lasterr = (int)-v;
    return v;
}
static bool failed(int e) {
    files().lasterr = e;
    return false;
}

static int16_t open_impl(const char* path, uint8_t mode) {
    Files& f = files();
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

static int16_t create_impl(const char* path) {
    Files& f = files();
    if (free_slot() < 0) return -E_NOHANDLES;
    Resolved r = resolve(path, STRICT);
    if (r.err) return (int16_t)-r.err;
    if (r.name.empty()) return -E_NOPATH;
    if (r.isdir) return -E_DENIED;
    if (!r.entry.empty() && is_readonly(r.full())) return -E_DENIED;
    if (f.wprot) return -E_WRITEPROT;
    int fd = ::open(r.full().c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return -E_DENIED;
    return take(fd, OPEN_READWRITE);
}

static int32_t read_impl(int16_t h, void* buf, uint16_t n) {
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

static int32_t write_impl(int16_t h, const void* buf, uint16_t n) {
    Files& f = files();
    Handle* x = handle(h);
    if (!x) return -E_BADHANDLE;
    if (x->mode == OPEN_READ) return -E_DENIED;
    if (f.wprot) return -E_WRITEPROT;
    if (n == 0) {
        off_t pos = ::lseek(x->fd, 0, SEEK_CUR);
        if (pos < 0 || ::ftruncate(x->fd, pos) != 0) return -E_DENIED;
        return 0;
    }
    size_t want = n;
    if (f.diskleft >= 0 && (long)want > f.diskleft) want = (size_t)f.diskleft;
    size_t put = 0;
    while (put < want) {
        ssize_t k = ::write(x->fd, (const char*)buf + put, want - put);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        put += (size_t)k;
    }
    if (f.diskleft >= 0) f.diskleft -= (long)put;
    return (int32_t)put;
}

static int32_t seek_impl(int16_t h, int32_t off, uint8_t whence) {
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

bool f_close(int16_t h) {
    Handle* x = handle(h);
    if (!x) return failed(E_BADHANDLE);
    ::close(x->fd);
    *x = Handle{-1, 0};
    return true;
}

int16_t f_open(const char* path, uint8_t mode) { return noted(open_impl(path, mode)); }
int16_t f_create(const char* path) { return noted(create_impl(path)); }
int32_t f_read(int16_t h, void* buf, uint16_t n) { return noted(read_impl(h, buf, n)); }
int32_t f_write(int16_t h, const void* buf, uint16_t n) { return noted(write_impl(h, buf, n)); }
int32_t f_seek(int16_t h, int32_t off, uint8_t whence) { return noted(seek_impl(h, off, whence)); }

static int rename_err(const char* from, const char* to) {
    Files& f = files();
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

bool f_rename(const char* from, const char* to) {
    int e = rename_err(from, to);
    return e ? failed(e) : true;
}

bool f_delete(const char* path) {
    Files& f = files();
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

} // namespace plat

// =============================================================================
namespace vm {

std::string root() { return files().root; }

std::string host_path(const std::string& dos_path) {
    Resolved r = resolve(dos_path.c_str(), VIRTUAL);
    if (r.err) throw std::runtime_error("vm::host_path: bad DOS path " + dos_text(dos_path));
    return r.name.empty() ? r.dir_path().string() : r.full().string();
}

void write_file(const std::string& dos_path, const std::string& bytes) {
    Resolved r = resolve(dos_path.c_str(), CREATE);
    if (r.err || r.name.empty() || r.isdir)
        throw std::runtime_error("vm::write_file: cannot write " + dos_text(dos_path));
    std::ofstream out(r.full(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw std::runtime_error("vm::write_file: cannot write " + dos_text(dos_path));
}

std::string read_file(const std::string& dos_path) {
    Resolved r = resolve(dos_path.c_str(), STRICT);
    if (r.err || r.name.empty() || r.entry.empty() || r.isdir)
        throw std::runtime_error("vm::read_file: no file " + dos_text(dos_path));
    std::ifstream in(r.full(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool file_exists(const std::string& dos_path) {
    Resolved r = resolve(dos_path.c_str(), STRICT);
    return !r.err && !r.name.empty() && !r.entry.empty() && !r.isdir;
}

std::vector<std::string> list_dir(const std::string& dos_dir) {
    Resolved r = resolve_dir(dos_dir, STRICT);
    if (r.err) throw std::runtime_error("vm::list_dir: no folder " + dos_text(dos_dir));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(r.dir_path()))
        names.push_back(upper(e.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
}

void make_dir(const std::string& dos_dir) {
    Resolved r = resolve_dir(dos_dir, CREATE);
    if (r.err) throw std::runtime_error("vm::make_dir: cannot make " + dos_text(dos_dir));
}

void set_current_dir(const std::string& dos_dir) {
    Resolved r = resolve_dir(dos_dir, STRICT);
    if (r.err) throw std::runtime_error("vm::set_current_dir: no folder " + dos_text(dos_dir));
    Files& f = files();
    f.drive = r.drive;
    f.cwd[r.drive] = r.dir;
}

void disk_full_after(long bytes) { files().diskleft = bytes < 0 ? -1 : bytes; }
void write_protect(bool on) { files().wprot = on; }

void set_readonly(const std::string& dos_path, bool on) {
    Resolved r = resolve(dos_path.c_str(), STRICT);
    if (r.err || r.name.empty() || r.entry.empty() || r.isdir)
        throw std::runtime_error("vm::set_readonly: no file " + dos_text(dos_path));
    if (on) files().readonly.insert(r.full().string());
    else files().readonly.erase(r.full().string());
}

int last_dos_error() { return files().lasterr; }

int open_files() {
    int n = 0;
    for (auto& x : files().h) n += x.fd >= 0;
    return n;
}

} // namespace vm
