// SPDX-License-Identifier: MIT
// The machine services that the programs use. Everything outside platform/
// reaches DOS, the BIOS and the hardware only through these declarations.
// Implementations: platform/dos (real mode), and on Linux platform/vm (the
// virtual Tandy 1000 the tests run the programs on) and platform/term (a
// real terminal), both on the DOS services of platform/hostcore.
#pragma once
#include <stdint.h>
#include <stddef.h>

namespace plat {

// ---- machine memory -------------------------------------------------------
uint8_t peek_phys(uint32_t addr); // one byte at a physical address

// ---- video BIOS (int 10h) -------------------------------------------------
void video_set_mode(uint8_t al); // fn 00h, AL as given (bit 7: keep memory)
uint8_t video_get_mode();        // fn 0Fh, AL
// fn 01h. end < 0 leaves the end scan line as it is.
void cursor_shape(uint8_t start, int end);

// ---- Mode 9 frame buffer (32 KB, four banks of 2000h) ---------------------
// fb_map() makes the frame buffer reachable and returns its base; bytes are
// then read and written as fb[offset], offset 0..7FFFh.
#if defined(PLAT_DOS)
// g++ has no named address spaces (__seg_fs) in C++: a frame buffer byte is
// an object whose address is its offset in the segment fb_map() put in FS,
// read and written through FS by these members (volatile accesses).
struct fbbyte {
    operator uint8_t() const
    {
        uint8_t v;
        asm volatile("movb %%fs:(%1), %0" : "=q"(v) : "r"(this));
        return v;
    }
    fbbyte& operator=(uint8_t v)
    {
        asm volatile("movb %1, %%fs:(%0)" ::"r"(this), "qi"(v));
        return *this;
    }
    fbbyte& operator=(const fbbyte& o) { return *this = (uint8_t)o; }
    fbbyte& operator^=(uint8_t v)
    {
        asm volatile("xorb %1, %%fs:(%0)" ::"r"(this), "qi"(v));
        return *this;
    }
    fbbyte& operator|=(uint8_t v)
    {
        asm volatile("orb %1, %%fs:(%0)" ::"r"(this), "qi"(v));
        return *this;
    }
    fbbyte& operator&=(uint8_t v)
    {
        asm volatile("andb %1, %%fs:(%0)" ::"r"(this), "qi"(v));
        return *this;
    }
    fbbyte(const fbbyte&) = delete; // a copy would read through DS
private:
    uint8_t at_;
};
#else
typedef uint8_t fbbyte;
#endif
fbbyte* fb_map();

// Runs of n bytes (n may be 0) between the frame buffer (a pointer into
// the one fb_map() returned) and memory, for the picture routines' rows.
// The shifted forms move the bytes by a nibble: byte i is made of the low
// nibble of byte i and the high nibble of byte i + 1 of the source, whose
// n + 1 bytes are read. Nothing outside those bytes is read or written.
#if defined(PLAT_DOS)
// string moves (platform/dos/fbrun.S)
#define PLAT_FBRUN __attribute__((regparm(3)))
extern "C" {
PLAT_FBRUN void fbrun_get(uint8_t* dst, const fbbyte* src, uint16_t n);
PLAT_FBRUN void fbrun_put(fbbyte* dst, const uint8_t* src, uint16_t n);
PLAT_FBRUN void fbrun_xor(fbbyte* dst, const uint8_t* src, uint16_t n);
PLAT_FBRUN void fbrun_get_shifted(uint8_t* dst, const fbbyte* src, uint16_t n);
PLAT_FBRUN void fbrun_put_shifted(fbbyte* dst, const uint8_t* src, uint16_t n);
PLAT_FBRUN void fbrun_xor_shifted(fbbyte* dst, const uint8_t* src, uint16_t n);
}
inline void fb_get(uint8_t* dst, const fbbyte* src, uint16_t n) { fbrun_get(dst, src, n); }
inline void fb_put(fbbyte* dst, const uint8_t* src, uint16_t n) { fbrun_put(dst, src, n); }
inline void fb_xor(fbbyte* dst, const uint8_t* src, uint16_t n) { fbrun_xor(dst, src, n); }
inline void fb_get_shifted(uint8_t* dst, const fbbyte* src, uint16_t n) { fbrun_get_shifted(dst, src, n); }
inline void fb_put_shifted(fbbyte* dst, const uint8_t* src, uint16_t n) { fbrun_put_shifted(dst, src, n); }
inline void fb_xor_shifted(fbbyte* dst, const uint8_t* src, uint16_t n) { fbrun_xor_shifted(dst, src, n); }
#else
inline void fb_get(uint8_t* dst, const fbbyte* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] = src[i];
}
inline void fb_put(fbbyte* dst, const uint8_t* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] = src[i];
}
inline void fb_xor(fbbyte* dst, const uint8_t* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] ^= src[i];
}
inline void fb_get_shifted(uint8_t* dst, const fbbyte* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] = (uint8_t)(src[i] << 4 | src[i + 1] >> 4);
}
inline void fb_put_shifted(fbbyte* dst, const uint8_t* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] = (uint8_t)(src[i] << 4 | src[i + 1] >> 4);
}
inline void fb_xor_shifted(fbbyte* dst, const uint8_t* src, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i) dst[i] ^= (uint8_t)(src[i] << 4 | src[i + 1] >> 4);
}
#endif

// ---- 80 x 25 colour text console (columns 1..80, rows 1..25) ---------------
void con_clear(); // blanks in the current background, cursor to 1,1
void con_goto(int col, int row);
int con_col();
int con_row();
void con_color(uint8_t fg);      // 0..15
void con_background(uint8_t bg); // 0..7
void con_put(char c);            // at the cursor, then advance (wraps, scrolls)
// The glyph of c at the cursor, then advance: no byte is a control code.
void con_glyph(char c);
void con_write(const char* s); // NUL-terminated
void con_write(const char* s, int n);
void con_newline(); // column 1 of the next row, scrolling at row 25
void con_clr_eol(); // blanks from the cursor to column 80, cursor stays
bool key_waiting();
uint8_t key_read(); // one code, no echo; extended key: 0, then its code
// Reads a line with echo and editing: printable characters are echoed and
// collected (at most max, 126 at most), Backspace removes the last one, Esc
// all of them, Enter ends the line and moves to the next row. A character
// beyond max is not taken: refused (may be null) is called instead. Returns
// the number collected; buf gets them (not NUL-terminated). With esc_ends,
// Esc and Ctrl-C (code 3) end the line instead, and the result is -1.
int con_read_line(char* buf, int max, void (*refused)(), bool esc_ends = false);

// ---- speaker and time -----------------------------------------------------
void sound(uint16_t hz);
void nosound();
void delay_ms(uint16_t ms);
void wait_tick(); // until the next BIOS clock tick (about 55 ms)

// ---- DOS files ----------------------------------------------------------------
// Handles are >= 0; a negative result is a failure (minus the DOS error code).
// Paths are NUL-terminated DOS paths ("C:\CLIPS\ABCD.LST", relative allowed).
enum { OPEN_READ = 0, OPEN_WRITE = 1, OPEN_READWRITE = 2 };
enum { SEEK_FROM_START = 0, SEEK_FROM_CURRENT = 1, SEEK_FROM_END = 2 };
int16_t f_open(const char* path, uint8_t mode);
int16_t f_create(const char* path); // new, or an existing file cut to 0
// A new file only: fails with -ERR_EXISTS when a file or a directory of that
// name is there (int 21h fn 5Bh); never touches an existing file.
int16_t f_create_new(const char* path);
enum { ERR_NOFILE = 2, ERR_NOPATH = 3, ERR_NODRIVE = 15, ERR_EXISTS = 80 };
int32_t f_read(int16_t h, void* buf, uint16_t n);        // bytes read, < 0 on failure
int32_t f_write(int16_t h, const void* buf, uint16_t n); // bytes written; n = 0 cuts the file here
int32_t f_seek(int16_t h, int32_t off, uint8_t whence);  // new position, < 0 on failure
bool f_close(int16_t h);
// The disk of an open file: its cluster size in bytes and its free clusters
// (int 21h fn 36h on the file's drive). False when DOS cannot tell, as for
// a device.
bool f_space(int16_t h, uint32_t* cluster, uint32_t* freeclusters);
bool f_rename(const char* from, const char* to);
bool f_delete(const char* path);
// The current drive's letter, 'A' for A: (int 21h fn 19h).
char f_current_drive();
// The current directory of a drive ('A' for A:) as DOS keeps it, into buf
// (64 bytes): no drive, no leading backslash, "" at the root (int 21h fn
// 47h). False when there is no such drive.
bool f_current_dir(char drive, char* buf);

// ---- directory search (int 21h fn 4Eh, 4Fh) ----------------------------------------
enum { ATTR_READONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04, ATTR_DIRECTORY = 0x10 };
// DOS's find buffer; the search goes on from what it holds.
struct finddata {
    uint8_t reserved[21];
    uint8_t attr;
    uint16_t time, date;
    uint32_t size;
    char name[13]; // "NAME.EXT", NUL-terminated
} __attribute__((packed));
// The first entry of a directory that pattern (a path whose last name may
// hold * and ?) matches: plain and read-only files, and those kinds attr
// adds (hidden, system, directories). False when there is none. The DTA is
// left as it was. f_find_next: the next one of the same search.
bool f_find_first(const char* pattern, uint8_t attr, finddata* f);
bool f_find_next(finddata* f);

// ---- DOS memory ---------------------------------------------------------------
// int 21h fn 48h. True when the block was granted; largest gets the size of the
// largest free block in paragraphs when it was not (or paras when it was).
bool mem_alloc(uint16_t paras, uint16_t* largest);
// Paragraphs from the program segment prefix to the end of the program's
// image, data and stack (what a resident program keeps).
uint16_t program_paragraphs();

// ---- program ------------------------------------------------------------------
// The command tail as DOS gives it (without the leading length byte).
const char* command_tail(int* len);

// The exit-routine chain: halt() runs the routine in force, after clearing it,
// until none is left, then ends the program with the code. A routine that
// wants the one before it to run puts it back in force.
typedef void (*exitproc)();
exitproc exit_proc_get();
void exit_proc_set(exitproc p);
[[noreturn]] void halt(uint8_t code);
// A fatal run-time error: marks the error as pending and halts with the code;
// after the chain the run time reports "Runtime error N".
[[noreturn]] void run_error(uint8_t code);
bool error_pending();
void error_clear(); // the end is then free of errors
uint8_t exit_code();

// Ctrl-Break: while checking is on (the default), a Ctrl-Break is acted on at
// the next key read, key test or console output by halt(255).
void break_check(bool on);

} // namespace plat

// Each program defines its entry; the platform's start-up calls it and then
// halt(0). C linkage: the start-up code calls it by name.
extern "C" void program_main();
