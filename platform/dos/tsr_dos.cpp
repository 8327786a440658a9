// The resident kit in real mode, the part that stays in memory: the tasks
// that the interrupt handlers of tsr_isr.S run on the copy's own stacks (the
// pop-up, the removal, the user routine), release and the error beep.
#include "platform/dos/tsr_dos.h"
#include "platform/platform.h"

namespace tsrdos {

tsr::routine routines[tsr::ROUTINES] = {nothing, nothing, nothing, nothing, nothing, nothing};
bool dos31;

void nothing(uint32_t) {}

namespace {

uint32_t getvector(uint8_t n)
{
    uint32_t v;
    asm volatile("pushf; cli; pushw %%ds; xor %%ax, %%ax; mov %%ax, %%ds; movl (%1), %0; popw %%ds; popf"
                 : "=r"(v) : "r"((uint32_t)n * 4) : "ax", "memory");
    return v;
}

inline uint32_t ours(void (*handler)())
{
    return farptr(dosrt_psp, (uint16_t)(uintptr_t)handler);
}

// Segment values pass through this static word: a stack operand would be
// addressed wrongly once the asm has pushed something.
uint16_t segword;

// What the pop-up and the removal switch, and put back afterwards.
struct DOSSTATE {
    uint16_t psp;
    uint32_t dta;
    uint32_t v1b, v23, v24;
    uint16_t exterr[11];         // AX BX CX DX SI DI DS ES, reserved, machine, program
};

void enterdos(DOSSTATE& s)
{
    if (dos31) {
        uint16_t ax, bx, cx;
        asm volatile("pushw %%ds; pushw %%es; push %%ebp; int $0x21; pop %%ebp; popw %%es; popw %%ds"
                     : "=a"(ax), "=b"(bx), "=c"(cx) : "a"((uint16_t)0x5900), "b"((uint16_t)0)
                     : "dx", "si", "di", "cc", "memory");
        for (auto& w : s.exterr) w = 0;
        s.exterr[0] = ax;
        s.exterr[1] = bx;
        s.exterr[2] = cx;
    }
    {
        uint16_t bx;
        asm volatile("int $0x21" : "=b"(bx) : "a"((uint16_t)0x5100) : "cc");
        s.psp = bx;
    }
    dos21(0x5000, dosrt_psp);
    {
        uint16_t bx;
        asm volatile("pushw %%es; int $0x21; mov %%es, %%cs:%1; popw %%es"
                     : "=b"(bx), "=m"(segword) : "a"((uint16_t)0x2F00) : "cc");
        s.dta = farptr(segword, bx);
    }
    dos21(0x1A00, 0, 0, 0x80);
    s.v1b = getvector(0x1B);
    s.v23 = getvector(0x23);
    s.v24 = getvector(0x24);
    setvector(0x1B, ours(tsr_iret));
    setvector(0x23, ours(tsr_iret));
    setvector(0x24, ours(dosrt_int24));
}

void leavedos(const DOSSTATE& s)
{
    setvector(0x1B, s.v1b);
    setvector(0x23, s.v23);
    setvector(0x24, s.v24);
    segword = (uint16_t)(s.dta >> 16);
    asm volatile("pushw %%ds; mov %%cs:%0, %%ds; int $0x21; popw %%ds"
                 :: "m"(segword), "a"((uint16_t)0x1A00), "d"((uint16_t)s.dta)
                 : "cc", "memory");
    dos21(0x5000, s.psp);
    if (dos31) {
        asm volatile("push %%ebp; int $0x21; pop %%ebp"
                     :: "a"((uint16_t)0x5D0A), "d"(s.exterr) : "bx", "cx", "si", "di", "cc", "memory");
    }
}

void freeblock(uint16_t seg)
{
    segword = seg;
    asm volatile("pushw %%es; mov %%cs:%0, %%es; int $0x21; popw %%es"
                 :: "m"(segword), "a"((uint16_t)0x4900) : "cc", "memory");
}

// Frees the copy's files and memory, tells the program, runs its
// end-of-program chain and gives the vectors back. Runs with the copy's
// PSP current.
void removecopy()
{
    const uint16_t env = *(const uint16_t*)0x2C;
    for (uint16_t h = 0; h < 20; ++h) dos21(0x3E00, h);
    if (env) freeblock(env);
    freeblock(dosrt_psp);
    routines[tsr::CODE_INSTALL](1);
    dosrt_run_exit_chain();
    dosrt_restore_vectors();
    restorevectors();
}

} // namespace

// Interrupts are off from the write of the first word to the second.
void setvector(uint8_t n, uint32_t v)
{
    asm volatile("pushf; cli; pushw %%ds; xor %%ax, %%ax; mov %%ax, %%ds; movl %0, (%1); popw %%ds; popf"
                 :: "r"(v), "r"((uint32_t)n * 4) : "ax", "memory");
}

void restorevectors()
{
    setvector(0x08, tsr_old08);
    setvector(0x09, tsr_old09);
    setvector(0x28, tsr_old28);
    setvector(0x2F, tsr_old2f);
}

int32_t dos21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    bool cf;
    asm volatile("push %%ebp; int $0x21; pop %%ebp"
                 : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(cf) :: "si", "di", "memory");
    return cf ? -(int32_t)ax : (int32_t)ax;
}

MUXANSWER mux(uint16_t fn, uint16_t number, uint32_t esdi)
{
    MUXANSWER a;
    uint16_t di = (uint16_t)esdi;
    segword = (uint16_t)(esdi >> 16);
    a.ax = MUX;
    a.bx = fn;
    a.dx = 0;
    asm volatile("pushw %%es; push %%ebp; mov %%cs:%4, %%es; int $0x2f; mov %%es, %%cs:%4; pop %%ebp; popw %%es"
                 : "+a"(a.ax), "+b"(a.bx), "+d"(a.dx), "+D"(di), "+m"(segword), "+c"(number)
                 :: "si", "cc", "memory");
    a.esdi = farptr(segword, di);
    return a;
}

} // namespace tsrdos

using namespace tsrdos;

extern "C" void tsr_run_task()
{
    enum { TASK_POPUP = 1, TASK_REMOVE = 2, TASK_USER = 3 };
    asm volatile("sti");
    switch (tsr_task) {
    case TASK_POPUP: {
        if (tsr_beepstep) {
            tsr_beepstep = 0;
            plat::nosound();
        }
        DOSSTATE s;
        enterdos(s);
        routines[tsr::CODE_POPUP](0);
        leavedos(s);
        break;
    }
    case TASK_REMOVE: {
        DOSSTATE s;
        enterdos(s);
        removecopy();
        leavedos(s);
        break;
    }
    case TASK_USER:
        routines[tsr::CODE_USERCALL](tsr_param);
        break;
    }
}

namespace tsr {

void release(uint16_t number) { mux(MUX_RELEASE, number, 0); }

void error_beep()
{
    for (uint16_t hz = 1056; hz >= 768; hz = (uint16_t)(hz - 48)) {
        plat::sound(hz);
        plat::wait_tick();
    }
    plat::nosound();
}

} // namespace tsr
