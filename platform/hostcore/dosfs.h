// SPDX-License-Identifier: MIT
// DOS file rules over host folders: drive letters, '\' or '/' between names,
// names matched without regard to case and cut to 8.3, a small handle table
// and the faults a test can inject. dosfs.cpp implements plat::f_* on top of
// it; each backend (backend.h) decides where the drives live.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dosfs {

namespace fs = std::filesystem;

enum {
    E_BADFUNC = 1,
    E_NOFILE = 2,
    E_NOPATH = 3,
    E_NOHANDLES = 4,
    E_DENIED = 5,
    E_BADHANDLE = 6,
    E_BADACCESS = 12,
    E_BADDRIVE = 15,
    E_NOTSAME = 17,
    E_WRITEPROT = 19,
    E_SEEK = 25,
    E_EXISTS = 80,
};

constexpr int NHANDLES = 20;
constexpr int FIRSTHANDLE = 5; // 0..4 belong to the standard devices

struct Handle {
    int fd;
    uint8_t mode;
};

struct State {
    // Drive X is the folder root/X when root is set (made on demand by the
    // helpers that create); otherwise the folder mounted for X, if any.
    std::string root;
    std::map<char, std::string> mounts;
    char drive = 'C';
    std::map<char, std::vector<std::string>> cwd; // host names below the drive folder
    Handle h[NHANDLES];
    long diskleft = -1;      // bytes the files may still grow by (-1: no limit)
    bool disklies = false;   // a write without room is reported done, nothing stored
    bool cutignored = false; // a write of 0 bytes does not cut the file
    bool wprot = false;
    long writesleft = -1;           // bytes written before writes fail (-1: never)
    int writeerror = 0;             // then: 0 a short count, else this DOS error
    bool closefails = false;        // f_close closes the handle and reports failure
    std::set<std::string> readonly; // host paths
    bool ready = false;
    int lasterr = 0;
    // directory searches: what each found (name, attributes, size); a find
    // buffer holds its number and where it stands
    struct Found {
        std::string name;
        uint8_t attr;
        uint32_t size;
    };
    std::vector<std::vector<Found>> finds;

    State()
    {
        for (auto& x : h) x = Handle{-1, 0};
    }
};

// The state; on first use the backend's prepare() runs (backend.h).
State& state();

void close_all();
// The folder of a drive letter (upper case), or empty when there is none.
fs::path drive_folder(char drive);

char upper(char c);
std::string upper(std::string s);

// One name of a path as DOS stores it: upper case, 8.3, blanks dropped
// wherever they stand. Empty when the name is not valid.
std::string dos_name(const std::string& part);
// The entry of a host folder that a DOS name (as dos_name gives it) denotes:
// the same name, or else the first that matches it without regard to case;
// "" when there is none.
std::string find_entry(const fs::path& dir, const std::string& name);

enum Walk { STRICT, CREATE, VIRTUAL };

struct Resolved {
    int err = 0;
    char drive = 'C';
    std::vector<std::string> dir; // host names from the drive folder down
    std::string name;             // final name in DOS form ("" if none)
    std::string entry;            // host name of the existing final entry, or ""
    bool isdir = false;           // entry is a folder

    fs::path dir_path() const
    {
        fs::path p = drive_folder(drive);
        for (auto& d : dir) p /= d;
        return p;
    }
    fs::path full() const { return entry.empty() ? dir_path() / name : dir_path() / entry; }
};

// A DOS path. STRICT: every folder must exist; CREATE: missing folders are
// made; VIRTUAL: missing folders are walked through by name.
Resolved resolve(const char* path, Walk walk);
// The whole path as a folder: its final name, if any, becomes part of dir.
Resolved resolve_dir(const std::string& path, Walk walk);

} // namespace dosfs
