// SPDX-License-Identifier: MIT
// PIXOR's life around the pop-up: the machine check, installation and its
// report, the second start with R, the removal and what delays it, the hot
// key's rules and the waiting for DOS.
#include "pixor_fixture.h"

#include "common/console.h"
#include "platform/tsr.h"

#include <fstream>
#include <sstream>

namespace pixortest {
namespace {

class Residency : public PixorTest {
protected:
    bool onscreen(const std::string& text) const
    {
        for (int r = 1; r <= 25; ++r)
            if (vm::row_trimmed(r).find(text) != std::string::npos) return true;
        return false;
    }
    void nottandy() { vm::poke(0x413, 0x80); } // 640 KB: not what a Tandy 1000 reports
};

struct TailCase {
    const char* tail;
    bool asks;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << "command tail " << shown(c.tail); }

class MachineCheck : public Residency, public ::testing::WithParamInterface<TailCase> {};

TEST_P(MachineCheck, SwitchSkipsTheQuestion)
{
    nottandy();
    bool asked = false;
    vm::on_key_wait([&] {
        asked = vm::row_trimmed(6) == "Is it a Tandy 1000?   Yes or No";
        vm::on_key_wait(nullptr);
        vm::type(asked ? "y" + ANSWERS : ANSWERS);
    });
    ASSERT_EQ(start("", GetParam().tail), 0);
    EXPECT_EQ(asked, GetParam().asks) << vm::screen_dump();
    EXPECT_TRUE(tsrvm::resident(ID));
}

INSTANTIATE_TEST_SUITE_P(Residency, MachineCheck,
                         ::testing::Values(TailCase{" /T", false}, TailCase{" /t", false},
                                           TailCase{"   /t  more", false}, TailCase{"", true}, TailCase{" x /T", true},
                                           TailCase{" T", true}));

// An option PIXOR does not know: the usage line, exit code 1, nothing else.
TEST_F(Residency, UnknownOptionsGetTheUsageLine)
{
    for (const char* tail : {" /T /NONEXISTENT", " /X", " /TT", " /", " abc /t/x"}) {
        vm::reset();
        tsrvm::reset();
        vm::make_dir("C:\\CLIPS");
        EXPECT_EQ(start(ANSWERS, tail), 1) << tail;
        EXPECT_EQ(vm::keys_pending(), ANSWERS.size()) << tail << ": no key was read";
        EXPECT_EQ(vm::row_trimmed(1), "Usage: PIXOR [/T]   (/T: skip the test for a Tandy 1000)") << tail;
        EXPECT_EQ(vm::row_trimmed(2), "") << tail;
        EXPECT_FALSE(tsrvm::resident(ID)) << tail;
        EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\ABCD.LST")) << tail;
    }
}

TEST_F(Residency, NotATandyAnsweredNoEndsWithNothingInstalled)
{
    nottandy();
    std::vector<std::string> rows;
    vm::type("x\r");
    vm::on_key_wait([&] {
        for (int r = 1; r <= 6; ++r) rows.push_back(vm::row_trimmed(r));
        EXPECT_FALSE(vm::cursor_visible());
        vm::on_key_wait(nullptr);
        vm::type("n");
    });
    vm::set_command_tail("");
    ASSERT_EQ(vm::run(program_main), 0);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1], "\xB3 PIXOR will work only on a Tandy 1000 \xB3");
    EXPECT_EQ(rows[3], "");
    EXPECT_EQ(rows[4], "I can't identify this computer.");
    EXPECT_EQ(rows[5], "Is it a Tandy 1000?   Yes or No") << "wrong keys only wait";
    EXPECT_TRUE(vm::cursor_visible());
    EXPECT_EQ(vm::cursor_row(), 7);
    EXPECT_EQ(tsrvm::copies(), 0);
    EXPECT_EQ(vm::free_paragraphs(), 40000);
}

TEST_F(Residency, TandyIsNotAsked)
{
    ASSERT_EQ(start(ANSWERS, ""), 0);
    EXPECT_TRUE(tsrvm::resident(ID));
    EXPECT_FALSE(onscreen("Tandy 1000?"));
}

TEST_F(Residency, InstalledReportAndWhatStaysResident)
{
    install();
    EXPECT_EQ(vm::row_trimmed(1), "\xDA\xC4" + std::string(34, '\xC4') + "\xC4\xBF");
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for C:\\CLIPS\\ABCD. \xB3");
    EXPECT_EQ(vm::row_trimmed(4), "  HotKey to clip a Mode 9 screen:");
    EXPECT_EQ(vm::row_trimmed(5), "  [LeftShift] + [RightShift] + T");
    EXPECT_EQ(vm::row_trimmed(6), "");
    EXPECT_EQ(vm::cursor_row(), 7);
    EXPECT_EQ(vm::cell(1, 1).fg, 9);
    EXPECT_EQ(vm::cell(3, 2).fg, 15);
    EXPECT_EQ(vm::cell(3, 4).fg, 7);
    EXPECT_EQ(tsrvm::kept_paragraphs(ID), RESIDENTSIZE());
    EXPECT_EQ(vm::free_paragraphs(), 40000 - RESIDENTSIZE());
    EXPECT_EQ(vm::last_exit_code(), 0);
}

TEST_F(Residency, SecondStartShowsTheListAndAnyOtherKeyKeepsTheCopy)
{
    install();
    ASSERT_EQ(start("x"), 0);
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR active for C:\\CLIPS\\ABCD. \xB3");
    EXPECT_EQ(vm::cell(1, 2).fg, 9);
    EXPECT_EQ(vm::cell(3, 2).fg, 15);
    EXPECT_EQ(vm::row_trimmed(4), "");
    EXPECT_EQ(vm::row_trimmed(5), "You may press R now to remove it; any other key keeps it resident.");
    EXPECT_EQ(vm::cell(1, 5).fg, 7);
    EXPECT_EQ(vm::cursor_row(), 6);
    tsrvm::tick();
    EXPECT_TRUE(tsrvm::resident(ID));
    EXPECT_FALSE(tsrvm::release_pending(ID));
    EXPECT_EQ(tsrvm::copies(), 1) << "a second start never installs";
}

TEST_F(Residency, CursorWaitsBehindTheReportForTheKey)
{
    install();
    int col = 0, row = 0;
    vm::on_key_wait([&] {
        col = vm::cursor_col();
        row = vm::cursor_row();
        vm::on_key_wait(nullptr);
        vm::type("n");
    });
    ASSERT_EQ(start(""), 0);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(col, (int)std::strlen("You may press R now to remove it; any other key keeps it resident.") + 1);
}

TEST_F(Residency, RAtTheSecondStartRemovesTheCopyAndSaysSo)
{
    for (const char* r : {"R", "r"}) {
        SetUp();
        install();
        // The second start waits for the next tick at which DOS is free; the
        // copy goes there, and the second start draws the box.
        ASSERT_EQ(start(r), 0);
        EXPECT_FALSE(tsrvm::resident(ID));
        EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR has been removed from memory. \xB3");
        EXPECT_EQ(vm::cursor_row(), 5) << "the box, then the end of the line";
        EXPECT_EQ(vm::free_paragraphs(), 40000) << "memory back as before the installation";
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::PASSED);
        plat::key_read();

        // A third start installs afresh, with the dialog.
        ASSERT_EQ(start("wxyz\rc:\\clips\r"), 0);
        EXPECT_TRUE(tsrvm::resident(ID));
        EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for C:\\CLIPS\\WXYZ. \xB3");
    }
}

TEST_F(Residency, SecondStartWhileTheRemovalIsPendingFails)
{
    install();
    tsrvm::foreign_hook(0x09);
    ASSERT_EQ(start("R"), 0);
    ASSERT_TRUE(tsrvm::release_pending(ID));
    EXPECT_FALSE(onscreen("removed")) << "a removal put off is not announced";
    vm::type("R");
    vm::set_command_tail(" /T");
    ASSERT_EQ(vm::run(program_main), 0);
    EXPECT_TRUE(onscreen("PIXOR CallUserProc failed.")) << vm::screen_dump();
    EXPECT_EQ(vm::keys_pending(), 1u) << "no key is read after the failure";
    EXPECT_EQ(tsrvm::copies(), 1);
}

TEST_F(Residency, RemovalWaitsForEveryVectorAndForDos)
{
    install();
    tsrvm::foreign_hook(0x08);
    tsrvm::foreign_hook(0x2F);
    ASSERT_EQ(start("r"), 0);
    tsrvm::foreign_unhook(0x08);
    tsrvm::tick();
    EXPECT_TRUE(tsrvm::resident(ID)) << "int 2Fh is still someone else's";
    tsrvm::foreign_unhook(0x2F);
    tsrvm::set_indos(1);
    tsrvm::tick();
    EXPECT_TRUE(tsrvm::resident(ID)) << "DOS busy";
    tsrvm::set_indos(0);
    tsrvm::set_critical_error(true);
    tsrvm::tick();
    EXPECT_TRUE(tsrvm::resident(ID)) << "critical error under way";
    tsrvm::set_critical_error(false);
    tsrvm::tick();
    EXPECT_FALSE(tsrvm::resident(ID));
}

// A removal that had to wait comes later, over whatever runs then: it
// leaves the screen as it is, a Mode 9 picture or text.
TEST_F(Residency, RemovalPutOffWritesNothingOnTheScreen)
{
    for (bool graphics : {true, false}) {
        SCOPED_TRACE(graphics ? "mode 9" : "text mode");
        SetUp();
        install();
        tsrvm::foreign_hook(0x09);
        ASSERT_EQ(start("r"), 0);
        ASSERT_TRUE(tsrvm::release_pending(ID));
        if (graphics)
            mode9();
        else
            plat::video_set_mode(3);
        plat::con_write("the program's own text", 22);
        const std::string fb = fbcopy(), text = vm::screen_dump();
        const int row = vm::cursor_row(), col = vm::cursor_col();
        tsrvm::foreign_unhook(0x09);
        tsrvm::tick();
        EXPECT_FALSE(tsrvm::resident(ID));
        EXPECT_EQ(fbcopy(), fb);
        EXPECT_EQ(vm::screen_dump(), text);
        EXPECT_EQ(vm::cursor_row(), row);
        EXPECT_EQ(vm::cursor_col(), col);
        EXPECT_EQ(vm::free_paragraphs(), 40000);
    }
}

TEST_F(Residency, RemovalHeldByAForeignHookOfEachVector)
{
    for (uint8_t v : {0x08, 0x09, 0x13, 0x28, 0x2F}) {
        SetUp();
        install();
        const uint16_t resident = vm::free_paragraphs();
        tsrvm::foreign_hook(v);
        ASSERT_EQ(start("r"), 0);
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::PASSED) << int(v) << ": the hot key is off at once";
        plat::key_read();
        for (int i = 0; i < 20; ++i) tsrvm::tick();
        EXPECT_TRUE(tsrvm::resident(ID)) << int(v);
        EXPECT_EQ(vm::free_paragraphs(), resident) << int(v);
        tsrvm::foreign_unhook(v);
        tsrvm::tick();
        EXPECT_FALSE(tsrvm::resident(ID)) << int(v);
        EXPECT_EQ(vm::free_paragraphs(), 40000) << int(v);
    }
}

TEST_F(Residency, RemovalWaitsWhileAPopupIsUnderWay)
{
    install();
    mode9();
    bool kept = false;
    vm::on_key_wait([&] {
        // Another start asks for the release while the pop-up waits for a key.
        tsr::release(resident().TSRNUMBER);
        tsrvm::tick();
        kept = tsrvm::resident(ID);
        vm::on_key_wait(nullptr);
        vm::key(KEYENTER);
        vm::key(KEYENTER);
    });
    ASSERT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD1.GRA")) << "the pop-up under way finishes";
    tsrvm::tick();
    EXPECT_FALSE(tsrvm::resident(ID));
}

TEST_F(Residency, RemovalRunsTheEndOfProgramChainButInstallationDoesNot)
{
    static int ran;
    ran = 0;
    const auto before = [] { ++ran; };
    plat::exit_proc_set(before);
    install();
    EXPECT_EQ(ran, 0) << "going resident runs no end-of-program routine";
    EXPECT_EQ(plat::exit_proc_get(), nullptr);

    plat::exit_proc_set(before);
    ASSERT_EQ(start("x"), 0);
    EXPECT_EQ(ran, 1) << "a second start ends normally, through its chain";

    // The second start waits for the removal: the copy's own chain runs
    // there, then the second start's at its end.
    plat::exit_proc_set(before);
    ASSERT_EQ(start("r"), 0);
    EXPECT_EQ(ran, 3) << "the copy's own chain runs at its removal";
    EXPECT_EQ(vm::runtime_report(), "");
}

TEST_F(Residency, SecondStartDoesNotDisturbTheResidentCopy)
{
    install();
    mode9();
    ASSERT_EQ(popup({'D'}), tsrvm::POPPED_UP);
    EXPECT_EQ(PIX.CLIPNUMBER, 1) << "the pop-up ran on the copy's data, not on the running program's";
    EXPECT_EQ(resident().CLIPNUMBER, 2);
    plat::video_set_mode(3);
    ASSERT_EQ(start("n"), 0);
    EXPECT_EQ(PIX.CLIPNAME.LEN, 0) << "the second start's own state is fresh";
    EXPECT_EQ(resident().CLIPNUMBER, 2);
    EXPECT_EQ(std::string(resident().DIRPREFIX.S) + resident().CLIPNAME.S, "C:\\CLIPS\\ABCD");
    mode9();
    ASSERT_EQ(popup({'D'}), tsrvm::POPPED_UP);
    EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD2.GRA"));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"),
              listline("ABCD1.GRA", 319, 199, 32004) + listline("ABCD2.GRA", 319, 199, 32004));
}

TEST_F(Residency, HotKeyDuringTheSecondStartPopsUpTheResidentCopy)
{
    install();
    mode9();
    tsrvm::Stroke s = tsrvm::PASSED;
    vm::on_key_wait([&] {
        vm::on_key_wait(nullptr);
        vm::key('D');
        s = tsrvm::hotkey('T');
        vm::type("x");
    });
    ASSERT_EQ(start(""), 0);
    EXPECT_EQ(s, tsrvm::POPPED_UP);
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA").size(), 32004u);
    EXPECT_TRUE(tsrvm::resident(ID));
}

TEST_F(Residency, LongestDirectoryShowsWholeInBothBoxes)
{
    // The directory answer holds what fits on its row: 42 characters after
    // the question; with the backslash, the name and the period the base
    // name is 48, and both boxes show it whole.
    const std::string typed = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEE";
    ASSERT_EQ(typed.size(), 42u);
    vm::make_dir(typed);
    install("abcd\r" + typed + "XYZ\r");
    ASSERT_EQ(PIX.DIRPREFIX.LEN, 43);
    const std::string base = typed + "\\ABCD.";
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for " + base + " \xB3");
    ASSERT_EQ(start("x"), 0);
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR active for " + base + " \xB3");
}

TEST_F(Residency, FailedInstallationSaysSoAndLeavesNothing)
{
    vm::set_free_paragraphs(100);
    ASSERT_EQ(start(""), 0);
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installation failed. \xB3");
    EXPECT_EQ(tsrvm::copies(), 0);
    EXPECT_EQ(vm::free_paragraphs(), 100);
}

// On a DOS older than 3.10 the kit cannot watch DOS: PIXOR says what it
// needs before it asks anything, and ends with exit code 1.
TEST_F(Residency, OlderDosIsNamedBeforeTheDialog)
{
    for (int minor : {0, 9, 10}) {
        SCOPED_TRACE(minor);
        SetUp();
        tsrvm::set_dos_version(3, minor);
        const int code = start(ANSWERS);
        if (minor >= 10) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(tsrvm::copies(), 1);
            continue;
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(vm::row_trimmed(1), "PIXOR needs DOS 3.10 or later.");
        EXPECT_EQ(vm::keys_pending(), ANSWERS.size()) << "no question asked";
        EXPECT_EQ(tsrvm::copies(), 0);
        EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\ABCD.LST"));
    }
}

TEST_F(Residency, CtrlBreakDuringTheDialogLeavesNothingResident)
{
    // At each question of the dialog: the name, the directory, the existing
    // list, the first number.
    vm::write_file("C:\\CLIPS\\ABCD.LST", "");
    for (const char* before : {"ab", "abcd\rc:\\cl", "abcd\rc:\\clips\r", "abcd\rc:\\clips\ra1"}) {
        vm::type(before);
        vm::ctrl_break();
        vm::set_command_tail(" /T");
        EXPECT_EQ(vm::run(program_main), 0) << before;
        EXPECT_EQ(tsrvm::copies(), 0) << before;
        EXPECT_EQ(vm::free_paragraphs(), 40000) << before;
        EXPECT_EQ(vm::video_mode(), 3) << before;
        EXPECT_TRUE(vm::cursor_visible()) << before;
        EXPECT_EQ(vm::cursor_col(), 1) << before << ": the line is ended";
        EXPECT_EQ(vm::keys_pending(), 0u) << before;
    }
    install("d" + ANSWERS);
}

// Esc and Ctrl-C at each question leave as a Ctrl-Break does: nothing
// resident, no file made or changed, on a fresh line, exit code 0.
TEST_F(Residency, EscDuringTheDialogLeavesAsCtrlBreakDoes)
{
    vm::write_file("C:\\CLIPS\\ABCD.LST", "old\r\n");
    for (const char* before : {"", "ab", "abcd\rc:\\cl", "abcd\rq:\r", "abcd\rc:\\clips\r", "abcd\rc:\\clips\ra1"}) {
        for (char key : {'\x1b', '\x03'}) {
            SCOPED_TRACE(std::string(before) + (key == 3 ? " Ctrl-C" : " Esc"));
            vm::type(std::string(before) + key);
            vm::set_command_tail(" /T");
            EXPECT_EQ(vm::run(program_main), 0);
            EXPECT_EQ(tsrvm::copies(), 0);
            EXPECT_EQ(vm::free_paragraphs(), 40000);
            EXPECT_EQ(vm::cursor_col(), 1) << "the line is ended";
            EXPECT_EQ(vm::keys_pending(), 0u);
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
            EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD.LST"), "old\r\n");
        }
    }
    install("d" + ANSWERS);
}

TEST_F(Residency, HotKeyNeedsBothShiftsAndNeitherCtrlNorAlt)
{
    install();
    mode9();
    struct {
        uint8_t scan, shift;
        tsrvm::Stroke want;
    } cases[] = {
        {0x14, 0x03, tsrvm::POPPED_UP}, {0x14, 0x43, tsrvm::POPPED_UP}, // Caps Lock on
        {0x14, 0x93, tsrvm::POPPED_UP},                                 // Insert, Scroll Lock
        {0x14, 0x01, tsrvm::PASSED},    {0x14, 0x02, tsrvm::PASSED},    {0x14, 0x07, tsrvm::PASSED},
        {0x14, 0x0B, tsrvm::PASSED},    {0x14, 0x00, tsrvm::PASSED},    {0x15, 0x03, tsrvm::PASSED},
    };
    for (const auto& c : cases) {
        if (c.want == tsrvm::POPPED_UP) {
            vm::key(KEYENTER);
            vm::key(KEYENTER);
        }
        EXPECT_EQ(tsrvm::press(c.scan, c.shift, 'T'), c.want) << int(c.shift);
        if (c.want == tsrvm::PASSED) {
            ASSERT_EQ(vm::keys_pending(), 1u);
            EXPECT_EQ(plat::key_read(), 'T') << "the stroke reaches the program";
        }
        EXPECT_EQ(vm::keys_pending(), 0u);
    }
    EXPECT_EQ(tsrvm::popups(), 3);
}

// The states in which DOS counts as busy, each set and cleared as the
// DOSBox test's program does (e2e/test_resident.py): InDOS, the critical-error
// flag, a BIOS disk call in progress.
struct BusyCase {
    const char* name;
    void (*set)(bool on);
    bool idle_pops_up; // DOS idle (int 28h) pops up while it holds
};
const BusyCase BUSY[] = {
    {"InDOS", [](bool on) { tsrvm::set_indos(on ? 1 : 0); }, true},
    {"critical error", [](bool on) { tsrvm::set_critical_error(on); }, false},
    {"disk call", [](bool on) { tsrvm::set_disk_calls(on ? 1 : 0); }, false},
};

// The table of busy states that the DOSBox test runs on the real kit
// (tests/busy_states.txt), run on the model: the same outcome, tick by tick.
struct BusyRow {
    std::string name;
    char state;
    int ticks;
    bool idle;
    std::string outcome;
};

std::vector<BusyRow> busy_rows()
{
    std::vector<BusyRow> rows;
    std::ifstream in(BUSY_STATES);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        BusyRow r;
        std::string idle;
        fields >> r.name >> r.state >> r.ticks >> idle >> r.outcome;
        r.idle = idle == "idle";
        rows.push_back(r);
    }
    return rows;
}

TEST_F(Residency, TheTableOfBusyStatesOnTheModel)
{
    const auto rows = busy_rows();
    ASSERT_GE(rows.size(), 6u) << BUSY_STATES;
    for (const BusyRow& r : rows) {
        SCOPED_TRACE(r.name);
        SetUp();
        install();
        mode9();
        auto hold = [&](bool on) {
            if (r.state == 'I') tsrvm::set_indos(on ? 1 : 0);
            if (r.state == 'C') tsrvm::set_critical_error(on);
            if (r.state == 'D') tsrvm::set_disk_calls(on ? 1 : 0);
        };
        hold(true);
        vm::key('D');
        vm::clear_speaker_log();
        ASSERT_EQ(tsrvm::hotkey('T'), tsrvm::WAITING);
        int popped_at = -1;
        for (int t = 1; t <= r.ticks + 10; ++t) {
            if (t == r.ticks + 1) hold(false);
            if (r.idle && t <= r.ticks) {
                if (r.state == 'I') tsrvm::set_indos(1); // int 28h comes from a DOS call: InDOS 1
                tsrvm::dos_idle();
            }
            tsrvm::tick();
            if (popped_at < 0 && tsrvm::popups() > 0) popped_at = t;
        }
        if (r.outcome == "popup") {
            EXPECT_EQ(popped_at, r.ticks + 1) << "at the first free tick";
            EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"));
        } else if (r.outcome == "idle") {
            EXPECT_EQ(popped_at, 1) << "from DOS idle at once";
        } else {
            EXPECT_EQ(r.outcome, "dropped");
            EXPECT_EQ(popped_at, -1);
            EXPECT_EQ(tones(), ERRORBEEP);
            EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
        }
        EXPECT_EQ(tsrvm::popups(), r.outcome == "dropped" ? 0 : 1) << "once";
    }
}

TEST_F(Residency, HotKeyWhileDosIsBusyPopsUpOnceAtTheFirstFreeTick)
{
    for (const BusyCase& b : BUSY) {
        SetUp();
        install();
        mode9();
        b.set(true);
        vm::key('D');
        vm::clear_speaker_log();
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::WAITING) << b.name;
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::IGNORED) << b.name << ": one waiting pop-up at a time";
        for (int i = 0; i < 7; ++i) tsrvm::tick();
        EXPECT_EQ(tsrvm::popups(), 0) << b.name;
        EXPECT_TRUE(tones().empty()) << b.name;
        b.set(false);
        tsrvm::tick();
        EXPECT_EQ(tsrvm::popups(), 1) << b.name << ": at the eighth tick, DOS free";
        for (int i = 0; i < 10; ++i) tsrvm::tick();
        EXPECT_EQ(tsrvm::popups(), 1) << b.name << ": once";
        EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD1.GRA")) << b.name;
        EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES})) << b.name << ": D's chirps, no beep";
    }
}

TEST_F(Residency, HotKeyDroppedWithTheBeepAfterEightBusyTicks)
{
    for (const BusyCase& b : BUSY) {
        SetUp();
        install();
        mode9();
        b.set(true);
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::WAITING) << b.name;
        vm::clear_speaker_log();
        for (int i = 0; i < 7; ++i) tsrvm::tick();
        EXPECT_TRUE(tones().empty()) << b.name;
        const uint32_t at = vm::clock_ms();
        tsrvm::tick();
        EXPECT_EQ(tones(), ERRORBEEP) << b.name;
        // the first tone at the eighth tick, each held until the next one
        const auto& log = vm::speaker_log();
        ASSERT_EQ(log.size(), 8u);
        for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].at_ms, at + 55 * (i + 1)) << b.name;
        b.set(false);
        for (int i = 0; i < 10; ++i) tsrvm::tick();
        EXPECT_EQ(tsrvm::popups(), 0) << b.name << ": dropped for good";
        EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"}) << b.name;
        // the program underneath gets the next key, and the hot key works again
        vm::key(KEYENTER);
        EXPECT_EQ(plat::key_read(), KEYENTER);
        vm::key('D');
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP) << b.name;
    }
}

TEST_F(Residency, DosIdlePopsUpWhileOnlyInDosIsSet)
{
    for (const BusyCase& b : BUSY) {
        SetUp();
        install();
        mode9();
        tsrvm::set_indos(1); // as in a console read
        b.set(true);
        vm::key('D');
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::WAITING) << b.name;
        tsrvm::dos_idle();
        EXPECT_EQ(tsrvm::popups(), b.idle_pops_up ? 1 : 0) << b.name;
        EXPECT_EQ(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"), b.idle_pops_up) << b.name;
        if (b.idle_pops_up) {
            EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(vm::framebuffer(), 0, 0, 319, 199));
        }
    }
}

TEST_F(Residency, RemovalWaitsForEveryBusyState)
{
    for (const BusyCase& b : BUSY) {
        SetUp();
        install();
        b.set(true);
        ASSERT_EQ(start("r"), 0);
        EXPECT_FALSE(onscreen("removed")) << b.name << ": put off, not announced";
        tsrvm::tick();
        EXPECT_TRUE(tsrvm::resident(ID)) << b.name;
        b.set(false);
        tsrvm::tick();
        EXPECT_FALSE(tsrvm::resident(ID)) << b.name;
    }
}

TEST_F(Residency, HotKeyDuringTheDialogIsSwallowedAndRefusedWithTheBeep)
{
    std::vector<tsrvm::Stroke> strokes;
    int beeps = 0;
    vm::on_key_wait([&] {
        // at the name question, then at the directory question
        const size_t before = vm::speaker_log().size();
        strokes.push_back(tsrvm::hotkey('T'));
        if (tones(before) == ERRORBEEP) ++beeps;
        vm::type(strokes.size() == 1 ? "abcd\r" : "c:\\clips\r");
        if (strokes.size() == 2) vm::on_key_wait(nullptr);
    });
    ASSERT_EQ(start(""), 0);
    EXPECT_EQ(strokes, (std::vector<tsrvm::Stroke>{tsrvm::POPPED_UP, tsrvm::POPPED_UP}));
    EXPECT_EQ(beeps, 2);
    ASSERT_TRUE(tsrvm::resident(ID)) << vm::screen_dump();
    EXPECT_EQ(std::string(resident().CLIPNAME.S), "ABCD") << "no T reached the dialog";
    EXPECT_EQ(vm::row_trimmed(2), "\xB3 PIXOR installed for C:\\CLIPS\\ABCD. \xB3");
    EXPECT_EQ(tsrvm::popups(), 2);
}

TEST_F(Residency, CtrlBreakAtTheSecondStartKeepsTheCopy)
{
    install();
    vm::on_key_wait([] {
        vm::on_key_wait(nullptr);
        vm::ctrl_break();
        vm::type("r");
    });
    vm::set_command_tail(" /T");
    EXPECT_EQ(vm::run(program_main), 0);
    EXPECT_EQ(vm::keys_pending(), 1u) << "Ctrl-Break ends the wait for the key";
    tsrvm::tick();
    EXPECT_TRUE(tsrvm::resident(ID));
    EXPECT_FALSE(tsrvm::release_pending(ID));
    EXPECT_EQ(vm::cursor_row(), 6) << "the line is ended";
    plat::key_read();
    mode9();
    vm::key('D');
    EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP) << "the hot key still works";
}

TEST_F(Residency, HotKeyDuringThePopupIsIgnored)
{
    install();
    mode9();
    tsrvm::Stroke inner = tsrvm::PASSED;
    vm::key(KEYENTER);
    vm::on_key_wait([&] {
        inner = tsrvm::hotkey('T');
        vm::on_key_wait(nullptr);
        vm::key(KEYENTER);
    });
    EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP);
    EXPECT_EQ(inner, tsrvm::IGNORED);
    EXPECT_EQ(vm::keys_pending(), 0u) << "the ignored stroke is swallowed";
    EXPECT_EQ(tsrvm::popups(), 1);
}

TEST_F(Residency, HotKeyWithoutACopyReachesTheProgram)
{
    EXPECT_EQ(tsrvm::press(HOTSCAN, HOTSHIFT, 'T'), tsrvm::PASSED);
    EXPECT_EQ(plat::key_read(), 'T');
}

} // namespace
} // namespace pixortest
