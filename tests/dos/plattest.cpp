// SPDX-License-Identifier: MIT
// PLATTEST: self-test of the DOS platform layer, run in DOSBox by
// run_plattest.py. The first word of the command line picks the run:
//   MAIN  files, memory, video, frame buffer, console, keys (typed by the
//         runner), speaker, timing, then a divide by zero through the exit chain
//   BRK   Ctrl-Break ignored while checking is off, then acted on (exit 255)
//   HLT   halt() from inside an exit routine continues the chain
//   OUT, KW  a break acted on at console output / at a key test (exit 255)
// Results go to R<run>.TXT: "ok NAME", "FAIL NAME ...", "info NAME ..." and a
// last line "END". Files named *.RDY tell the runner to type the next keys.
#include "platform/platform.h"
#include "platform/dos/dosrt.h"

using namespace plat;

extern "C" {
void* memcpy(void*, const void*, size_t);
void* memmove(void*, const void*, size_t);
void* memset(void*, int, size_t);
int memcmp(const void*, const void*, size_t);
}

namespace {

int16_t out = -1;
int fails;
int refusals; // characters con_read_line refused

void put(const char* s)
{
    int n = 0;
    while (s[n]) ++n;
    f_write(out, s, (uint16_t)n);
}
void putnum(int32_t v)
{
    char d[12];
    int n = 0;
    bool neg = v < 0;
    uint32_t u = neg ? (uint32_t)-v : (uint32_t)v;
    do {
        d[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    if (neg) d[n++] = '-';
    char r[12];
    for (int i = 0; i < n; ++i) r[i] = d[n - 1 - i];
    f_write(out, r, (uint16_t)n);
}
void eol() { f_write(out, "\r\n", 2); }

// "ok NAME" or "FAIL NAME got X want Y"
void check(bool ok, const char* name, int32_t got = 0, int32_t want = 0)
{
    put(ok ? "ok " : "FAIL ");
    put(name);
    if (!ok) {
        ++fails;
        put(" got ");
        putnum(got);
        put(" want ");
        putnum(want);
    }
    eol();
}
void check_eq(int32_t got, int32_t want, const char* name) { check(got == want, name, got, want); }
void info(const char* name, int32_t v)
{
    put("info ");
    put(name);
    put(" ");
    putnum(v);
    eol();
}

bool same(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

void marker(const char* name)
{
    int16_t h = f_create(name);
    f_close(h);
}

uint16_t ticks() { return (uint16_t)(peek_phys(0x46C) | peek_phys(0x46D) << 8); }

// BIOS: character and attribute at col, row (1-based), via fn 08h
uint16_t screen_cell(int col, int row)
{
    int c0 = con_col(), r0 = con_row();
    con_goto(col, row);
    uint16_t ax = 0x0800, bx = 0;
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "+b"(bx)::"cx", "dx", "cc");
    con_goto(c0, r0);
    return ax;
}
uint16_t bios_cursor_shape()
{
    uint16_t ax = 0x0300, bx = 0, cx, dx;
    asm volatile("push %%ebp; int $0x10; pop %%ebp" : "+a"(ax), "+b"(bx), "=c"(cx), "=d"(dx)::"cc");
    return cx;
}
uint8_t inb(uint16_t port)
{
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}
void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" ::"a"(v), "Nd"(port)); }

// ---- files ----------------------------------------------------------------------

// An int 21h call on a path (39h md, 3Ah rd, 3Bh cd); false when it failed.
bool dospath(uint16_t ax, const char* path)
{
    bool cf;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(cf) : "d"(path) : "memory");
    return !cf;
}

// The DTA (int 21h fn 2Fh) as segment:offset.
uint32_t current_dta()
{
    uint16_t bx, es;
    asm volatile("pushw %%es; int $0x21; movw %%es, %%ax; popw %%es" : "=a"(es), "=b"(bx) : "a"(0x2F00));
    return (uint32_t)es << 16 | bx;
}

void test_files()
{
    f_delete("T1.TMP");
    f_delete("T2.TMP");
    int16_t h = f_create("T1.TMP");
    check(h >= 0, "create", h, 0);
    check_eq(f_write(h, "HELLO WORLD", 11), 11, "write");
    check_eq(f_seek(h, 6, SEEK_FROM_START), 6, "seek start");
    char b[64];
    check_eq(f_read(h, b, 5), 5, "read back");
    check(same(b, "WORLD", 5), "read data");
    check_eq(f_seek(h, 0, SEEK_FROM_END), 11, "seek end");
    check_eq(f_seek(h, -5, SEEK_FROM_CURRENT), 6, "seek current back");
    check_eq(f_write(h, b, 0), 0, "write 0 cuts");
    check_eq(f_seek(h, 0, SEEK_FROM_END), 6, "size after cut");
    check(f_close(h), "close");
    check(!f_close(h), "close twice fails");

    h = f_open("T1.TMP", OPEN_READ);
    check(h >= 0, "open read", h, 0);
    check_eq(f_read(h, b, 64), 6, "read short");
    check(same(b, "HELLO ", 6), "read short data");
    check_eq(f_read(h, b, 64), 0, "read at end");
    check(f_write(h, "X", 1) < 0, "write on read handle fails", f_write(h, "X", 1), -5);
    f_close(h);

    h = f_open("T1.TMP", OPEN_READWRITE);
    check_eq(f_write(h, "J", 1), 1, "overwrite");
    f_seek(h, 0, SEEK_FROM_START);
    check_eq(f_read(h, b, 64), 6, "overwrite keeps size");
    check(b[0] == 'J' && b[1] == 'E', "overwrite data");
    f_close(h);

    h = f_open("T1.TMP", OPEN_WRITE);
    check(f_read(h, b, 1) < 0, "read on write handle fails");
    f_close(h);

    // a large block through one call
    static char big[20000];
    for (int i = 0; i < (int)sizeof big; ++i) big[i] = (char)(i * 7 + i / 251);
    h = f_create("T2.TMP");
    check_eq(f_write(h, big, sizeof big), sizeof big, "write 20000");
    f_close(h);
    h = f_open("T2.TMP", OPEN_READ);
    static char big2[20000];
    check_eq(f_read(h, big2, sizeof big2), sizeof big2, "read 20000");
    check(same(big, big2, sizeof big), "data 20000");
    check_eq(f_seek(h, 70000, SEEK_FROM_START), 70000, "seek past 64K");
    f_close(h);

    check(!f_rename("T1.TMP", "T2.TMP"), "rename onto existing fails");
    check(f_delete("T2.TMP"), "delete");
    check(f_rename("T1.TMP", "T2.TMP"), "rename");
    check_eq(f_open("T1.TMP", OPEN_READ), -2, "old name gone");
    h = f_open("T2.TMP", OPEN_READ);
    check(h >= 0, "new name opens", h, 0);
    check_eq(f_read(h, b, 64), 6, "renamed data");
    f_close(h);
    check(f_delete("T2.TMP"), "delete renamed");
    check(!f_delete("T2.TMP"), "delete missing fails");
    check_eq(f_open("T2.TMP", OPEN_READ), -2, "open missing: file not found");
    check_eq(f_open("NODIR\\X.TMP", OPEN_READ), -3, "open in missing dir: path not found");
    check(f_create("NODIR\\X.TMP") < 0, "create in missing dir fails");

    // create-new: never over an existing file, whose bytes stay
    h = f_create("T3.TMP");
    f_write(h, "keep", 4);
    f_close(h);
    check_eq(f_create_new("T3.TMP"), -ERR_EXISTS, "create-new over a file: exists");
    check_eq(f_create_new("t3.tmp"), -ERR_EXISTS, "create-new, other case: exists");
    h = f_open("T3.TMP", OPEN_READ);
    check_eq(f_read(h, b, 64), 4, "create-new left the file");
    f_close(h);
    check(f_delete("T3.TMP"), "delete T3");
    h = f_create_new("T3.TMP");
    check(h >= 0, "create-new of a new name", h, 0);
    check_eq(f_write(h, "new", 3), 3, "write to new file");
    f_close(h);
    check(f_delete("T3.TMP"), "delete new T3");
    check_eq(f_create_new("NODIR\\X.TMP"), -ERR_NOPATH, "create-new in missing dir: path not found");

    // current drive and directory: fn 47h gives no drive and no leading
    // backslash, "" at the root (the run starts in C:\)
    check_eq(f_current_drive(), 'C', "current drive C");
    char cwd[64] = "x";
    check(f_current_dir('C', cwd) && cwd[0] == 0, "cwd at the root is empty");
    check(dospath(0x3900, "CWDT") && dospath(0x3900, "CWDT\\SUB") && dospath(0x3B00, "CWDT\\SUB"), "md, cd");
    check(f_current_dir('C', cwd) && same(cwd, "CWDT\\SUB", 9), "cwd CWDT\\SUB, nothing in front");
    check(f_current_dir('c', cwd) && same(cwd, "CWDT\\SUB", 9), "cwd of drive c");
    check(dospath(0x3B00, "\\") && dospath(0x3A00, "CWDT\\SUB") && dospath(0x3A00, "CWDT"), "cd \\, rd");
    check(f_current_dir('C', cwd) && cwd[0] == 0, "cwd back at the root");
    check(!f_current_dir('Q', cwd), "cwd of a drive that is not there");

    // directory search: files, directories when asked for, the DTA kept
    f_close(f_create("FND1.TMP"));
    check(dospath(0x3900, "FNDD.TMP"), "md FNDD.TMP");
    const uint32_t dta = current_dta();
    finddata fd;
    int files = 0, dirs = 0;
    for (bool more = f_find_first("FND?.TMP", 0, &fd); more; more = f_find_next(&fd)) {
        files += same(fd.name, "FND1.TMP", 9) && !(fd.attr & ATTR_DIRECTORY);
        dirs += same(fd.name, "FNDD.TMP", 9);
    }
    check(files == 1 && dirs == 0, "find FND?.TMP: the file only", files * 10 + dirs, 10);
    files = dirs = 0;
    for (bool more = f_find_first("FND*.*", ATTR_DIRECTORY, &fd); more; more = f_find_next(&fd)) {
        files += same(fd.name, "FND1.TMP", 9);
        dirs += same(fd.name, "FNDD.TMP", 9) && (fd.attr & ATTR_DIRECTORY);
    }
    check(files == 1 && dirs == 1, "find with directories: both", files * 10 + dirs, 11);
    check(f_find_first("FNDD.TMP", ATTR_DIRECTORY, &fd) && (fd.attr & ATTR_DIRECTORY), "find a directory by name");
    check(!f_find_first("FNDD.TMP", 0, &fd), "a directory is no file");
    check(!f_find_first("NOSUCH.XYZ", ATTR_DIRECTORY, &fd), "find nothing");
    check(current_dta() == dta, "find keeps the DTA", (int32_t)current_dta(), (int32_t)dta);
    info("create-new over a directory", f_create_new("FNDD.TMP"));
    check(f_delete("FND1.TMP") && dospath(0x3A00, "FNDD.TMP"), "delete, rd");
}

// ---- memory, machine -------------------------------------------------------------

void test_memory()
{
    uint16_t psp = dosrt_psp;
    uint16_t cs;
    asm("movw %%cs, %0" : "=r"(cs));
    check_eq(psp, cs, "psp is cs");
    check_eq(program_paragraphs(), ((uint32_t)(uintptr_t)__dos_end + 15) / 16, "program paragraphs");
    check((uintptr_t)__dos_end < 0xFFFF, "end below FFFFh");
    uint32_t mcb = ((uint32_t)psp - 1) * 16;
    check_eq(peek_phys(mcb + 3) | peek_phys(mcb + 4) << 8, program_paragraphs(), "block shrunk to program");
    uint16_t sp;
    asm("movw %%sp, %0" : "=r"(sp));
    check(sp > (uintptr_t)__stack_bottom && sp <= (uintptr_t)__stack_top, "stack in place", sp,
          (int32_t)(uintptr_t)__stack_top);

    uint16_t largest = 0, l2 = 0, l3 = 0;
    check(!mem_alloc(0xFFFF, &largest), "alloc FFFFh refused");
    check(largest > 0x1000 && largest < 0xA000, "largest free block", largest, 0);
    check(mem_alloc(largest, &l2) && l2 == largest, "alloc largest granted", l2, largest);
    check(!mem_alloc(0xFFFF, &l3), "alloc FFFFh refused again");
    check_eq(l3, largest, "granted block given back");
    info("free paragraphs", largest);

    check_eq(peek_phys(0xFFFFE), 0xFF, "ID byte F000:FFFE");
    uint16_t kb;
    asm volatile("int $0x12" : "=a"(kb));
    check_eq(peek_phys(0x413) | peek_phys(0x414) << 8, kb, "memory size word = int 12h");
    bool found = false;
    for (uint32_t a = 0xF8000; a <= 0xFFFFC && !found; ++a)
        if (peek_phys(a) == 'a' && peek_phys(a + 1) == 'n' && peek_phys(a + 2) == 'd' && peek_phys(a + 3) == 'y')
            found = true;
    check(found, "andy in F800:0000-7FFF");

    char a[16], b[16];
    for (int i = 0; i < 16; ++i) a[i] = (char)i;
    memmove(a + 2, a, 10);
    check(a[2] == 0 && a[11] == 9 && a[1] == 1, "memmove up");
    memmove(a, a + 2, 10);
    check(a[0] == 0 && a[9] == 9, "memmove down");
    memset(b, 'z', 16);
    check(b[0] == 'z' && b[15] == 'z', "memset");
    memcpy(b, a, 8);
    check(memcmp(a, b, 8) == 0 && memcmp(a, b, 9) != 0, "memcpy memcmp");
}

void test_vectors()
{
    // a previous run that left its handlers in the vectors would show here:
    // DOS loads every run at the same segment
    uint32_t lo = (uint32_t)dosrt_psp * 16, hi = lo + 0x10000;
    static const uint8_t nums[DOSRT_NVEC] = {0x00, 0x1B, 0x23, 0x24, 0x15};
    bool outside = true, hooked = true;
    for (int i = 0; i < DOSRT_NVEC; ++i) {
        uint32_t v = dosrt_saved_vectors[i];
        uint32_t lin = (v >> 16) * 16 + (v & 0xFFFF);
        if (lin >= lo && lin < hi) outside = false;
        uint32_t iv = (uint32_t)nums[i] * 4;
        uint16_t off = (uint16_t)(peek_phys(iv) | peek_phys(iv + 1) << 8);
        uint16_t seg = (uint16_t)(peek_phys(iv + 2) | peek_phys(iv + 3) << 8);
        if (seg != dosrt_psp) hooked = false;
        (void)off;
    }
    check(outside, "vectors found at start are not ours (earlier runs restored them)");
    check(hooked, "vectors 00 1B 23 24 15 hooked");
}

// ---- video, frame buffer -----------------------------------------------------------

void test_video()
{
    video_set_mode(9);
    check_eq(video_get_mode(), 9, "mode 9");
    fbbyte* fb = fb_map();
    static const uint16_t offs[] = {0,      1,      0x00A0, 0x1F3F, 0x1FFF, 0x2000,
                                    0x2001, 0x4000, 0x5555, 0x6000, 0x7F3F, 0x7FFF};
    const int n = sizeof offs / sizeof offs[0];
    for (int i = 0; i < n; ++i) fb[offs[i]] = (uint8_t)(offs[i] * 7 + 3 + i);
    bool ok = true, phys = true;
    for (int i = 0; i < n; ++i) {
        uint8_t want = (uint8_t)(offs[i] * 7 + 3 + i);
        if (fb[offs[i]] != want) ok = false;
        if (peek_phys(0xB8000 + offs[i]) != want) phys = false;
    }
    check(ok, "frame buffer write/read");
    check(phys, "frame buffer bytes at B800:offset");
    fb[0x1234] = 0x5A;
    fb[0x1234] ^= 0xFF;
    check_eq(fb[0x1234], 0xA5, "frame buffer xor");
    fb[0x1234] |= 0x0F;
    check_eq(fb[0x1234], 0xAF, "frame buffer or");
    fb[0x1234] &= 0xF0;
    check_eq(fb[0x1234], 0xA0, "frame buffer and");
    fb[0x7000] = fb[0x1234];
    check_eq(peek_phys(0xB8000 + 0x7000), 0xA0, "frame buffer byte to byte");

    video_set_mode(0x89); // switch again, memory kept
    check_eq(video_get_mode() & 0x7F, 9, "mode 89h is mode 9");
    fb = fb_map();
    check_eq(fb[0x1234], 0xA0, "mode 89h keeps the screen");
    video_set_mode(9);
    fb = fb_map();
    check_eq(fb[0x1234], 0, "mode 9 clears the screen");

    video_set_mode(3);
    check_eq(video_get_mode(), 3, "mode 3");
}

// ---- console ------------------------------------------------------------------------

void test_console()
{
    con_background(1);
    con_color(14);
    con_clear();
    check(con_col() == 1 && con_row() == 1, "clear homes the cursor");
    check_eq(screen_cell(40, 13), 0x1E20, "clear fills with blanks in the background");
    check_eq(screen_cell(80, 25), 0x1E20, "clear reaches 80,25");

    con_background(0);
    con_color(7);
    con_goto(10, 5);
    check(con_col() == 10 && con_row() == 5, "goto");
    con_color(12);
    con_background(2);
    con_write("AB");
    check(con_col() == 12 && con_row() == 5, "write advances");
    check_eq(screen_cell(10, 5), 0x2C41, "char and attribute bg<<4|fg");
    check_eq(screen_cell(11, 5), 0x2C42, "second char");
    con_goto(100, 3);
    check(con_col() == 12 && con_row() == 5, "goto off screen ignored");

    con_color(7);
    con_background(0);
    con_goto(79, 3);
    con_write("XYZ", 3);
    check_eq(screen_cell(80, 3) & 0xFF, 'Y', "column 80");
    check_eq(screen_cell(1, 4) & 0xFF, 'Z', "wraps to next row");
    check(con_col() == 2 && con_row() == 4, "cursor after wrap", con_col() * 100 + con_row(), 204);

    con_goto(1, 25);
    con_background(4);
    con_write("LAST");
    con_newline();
    check(con_col() == 1 && con_row() == 25, "newline at row 25 stays", con_col() * 100 + con_row(), 125);
    check_eq(screen_cell(1, 24) & 0xFF, 'L', "scrolled up");
    check_eq(screen_cell(1, 25), 0x4720, "new row in the current attribute");
    check_eq(screen_cell(1, 3) & 0xFF, 'Z', "rows above move up");

    con_goto(70, 25);
    con_write("0123456789AB");
    check_eq(screen_cell(80, 24) & 0xFF, 'A', "writing past 80,25 scrolls");
    check_eq(screen_cell(1, 25) & 0xFF, 'B', "and goes on in row 25");
    check(con_col() == 2 && con_row() == 25, "cursor after scroll", con_col() * 100 + con_row(), 225);

    con_background(0);
    con_goto(1, 10);
    con_write("KEEP");
    for (int i = 0; i < 77; ++i) con_put('x');
    con_background(5);
    con_goto(5, 10);
    con_clr_eol();
    check(con_col() == 5 && con_row() == 10, "clr_eol keeps the cursor");
    check_eq(screen_cell(4, 10) & 0xFF, 'P', "clr_eol leaves the left part");
    check_eq(screen_cell(5, 10), 0x5720, "clr_eol blanks from the cursor");
    check_eq(screen_cell(80, 10), 0x5720, "clr_eol blanks to column 80");
    check_eq(screen_cell(1, 11) & 0xFF, 'x', "clr_eol stops at the row end");

    con_background(0);
    con_color(7);
    con_goto(1, 12);
    con_write("ab\rc\n");
    check_eq(screen_cell(1, 12) & 0xFF, 'c', "CR to column 1");
    check(con_col() == 2 && con_row() == 13, "LF one row down", con_col() * 100 + con_row(), 213);

    cursor_shape(6, 7);
    check_eq(bios_cursor_shape(), 0x0607, "cursor shape 6,7");
    cursor_shape(0x20, -1);
    check_eq(bios_cursor_shape(), 0x2007, "hidden cursor keeps the end line");
    cursor_shape(6, 7);
    con_clear();
}

// ---- speaker, time --------------------------------------------------------------------

void test_sound_time()
{
    sound(440);
    check_eq(inb(0x61) & 3, 3, "sound gates the speaker");
    outb(0x43, 0x80); // latch channel 2
    uint16_t c = inb(0x42);
    c |= inb(0x42) << 8;
    check(c <= 1193182 / 440, "channel 2 counts the divisor", c, 1193182 / 440);
    nosound();
    check_eq(inb(0x61) & 3, 0, "nosound");
    sound(0);
    check_eq(inb(0x61) & 3, 0, "sound 0 is silence");

    wait_tick();
    uint16_t t0 = ticks();
    wait_tick();
    check_eq((uint16_t)(ticks() - t0), 1, "wait_tick waits one tick");

    wait_tick();
    t0 = ticks();
    delay_ms(2000);
    uint16_t d = (uint16_t)(ticks() - t0);
    info("delay_ms(2000) ticks", d);
    check(d >= 35 && d <= 38, "delay_ms(2000) about 36.4 ticks", d, 36);

    wait_tick();
    t0 = ticks();
    for (int i = 0; i < 100; ++i) delay_ms(10);
    d = (uint16_t)(ticks() - t0);
    info("100 x delay_ms(10) ticks", d);
    check(d >= 17 && d <= 20, "100 x delay_ms(10) about 18.2 ticks", d, 18);

    wait_tick();
    t0 = ticks();
    for (int i = 0; i < 1000; ++i) delay_ms(1);
    d = (uint16_t)(ticks() - t0);
    info("1000 x delay_ms(1) ticks", d);
    check(d >= 17 && d <= 20, "1000 x delay_ms(1) about 18.2 ticks", d, 18);

    // for comparison: the AT BIOS wait, int 15h fn 86h, 1 s
    wait_tick();
    t0 = ticks();
    uint16_t ax = 0x8600;
    bool cf;
    asm volatile("int $0x15" : "+a"(ax), "=@ccc"(cf) : "c"((uint16_t)0x000F), "d"((uint16_t)0x4240) : "cc");
    d = (uint16_t)(ticks() - t0);
    info("int 15h/86h carry", cf);
    info("int 15h/86h 1 s ticks", d);
}

// ---- keyboard (the runner types) ---------------------------------------------------------

void wait_key_waiting(const char* what)
{
    uint16_t t0 = ticks();
    while (!key_waiting())
        if ((uint16_t)(ticks() - t0) > 400) {
            check(false, what);
            return;
        }
}

void test_keys()
{
    while (key_waiting()) key_read();
    check(!key_waiting(), "no key waiting");
    marker("KEYS1.RDY"); // runner: a F11 Left ctrl+Right
    check_eq(key_read(), 'a', "key a");
    check_eq(key_read(), 0, "F11 first code");
    check_eq(key_read(), 133, "F11 second code");
    check_eq(key_read(), 0, "grey Left first code");
    check(key_waiting(), "second code waiting");
    check_eq(key_read(), 75, "grey Left second code");
    check_eq(key_read(), 0, "ctrl+Right first code");
    check_eq(key_read(), 0x74, "ctrl+Right second code");
    check(!key_waiting(), "nothing left");

    marker("KEYS2.RDY"); // runner: b
    wait_key_waiting("key b arrives");
    check_eq(key_read(), 'b', "key b after key_waiting");

    con_clear();
    con_goto(1, 5);
    con_write("> ");
    marker("KEYS3.RDY"); // runner: abc BS d Esc x y F1 z Enter
    char buf[130];
    int n = con_read_line(buf, 126, nullptr);
    check_eq(n, 3, "read line count");
    check(same(buf, "xyz", 3), "read line text");
    check(con_col() == 1 && con_row() == 6, "read line ends the line", con_col() * 100 + con_row(), 106);
    check_eq(screen_cell(3, 5) & 0xFF, 'x', "echo");
    check_eq(screen_cell(5, 5) & 0xFF, 'z', "echo last");
    check_eq(screen_cell(6, 5) & 0xFF, ' ', "erased echo is blank");

    con_goto(1, 7);
    marker("KEYS4.RDY"); // runner: 130 x q, BS, Enter
    refusals = 0;
    n = con_read_line(buf, 126, [] { ++refusals; });
    check_eq(n, 125, "read line keeps at most 126");
    check_eq(refusals, 4, "each character beyond them refused");
    check_eq(screen_cell(80, 7) & 0xFF, 'q', "echo to column 80");
    check_eq(screen_cell(45, 8) & 0xFF, 'q', "echo wraps at column 80");
    check_eq(screen_cell(46, 8) & 0xFF, ' ', "Backspace over the row end");
    check_eq(screen_cell(48, 8) & 0xFF, ' ', "only collected characters echoed");
}

// ---- end of the MAIN run: divide error through the exit chain ---------------------------

exitproc saved_first;
int chain_step;

void exit_second()
{ // installed first, runs last
    check_eq(chain_step, 1, "exit chain: earlier routine runs second");
    check_eq(exit_code(), 200, "exit code in the chain");
    check(error_pending(), "error pending in the chain");
    check(exit_proc_get() == 0, "chain empty at the last routine");
    put(fails ? "FAILED " : "PASSED ");
    putnum(fails);
    eol();
    put("END");
    eol();
    f_close(out);
}
void exit_first()
{ // installed last, runs first
    chain_step = 1;
    check(exit_proc_get() == 0, "routine cleared before it runs");
    exit_proc_set(saved_first);
}

volatile int16_t zero = 0;

void run_main()
{
    int len;
    const char* t = command_tail(&len);
    check(len == 9 && same(t, " MAIN x/y", 9), "command tail", len, 9);
    test_vectors();
    test_files();
    test_memory();
    test_video();
    test_console();
    test_sound_time();
    test_keys();

    exit_proc_set(exit_second);
    saved_first = exit_proc_get();
    exit_proc_set(exit_first);
    volatile int16_t r = (int16_t)(100 / zero);
    (void)r;
    check(false, "divide by zero did not stop the program");
}

// ---- BRK ---------------------------------------------------------------------------------------

void brk_exit()
{
    check_eq(exit_code(), 255, "Ctrl-Break ends with 255");
    check(!error_pending(), "no error after Ctrl-Break");
    put("END");
    eol();
    f_close(out);
}

void run_brk()
{
    test_vectors();
    while (key_waiting()) key_read();
    break_check(false);
    con_write("break check off");
    con_newline();
    marker("BRK1.RDY"); // runner: ctrl+Pause, x
    // until the break or a key in the BIOS's buffer (the runner's x comes
    // after the break, and a break leaves a 0 there): no time limit, which a
    // loaded machine can overrun; the runner's own limit ends a run that hangs
    while (!dosrt_break_flag && peek_phys(0x41A) == peek_phys(0x41C)) {}
    check(dosrt_break_flag, "Ctrl-Break reaches the run time");
    check_eq(key_read(), 'x', "Ctrl-Break ignored while checking is off");
    check(!dosrt_break_flag, "ignored break is dropped");
    break_check(true);
    exit_proc_set(brk_exit);
    marker("BRK2.RDY"); // runner: ctrl+Pause
    key_read();
    check(false, "Ctrl-Break did not stop the key read");
}

// a Ctrl-Break (the BIOS's int 1Bh call, made here) acted on at output or at a key test
void run_brk_at(bool output)
{
    test_vectors();
    exit_proc_set(brk_exit);
    asm volatile("int $0x1b");
    check(dosrt_break_flag, "int 1Bh sets the break flag");
    if (output)
        con_put('x');
    else
        key_waiting();
    check(false, output ? "break not acted on at output" : "break not acted on at key test");
    put("END");
    eol();
    f_close(out);
    halt(0);
}

// ---- HLT ---------------------------------------------------------------------------------------

exitproc saved_hlt;
void hlt_a()
{ // runs second, after the halt inside hlt_b
    check_eq(exit_code(), 6, "halt inside the chain sets the code");
    put("END");
    eol();
    f_close(out);
}
void hlt_b()
{
    check_eq(exit_code(), 5, "first halt code");
    exit_proc_set(saved_hlt);
    halt(6);
}

void run_hlt()
{
    test_vectors();
    check(!error_pending(), "no error at start");
    exit_proc_set(hlt_a);
    saved_hlt = exit_proc_get();
    exit_proc_set(hlt_b);
    halt(5);
}

} // namespace

void program_main()
{
    int len;
    const char* t = command_tail(&len);
    while (len && *t == ' ') {
        ++t;
        --len;
    }
    char name[13] = "R";
    int n = 1;
    while (n < 5 && n - 1 < len && t[n - 1] != ' ') {
        name[n] = t[n - 1];
        ++n;
    }
    name[n] = 0;
    const char* e = ".TXT";
    for (int i = 0; i < 5; ++i) name[n + i] = e[i];
    out = f_create(name);
    if (out < 0) halt(1);
    put("PLATTEST ");
    put(name);
    eol();
    if (same(name, "RMAIN", 5))
        run_main();
    else if (same(name, "RBRK.", 5))
        run_brk();
    else if (same(name, "RHLT.", 5))
        run_hlt();
    else if (same(name, "ROUT.", 5))
        run_brk_at(true);
    else if (same(name, "RKW.T", 5))
        run_brk_at(false);
    put("unknown run");
    eol();
    f_close(out);
}
