// SPDX-License-Identifier: MIT
// clipkit check: a list against the clip files in its folder.
#include "tools/clipkit/commands.h"

#include <algorithm>
#include <set>

#include "common/tgraph50.h"

#include "platform/hostcore/dosfs.h"

namespace fs = std::filesystem;

namespace clipkit {

namespace {

bool plain(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 33 || c > 126) return false;
    return !s.empty();
}

// A line's name as the report shows it: as it stands when it is plain, else
// the whole field quoted.
std::string shown_name(const LISTTYPE& r)
{
    std::string n = clip_name(r);
    return plain(n) ? n : quoted(std::string(r.FILENAME.S, r.FILENAME.LEN));
}

std::string field(int16_t v) { return std::to_string(v); }

bool has_extension(const std::string& name, const char* ext)
{
    std::string u = dosfs::upper(name);
    return u.size() > 4 && u.compare(u.size() - 4, 4, ext) == 0;
}

} // namespace

int check(const Args& args, std::ostream& out)
{
    std::vector<std::string> files;
    for (const std::string& a : args) {
        if (a.size() > 1 && a[0] == '-')
            throw Error{EXIT_USAGE, "check: unknown option " + a + " (see clipkit check --help)"};
        files.push_back(a);
    }
    if (files.size() != 1) throw Error{EXIT_USAGE, "check: needs the list's file name (see clipkit check --help)"};
    const fs::path list(files[0]);
    const fs::path dir = list.has_parent_path() ? list.parent_path() : fs::path(".");
    std::vector<ListLine> lines = read_list(read_file(files[0]), files[0]);

    int missing = 0, differs = 0, unreadable = 0, unlisted = 0, zeros = 0;
    std::set<std::string> named; // host entries some line names
    for (const ListLine& l : lines) {
        const std::string at = "line " + std::to_string(l.number) + ": " + shown_name(l.rec) + ": ";
        std::string why;
        std::string entry = find_clip(dir, l.rec, why);
        if (entry.empty()) {
            out << "missing     " << at << why << "\n";
            ++missing;
        } else {
            named.insert(entry);
            uintmax_t length = 0;
            std::string bytes;
            ClipInfo info;
            try {
                bytes = read_file((dir / entry).string(), PICTUREBYTES, &length);
                info = inspect_clip(bytes, length);
            } catch (const Error&) {
                info.state = ClipInfo::SHORT;
                info.length = 0;
            }
            if (info.state == ClipInfo::SHORT || info.state == ClipInfo::BADSIZE) {
                out << "unreadable  " << at << clip_problem(info) << "\n";
                ++unreadable;
            } else {
                // The header's picture in the list's terms: corner differences and bytes.
                const int16_t w = (int16_t)(info.width - 1), h = (int16_t)(info.height - 1);
                const int16_t size = (int16_t)info.need;
                if (l.rec.WIDTH != w || l.rec.HEIGHT != h || l.rec.BUFFER != size) {
                    out << "differs     " << at << "the line says width " << field(l.rec.WIDTH) << ", height "
                        << field(l.rec.HEIGHT) << ", size " << field(l.rec.BUFFER) << "; the file's header gives width "
                        << field(w) << ", height " << field(h) << ", size " << info.need << "\n";
                    ++differs;
                }
                if (info.state == ClipInfo::TRUNCATED) {
                    out << "unreadable  " << at << clip_problem(info) << "\n";
                    ++unreadable;
                }
            }
        }
        std::vector<std::string> z;
        if (l.zerowidth) z.push_back("width");
        if (l.zeroheight) z.push_back("height");
        if (l.zerosize) z.push_back("size");
        if (!z.empty()) {
            out << "zeros       " << at;
            for (size_t i = 0; i < z.size(); ++i) out << (i ? ", " : "") << z[i];
            out << (z.size() == 1 ? " reads as 0" : " read as 0") << " (no number right-aligned in its columns)\n";
            ++zeros;
        }
    }

    // Clip files of the folder: named by a line of this list, or of another
    // list in the same folder.
    std::error_code ec;
    std::vector<std::string> clips;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string n = it->path().filename().string();
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        if (has_extension(n, ".GRA")) {
            clips.push_back(n);
        } else if (has_extension(n, ".LST") && !fs::equivalent(it->path(), list, e2)) {
            try {
                for (const ListLine& o : read_list(read_file(it->path().string()), it->path().string())) {
                    std::string why;
                    std::string entry = find_clip(dir, o.rec, why);
                    if (!entry.empty()) named.insert(entry);
                }
            } catch (const Error&) {
                // an unreadable other list, or one that is not a list, names nothing
            }
        }
    }
    std::sort(clips.begin(), clips.end());
    for (const std::string& c : clips)
        if (!named.count(c)) {
            out << "unlisted    " << (plain(c) ? c : quoted(c)) << ": no line names it\n";
            ++unlisted;
        }

    const int problems = missing + differs + unreadable + unlisted + zeros;
    out << list.filename().string() << ": " << lines.size() << (lines.size() == 1 ? " line" : " lines");
    if (!problems) {
        out << ", consistent with its folder\n";
        return EXIT_OK;
    }
    out << "; " << missing << " missing, " << differs << " differ, " << unreadable << " unreadable, " << unlisted
        << " unlisted, " << zeros << " with fields read as 0\n";
    return EXIT_INCONSISTENT;
}

} // namespace clipkit
