// SPDX-License-Identifier: MIT
// DOS files on the virtual machine: drive folders under a temporary root,
// DOS path rules (8.3 names, any case, backslashes), a small handle table
// and the faults a test can inject. The rules and the file calls are in
// dosfs.cpp; this file makes the root and gives the helpers of vm.h.
#include "platform/platform.h"
#include "platform/vm/vm.h"
#include "platform/vm/vm_internal.h"
#include "platform/hostcore/dosfs.h"
#include "platform/hostcore/backend.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using dosfs::CREATE;
using dosfs::resolve;
using dosfs::resolve_dir;
using dosfs::Resolved;
using dosfs::STRICT;
using dosfs::upper;
using dosfs::VIRTUAL;

namespace {

void remove_root()
{
    dosfs::State& f = dosfs::state();
    if (!f.root.empty()) {
        std::error_code ec;
        fs::remove_all(f.root, ec);
        f.root.clear();
    }
}

void fresh()
{
    dosfs::State& f = dosfs::state();
    dosfs::close_all();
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
    f.disklies = false;
    f.cutignored = false;
    f.wprot = false;
    f.writesleft = -1;
    f.writeerror = 0;
    f.closefails = false;
    f.readonly.clear();
    f.lasterr = 0;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            dosfs::close_all();
            remove_root();
        });
    }
}

std::string dos_text(const std::string& s) { return "\"" + s + "\""; }

} // namespace

// The virtual machine's drives: a fresh temporary root on first use.
void dosfs::prepare() { fresh(); }

namespace vm {
namespace detail {
void files_reset() { fresh(); }
} // namespace detail
} // namespace vm

// =============================================================================
namespace vm {

std::string root() { return dosfs::state().root; }

std::string host_path(const std::string& dos_path)
{
    Resolved r = resolve(dos_path.c_str(), VIRTUAL);
    if (r.err) throw std::runtime_error("vm::host_path: bad DOS path " + dos_text(dos_path));
    return r.name.empty() ? r.dir_path().string() : r.full().string();
}

void write_file(const std::string& dos_path, const std::string& bytes)
{
    Resolved r = resolve(dos_path.c_str(), CREATE);
    if (r.err || r.name.empty() || r.isdir)
        throw std::runtime_error("vm::write_file: cannot write " + dos_text(dos_path));
    std::ofstream out(r.full(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw std::runtime_error("vm::write_file: cannot write " + dos_text(dos_path));
}

std::string read_file(const std::string& dos_path)
{
    Resolved r = resolve(dos_path.c_str(), STRICT);
    if (r.err || r.name.empty() || r.entry.empty() || r.isdir)
        throw std::runtime_error("vm::read_file: no file " + dos_text(dos_path));
    std::ifstream in(r.full(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool file_exists(const std::string& dos_path)
{
    Resolved r = resolve(dos_path.c_str(), STRICT);
    return !r.err && !r.name.empty() && !r.entry.empty() && !r.isdir;
}

std::vector<std::string> list_dir(const std::string& dos_dir)
{
    Resolved r = resolve_dir(dos_dir, STRICT);
    if (r.err) throw std::runtime_error("vm::list_dir: no folder " + dos_text(dos_dir));
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(r.dir_path())) names.push_back(upper(e.path().filename().string()));
    std::sort(names.begin(), names.end());
    return names;
}

void make_dir(const std::string& dos_dir)
{
    Resolved r = resolve_dir(dos_dir, CREATE);
    if (r.err) throw std::runtime_error("vm::make_dir: cannot make " + dos_text(dos_dir));
}

void set_current_dir(const std::string& dos_dir)
{
    Resolved r = resolve_dir(dos_dir, STRICT);
    if (r.err) throw std::runtime_error("vm::set_current_dir: no folder " + dos_text(dos_dir));
    dosfs::State& f = dosfs::state();
    f.drive = r.drive;
    f.cwd[r.drive] = r.dir;
}

void disk_full_after(long bytes) { dosfs::state().diskleft = bytes < 0 ? -1 : bytes; }
void disk_lies(bool on) { dosfs::state().disklies = on; }
void cut_ignored(bool on) { dosfs::state().cutignored = on; }
void write_protect(bool on) { dosfs::state().wprot = on; }
void writes_fail_after(long bytes, int error)
{
    dosfs::state().writesleft = bytes < 0 ? -1 : bytes;
    dosfs::state().writeerror = error;
}
void close_fails(bool on) { dosfs::state().closefails = on; }

void set_readonly(const std::string& dos_path, bool on)
{
    Resolved r = resolve(dos_path.c_str(), STRICT);
    if (r.err || r.name.empty() || r.entry.empty() || r.isdir)
        throw std::runtime_error("vm::set_readonly: no file " + dos_text(dos_path));
    if (on)
        dosfs::state().readonly.insert(r.full().string());
    else
        dosfs::state().readonly.erase(r.full().string());
}

int last_dos_error() { return dosfs::state().lasterr; }

int open_files()
{
    int n = 0;
    for (auto& x : dosfs::state().h) n += x.fd >= 0;
    return n;
}

} // namespace vm
