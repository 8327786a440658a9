// The virtual Tandy 1000: memory, video, keyboard, speaker, DOS memory,
// command line and program end. The text screen and the console calls are
// in textscreen.cpp, files in dosfiles.cpp.
#include "platform/platform.h"
#include "platform/host/vm.h"
#include "platform/host/host_internal.h"
#include "platform/host/textscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>

namespace {

constexpr uint32_t MEMSIZE = 0x100000;
using textscreen::COLS;
using textscreen::ROWS;
constexpr int BREAKMARK = -1;        // Ctrl-Break in the key queue
constexpr uint16_t PROGRAM_PARAS = 0x1000;   // a .COM keeps its 64 KB segment

void check_break();
int pop_key();
const textscreen::Hooks SCREEN_HOOKS = {check_break, pop_key, nullptr};   // BEL: no mark

struct Machine {
    uint8_t mem[MEMSIZE];
    uint8_t fb[textscreen::FBSIZE];
    uint8_t mode;
    std::vector<uint8_t> modecalls;

    textscreen::Screen screen{SCREEN_HOOKS};

    std::deque<int> keys;
    std::function<void()> keyhook;
    bool breakcheck;

    std::vector<vm::Tone> tones;
    uint32_t clock;

    uint16_t freeparas;
    char tail[128];
    int taillen;

    plat::exitproc exitproc;
    bool errpending;
    uint8_t exitcode;
    int lastexit;
    std::string report;
    int running;
};

Machine& M() {
    static Machine* m = [] {
        Machine* p = new Machine();
        return p;
    }();
    return *m;
}

void build_rom() {
    Machine& m = M();
    // System ROM: a copyright notice with the maker's name, the ID byte.
    const char* note = "Tandy 1000 BIOS ROM (C) 1984 Tandy Corp.";
    std::memcpy(m.mem + 0xFC000, note, std::strlen(note));
    m.mem[0xFFFF0] = 0xEA;           // reset vector: jmp far F000:E05B
    m.mem[0xFFFF1] = 0x5B; m.mem[0xFFFF2] = 0xE0;
    m.mem[0xFFFF3] = 0x00; m.mem[0xFFFF4] = 0xF0;
    const char* date = "01/10/84";
    std::memcpy(m.mem + 0xFFFF5, date, 8);
    m.mem[0xFFFFE] = 0xFF;           // machine ID
    // BIOS data area: 624 KB of memory.
    m.mem[0x413] = 0x70;
    m.mem[0x414] = 0x02;
}

void reset_machine() {
    Machine& m = M();
    std::memset(m.mem, 0, sizeof m.mem);
    build_rom();
    std::memset(m.fb, 0, sizeof m.fb);
    m.mode = 3;
    m.modecalls.clear();
    m.screen.reset();
    m.keys.clear();
    m.keyhook = nullptr;
    m.breakcheck = true;
    m.tones.clear();
    m.clock = 0;
    m.freeparas = 40000;
    m.tail[0] = '\r'; m.tail[1] = 0;
    m.taillen = 0;
    m.exitproc = nullptr;
    m.errpending = false;
    m.exitcode = 0;
    m.lastexit = 0;
    m.report.clear();
    m.running = 0;
}

struct Init { Init() { reset_machine(); } };
Machine& machine() {
    static Init once;
    return M();
}

// Ctrl-Break at the head of the queue: acted on or dropped.
void check_break() {
    Machine& m = machine();
    while (!m.keys.empty() && m.keys.front() == BREAKMARK) {
        m.keys.pop_front();
        if (m.breakcheck) plat::halt(255);
    }
}

int pop_key() {
    Machine& m = machine();
    check_break();
    if (m.keys.empty() && m.keyhook) {
        auto hook = m.keyhook;       // the hook may replace itself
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

void video_set_mode(uint8_t al) {
    Machine& m = machine();
    m.modecalls.push_back(al);
    textscreen::set_video_mode(al, m.mode, m.screen, m.fb);
}

uint8_t video_get_mode() { return machine().mode; }

fbbyte* fb_map() { return machine().fb; }

bool key_waiting() {
    check_break();
    return !machine().keys.empty();
}

uint8_t key_read() { return (uint8_t)pop_key(); }

} // namespace plat

textscreen::Screen& textscreen::console() { return machine().screen; }

namespace plat {

void sound(uint16_t hz) {
    Machine& m = machine();
    m.tones.push_back(vm::Tone{m.clock, hz});
}

void nosound() {
    Machine& m = machine();
    m.tones.push_back(vm::Tone{m.clock, 0});
}

void delay_ms(uint16_t ms) { machine().clock += ms; }

void wait_tick() {
    Machine& m = machine();
    m.clock = (m.clock / 55 + 1) * 55;
}

bool mem_alloc(uint16_t paras, uint16_t* largest) {
    Machine& m = machine();
    if (paras <= m.freeparas) {
        m.freeparas = (uint16_t)(m.freeparas - paras);
        if (largest) *largest = paras;
        return true;
    }
    if (largest) *largest = m.freeparas;
    return false;
}

uint16_t program_paragraphs() { return PROGRAM_PARAS; }

const char* command_tail(int* len) {
    Machine& m = machine();
    if (len) *len = m.taillen;
    return m.tail;
}

exitproc exit_proc_get() { return machine().exitproc; }
void exit_proc_set(exitproc p) { machine().exitproc = p; }

void halt(uint8_t code) {
    Machine& m = machine();
    m.exitcode = code;
    while (m.exitproc) {
        exitproc p = m.exitproc;
        m.exitproc = nullptr;
        p();
    }
    if (m.errpending) {
        if (!m.report.empty()) m.report += '\n';
        m.report += "Runtime error " + std::to_string(m.exitcode);
    }
    m.lastexit = m.exitcode;
    throw vm::ProgramExit{m.exitcode};
}

void run_error(uint8_t code) {
    machine().errpending = true;
    halt(code);
}

bool error_pending() { return machine().errpending; }
void error_clear() { machine().errpending = false; }
uint8_t exit_code() { return machine().exitcode; }
void break_check(bool on) { machine().breakcheck = on; }

} // namespace plat

// =============================================================================
namespace vm {

static std::vector<void (*)()>& reset_hooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

void reset() {
    reset_machine();
    detail::files_reset();
    for (auto fn : reset_hooks()) fn();
}

void at_reset(void (*fn)()) {
    auto& hooks = reset_hooks();
    if (fn && std::find(hooks.begin(), hooks.end(), fn) == hooks.end()) hooks.push_back(fn);
}

int run(void (*entry)()) {
    Machine& m = machine();
    m.errpending = false;
    m.exitcode = 0;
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

Cell cell(int col, int row) {
    if (col < 1 || col > COLS || row < 1 || row > ROWS)
        throw std::out_of_range("vm::cell: no such cell");
    const textscreen::Cell& c = machine().screen.cells[row - 1][col - 1];
    return Cell{c.ch, c.fg, c.bg};
}

std::string row_text(int row) {
    if (row < 1 || row > ROWS) throw std::out_of_range("vm::row_text: no such row");
    std::string s(COLS, ' ');
    for (int c = 0; c < COLS; ++c) s[c] = (char)machine().screen.cells[row - 1][c].ch;
    return s;
}

std::string row_trimmed(int row) {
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

std::string screen_dump() {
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

void type(const std::string& s) {
    for (unsigned char c : s) machine().keys.push_back(c);
}

void key(int code) {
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
bool break_checking() { return machine().breakcheck; }

const std::vector<Tone>& speaker_log() { return machine().tones; }
void clear_speaker_log() { machine().tones.clear(); }
uint32_t clock_ms() { return machine().clock; }

void set_free_paragraphs(uint16_t paras) { machine().freeparas = paras; }
uint16_t free_paragraphs() { return machine().freeparas; }

void set_command_tail(const std::string& tail) {
    Machine& m = machine();
    size_t n = tail.size() < 126 ? tail.size() : 126;
    std::memcpy(m.tail, tail.data(), n);
    m.tail[n] = '\r';
    m.tail[n + 1] = 0;
    m.taillen = (int)n;
}

int last_exit_code() { return machine().lastexit; }
std::string runtime_report() { return machine().report; }

} // namespace vm
