// SPDX-License-Identifier: MIT
// The virtual Tandy 1000: memory, video, keyboard, speaker, DOS memory,
// command line and program end. The text screen and the console calls are
// in textscreen.cpp, files in dosfiles.cpp.
#include "platform/platform.h"
#include "platform/vm/vm.h"
#include "platform/vm/vm_internal.h"
#include "platform/hostcore/dosprog.h"
#include "platform/hostcore/textscreen.h"
#include "platform/hostcore/backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

constexpr uint32_t MEMSIZE = 0x100000;
using textscreen::COLS;
using textscreen::ROWS;
constexpr int BREAKMARK = -1; // Ctrl-Break in the key queue

void check_break();
int pop_key();
const textscreen::Hooks SCREEN_HOOKS = {check_break, pop_key, nullptr}; // BEL: no mark

struct Machine {
    uint8_t mem[MEMSIZE];
    uint8_t fb[textscreen::FBSIZE];
    uint8_t mode;
    std::vector<uint8_t> modecalls;

    textscreen::Screen screen{SCREEN_HOOKS};

    std::deque<int> keys;
    std::function<void()> keyhook;

    std::vector<vm::Tone> tones;
    uint32_t clock;

    dosprog::Program prog;
    int lastexit;
    std::string report;
    int running;
};

Machine& M()
{
    static Machine* m = [] {
        Machine* p = new Machine();
        return p;
    }();
    return *m;
}

void build_rom()
{
    Machine& m = M();
    // System ROM: a copyright notice with the maker's name, the ID byte.
    const char* note = "Tandy 1000 BIOS ROM (C) 1984 Tandy Corp.";
    std::memcpy(m.mem + 0xFC000, note, std::strlen(note));
    m.mem[0xFFFF0] = 0xEA; // reset vector: jmp far F000:E05B
    m.mem[0xFFFF1] = 0x5B;
    m.mem[0xFFFF2] = 0xE0;
    m.mem[0xFFFF3] = 0x00;
    m.mem[0xFFFF4] = 0xF0;
    const char* date = "01/10/84";
    std::memcpy(m.mem + 0xFFFF5, date, 8);
    m.mem[0xFFFFE] = 0xFF; // machine ID
    // BIOS data area: 624 KB of memory.
    m.mem[0x413] = 0x70;
    m.mem[0x414] = 0x02;
}

void reset_machine()
{
    Machine& m = M();
    std::memset(m.mem, 0, sizeof m.mem);
    build_rom();
    std::memset(m.fb, 0, sizeof m.fb);
    m.mode = 3;
    m.modecalls.clear();
    m.screen.reset();
    m.keys.clear();
    m.keyhook = nullptr;
    m.tones.clear();
    m.clock = 0;
    m.prog.reset(40000);
    m.lastexit = 0;
    m.report.clear();
    m.running = 0;
}

struct Init {
    Init() { reset_machine(); }
};
Machine& machine()
{
    static Init once;
    return M();
}

// Ctrl-Break at the head of the queue: acted on or dropped.
void check_break()
{
    Machine& m = machine();
    while (!m.keys.empty() && m.keys.front() == BREAKMARK) {
        m.keys.pop_front();
        if (m.prog.breakcheck) plat::halt(255);
    }
}

int pop_key()
{
    Machine& m = machine();
    check_break();
    if (m.keys.empty() && m.keyhook) {
        auto hook = m.keyhook; // the hook may replace itself
        hook();
        check_break();
    }
    if (m.keys.empty()) throw vm::KeysExhausted{};
    int k = m.keys.front();
    m.keys.pop_front();
    return k;
}

} // namespace

// =============================================================================
namespace plat {

uint8_t peek_phys(uint32_t addr) { return machine().mem[addr & (MEMSIZE - 1)]; }

void video_set_mode(uint8_t al)
{
    Machine& m = machine();
    m.modecalls.push_back(al);
    textscreen::set_video_mode(al, m.mode, m.screen, m.fb);
}

uint8_t video_get_mode() { return machine().mode; }

fbbyte* fb_map() { return machine().fb; }

bool key_waiting()
{
    check_break();
    return !machine().keys.empty();
}

uint8_t key_read() { return (uint8_t)pop_key(); }

void sound(uint16_t hz)
{
    Machine& m = machine();
    m.tones.push_back(vm::Tone{m.clock, hz});
}

void nosound()
{
    Machine& m = machine();
    m.tones.push_back(vm::Tone{m.clock, 0});
}

void delay_ms(uint16_t ms) { machine().clock += ms; }

void wait_tick()
{
    Machine& m = machine();
    m.clock = (m.clock / 55 + 1) * 55;
}

} // namespace plat

// What the shared parts (textscreen.cpp, dosprog.cpp) ask of the machine.
textscreen::Screen& textscreen::console() { return machine().screen; }
dosprog::Program& dosprog::program() { return machine().prog; }

void dosprog::ended(uint8_t code)
{
    Machine& m = machine();
    if (m.prog.errpending) {
        if (!m.report.empty()) m.report += '\n';
        m.report += "Runtime error " + std::to_string(code);
    }
    m.lastexit = code;
    throw vm::ProgramExit{code};
}

// =============================================================================
namespace vm {

static std::vector<void (*)()>& reset_hooks()
{
    static std::vector<void (*)()> hooks;
    return hooks;
}

void reset()
{
    reset_machine();
    detail::files_reset();
    for (auto fn : reset_hooks()) fn();
}

void at_reset(void (*fn)())
{
    auto& hooks = reset_hooks();
    if (fn && std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

int run(void (*entry)())
{
    Machine& m = machine();
    m.prog.errpending = false;
    m.prog.exitcode = 0;
    struct Running {
        Machine& m;
        explicit Running(Machine& mm) : m(mm) { ++m.running; }
        ~Running() { --m.running; }
    } guard(m);
    try {
        entry();
        plat::halt(0);
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

bool program_running() { return machine().running > 0; }

uint8_t* memory() { return machine().mem; }
void poke(uint32_t addr, uint8_t v) { machine().mem[addr & (MEMSIZE - 1)] = v; }
uint8_t* framebuffer() { return machine().fb; }
int video_mode() { return machine().mode; }
const std::vector<uint8_t>& mode_calls() { return machine().modecalls; }

Cell cell(int col, int row)
{
    if (col < 1 || col > COLS || row < 1 || row > ROWS) throw std::out_of_range("vm::cell: no such cell");
    const textscreen::Cell& c = machine().screen.cells[row - 1][col - 1];
    return Cell{c.ch, c.fg, c.bg};
}

std::string row_text(int row)
{
    if (row < 1 || row > ROWS) throw std::out_of_range("vm::row_text: no such row");
    std::string s(COLS, ' ');
    for (int c = 0; c < COLS; ++c) s[c] = (char)machine().screen.cells[row - 1][c].ch;
    return s;
}

std::string row_trimmed(int row)
{
    std::string s = row_text(row);
    size_t end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

int cursor_col() { return machine().screen.col; }
int cursor_row() { return machine().screen.row; }
bool cursor_visible() { return (machine().screen.curstart & 0x20) == 0; }
uint8_t cursor_start() { return machine().screen.curstart; }
uint8_t cursor_end() { return machine().screen.curend; }
uint8_t text_color() { return machine().screen.fg; }
uint8_t text_background() { return machine().screen.bg; }

std::string screen_dump()
{
    std::string s;
    for (int r = 1; r <= ROWS; ++r) {
        char num[8];
        std::snprintf(num, sizeof num, "%2d|", r);
        s += num;
        s += row_trimmed(r);
        s += '\n';
    }
    return s;
}

void type(const std::string& s)
{
    for (unsigned char c : s) machine().keys.push_back(c);
}

void key(int code)
{
    Machine& m = machine();
    if (code < 0 || code > 511) throw std::invalid_argument("vm::key: code out of range");
    if (code >= 256) {
        m.keys.push_back(0);
        m.keys.push_back(code - 256);
    } else {
        m.keys.push_back(code);
    }
}

void ctrl_break() { machine().keys.push_back(BREAKMARK); }
size_t keys_pending() { return machine().keys.size(); }
void on_key_wait(std::function<void()> hook) { machine().keyhook = std::move(hook); }
bool break_checking() { return machine().prog.breakcheck; }

const std::vector<Tone>& speaker_log() { return machine().tones; }
void clear_speaker_log() { machine().tones.clear(); }
uint32_t clock_ms() { return machine().clock; }

void set_free_paragraphs(uint16_t paras) { machine().prog.freeparas = paras; }
uint16_t free_paragraphs() { return machine().prog.freeparas; }

void set_command_tail(const std::string& tail) { machine().prog.set_tail(tail.data(), tail.size()); }

int last_exit_code() { return machine().lastexit; }
std::string runtime_report() { return machine().report; }

} // namespace vm
