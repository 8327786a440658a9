// SPDX-License-Identifier: MIT
// Memory, video, speaker, DOS memory and program end of the virtual machine.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vm/vm.h"
#include "platform/platform.h"

namespace {

class Machine : public ::testing::Test {
protected:
    void SetUp() override { vm::reset(); }
};

TEST_F(Machine, RomAndBiosDataAsATandy1000Has)
{
    bool found = false;
    for (uint32_t a = 0xF8000; a + 4 <= 0x100000 && !found; ++a)
        found = plat::peek_phys(a) == 'a' && plat::peek_phys(a + 1) == 'n' && plat::peek_phys(a + 2) == 'd' &&
            plat::peek_phys(a + 3) == 'y' && plat::peek_phys(a - 1) == 'T';
    EXPECT_TRUE(found);
    EXPECT_EQ(plat::peek_phys(0xFFFFE), 0xFF);
    EXPECT_EQ(plat::peek_phys(0x413), 0x70);
    vm::poke(0x413, 0x80);
    vm::poke(0xFFFFF, 'y');
    EXPECT_EQ(plat::peek_phys(0x413), 0x80);
    EXPECT_EQ(vm::memory()[0xFFFFF], 'y');
    vm::reset();
    EXPECT_EQ(plat::peek_phys(0x413), 0x70);
    EXPECT_EQ(plat::peek_phys(0xFFFFF), 0);
}

TEST_F(Machine, SetModeClearsTheNewModesMemoryUnlessBit7)
{
    EXPECT_EQ(plat::video_get_mode(), 3);
    plat::fbbyte* fb = plat::fb_map();
    ASSERT_EQ(fb, vm::framebuffer());
    plat::con_color(12);
    plat::con_goto(3, 4);
    plat::con_write("text");
    std::memset(vm::framebuffer(), 0x5A, 0x8000);

    plat::video_set_mode(0x89); // mode 9, memory kept
    EXPECT_EQ(plat::video_get_mode(), 9);
    EXPECT_EQ(vm::video_mode(), 9);
    EXPECT_EQ(fb[0], 0x5A);
    EXPECT_EQ(fb[0x7FFF], 0x5A);
    plat::video_set_mode(9); // cleared
    for (int i = 0; i < 0x8000; ++i) ASSERT_EQ(fb[i], 0) << i;
    fb[0x2000] = 0x12;

    plat::cursor_shape(0x20, -1);
    plat::video_set_mode(0x83); // text kept, cursor home and shown
    EXPECT_EQ(vm::row_trimmed(4), "  text");
    EXPECT_EQ(vm::cursor_col(), 1);
    EXPECT_EQ(vm::cursor_row(), 1);
    EXPECT_TRUE(vm::cursor_visible());
    plat::video_set_mode(3); // text cleared to grey on black
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            vm::Cell cell = vm::cell(c, r);
            ASSERT_TRUE(cell.ch == ' ' && cell.fg == 7 && cell.bg == 0) << c << "," << r;
        }
    EXPECT_EQ(vm::text_color(), 12); // the program's colour stays its own
    EXPECT_EQ(fb[0x2000], 0x12);     // text and graphics memory apart
    EXPECT_EQ(vm::mode_calls(), (std::vector<uint8_t>{0x89, 9, 0x83, 3}));
}

TEST_F(Machine, SpeakerLogOnTheVirtualClock)
{
    plat::sound(100);
    plat::delay_ms(200);
    plat::nosound();
    plat::delay_ms(30);
    plat::wait_tick(); // 230 -> 275
    plat::sound(400);
    plat::wait_tick(); // on a tick: the next one
    plat::nosound();
    std::vector<std::pair<uint32_t, uint16_t>> got;
    for (const vm::Tone& t : vm::speaker_log()) got.push_back({t.at_ms, t.hz});
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint16_t>>{{0, 100}, {200, 0}, {275, 400}, {330, 0}}));
    EXPECT_EQ(vm::clock_ms(), 330u);
    vm::clear_speaker_log();
    EXPECT_TRUE(vm::speaker_log().empty());
    EXPECT_EQ(vm::clock_ms(), 330u);
}

TEST_F(Machine, MemoryAllocationAndCommandTail)
{
    uint16_t largest = 0;
    EXPECT_FALSE(plat::mem_alloc(0xAFFF, &largest));
    EXPECT_EQ(largest, 40000);
    vm::set_free_paragraphs(640);
    EXPECT_FALSE(plat::mem_alloc(641, &largest));
    EXPECT_EQ(largest, 640);
    EXPECT_TRUE(plat::mem_alloc(600, &largest));
    EXPECT_EQ(largest, 600);
    EXPECT_EQ(vm::free_paragraphs(), 40);
    EXPECT_GT(plat::program_paragraphs(), 0);

    int len = -1;
    const char* t = plat::command_tail(&len);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(t[0], '\r');
    vm::set_command_tail(" /T");
    t = plat::command_tail(&len);
    EXPECT_EQ(std::string(t, (size_t)len), " /T");
    EXPECT_EQ(t[len], '\r');
    vm::set_command_tail(std::string(200, 'x'));
    plat::command_tail(&len);
    EXPECT_EQ(len, 126);
}

// ---- program end ------------------------------------------------------------

std::string trail;
plat::exitproc saved_a, saved_b;

void exit_a() { trail += "A" + std::to_string(plat::exit_code()); }
void exit_b()
{
    trail += "B" + std::to_string(plat::exit_code());
    EXPECT_EQ(plat::exit_proc_get(), nullptr); // cleared before the call
    plat::exit_proc_set(saved_b);              // the one before it runs next
}
void exit_c()
{
    trail += "C" + std::to_string(plat::exit_code());
    plat::exit_proc_set(saved_a);
}

void deep(int n)
{
    if (n < 0) return;
    if (n == 0) plat::halt(3);
    deep(n - 1);
    trail += "not here";
}

TEST_F(Machine, ExitChainRunsNewestFirstAndEachHandsOn)
{
    trail.clear();
    int code = vm::run([] {
        EXPECT_EQ(plat::exit_proc_get(), nullptr); // none at the start
        plat::exit_proc_set(exit_a);
        saved_a = plat::exit_proc_get();
        plat::exit_proc_set(exit_c); // c hands on to a
        saved_b = plat::exit_proc_get();
        plat::exit_proc_set(exit_b); // b hands on to c
        deep(20);
    });
    EXPECT_EQ(code, 3);
    EXPECT_EQ(trail, "B3C3A3");
    EXPECT_EQ(plat::exit_proc_get(), nullptr);
    EXPECT_EQ(vm::last_exit_code(), 3);
    EXPECT_FALSE(vm::program_running());
}

TEST_F(Machine, ReturningFromTheEntryIsHaltZero)
{
    trail.clear();
    plat::exit_proc_set(exit_a); // installed before the program
    EXPECT_EQ(vm::run([] { trail += "main "; }), 0);
    EXPECT_EQ(trail, "main A0");
}

void exit_halting()
{
    trail += "H";
    plat::exit_proc_set(exit_a);
    plat::halt(7);
}

TEST_F(Machine, HaltInsideAnExitRoutineCarriesOnWithTheChain)
{
    trail.clear();
    plat::exit_proc_set(exit_halting);
    EXPECT_EQ(vm::run([] { plat::halt(1); }), 7);
    EXPECT_EQ(trail, "HA7");
    EXPECT_EQ(vm::last_exit_code(), 7);
}

void exit_sees_error() { trail += plat::error_pending() ? "pending" : "clear"; }
void exit_clears_error()
{
    plat::error_clear();
    trail += "cleared";
}

TEST_F(Machine, RunErrorIsReportedAfterTheChainUnlessCleared)
{
    trail.clear();
    plat::exit_proc_set(exit_sees_error);
    EXPECT_EQ(vm::run([] { plat::run_error(200); }), 200);
    EXPECT_EQ(trail, "pending");
    EXPECT_EQ(vm::runtime_report(), "Runtime error 200");

    vm::reset();
    trail.clear();
    plat::exit_proc_set(exit_clears_error);
    EXPECT_EQ(vm::run([] { plat::run_error(2); }), 2);
    EXPECT_EQ(trail, "cleared");
    EXPECT_EQ(vm::runtime_report(), "");

    // A later run starts free of the earlier error.
    vm::reset();
    EXPECT_THROW(plat::run_error(5), vm::ProgramExit);
    EXPECT_TRUE(plat::error_pending());
    EXPECT_EQ(vm::run([] {}), 0);
    EXPECT_EQ(vm::runtime_report(), "Runtime error 5");
}

int restored;
void restore_program_state() { ++restored; }

TEST_F(Machine, ResetRunsEachRegisteredRestorerOnce)
{
    vm::at_reset(restore_program_state);
    vm::at_reset(restore_program_state);
    restored = 0;
    vm::reset();
    EXPECT_EQ(restored, 1);
    vm::reset();
    EXPECT_EQ(restored, 2);
}

TEST_F(Machine, ResetPutsTheMachineBack)
{
    plat::video_set_mode(9);
    plat::con_color(3);
    plat::con_background(5);
    plat::con_goto(9, 9);
    plat::con_put('x');
    plat::cursor_shape(0x20, 0);
    vm::type("abc");
    vm::on_key_wait([] { vm::type("k"); });
    plat::sound(50);
    plat::delay_ms(9);
    plat::break_check(false);
    plat::exit_proc_set(exit_a);
    vm::set_command_tail(" /T");
    vm::set_free_paragraphs(1);
    EXPECT_THROW(plat::run_error(9), vm::ProgramExit);
    plat::exit_proc_set(exit_a);

    vm::reset();
    EXPECT_EQ(vm::video_mode(), 3);
    EXPECT_TRUE(vm::mode_calls().empty());
    EXPECT_EQ(vm::text_color(), 7);
    EXPECT_EQ(vm::text_background(), 0);
    EXPECT_EQ(vm::cursor_col(), 1);
    EXPECT_EQ(vm::cursor_row(), 1);
    EXPECT_EQ(vm::cursor_start(), 6);
    EXPECT_EQ(vm::cursor_end(), 7);
    EXPECT_EQ(vm::row_trimmed(9), "");
    EXPECT_EQ(vm::keys_pending(), 0u);
    EXPECT_THROW(plat::key_read(), vm::KeysExhausted);
    EXPECT_TRUE(vm::speaker_log().empty());
    EXPECT_EQ(vm::clock_ms(), 0u);
    EXPECT_TRUE(vm::break_checking());
    EXPECT_EQ(plat::exit_proc_get(), nullptr);
    EXPECT_FALSE(plat::error_pending());
    EXPECT_EQ(plat::exit_code(), 0);
    EXPECT_EQ(vm::last_exit_code(), 0);
    EXPECT_EQ(vm::runtime_report(), "");
    int len = -1;
    plat::command_tail(&len);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(vm::free_paragraphs(), 40000);
}

} // namespace
