// SPDX-License-Identifier: MIT
// The resident kit on the virtual Tandy 1000. Interrupts are simulated by
// the calls of tsrvm.h; the kit's operations (tsr.h) behave as on DOS as far
// as a program can tell.
#include "platform/tsr.h"
#include "platform/vm/tsrvm.h"
#include "platform/vm/vm.h"
#include "platform/platform.h"

#include <cstring>
#include <list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tsr::abi;

void nothing(uint32_t) {}

// What the running program has told the kit.
struct Transient {
    tsr::routine routines[tsr::ROUTINES];
    void* popuptop;
    void* usertop;
    void* data;
    size_t size;
    bool checked; // check_resident found none: id and number kept
    std::string id;
    uint16_t number;
    bool installing;
};

struct Copy {
    std::string id;
    uint16_t number;
    tsr::routine routines[tsr::ROUTINES];
    uint8_t scan, shiftmask;
    uint16_t options;
    uint16_t paras;
    void* data;
    size_t size;
    std::vector<uint8_t> image; // the copy's data while another program runs
    bool installed;             // false while its install runs: the running program is the copy
    plat::exitproc exitchain;   // its end-of-program chain
    bool hot;                   // the hot key is on
    bool releasing;
    bool busy;  // one of its routines is running
    int waited; // ticks a pop-up has waited, -1: none waiting
};

struct Kit {
    Transient t;
    std::list<Copy> copies; // in order of installation
    std::set<uint8_t> foreign;
    int indos;
    bool criterr;
    int diskcalls; // BIOS disk calls in progress
    int popups;
    int darkened;         // sounds run by tsr::darkened
    bool hotknown;        // an install since reset: its hot key below
    int dosversion = 500; // major * 100 + minor
    uint8_t hotscan, hotshift;
    struct {
        uint8_t area[tsr::SPARE_BYTES];
        uint8_t guard[16]; // what comes after it on DOS: the program's own
    } spare;
};

Kit& kit()
{
    static Kit* k = new Kit();
    return *k;
}

void clear_transient()
{
    Transient& t = kit().t;
    for (auto& r : t.routines) r = nothing;
    t.popuptop = t.usertop = nullptr;
    t.data = nullptr;
    t.size = 0;
    t.checked = false;
    t.id.clear();
    t.number = 0;
    t.installing = false;
}

Copy* find_number(uint16_t number)
{
    for (auto& c : kit().copies)
        if (c.number == number) return &c;
    return nullptr;
}

Copy* find_id(const std::string& id)
{
    for (auto& c : kit().copies)
        if (c.id == id) return &c;
    return nullptr;
}

// Runs f as the copy: its data swapped in (unless the copy is the running
// program, still installing), Ctrl-Break off, the routine marked busy;
// everything put back however f ends.
template <class F> void as_copy(Copy& c, F f)
{
    struct Swap {
        Copy& c;
        std::vector<uint8_t> running;
        bool breakcheck;
        explicit Swap(Copy& cc) : c(cc), breakcheck(vm::break_checking())
        {
            if (c.data && c.installed) {
                running.assign((uint8_t*)c.data, (uint8_t*)c.data + c.size);
                std::memcpy(c.data, c.image.data(), c.size);
            }
            c.busy = true;
            plat::break_check(false);
        }
        ~Swap()
        {
            plat::break_check(breakcheck);
            c.busy = false;
            if (c.data && c.installed) {
                std::memcpy(c.image.data(), c.data, c.size);
                std::memcpy(c.data, running.data(), c.size);
            }
        }
    } swap(c);
    f();
}

// When DOS is free: the rule of the real-mode kit's dos_free
// (platform/dos/tsr_isr.S), which the tests of the model rely on; change
// both.
bool dos_free(bool idle)
{
    const Kit& k = kit();
    if (k.criterr || k.diskcalls > 0) return false;
    return k.indos == 0 || (idle && k.indos <= 1);
}

void popup(Copy& c)
{
    c.waited = -1;
    ++kit().popups;
    as_copy(c, [&] { c.routines[tsr::CODE_POPUP](0); });
}

// Frees the memory, calls code 5 with 1, runs the copy's end-of-program
// chain and gives the vectors back.
void remove_copy(std::list<Copy>::iterator it)
{
    Kit& k = kit();
    Copy& c = *it;
    vm::set_free_paragraphs((uint16_t)(vm::free_paragraphs() + c.paras));
    as_copy(c, [&] {
        c.routines[tsr::CODE_INSTALL](1);
        const plat::exitproc running = plat::exit_proc_get();
        plat::exit_proc_set(c.exitchain);
        while (plat::exitproc p = plat::exit_proc_get()) {
            plat::exit_proc_set(nullptr);
            p();
        }
        plat::exit_proc_set(running);
    });
    k.copies.erase(it);
}

void serve(bool idle)
{
    Kit& k = kit();
    for (auto& c : k.copies) {
        if (c.waited < 0 || c.busy) continue;
        if (dos_free(idle)) {
            popup(c);
        } else if (!idle && ++c.waited >= RETRY_TICKS) {
            c.waited = -1;
            tsr::error_beep();
        }
    }
    if (!dos_free(idle) || !k.foreign.empty()) return;
    for (auto it = k.copies.begin(); it != k.copies.end(); ++it)
        if (it->releasing && !it->busy) {
            remove_copy(it);
            return;
        }
}

// A program that ends while installing takes its vectors back: the copy
// being installed is dropped.
plat::exitproc installexit_saved;
void drop_installing()
{
    Kit& k = kit();
    if (!k.t.installing) return;
    k.t.installing = false;
    for (auto it = k.copies.begin(); it != k.copies.end(); ++it)
        if (it->number == k.t.number) {
            k.copies.erase(it);
            break;
        }
}

// The kit's own end routine while installing.
void installexit()
{
    drop_installing();
    plat::exit_proc_set(installexit_saved);
}

} // namespace

// =============================================================================
namespace tsr {

void startup() { clear_transient(); }

void set_routine(uint8_t code, routine r)
{
    if (code < ROUTINES) kit().t.routines[code] = r ? r : nothing;
}

void set_stacks(void* popup_top, void* user_top)
{
    kit().t.popuptop = popup_top;
    kit().t.usertop = user_top;
}

void set_copy_data(void* data, size_t size)
{
    kit().t.data = data;
    kit().t.size = size;
}

bool dos_suitable() { return kit().dosversion >= 310; }

int16_t check_resident(const char* id8, uint16_t* number)
{
    Kit& k = kit();
    const std::string id(id8, IDLEN);
    if (Copy* c = find_id(id)) {
        *number = (uint16_t)(c->number | (c->releasing ? NUMBER_PENDING : 0));
        return -1;
    }
    uint16_t n = 0;
    while (find_number(n)) ++n;
    *number = n;
    k.t.checked = true;
    k.t.id = id;
    k.t.number = n;
    return 0;
}

uint8_t* spare_area() { return kit().spare.area; }

bool read_copy_data(uint16_t number, void* out, size_t size)
{
    Copy* c = find_number((uint16_t)(number & 0xFF));
    if (!c || c->releasing || c->image.size() < size) return false;
    std::memcpy(out, c->image.data(), size);
    return true;
}

int16_t call_user_routine(uint16_t number, uint32_t params)
{
    Copy* c = find_number(number);
    if (!c || c->releasing || c->busy || !(c->options & OPT_USERCALL)) return 1;
    as_copy(*c, [&] { c->routines[CODE_USERCALL](params); });
    return 0;
}

bool wait_gone(uint16_t number, uint16_t ticks)
{
    for (;;) {
        if (!find_number(number)) return true;
        if (ticks-- == 0) return false;
        tsrvm::tick();
    }
}

int16_t install(uint8_t scan, uint8_t shiftmask, uint16_t options, uint16_t paras)
{
    Kit& k = kit();
    Transient& t = k.t;
    if (!t.checked || !dos_suitable() || find_id(t.id) || find_number(t.number)) return -1;
    if (paras > vm::free_paragraphs()) return -1;
    k.hotknown = true;
    k.hotscan = scan;
    k.hotshift = shiftmask;
    Copy c;
    c.id = t.id;
    c.number = t.number;
    for (int i = 0; i < ROUTINES; ++i) c.routines[i] = t.routines[i];
    c.scan = scan;
    c.shiftmask = (uint8_t)(shiftmask & SHIFT_BITS);
    c.options = options;
    c.paras = paras;
    c.data = t.data;
    c.size = t.size;
    c.exitchain = nullptr;
    c.installed = false;
    c.hot = (options & OPT_POPUP) != 0;
    c.releasing = false;
    c.busy = false;
    c.waited = -1;
    k.copies.push_back(c);

    t.installing = true;
    installexit_saved = plat::exit_proc_get();
    plat::exit_proc_set(installexit);
    try {
        t.routines[CODE_INSTALL](0);
    } catch (...) {
        if (t.installing) { // abandoned in the middle (no keys left)
            drop_installing();
            plat::exit_proc_set(installexit_saved);
        }
        throw;
    }

    // Resident from here: the chain the copy will run at its removal is the
    // one in force before the kit's own routine; nothing of it runs now.
    t.installing = false;
    Copy& mine = k.copies.back();
    plat::exit_proc_set(installexit_saved);
    mine.exitchain = plat::exit_proc_get();
    if (mine.data) mine.image.assign((uint8_t*)mine.data, (uint8_t*)mine.data + mine.size);
    mine.installed = true;
    vm::set_free_paragraphs((uint16_t)(vm::free_paragraphs() - paras));
    plat::exit_proc_set(nullptr);
    plat::halt(0);
}

uint16_t resident_paragraphs() { return plat::program_paragraphs(); }

} // namespace tsr

// The two calls platform/tsr.h has under C names.
extern "C" void tsr_release_copy(uint16_t number)
{
    Copy* c = find_number(number);
    if (!c || c->releasing) return;
    c->releasing = true;
    c->hot = false;
    c->waited = -1;
}

extern "C" void tsr_darkened(void (*sound)())
{
    ++kit().darkened;
    sound();
}

extern "C" void tsr_error_beep()
{
    for (int i = 0; i < BEEP_TONES; ++i) {
        plat::sound((uint16_t)(BEEP_FIRST_HZ - i * BEEP_STEP_HZ));
        for (int t = 0; t < BEEP_TONE_TICKS; ++t) plat::wait_tick();
    }
    plat::nosound();
}

// =============================================================================
namespace tsrvm {

void reset()
{
    Kit& k = kit();
    k.copies.clear();
    k.foreign.clear();
    k.indos = 0;
    k.criterr = false;
    k.diskcalls = 0;
    k.popups = 0;
    k.darkened = 0;
    k.hotknown = false;
    k.hotscan = k.hotshift = 0;
    k.dosversion = 500;
    clear_transient();
}

int copies() { return (int)kit().copies.size(); }

bool resident(const std::string& id8) { return find_id(id8) != nullptr; }

bool release_pending(const std::string& id8)
{
    Copy* c = find_id(id8);
    return c && c->releasing;
}

uint16_t kept_paragraphs(const std::string& id8)
{
    Copy* c = find_id(id8);
    return c ? c->paras : 0;
}

const void* copy_data(const std::string& id8)
{
    Copy* c = find_id(id8);
    return c && !c->image.empty() ? c->image.data() : nullptr;
}

int popups() { return kit().popups; }
int darkened() { return kit().darkened; }

void set_indos(int count) { kit().indos = count; }
void set_dos_version(int major, int minor) { kit().dosversion = major * 100 + minor; }
void set_critical_error(bool on) { kit().criterr = on; }
void set_disk_calls(int count) { kit().diskcalls = count; }

Stroke press(uint8_t scan, uint8_t shift, int code)
{
    for (auto& c : kit().copies) {
        if (!c.hot || scan != c.scan || (shift & SHIFT_BITS) != c.shiftmask) continue;
        if (c.busy || c.waited >= 0) return IGNORED;
        if (dos_free(false)) {
            popup(c);
            return POPPED_UP;
        }
        c.waited = 0;
        return WAITING;
    }
    vm::key(code);
    return PASSED;
}

Stroke hotkey(int code)
{
    const Kit& k = kit();
    if (!k.hotknown) throw std::logic_error("tsrvm::hotkey: no install since the reset, so no hot key");
    return press(k.hotscan, k.hotshift, code);
}

void tick()
{
    plat::wait_tick();
    serve(false);
}

void dos_idle() { serve(true); }

void foreign_hook(uint8_t vector)
{
    for (uint8_t v : VECTORS)
        if (v == vector) kit().foreign.insert(vector);
}

void foreign_unhook(uint8_t vector) { kit().foreign.erase(vector); }

void fill_after_spare(uint8_t fill)
{
    for (uint8_t& b : kit().spare.guard) b = fill;
}

bool after_spare_is(uint8_t fill)
{
    for (uint8_t b : kit().spare.guard)
        if (b != fill) return false;
    return true;
}

} // namespace tsrvm
