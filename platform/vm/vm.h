// SPDX-License-Identifier: MIT
// The virtual Tandy 1000 of the tests (platform/vm): what tests and test
// tools use to set up the machine, drive a program and look at what it did.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vm {

// Thrown by plat::halt on the host after the exit chain has run.
struct ProgramExit {
    int code;
};
// Thrown when a program waits for a key, none is queued and the key-wait hook
// queued none either. The program is then abandoned where it stood.
struct KeysExhausted {};

// A fresh machine: 1 MiB memory image with "Tandy" in the top ROM area, ID byte
// FFh at F000:FFFE, BIOS memory byte 70h (624 KB) at 0040:0013, text mode 3,
// a blank screen (light grey on black, cursor 1,1, underline cursor), no keys,
// an empty speaker log, clock 0, no faults, exit chain empty, Ctrl-Break
// checking on, command tail empty, 40000 free paragraphs, and a new empty
// directory as drive C: (current drive C:, current directory root).
void reset();
// Added: fn runs at the end of every reset() from now on (for host code that
// puts a program's static state back). Registering one twice keeps one.
void at_reset(void (*fn)());

// Runs a program's entry like DOS would: program_main(), then halt(0).
// Returns the exit code. KeysExhausted passes through.
// A run starts with no error pending and exit code 0; the exit chain, the
// keys and Ctrl-Break checking are left as the test set them.
int run(void (*entry)());
bool program_running();

// ---- memory and video ------------------------------------------------------
uint8_t* memory(); // 1 MiB image
void poke(uint32_t addr, uint8_t v);
uint8_t* framebuffer();                   // 32 KB Mode 9 frame buffer
int video_mode();                         // current BIOS mode number
const std::vector<uint8_t>& mode_calls(); // AL of every set-mode call
// Setting a mode, as the BIOS does: the cursor goes to 1,1 (text modes) and
// takes the underline shape 6,7; without bit 7 the new mode's memory is
// cleared (text: blanks in light grey on black; graphics: frame buffer 0).
// The current text colours are left as they were. The text cells and the
// frame buffer are kept apart. Physical addresses wrap at 1 MiB.

// ---- text screen -------------------------------------------------------------
struct Cell {
    uint8_t ch;
    uint8_t fg;
    uint8_t bg;
};
Cell cell(int col, int row);      // 1-based (std::out_of_range off the screen)
std::string row_text(int row);    // the 80 characters of a row (code page 437 bytes)
std::string row_trimmed(int row); // without trailing blanks
int cursor_col();
int cursor_row();
bool cursor_visible(); // bit 5 of the start line clear
uint8_t cursor_start();
uint8_t cursor_end();
uint8_t text_color();
uint8_t text_background();
std::string screen_dump(); // 25 rows of text, for failure messages
// Console output: CR, LF and Backspace move the cursor, BEL shows nothing,
// every other byte is a glyph. Writing column 80 wraps at once (and scrolls
// at row 25); con_goto outside 1..80, 1..25 is ignored. Ctrl-Break is looked
// for by con_put, con_write, con_newline, con_clear and con_read_line.
// con_read_line drops an extended key whole (its 0 and the code after it).

// ---- keyboard ------------------------------------------------------------------
void type(const std::string& s); // one code per character ('\r' Enter, '\x1b' Esc, '\b' Backspace)
void key(int code);              // GETKEY code: < 256 one code, else 0 then code - 256
void ctrl_break();               // a Ctrl-Break at this place in the key stream
size_t keys_pending();           // codes queued, a pending Ctrl-Break counted as one
// Called when a program waits for a key and none is queued; it may inspect
// the machine and queue more keys. Cleared by reset().
void on_key_wait(std::function<void()> hook);
bool break_checking(); // added: whether Ctrl-Break checking is on

// ---- speaker and clock ---------------------------------------------------------
struct Tone {
    uint32_t at_ms;
    uint16_t hz;
}; // hz 0: silence
const std::vector<Tone>& speaker_log();
void clear_speaker_log();
uint32_t clock_ms(); // virtual clock, advanced by waits and ticks
// delay_ms(n) adds n; wait_tick moves the clock to the next multiple of 55 ms
// (always forward). Key reads take no time.

// ---- files and faults ------------------------------------------------------------
std::string root();                                 // host directory holding the drive folders
std::string host_path(const std::string& dos_path); // where a DOS path lives (C:\A\B.LST -> root/C/A/B.LST)
void write_file(const std::string& dos_path, const std::string& bytes); // makes folders too
std::string read_file(const std::string& dos_path);                     // throws std::runtime_error if missing
bool file_exists(const std::string& dos_path);
std::vector<std::string> list_dir(const std::string& dos_dir); // names, upper case, sorted
void make_dir(const std::string& dos_dir);
void set_current_dir(const std::string& dos_dir); // e.g. "C:\\CLIPS"

void disk_full_after(long bytes); // writes fail once the files have grown by this many more bytes (-1: never)
void disk_lies(bool on);          // then a write without room is reported done and stores nothing
void cut_ignored(bool on);        // a write of 0 bytes leaves the file as it is and reports success
void write_protect(bool on);      // creating, writing, renaming and deleting fail
// Writes fail once this many more bytes have been written (-1: never), which
// f_space does not see (the disk filled up, or was write-protected, after
// its room was asked): the write that passes the count stores what fits and
// returns the short count; with a DOS error (19: write protected) the next
// write fails with it.
void writes_fail_after(long bytes, int error = 0);
void close_fails(bool on);                               // f_close frees the handle but reports failure
void set_readonly(const std::string& dos_path, bool on); // open for writing, delete fail
// DOS rules of the file calls: '\\' or '/' separate names, a name is matched
// without regard to case, each name part loses its trailing blanks and is
// cut to 8.3, new entries are upper case; " * + , : ; < = > ? [ ] | and
// control codes fail with 3. Handles 5..19. Errors: 2 no file, 3 no path or
// bad name, 4 no handle free, 5 denied (directory, read-only, rename target
// exists), 6 bad handle, 12 bad open mode, 17 rename across drives, 19 write
// protected, 25 seek before the start of a file (the position stays).
// Write protection also fails writes on handles opened before it was set.
// The disk-full count covers what the files grow by (a cluster of one
// byte: f_space reports those bytes as free clusters); a write then stores
// what fits and returns the short count, unless the disk lies.
// host_path/write_file/read_file/file_exists/list_dir/make_dir take the same
// DOS paths; file_exists is true for files only; write_file and make_dir
// make missing folders; list_dir, set_current_dir and set_readonly throw
// std::runtime_error when the folder or file is missing.
int open_files();     // added: handles open now (to catch leaks)
int last_dos_error(); // added: DOS error code of the last failed file call

// ---- DOS memory, command line ------------------------------------------------------
void set_free_paragraphs(uint16_t paras);       // a granted mem_alloc takes from it
uint16_t free_paragraphs();                     // added: what is left
void set_command_tail(const std::string& tail); // as typed after the program name, e.g. " /T"
// (cut to 126 characters; command_tail's text is followed by CR, as DOS has it)

// ---- program end ---------------------------------------------------------------------
int last_exit_code();
std::string runtime_report(); // "Runtime error N" line written after a fatal error, or ""
// (no line end; the lines of several runs since reset() are joined by '\n')
// plat::halt sets the exit code first, then runs the chain; a halt inside an
// exit routine sets the new code and carries on with the rest of the chain.

} // namespace vm
