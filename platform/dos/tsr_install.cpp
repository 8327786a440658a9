// SPDX-License-Identifier: MIT
// The resident kit in real mode, the part that only the starting program
// runs: registration, the check for a resident copy, the call of its user
// routine and the installation. None of it is needed once the program is
// resident, so a program may keep it outside its resident part.
#include "platform/dos/psp.h"
#include "platform/dos/tsr_dos.h"
#include "platform/platform.h"

namespace {

using namespace tsr::abi;

inline uint32_t farptr(uint16_t seg, uint16_t off) { return ((uint32_t)seg << 16) | off; }

// Segment values pass through this static word: a stack operand would be
// addressed wrongly once the asm has pushed something.
uint16_t segout;

// int 21h with AX, BX, CX, DX; AX after it, minus AX when CF is set.
int32_t dos21(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
{
    bool cf;
    asm volatile("push %%ebp; int $0x21; pop %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(cf)::"si", "di", "memory");
    return cf ? -(int32_t)ax : (int32_t)ax;
}

// int 2Fh AX = TSR_MUX with BX, CX, ES:DI; the registers it answers with.
struct MUXANSWER {
    uint16_t ax, bx, dx;
    uint32_t esdi;
};

MUXANSWER mux(uint16_t fn, uint16_t number, uint32_t esdi)
{
    MUXANSWER a;
    uint16_t di = (uint16_t)esdi;
    segout = (uint16_t)(esdi >> 16);
    a.ax = MUX;
    a.bx = fn;
    a.dx = 0;
    asm volatile("pushw %%es; push %%ebp; mov %%cs:%4, %%es; int %6; mov %%es, %%cs:%4; pop %%ebp; popw %%es"
                 : "+a"(a.ax), "+b"(a.bx), "+d"(a.dx), "+D"(di), "+m"(segout), "+c"(number)
                 : "i"(TSR_INT_MUX)
                 : "si", "cc", "memory");
    a.esdi = farptr(segout, di);
    return a;
}

// Interrupts are off from the write of the first word to the second.
void setvector(uint8_t n, uint32_t v)
{
    asm volatile("pushf; cli; pushw %%ds; xor %%ax, %%ax; mov %%ax, %%ds; movl %0, (%1); popw %%ds; popf" ::"r"(v),
                 "r"((uint32_t)n * 4)
                 : "ax", "memory");
}

void restorevectors()
{
    setvector(TSR_INT_CLOCK, tsr_old08);
    setvector(TSR_INT_KEYBOARD, tsr_old09);
    setvector(TSR_INT_DISK, tsr_old13);
    setvector(TSR_INT_IDLE, tsr_old28);
    setvector(TSR_INT_MUX, tsr_old2f);
}

bool checked;     // check_resident found no copy
void* copy_block; // set_copy_data: the copy's own block, and its size
size_t copy_size;
bool installing; // inside the code-5 routine of install
plat::exitproc exit_before_install;

inline uint32_t linear(uint32_t p) { return ((p >> 16) << 4) + (p & 0xFFFF); }

uint8_t farpeek(uint32_t p)
{
    uint8_t v;
    asm volatile("pushw %%es; mov %w1, %%es; movb %%es:(%2), %0; popw %%es"
                 : "=q"(v)
                 : "r"((uint16_t)(p >> 16)), "r"(p & 0xFFFF));
    return v;
}

// int 21h AH = 35h: the vector as DOS gives it.
uint32_t dosvector(uint8_t n)
{
    uint16_t bx;
    asm volatile("pushw %%es; int $0x21; mov %%es, %%cs:%1; popw %%es"
                 : "=b"(bx), "=m"(segout)
                 : "a"((uint16_t)(0x3500 | n))
                 : "cc");
    return farptr(segout, bx);
}

void hook(uint8_t n, uint32_t& old, void (*handler)())
{
    old = dosvector(n);
    dos21((uint16_t)(0x2500 | n), 0, 0, (uint16_t)(uintptr_t)handler);
}

// End routine while the code-5 routine of install runs: a program that ends
// there takes its vectors back before DOS frees its memory.
void installexit()
{
    if (installing) {
        installing = false;
        tsr_hot_on = 0;
        restorevectors();
    }
    plat::exit_proc_set(exit_before_install);
}

// Finds InDOS and the critical-error flag. False when DOS is older than 3.10.
bool finddosflags()
{
    if (!tsr::dos_suitable()) return false;
    {
        uint16_t bx;
        asm volatile("pushw %%es; int $0x21; mov %%es, %%cs:%1; popw %%es"
                     : "=b"(bx), "=m"(segout)
                     : "a"((uint16_t)0x3400)
                     : "cc");
        tsr_indos = farptr(segout, bx);
    }
    // The swappable data area begins with the critical-error flag, InDOS
    // after it; where DOS does not tell, the flag is the byte before InDOS.
    uint16_t ax = 0x5D06, si = 0;
    bool cf;
    asm volatile("pushw %%ds; push %%ebp; int $0x21; mov %%ds, %%cs:%1; pop %%ebp; popw %%ds"
                 : "+a"(ax), "=m"(segout), "+S"(si), "=@ccc"(cf)::"bx", "cx", "dx", "di", "memory");
    const uint32_t sda = farptr(segout, si);
    if (!cf && linear(sda) + 1 == linear(tsr_indos))
        tsr_criterr = sda;
    else if ((uint16_t)tsr_indos != 0)
        tsr_criterr = tsr_indos - 1;
    else
        return false;
    return true;
}

// The environment block goes back to DOS and the PSP no longer names it, so
// that the removal does not free it again.
void freeenvironment()
{
    dos::PSP* const p = dos::psp();
    uint16_t ax = p->environment;
    if (!ax) return;
    asm volatile("pushw %%es; movw %%ax, %%es; movb $0x49, %%ah; int $0x21; popw %%es" : "+a"(ax)::"cc", "memory");
    p->environment = 0;
}

} // namespace

namespace tsr {

void startup()
{
    for (auto& r : tsr_routines) r = tsr_nothing;
    checked = false;
    installing = false;
}

void set_routine(uint8_t code, routine r)
{
    if (code < ROUTINES) tsr_routines[code] = r ? r : tsr_nothing;
}

void set_stacks(void* popup_top, void* user_top)
{
    tsr_popup_sp = (uint32_t)(uintptr_t)popup_top & ~3u;
    tsr_user_sp = (uint32_t)(uintptr_t)user_top & ~3u;
}

void set_copy_data(void* data, size_t size)
{
    copy_block = data;
    copy_size = size;
}

bool read_copy_data(uint16_t number, void* out, size_t size)
{
    const MUXANSWER a = mux(FN_CHECK, (uint16_t)(number & 0xFF), 0);
    if (a.ax != FOUND || a.dx != 0 || !copy_block || size > copy_size) return false; // dx: going
    // the copy's segment (its identifier lies in it) and the block's offset
    const uint32_t at = (a.esdi & 0xFFFF0000u) | (uint16_t)(uintptr_t)copy_block;
    for (size_t i = 0; i < size; ++i) static_cast<uint8_t*>(out)[i] = farpeek(at + (uint32_t)i);
    return true;
}

bool dos_suitable()
{
    const uint16_t ver = (uint16_t)dos21(0x3000);
    const uint8_t major = (uint8_t)ver, minor = (uint8_t)(ver >> 8);
    return major > 3 || (major == 3 && minor >= 10);
}

int16_t check_resident(const char* id8, uint16_t* number)
{
    // Every number is asked: a copy may answer above a number that a removed
    // program left free. The first free number is the one to install under.
    uint16_t free = NUMBERS;
    for (uint16_t n = 0; n < NUMBERS; ++n) {
        const MUXANSWER a = mux(FN_CHECK, n, 0);
        if (a.ax != FOUND) {
            if (free == NUMBERS) free = n;
            continue;
        }
        bool same = true;
        for (int i = 0; i < IDLEN && same; ++i) same = farpeek(a.esdi + (uint32_t)i) == (uint8_t)id8[i];
        if (same) {
            *number = (uint16_t)(n | (a.dx ? NUMBER_PENDING : 0));
            return -1;
        }
    }
    *number = free;
    if (free != NUMBERS) {
        tsr_number = free;
        for (int i = 0; i < IDLEN; ++i) tsr_id[i] = id8[i];
        checked = true;
    }
    return 0;
}

int16_t call_user_routine(uint16_t number, uint32_t params)
{
    const MUXANSWER a = mux(FN_USER, number, params);
    return a.ax == 0 && a.bx == MUX ? 0 : 1;
}

bool wait_gone(uint16_t number, uint16_t ticks)
{
    for (;;) {
        if (mux(FN_CHECK, number, 0).ax != FOUND) return true;
        if (ticks-- == 0) return false;
        plat::wait_tick();
    }
}

int16_t install(uint8_t scan, uint8_t shiftmask, uint16_t options, uint16_t paras)
{
    if (!checked || !finddosflags()) return -1;

    tsr_hotscan = scan;
    tsr_hotmask = (uint8_t)(shiftmask & SHIFT_BITS);
    tsr_options = options;
    tsr_busy = tsr_pending = tsr_release = tsr_beepstep = tsr_in13 = 0;

    installing = true;
    exit_before_install = plat::exit_proc_get();
    plat::exit_proc_set(installexit);
    hook(TSR_INT_CLOCK, tsr_old08, tsr_int08);
    hook(TSR_INT_KEYBOARD, tsr_old09, tsr_int09);
    hook(TSR_INT_DISK, tsr_old13, tsr_int13);
    hook(TSR_INT_IDLE, tsr_old28, tsr_int28);
    hook(TSR_INT_MUX, tsr_old2f, tsr_int2f);
    tsr_hot_on = (options & OPT_POPUP) ? 1 : 0;

    tsr_routines[CODE_INSTALL](0);

    // Resident from here on. The end-of-program chain is kept for the
    // removal; nothing of it runs now, and nothing of the start-up's own
    // interrupt handling stays behind.
    installing = false;
    plat::exit_proc_set(exit_before_install);
    dosrt_restore_vectors();
    plat::break_check(false);
    freeenvironment();
    asm volatile("int $0x21" ::"a"((uint16_t)0x3100), "d"(paras));
    __builtin_unreachable();
}

uint16_t resident_paragraphs() { return (uint16_t)(((uintptr_t)__bss_end + 15) / 16); }

} // namespace tsr
