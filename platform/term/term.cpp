// SPDX-License-Identifier: MIT
// plat:: on a real Linux terminal. The text screen is the host platform's
// 80 x 25 cells (platform/hostcore/textscreen), as the BIOS keeps them, and the
// terminal is brought up to date with it whenever the program waits (for a
// key, a delay or a clock tick).
#include "platform/term/term.h"
#include "platform/term/cp437.h"
#include "platform/term/keys.h"
#include "platform/mode9.h"
#include "platform/term/render.h"
#include "platform/hostcore/dosfs.h"
#include "platform/hostcore/dosprog.h"
#include "platform/hostcore/textscreen.h"
#include "platform/platform.h"
#include "platform/hostcore/backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

namespace {

constexpr int ESCWAIT_MS = 40;              // a lone Esc: nothing more within this time
constexpr int POLL_MS = 20;                 // output looks at the keyboard at most this often
constexpr uint16_t DOS_FREE_PARAS = 0x9000; // 576 KB free, as on a 640 KB machine

const char ENTER_SEQ[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
const char LEAVE_SEQ[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// ---- what signal handlers touch ---------------------------------------------
volatile sig_atomic_t g_active = 0; // the terminal is ours (raw, alternate screen)
volatile sig_atomic_t g_winch = 0;
volatile sig_atomic_t g_sigint = 0;
volatile sig_atomic_t g_resumed = 0;
struct termios g_saved;

void write_all(const char* p, size_t n)
{
    while (n > 0) {
        ssize_t k = ::write(STDOUT_FILENO, p, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return;
        p += k;
        n -= (size_t)k;
    }
}

// Async-signal-safe: write() and tcsetattr() only.
void leave_terminal()
{
    if (!g_active) return;
    g_active = 0;
    write_all(LEAVE_SEQ, sizeof LEAVE_SEQ - 1);
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
}

void raw_mode()
{
    struct termios t = g_saved;
    t.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~(tcflag_t)OPOST;
    t.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~(tcflag_t)(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
}

void enter_terminal()
{
    raw_mode();
    write_all(ENTER_SEQ, sizeof ENTER_SEQ - 1);
    g_active = 1;
}

extern "C" void on_fatal(int sig)
{
    leave_terminal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

extern "C" void on_sigint(int) { g_sigint = 1; }
extern "C" void on_winch(int) { g_winch = 1; }

extern "C" void on_tstp(int)
{
    bool was = g_active;
    leave_terminal();
    ::signal(SIGTSTP, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &s, nullptr); // blocked while its handler runs
    ::raise(SIGTSTP);
    // going on here after SIGCONT
    ::signal(SIGTSTP, on_tstp);
    if (was) {
        raw_mode();
        write_all(ENTER_SEQ, sizeof ENTER_SEQ - 1);
        g_active = 1;
        g_resumed = 1;
    }
}

void handle(int sig, void (*fn)(int))
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = fn;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a wait ends on a signal
    ::sigaction(sig, &sa, nullptr);
}

// ---- the machine -----------------------------------------------------------------

void check_break(bool everytime);
int pop_key();
const textscreen::Hooks SCREEN_HOOKS = {
    [] { check_break(false); }, pop_key,
    [] {
        plat::sound(800);
        plat::nosound();
    }, // the bell
};

struct Machine {
    textscreen::Screen screen{SCREEN_HOOKS};
    uint8_t mode = 3;
    uint8_t fb[mode9::FBSIZE] = {};

    // what the terminal shows
    term::TextScreen shown;
    bool shownvalid = false;
    bool picture = false;
    uint8_t shownfb[mode9::FBSIZE];
    int tcols = 80, trows = 25;
    int cursorshown = -1; // -1 not known
    std::string out;

    term::KeyDecoder dec;
    std::deque<uint8_t> keys;
    bool brk = false; // a Ctrl-Break not yet acted on
    long lastbyte_ms = 0;
    long lastpoll_ms = 0;
    bool sounding = false;
    bool ending = false; // the program has ended: the screen is shown as it is
    std::string name = "program";

    dosprog::Program prog;

    Machine() { prog.reset(DOS_FREE_PARAS); }
};

Machine& M()
{
    static Machine m;
    return m;
}

long now_ms()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

using textscreen::text_mode;

void terminal_size()
{
    struct winsize ws;
    Machine& m = M();
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        m.tcols = ws.ws_col;
        m.trows = ws.ws_row;
    }
}

void send()
{
    Machine& m = M();
    if (!m.out.empty()) {
        if (g_active) write_all(m.out.data(), m.out.size());
        m.out.clear();
    }
}

bool too_small()
{
    const Machine& m = M();
    return m.tcols < term::COLS || m.trows < term::ROWS;
}

// Ctrl-C while the terminal is too small and checking is off: nothing can
// be asked, so the program ends here.
[[noreturn]] void give_up()
{
    Machine& m = M();
    leave_terminal();
    std::fprintf(stderr, "%s: ended: the terminal is %d x %d, smaller than the %d x %d it needs\n", m.name.c_str(),
                 m.tcols, m.trows, term::COLS, term::ROWS);
    std::exit(255);
}

bool read_input(int timeout);

// The text screen does not fit: a note of the size needed until the
// terminal is that large (SIGWINCH ends each wait). Keys typed meanwhile are
// kept; Ctrl-C is Ctrl-Break.
void wait_for_room()
{
    Machine& m = M();
    bool noted = false;
    while (too_small()) {
        if (!noted) {
            char note[256];
            // short lines, for a narrow terminal too (lines do not wrap)
            int n = std::snprintf(note, sizeof note,
                                  "\x1b[0m\x1b[2J\x1b[H\x1b[?25l%s needs\r\na terminal of %d x %d;\r\n"
                                  "this one is %d x %d.\r\nMake it larger to go on,\r\nor press Ctrl-C to end.",
                                  m.name.c_str(), term::COLS, term::ROWS, m.tcols, m.trows);
            write_all(note, (size_t)n);
            noted = true;
            m.cursorshown = 0;
        }
        read_input(-1);
        if (g_winch) {
            g_winch = 0;
            terminal_size();
            noted = false;
        }
        if (g_sigint) {
            g_sigint = 0;
            m.brk = true;
        }
        if (m.brk) {
            m.brk = false;
            if (!m.prog.breakcheck) give_up();
            plat::halt(255);
        }
    }
    m.shownvalid = false; // the note is on the screen
    m.cursorshown = -1;
}

// Brings the terminal up to date: the text screen, or the picture while a
// graphics mode is set.
void flush()
{
    Machine& m = M();
    if (!g_active) {
        m.out.clear();
        return;
    }
    bool full = !m.shownvalid;
    if (g_winch || g_resumed) {
        g_winch = 0;
        g_resumed = 0;
        terminal_size();
        full = true;
        m.cursorshown = -1;
    }
    if (!text_mode(m.mode)) {
        if (full || !m.picture || std::memcmp(m.fb, m.shownfb, sizeof m.fb) != 0) {
            if (m.cursorshown != 0) m.out += "\x1b[?25l";
            m.cursorshown = 0;
            m.out += term::draw_picture(m.fb, m.tcols, m.trows);
            std::memcpy(m.shownfb, m.fb, sizeof m.fb);
            m.picture = true;
            m.shownvalid = false; // the text screen must be drawn whole again
        }
        send();
        return;
    }
    if (!m.ending && too_small()) {
        wait_for_room();
        full = true;
    }
    if (m.picture) full = true;
    if (full) m.out += "\x1b[0m\x1b[2J";
    const textscreen::Screen& s = m.screen;
    m.out += term::draw_text(s.cells, m.shown, full, m.tcols, m.trows);
    m.shownvalid = true;
    m.picture = false;
    int visible = (s.curstart & 0x20) == 0 && s.col <= m.tcols && s.row <= m.trows;
    char b[24];
    std::snprintf(b, sizeof b, "\x1b[%d;%dH", s.row, s.col);
    m.out += b;
    if (visible != m.cursorshown) m.out += visible ? "\x1b[?25h" : "\x1b[?25l";
    m.cursorshown = visible;
    send();
}

// The terminal is gone (end of input): nothing more can be asked or shown.
[[noreturn]] void hang_up()
{
    leave_terminal();
    std::_Exit(255);
}

void take_codes()
{
    Machine& m = M();
    auto& q = m.dec.codes();
    while (!q.empty()) {
        int c = q.front();
        q.pop_front();
        if (c == term::KEYBREAK) {
            // Ctrl-Break empties the keyboard buffer.
            m.brk = true;
            m.keys.clear();
        } else {
            m.keys.push_back((uint8_t)c);
        }
    }
}

// Reads what the terminal has sent, waiting up to TIMEOUT ms (-1: for ever)
// for the first byte. False when the wait ended on a signal or timed out.
bool read_input(int timeout)
{
    Machine& m = M();
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, timeout);
    m.lastpoll_ms = now_ms();
    if (r <= 0) return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        if (!(p.revents & POLLIN)) hang_up();
    }
    uint8_t buf[256];
    ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return false;
        hang_up();
    }
    if (n == 0) hang_up();
    m.lastbyte_ms = m.lastpoll_ms;
    m.dec.feed(buf, (size_t)n);
    take_codes();
    return true;
}

// A held-back Esc that nothing followed in time is the Esc key.
void settle_escape()
{
    Machine& m = M();
    if (m.dec.holding() && now_ms() - m.lastbyte_ms >= ESCWAIT_MS) {
        m.dec.expire();
        take_codes();
    }
}

// Ctrl-Break (Ctrl-C, or SIGINT) is acted on while checking is on and
// dropped otherwise. EVERYTIME: look at the keyboard now, not only every
// POLL_MS.
void check_break(bool everytime)
{
    Machine& m = M();
    if (g_active && (everytime || now_ms() - m.lastpoll_ms >= POLL_MS)) {
        while (read_input(0)) {}
        settle_escape();
    }
    if (g_sigint) {
        g_sigint = 0;
        m.brk = true;
    }
    if (m.brk) {
        m.brk = false;
        if (m.prog.breakcheck) plat::halt(255);
    }
}

int pop_key()
{
    Machine& m = M();
    for (;;) {
        check_break(true);
        if (!m.keys.empty()) {
            int k = m.keys.front();
            m.keys.pop_front();
            return k;
        }
        flush();
        if (!g_active) hang_up();
        int timeout = -1;
        if (m.dec.holding()) {
            long left = ESCWAIT_MS - (now_ms() - m.lastbyte_ms);
            timeout = left > 0 ? (int)left : 0;
        }
        read_input(timeout);
    }
}

// The rows left on the screen at the end, as DOS leaves them after a program.
void print_screen()
{
    Machine& m = M();
    if (!text_mode(m.mode)) return;
    auto used = [&](const term::TextCell& c) { return c.ch != ' ' || c.bg != 0; };
    int last = 0;
    const textscreen::Cells& cells = m.screen.cells;
    for (int r = 0; r < term::ROWS; ++r)
        for (auto& c : cells[r])
            if (used(c)) last = r + 1;
    std::string s;
    for (int r = 0; r < last; ++r) {
        int end = 0;
        for (int c = 0; c < term::COLS; ++c)
            if (used(cells[r][c])) end = c + 1;
        int fg = -1, bg = -1;
        for (int c = 0; c < end; ++c) {
            const term::TextCell& x = cells[r][c];
            if (x.fg != fg || x.bg != bg) {
                s += term::sgr(x.fg, x.bg);
                fg = x.fg;
                bg = x.bg;
            }
            s += term::cp437_utf8(x.ch);
        }
        s += "\x1b[0m\n";
    }
    write_all(s.data(), s.size());
}

[[noreturn]] void finish(uint8_t code)
{
    Machine& m = M();
    bool was = g_active;
    m.ending = true;
    if (was) {
        flush();
        leave_terminal();
        print_screen();
        if (too_small())
            std::fprintf(stderr, "%s: the terminal is %d x %d, smaller than the %d x %d it needs\n", m.name.c_str(),
                         m.tcols, m.trows, term::COLS, term::ROWS);
    }
    if (m.prog.errpending) {
        std::string r = "Runtime error " + std::to_string(code) + "\n";
        write_all(r.data(), r.size());
    }
    std::exit(code);
}

} // namespace

// =============================================================================
void dosfs::prepare() {} // the drives are mounted by term::start
textscreen::Screen& textscreen::console() { return M().screen; }
dosprog::Program& dosprog::program() { return M().prog; }
void dosprog::ended(uint8_t code) { finish(code); }

namespace term {

bool start(const Start& s, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p = fs::absolute(s.dir.empty() ? fs::path(".") : fs::path(s.dir), ec);
    if (ec || !fs::is_directory(p, ec)) {
        error = "no such folder: " + s.dir;
        return false;
    }
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "needs a terminal (stdin and stdout)";
        return false;
    }
    if (::tcgetattr(STDIN_FILENO, &g_saved) != 0) {
        error = "cannot read the terminal settings";
        return false;
    }
    dosfs::State& f = dosfs::state();
    f.root.clear();
    f.mounts.clear();
    f.mounts['C'] = fs::weakly_canonical(p, ec).string();
    if (ec) f.mounts['C'] = p.lexically_normal().string();
    f.drive = 'C';
    f.cwd.clear();

    Machine& m = M();
    m.prog.set_tail(s.tail.data(), s.tail.size());
    for (char c : s.typed) m.keys.push_back((uint8_t)c);
    if (!s.name.empty()) m.name = s.name;

    std::atexit(leave_terminal);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGPIPE}) handle(sig, on_fatal);
    handle(SIGINT, on_sigint);
    handle(SIGWINCH, on_winch);
    handle(SIGTSTP, on_tstp);
    terminal_size();
    enter_terminal();
    return true;
}

} // namespace term

// =============================================================================
namespace plat {

uint8_t peek_phys(uint32_t addr)
{
    // The memory a Tandy 1000 shows the machine test: the maker's name in
    // the system ROM, ID byte FFh, 624 KB in the BIOS data area.
    static const char NOTE[] = "Tandy 1000 BIOS ROM (C) 1984 Tandy Corp.";
    addr &= 0xFFFFF;
    if (addr >= 0xFC000 && addr < 0xFC000 + sizeof NOTE - 1) return (uint8_t)NOTE[addr - 0xFC000];
    if (addr == 0xFFFFE) return 0xFF;
    if (addr == 0x413) return 0x70;
    if (addr == 0x414) return 0x02;
    return 0;
}

void video_set_mode(uint8_t al)
{
    Machine& m = M();
    textscreen::set_video_mode(al, m.mode, m.screen, m.fb);
}

uint8_t video_get_mode() { return M().mode; }

fbbyte* fb_map() { return M().fb; }

bool key_waiting()
{
    check_break(true);
    flush();
    return !M().keys.empty();
}

uint8_t key_read() { return (uint8_t)pop_key(); }

// The speaker: the terminal's bell, once for each sound that starts.
void sound(uint16_t hz)
{
    Machine& m = M();
    if (hz != 0 && !m.sounding) m.out += "\a";
    m.sounding = hz != 0;
}

void nosound() { M().sounding = false; }

static void sleep_until(const struct timespec& t)
{
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
        if (g_winch) flush();
    }
}

void delay_ms(uint16_t ms)
{
    flush();
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    sleep_until(t);
}

void wait_tick()
{
    flush();
    long now = now_ms();
    long next = (now / 55 + 1) * 55;
    struct timespec t;
    t.tv_sec = next / 1000;
    t.tv_nsec = (next % 1000) * 1000000L;
    sleep_until(t);
}

} // namespace plat
