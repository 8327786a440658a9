// SPDX-License-Identifier: MIT
// The clip list line: number rule, reading and writing rules, PIXOR's line,
// the line reader and opening for appending, on the virtual machine's disk.
#include "common/cliplist.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes with their control codes shown, for messages.
std::string shown(const std::string& t)
{
    std::string o;
    for (unsigned char c : t) {
        char b[8];
        if (c < 32 || c > 126) {
            std::snprintf(b, sizeof b, "<%02X>", c);
            o += b;
        } else {
            o += (char)c;
        }
    }
    return o;
}

std::string dots() { return std::string(40, '.'); }

std::string clipline(const std::string& name, int x1, int y1, int x2, int y2, unsigned size)
{
    char out[69];
    CLIPLINE(name.data(), (int)name.size(), (int16_t)x1, (int16_t)y1, (int16_t)x2, (int16_t)y2, (uint16_t)size, out);
    return std::string(out, 69);
}

LISTTYPE record(const std::string& line)
{
    LISTTYPE r;
    RECORDFROMLINE(line.data(), (int)line.size(), r);
    return r;
}

std::string rewritten(const LISTTYPE& r)
{
    char out[LINECHARS];
    LINEFROMRECORD(r, out);
    return std::string(out, LINECHARS);
}

// A line from its fields, each padded to its columns: name left-aligned in
// 12, numbers right-aligned in 3, 3 and 5, blanks between.
std::string cols(const std::string& name, const std::string& w, const std::string& h, const std::string& size,
                 const std::string& desc = "")
{
    auto right = [](const std::string& t, size_t n) { return std::string(n - t.size(), ' ') + t; };
    return name + std::string(12 - name.size(), ' ') + " " + right(w, 3) + " " + right(h, 3) + " " + right(size, 5) +
        " " + desc;
}

std::string str(const PSTR<12>& s) { return std::string(s.S, s.LEN); }
std::string str(const PSTR<40>& s) { return std::string(s.S, s.LEN); }

// ---- number rule ----------------------------------------------------------------

TEST(NumberRule, Table)
{
    struct {
        const char* FIELD;
        int VALUE;
    } cases[] = {
        {"12 ", 0},        {"  7", 7},        {"$1F", 31},        {"$1f", 31},      {"$FFFF", -1}, {"$8000", -32768},
        {"40000", -25536}, {"99999", -31073}, {"65536", 0},       {"32004", 32004}, {"+5", 5},     {"-3", -3},
        {" -3", -3},       {"  +0", 0},       {"-32768", -32768}, {"", 0},          {"   ", 0},    {"1.5", 0},
        {"abc", 0},        {"1a", 0},         {"x1", 0},          {"$", 0},         {"$G", 0},     {"$ 1", 0},
        {"$1F ", 0},       {"$1 F", 0},       {"-", 0},           {"+", 0},         {"- 3", 0},    {"+-3", 0},
        {"-$1", 0},        {"$-1", 0},        {"\t5", 0},         {"5\t", 0},       {"007", 7},
    };
    for (auto& c : cases) {
        std::string f = c.FIELD;
        EXPECT_EQ(c.VALUE, NUMBERFIELD(f.data(), (int)f.size())) << "'" << f << "'";
    }
}

TEST(NumberRule, OnlyTheGivenCharactersCount)
{
    const char s[] = "12345";
    EXPECT_EQ(123, NUMBERFIELD(s, 3));
    EXPECT_EQ(0, NUMBERFIELD(s, 0));
}

// ---- PIXOR's line and the rules -----------------------------------------------------

TEST(ClipLine, WholeScreenClip)
{
    // the name, four blanks, 319, 199, 32004, forty dots
    EXPECT_EQ("ABCD1.GRA    319 199 32004 " + dots() + "\r\n", clipline("ABCD1.GRA", 0, 0, 319, 199, 32004));
}

TEST(ClipLine, FieldsStartInTheSameColumnsForEveryNameLength)
{
    struct {
        const char* NAME;
        int X1, Y1, X2, Y2;
        unsigned SIZE;
        const char* WANT;
    } cases[] = {
        {"ABCD1.GRA", 0, 0, 319, 199, 32004, "ABCD1.GRA    319 199 32004 "},
        {"ABCD9999.GRA", 5, 5, 5, 5, 5, "ABCD9999.GRA   0   0     5 "},
        {"ABCD42.GRA", 10, 20, 17, 23, 20, "ABCD42.GRA     7   3    20 "},
        {"WXYZ123.GRA", 1, 2, 100, 150, 7554, "WXYZ123.GRA   99 148  7554 "},
    };
    for (auto& c : cases) {
        std::string line = clipline(c.NAME, c.X1, c.Y1, c.X2, c.Y2, c.SIZE);
        ASSERT_EQ(69u, line.size());
        EXPECT_EQ(std::string(c.WANT) + dots() + "\r\n", line) << c.NAME;
    }
}

TEST(ClipLine, ReadAndWrittenBackByteForByte)
{
    struct {
        const char* NAME;
        int X1, Y1, X2, Y2;
        unsigned SIZE;
    } cases[] = {
        {"ABCD1.GRA", 0, 0, 319, 199, 32004},
        {"ABCD9999.GRA", 5, 5, 5, 5, 5},
        {"QQQQ77.GRA", 3, 190, 4, 199, 14},
        {"ABCD100.GRA", 1, 1, 200, 2, 204},
    };
    for (auto& c : cases) {
        std::string line = clipline(c.NAME, c.X1, c.Y1, c.X2, c.Y2, c.SIZE);
        LISTTYPE r = record(line.substr(0, 67));
        EXPECT_EQ(c.X2 - c.X1, r.WIDTH);
        EXPECT_EQ(c.Y2 - c.Y1, r.HEIGHT);
        EXPECT_EQ((int)c.SIZE, r.BUFFER);
        EXPECT_EQ(std::string(c.NAME) + std::string(12 - std::string(c.NAME).size(), ' '), str(r.FILENAME));
        EXPECT_EQ(dots(), str(r.DESC));
        EXPECT_EQ(line.substr(0, 67), rewritten(r)) << c.NAME;
    }
}

TEST(ReadingRule, FieldsByColumn)
{
    ASSERT_EQ("PICT.GRA      12  34   567 a description", cols("PICT.GRA", "12", "34", "567", "a description"));
    LISTTYPE r = record(cols("PICT.GRA", "12", "34", "567", "a description"));
    EXPECT_EQ("PICT.GRA    ", str(r.FILENAME));
    EXPECT_EQ(12, r.WIDTH);
    EXPECT_EQ(34, r.HEIGHT);
    EXPECT_EQ(567, r.BUFFER);
    EXPECT_EQ("a description", str(r.DESC));

    // a left-aligned number has a blank after its digits
    r = record("PICT.GRA     12    7 $1F   x");
    EXPECT_EQ(0, r.WIDTH);
    EXPECT_EQ(7, r.HEIGHT);
    EXPECT_EQ(0, r.BUFFER); // "$1F  "
    r = record(cols("PICT.GRA", "$1F", "-3", "40000", "x"));
    EXPECT_EQ(31, r.WIDTH);
    EXPECT_EQ(-3, r.HEIGHT);
    EXPECT_EQ(-25536, r.BUFFER);
    r = record(cols("PICT.GRA", "1.5", "+5", "a", "x"));
    EXPECT_EQ(0, r.WIDTH);
    EXPECT_EQ(5, r.HEIGHT);
    EXPECT_EQ(0, r.BUFFER);
}

TEST(ReadingRule, BlankLineIsAnEntryOfBlanks)
{
    LISTTYPE r = record(std::string(67, ' '));
    EXPECT_EQ(std::string(12, ' '), str(r.FILENAME));
    EXPECT_EQ(0, r.WIDTH);
    EXPECT_EQ(0, r.HEIGHT);
    EXPECT_EQ(0, r.BUFFER);
    EXPECT_EQ(std::string(40, ' '), str(r.DESC));
    std::string want = cols("", "0", "0", "0");
    want.resize(67, ' ');
    EXPECT_EQ(want, rewritten(r));
}

TEST(ReadingRule, ShortLines)
{
    struct {
        const char* LINE;
        const char* NAME;
        int W, H, SIZE;
    } cases[] = {
        {"", "", 0, 0, 0},
        {"AB", "AB", 0, 0, 0},
        {"ABCD1.GRA", "ABCD1.GRA", 0, 0, 0},
        {"ABCD1.GRA     3", "ABCD1.GRA   ", 3, 0, 0}, // a field cut by the line end
        {"ABCD1.GRA    319", "ABCD1.GRA   ", 319, 0, 0},
        {"ABCD1.GRA    319 199 320", "ABCD1.GRA   ", 319, 199, 320},
        {"ABCD1.GRA    319 199 32004", "ABCD1.GRA   ", 319, 199, 32004},
        {"ABCD1.GRA    319 199 32004 ", "ABCD1.GRA   ", 319, 199, 32004}, // 27 characters
    };
    for (auto& c : cases) {
        LISTTYPE r = record(c.LINE);
        EXPECT_EQ(c.NAME, str(r.FILENAME)) << c.LINE;
        EXPECT_EQ(c.W, r.WIDTH) << c.LINE;
        EXPECT_EQ(c.H, r.HEIGHT) << c.LINE;
        EXPECT_EQ(c.SIZE, r.BUFFER) << c.LINE;
        EXPECT_EQ(0, r.DESC.LEN) << c.LINE;
        EXPECT_EQ(std::string(40, ' '), rewritten(r).substr(27)) << "description columns are blanks";
    }
}

TEST(ReadingRule, OnlySixtySevenCharactersAreUsed)
{
    std::string line = cols("ABCD1.GRA", "319", "199", "32004", std::string(39, 'd') + "ETAIL_THAT_IS_DROPPED");
    line.resize(80, '!');
    LISTTYPE r = record(line);
    EXPECT_EQ(std::string(39, 'd') + "E", str(r.DESC));
    EXPECT_EQ(line.substr(0, 67), rewritten(r));
}

TEST(WritingRule, ShorterNameIsPaddedToColumnThirteen)
{
    LISTTYPE r = record(clipline("ABCD1234.GRA", 0, 0, 9, 9, 54).substr(0, 67));
    r.FILENAME.assign("NEW.GRA");
    EXPECT_EQ(cols("NEW.GRA", "9", "9", "54", dots()), rewritten(r));
    EXPECT_EQ("NEW.GRA      ", rewritten(r).substr(0, 13));
}

TEST(WritingRule, NumbersEndInTheirLastColumn)
{
    LISTTYPE r;
    r.FILENAME.assign("A.GRA");
    r.DESC.assign("desc");
    struct {
        int W, H, SIZE;
        std::string WANT;
    } cases[] = {
        {0, 0, 0, cols("A.GRA", "0", "0", "0", "desc")},
        {-5, -12, -99, cols("A.GRA", "-5", "-12", "-99", "desc")},
        // wider than the field: the separator before it gives way
        {319, 199, -25536, "A.GRA" + std::string(8, ' ') + "319 199-25536 desc"},
        {4095, 999, 32767, "A.GRA" + std::string(7, ' ') + "4095 999 32767 desc"}, // "$FFF" read
    };
    for (auto& c : cases) {
        r.WIDTH = (int16_t)c.W;
        r.HEIGHT = (int16_t)c.H;
        r.BUFFER = (int16_t)c.SIZE;
        std::string want = c.WANT;
        want.resize(67, ' ');
        ASSERT_EQ(67u, want.size());
        EXPECT_EQ(want, rewritten(r));
    }
}

TEST(WritingRule, ANumberNeverOverwritesTheFieldBefore)
{
    LISTTYPE r;
    r.FILENAME.assign("ABCDEFGH.GRA");
    r.DESC.clear();
    r.WIDTH = -32768;
    r.HEIGHT = 12345;
    r.BUFFER = 1;
    std::string line = rewritten(r);
    EXPECT_EQ("ABCDEFGH.GRA", line.substr(0, 12));
    EXPECT_EQ("2345", line.substr(16, 4));
    EXPECT_EQ(std::string(40, ' '), line.substr(27));
}

// ---- reading a file ----------------------------------------------------------------

class ListFile : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }

    // The lines LINEREADER finds in a file of these bytes.
    std::vector<std::string> lines(const std::string& bytes)
    {
        vm::write_file("C:\\T.LST", bytes);
        int16_t h = plat::f_open("C:\\T.LST", plat::OPEN_READ);
        EXPECT_GE(h, 0);
        LINEREADER rd;
        rd.start(h);
        std::vector<std::string> out;
        char line[LINECHARS];
        int n = -1;
        while (rd.next(line, n)) {
            EXPECT_GE(n, 0);
            EXPECT_LE(n, LINECHARS);
            out.push_back(std::string(line, n));
            if (out.size() > 10000) break;
        }
        EXPECT_FALSE(rd.FAILED);
        EXPECT_FALSE(rd.next(line, n)) << "the end stays the end";
        plat::f_close(h);
        return out;
    }
    typedef std::vector<std::string> L;
};

TEST_F(ListFile, LineEnds)
{
    EXPECT_EQ(L{}, lines(""));
    EXPECT_EQ(L({"A", "B"}), lines("A\r\nB\r\n"));
    EXPECT_EQ(L({"A", "B"}), lines("A\r\nB"));             // last line without CR LF
    EXPECT_EQ(L({"A", "", "B"}), lines("A\r\n\r\nB\r\n")); // empty line returned, N = 0
    EXPECT_EQ(L({""}), lines("\r\n"));
    EXPECT_EQ(L({"A", "B"}), lines("A\rB\r")); // CR alone ends a line
    EXPECT_EQ(L({"A", "", "B"}), lines("A\r\r\nB"));
    EXPECT_EQ(L({"A", "", "B"}), lines("A\r\n\nB"));     // only one LF belongs to the CR
    EXPECT_EQ(L({"A", "B", "C"}), lines("A\nB\nC\n"));   // LF alone ends a line
    EXPECT_EQ(L({"A", "", "B"}), lines("A\n\rB"));       // LF CR: two line ends
    EXPECT_EQ(L({"A", "B", "C"}), lines("A\nB\r\nC\r")); // mixed
    EXPECT_EQ(L({"   "}), lines("   \r\n"));
}

// A Ctrl-Z is no text wherever it stands: nothing after it is hidden.
TEST_F(ListFile, CtrlZIsSkipped)
{
    EXPECT_EQ(L({"A", "BC", "D"}),
              lines("A\r\nB\x1a"
                    "C\r\nD\r\n"));
    EXPECT_EQ(L({"A"}), lines("A\r\n\x1a"));
    EXPECT_EQ(L({"A"}), lines("A\r\n\x1a\x1a\x1a"));
    EXPECT_EQ(L({"A"}), lines("A\x1a\r\n"));
    EXPECT_EQ(L({"A"}), lines("A\r\x1a\n")); // still one line end
    EXPECT_EQ(L({"A"}),
              lines("\x1a"
                    "A\r\n"));
    EXPECT_EQ(L({"A", "B", "C", "D", "E"}),
              lines("A\r\nB\r\n\x1a"
                    "C\r\nD\r\nE\r\n")); // type x >> list
    EXPECT_EQ(L{}, lines(std::string(600, '\x1a')));
}

TEST_F(ListFile, WhereTheTextEndsAndTheLastLineEnd)
{
    struct Case {
        std::string bytes;
        std::vector<int32_t> ends; // TEXTEND after each line
        bool lastended;
    } cases[] = {
        {"AB\r\nC", {4, 5}, false},
        {"AB\r\nC\r\n\x1a\x1a", {4, 7}, true},
        {"A\nB\r", {2, 4}, true},
        {"A\x1a\x1a\nB", {4, 5}, false},
    };
    for (const Case& c : cases) {
        vm::write_file("C:\\T.LST", c.bytes);
        int16_t h = plat::f_open("C:\\T.LST", plat::OPEN_READ);
        LINEREADER rd;
        rd.start(h);
        char line[LINECHARS];
        int n;
        std::vector<int32_t> ends;
        bool ended = false;
        while (rd.next(line, n)) {
            ends.push_back(rd.TEXTEND);
            ended = rd.ENDED;
        }
        plat::f_close(h);
        EXPECT_EQ(c.ends, ends) << shown(c.bytes);
        EXPECT_EQ(c.lastended, ended) << shown(c.bytes);
    }
}

TEST_F(ListFile, NotAClipList)
{
    vm::write_file("C:\\T.LST",
                   std::string("A\r\nB\0C\r\n", 8) + std::string(100, 'x') + std::string(1, '\0') + "\r\n");
    int16_t h = plat::f_open("C:\\T.LST", plat::OPEN_READ);
    LINEREADER rd;
    rd.start(h);
    char line[LINECHARS];
    int n;
    std::vector<int> nul;
    while (rd.next(line, n)) nul.push_back(rd.NULCOLUMN);
    plat::f_close(h);
    EXPECT_EQ(std::vector<int>({0, 2, 101}), nul) << "also past column 67";

    struct Case {
        const char* line;
        bool runson;
    } cases[] = {
        {"ABCD1.GRA    319 199 32004", false},
        {"ABCD1234.GRA 319", false},
        {"ABCD1234.GRA1319", false}, // a width too wide for its columns
        {"ABCD1234.GRA-319", false},
        {"ABCD1234.GRAX", true},
        {"This is the README of a program", true},
        {"ABCD1234.GRA", false}, // nothing in column 13
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.runson, NAMERUNSON(c.line, (int)strlen(c.line))) << c.line;
}

TEST_F(ListFile, LongLinesAreCutTo67)
{
    std::string eighty(80, 'x');
    eighty[66] = 'L';
    eighty[67] = 'D';
    EXPECT_EQ(L({eighty.substr(0, 67), "next"}), lines(eighty + "\r\nnext\r\n"));
    std::string huge(1000, 'y');
    EXPECT_EQ(L({huge.substr(0, 67), "z"}), lines(huge + "\r\nz"));
    EXPECT_EQ(L({huge.substr(0, 67)}), lines(huge));
}

TEST_F(ListFile, LinesAcrossReadBlocks)
{
    // CR and LF on both sides of every block boundary, and a long file.
    for (int at = 250; at < 262; ++at) {
        std::string bytes = std::string(at % 67, 'a') + "\r\n";
        while ((int)bytes.size() < at) bytes = "b\r\n" + bytes;
        bytes += "last\r\n";
        std::vector<std::string> got = lines(bytes);
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ("last", got.back()) << at;
        EXPECT_EQ(std::string(at % 67, 'a'), got[got.size() - 2]) << at;
        for (size_t i = 0; i + 2 < got.size(); ++i) EXPECT_EQ("b", got[i]) << at;
    }
    std::string file;
    L want;
    for (int i = 0; i < 150; ++i) {
        std::string line = clipline("ABCD" + std::to_string(i + 1) + ".GRA", 0, 0, i, i, 5);
        file += line;
        want.push_back(line.substr(0, 67));
    }
    EXPECT_EQ(want, lines(file));
}

TEST_F(ListFile, ReadFailureEndsTheFile)
{
    LINEREADER rd;
    rd.start(77); // no such handle
    char line[LINECHARS];
    int n;
    EXPECT_FALSE(rd.next(line, n));
    EXPECT_TRUE(rd.FAILED);
}

// ---- opening for appending -------------------------------------------------------------

class Append : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }
    // The file after opening BYTES for appending and writing "NEW" (after
    // CR LF when the open says the last line is unended).
    std::string appended(const std::string& bytes)
    {
        vm::write_file("C:\\A.LST", bytes);
        bool unended = true;
        int16_t h = APPENDOPEN("C:\\A.LST", &unended);
        EXPECT_GE(h, 0);
        if (h < 0) return "<open failed>";
        if (unended) {
            EXPECT_EQ(2, plat::f_write(h, "\r\n", 2));
        }
        EXPECT_EQ(3, plat::f_write(h, "NEW", 3));
        EXPECT_TRUE(plat::f_close(h));
        return vm::read_file("C:\\A.LST");
    }
};

TEST_F(Append, AfterTheLastTextByte)
{
    struct Case {
        std::string before, after;
    } cases[] = {
        {"", "NEW"},
        {"A\r\nB\r\n", "A\r\nB\r\nNEW"},
        {"A\nB\n", "A\nB\nNEW"},
        {"A\rB\r", "A\rB\rNEW"},
        {"A\r\nB", "A\r\nB\r\nNEW"}, // an unended last line is ended first
        {"A\r\n\x1a", "A\r\nNEW"},   // a run of Ctrl-Z at the end is cut
        {"A\r\n\x1a\x1a\x1a", "A\r\nNEW"},
        {"A\x1a", "A\r\nNEW"},
        {"\x1a", "NEW"},
        // a Ctrl-Z with text after it stays: the text is not cut away
        {"A\r\n\x1a"
         "B\r\n",
         "A\r\n\x1a"
         "B\r\nNEW"},
        {"A\r\n\x1a"
         "B",
         "A\r\n\x1a"
         "B\r\nNEW"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.after, appended(c.before)) << shown(c.before);
    std::string big(5000, 'q');
    EXPECT_EQ(big + "\r\nNEW", appended(big));
    std::string lines = std::string(300, 'x') + "\r\n";
    EXPECT_EQ(lines + "NEW", appended(lines + std::string(127, '\x1a')));
    EXPECT_EQ(lines + "NEW", appended(lines + std::string(700, '\x1a'))); // however long the run
    EXPECT_EQ("NEW", appended(std::string(300, '\x1a')));
}

TEST_F(Append, AListThatIsGoneIsMadeAnew)
{
    bool unended = true;
    int16_t h = APPENDOPEN("C:\\NONE.LST", &unended);
    ASSERT_GE(h, 0);
    EXPECT_FALSE(unended);
    EXPECT_TRUE(plat::f_close(h));
    EXPECT_EQ("", vm::read_file("C:\\NONE.LST"));
}

TEST_F(Append, FailuresAreNegative)
{
    bool unended;
    EXPECT_LT(APPENDOPEN("C:\\NODIR\\A.LST", &unended), 0);
    vm::write_file("C:\\RO.LST", "A\r\n");
    vm::set_readonly("C:\\RO.LST", true);
    EXPECT_LT(APPENDOPEN("C:\\RO.LST", &unended), 0);
    EXPECT_EQ("A\r\n", vm::read_file("C:\\RO.LST"));
}

} // namespace
