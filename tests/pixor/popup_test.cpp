// SPDX-License-Identifier: MIT
// The pop-up through the resident kit: refusals, R, D, two corners, and the
// save with its failure rules under injected faults.
#include "pixor_fixture.h"

#include "../common/hostile_lists.h"
#include "common/console.h"

#include <filesystem>

namespace pixortest {
namespace {

const char* LST = "C:\\CLIPS\\ABCD.LST";

class Popup : public PixorTest {
protected:
    std::string lst() const { return vm::read_file(LST); }

    // Asserts the pop-up ran and left the screen as it was.
    void popsup(const std::vector<int>& keys)
    {
        const std::string before = fbcopy();
        ASSERT_EQ(popup(keys), tsrvm::POPPED_UP);
        EXPECT_EQ(fbcopy(), before) << "the pop-up must leave the screen unchanged";
        EXPECT_EQ(vm::keys_pending(), 0u);
        EXPECT_EQ(vm::open_files(), 0);
    }
};

TEST_F(Popup, RefusedOutsideMode9WithTheErrorBeepAlone)
{
    install();
    for (int mode : {3, 4, 6, 8, 10}) {
        plat::video_set_mode((uint8_t)mode);
        vm::clear_speaker_log();
        vm::key('d'); // would be D if a selection started
        ASSERT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP);
        EXPECT_EQ(tones(), ERRORBEEP) << "mode " << mode;
        EXPECT_EQ(vm::keys_pending(), 1u) << "no key read";
        plat::key_read();
    }
    EXPECT_EQ(resident().CLIPNUMBER, 1);
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
    EXPECT_EQ(lst(), "");
}

TEST_F(Popup, ErrorBeepToneHeldUntilEachTick)
{
    install();
    vm::clear_speaker_log();
    ASSERT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP);
    const auto& log = vm::speaker_log();
    ASSERT_EQ(log.size(), 8u);
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].at_ms % 55, 0u) << "each tone ends at a clock tick";
        EXPECT_GT(log[i].at_ms, log[i - 1].at_ms);
        EXPECT_LE(log[i].at_ms - log[i - 1].at_ms, 55u);
    }
    EXPECT_EQ(log.back().hz, 0);
}

// The dialog's last number is 9998; its clip takes the list to 9999, at
// which the hot key is refused.
TEST_F(Popup, RefusedInMode9WhenNoNumberIsLeft)
{
    vm::write_file(LST, "");
    install(ANSWERS + "a9998\r");
    mode9();
    popsup({'D'});
    ASSERT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD9998.GRA"));
    ASSERT_EQ(resident().CLIPNUMBER, 9999);
    vm::clear_speaker_log();
    vm::key('d');
    ASSERT_EQ(tsrvm::hotkey('T'), tsrvm::POPPED_UP);
    EXPECT_EQ(tones(), ERRORBEEP);
    EXPECT_EQ(vm::keys_pending(), 1u);
    EXPECT_EQ(resident().CLIPNUMBER, 9999);
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), (std::vector<std::string>{"ABCD.LST", "ABCD9998.GRA"}));
}

TEST_F(Popup, DAtTheFirstPopupSavesTheWholeScreen)
{
    install();
    const uint8_t* fb = mode9();
    vm::clear_speaker_log();
    popsup({'D'});
    const std::string gra = vm::read_file("C:\\CLIPS\\ABCD1.GRA");
    EXPECT_EQ(gra.size(), 32004u);
    EXPECT_EQ(gra, cut(fb, 0, 0, 319, 199));
    EXPECT_EQ(lst(), listline("ABCD1.GRA", 319, 199, 32004));
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES}));
    EXPECT_EQ(resident().CLIPNUMBER, 2);
}

TEST_F(Popup, TwoCornersSaveTheRectangleAndDTakesItAgain)
{
    install();
    const uint8_t* fb = mode9();
    vm::clear_speaker_log();
    // First corner at (157, 99), second at (166, 103): an even width at an
    // odd column.
    popsup({KEYLEFT, KEYLEFT, KEYLEFT, KEYUP, KEYENTER, 392, KEYRIGHT, KEYRIGHT, KEYRIGHT, KEYRIGHT, KEYDOWN, KEYDOWN,
            KEYDOWN, KEYDOWN, KEYENTER});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES}));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 157, 99, 166, 103));
    EXPECT_EQ(resident().X1, 157);
    EXPECT_EQ(resident().Y1, 99);
    EXPECT_EQ(resident().X2, 166);
    EXPECT_EQ(resident().Y2, 103);

    // The scene changes; D cuts the same rectangle of the new one.
    fb = mode9(777);
    popsup({'d'});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD2.GRA"), cut(fb, 157, 99, 166, 103));
    EXPECT_EQ(lst(), listline("ABCD1.GRA", 9, 4, 29) + listline("ABCD2.GRA", 9, 4, 29));
}

TEST_F(Popup, OddWidthsKeepTheFollowingNibbleAsPadding)
{
    install();
    const uint8_t* fb = mode9();
    // (315, 10) to (319, 12): odd column, odd width, at the right edge.
    popsup({KEYCTRLRIGHT, 391, KEYRIGHT, 400, 390, 390, KEYENTER, 392, KEYDOWN, KEYDOWN, KEYENTER});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 315, 10, 319, 12));
}

TEST_F(Popup, EnterTwiceSavesOnePixel)
{
    install();
    const uint8_t* fb = mode9();
    popsup({KEYENTER, KEYENTER});
    const std::string gra = vm::read_file("C:\\CLIPS\\ABCD1.GRA");
    EXPECT_EQ(gra, cut(fb, 160, 100, 160, 100));
    EXPECT_EQ(gra.size(), 5u);
    EXPECT_EQ(lst(), listline("ABCD1.GRA", 0, 0, 5));
}

TEST_F(Popup, CrossHairStartsAtTheCentreEveryTime)
{
    install();
    mode9();
    popsup({KEYCTRLLEFT, 400, KEYENTER, KEYENTER}); // a pixel at (0, 0)
    popsup({KEYENTER, KEYENTER});                   // the centre again
    EXPECT_EQ(lst(), listline("ABCD1.GRA", 0, 0, 5) + listline("ABCD2.GRA", 0, 0, 5));
    EXPECT_EQ(resident().X1, 160);
    EXPECT_EQ(resident().Y1, 100);
}

TEST_F(Popup, SecondCornerCannotGoLeftOrAboveTheFirst)
{
    install();
    const uint8_t* fb = mode9();
    popsup({KEYENTER, KEYCTRLLEFT, 400, KEYLEFT, KEYUP, KEYENTER});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 160, 100, 160, 100));
}

TEST_F(Popup, RReleasesAtEitherCornerAndLeavesEverythingElse)
{
    for (const std::vector<int>& keys : {std::vector<int>{'r'}, std::vector<int>{KEYENTER, KEYRIGHT, 'R'}}) {
        SetUp();
        install();
        mode9();
        popsup(keys);
        EXPECT_TRUE(tsrvm::release_pending(ID));
        EXPECT_EQ(resident().CLIPNUMBER, 1);
        EXPECT_EQ(resident().X1, 0);
        EXPECT_EQ(resident().X2, 319);
        EXPECT_EQ(resident().Y2, 199);
        EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
        // The hot key is off at once: the T reaches the program.
        EXPECT_EQ(tsrvm::hotkey('T'), tsrvm::PASSED);
        EXPECT_EQ(plat::key_read(), 'T');
        tsrvm::tick();
        EXPECT_FALSE(tsrvm::resident(ID));
    }
}

TEST_F(Popup, NamesFollowTheClipNumber)
{
    vm::write_file(LST, "");
    install(ANSWERS + "a7\r");
    mode9();
    popsup({KEYENTER, KEYENTER});
    EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD7.GRA"));
    EXPECT_EQ(resident().CLIPNUMBER, 8);

    SetUp();
    vm::write_file(LST, "");
    install(ANSWERS + "a1234\r");
    mode9();
    popsup({KEYENTER, KEYENTER});
    EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD1234.GRA"));
    EXPECT_EQ(lst().substr(0, 13), "ABCD1234.GRA ");
    EXPECT_EQ(resident().CLIPNUMBER, 1235);
}

TEST_F(Popup, LastNumberIsUsedUpAfterClip9998)
{
    vm::write_file(LST, "");
    install(ANSWERS + "a9998\r");
    mode9();
    popsup({'D'});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD9998.GRA").size(), 32004u);
    vm::clear_speaker_log();
    popsup({}); // refused before any key is read
    EXPECT_EQ(tones(), ERRORBEEP);
    EXPECT_EQ(resident().CLIPNUMBER, 9999);
}

// A capture never replaces a file: a number whose file is there (the
// user's own, read-only or not) is passed over, and the line names the file
// written.
TEST_F(Popup, ExistingFilesAreNeverReplaced)
{
    install();
    vm::write_file("C:\\CLIPS\\ABCD1.GRA", std::string(40000, 'x'));
    vm::write_file("C:\\CLIPS\\ABCD2.GRA", "read-only");
    vm::set_readonly("C:\\CLIPS\\ABCD2.GRA", true);
    vm::write_file("C:\\CLIPS\\abcd4.gra", "lower case");
    vm::make_dir("C:\\CLIPS\\ABCD5.GRA"); // a directory takes a name as a file does
    const uint8_t* fb = mode9();
    vm::clear_speaker_log();
    popsup({KEYENTER, KEYENTER});
    popsup({'D'});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, CHIRPTONES, CHIRPTONES})) << "no BOOP";
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), std::string(40000, 'x'));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD2.GRA"), "read-only");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD4.GRA"), "lower case");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD3.GRA"), cut(fb, 160, 100, 160, 100));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD6.GRA"), cut(fb, 160, 100, 160, 100));
    EXPECT_EQ(lst(), listline("ABCD3.GRA", 0, 0, 5) + listline("ABCD6.GRA", 0, 0, 5));
    EXPECT_EQ(resident().CLIPNUMBER, 7);
}

// When every number left has its file, nothing is written: BOOP.
TEST_F(Popup, NoFreeNumberLeftWritesNothing)
{
    vm::write_file(LST, "");
    install(ANSWERS + "a9997\r");
    vm::write_file("C:\\CLIPS\\ABCD9997.GRA", "a");
    vm::write_file("C:\\CLIPS\\ABCD9998.GRA", "b");
    mode9();
    vm::clear_speaker_log();
    const int dark = tsrvm::darkened();
    popsup({'D'});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
    EXPECT_EQ(tsrvm::darkened() - dark, 1) << "the BOOP with the screen dark";
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD9997.GRA"), "a");
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD9998.GRA"), "b");
    EXPECT_EQ(lst(), "");
    EXPECT_EQ(resident().CLIPNUMBER, 9999);
}

TEST_F(Popup, LineReplacesTheEndOfFileMark)
{
    const std::string old = listline("ABCD1.GRA", 0, 0, 5);
    vm::write_file(LST, old + "\x1A");
    install(ANSWERS + "a2\r");
    mode9();
    popsup({KEYENTER, KEYENTER});
    EXPECT_EQ(lst(), old + listline("ABCD2.GRA", 0, 0, 5));
}

// Esc at either corner takes the hot key back: the screen as it was (the
// pop-up check), no file, no line, no sound, the number not used, and the
// program underneath gets no key; the next capture takes that number.
TEST_F(Popup, EscCancelsAtEitherCorner)
{
    for (const std::vector<int>& keys : {std::vector<int>{KEYESC}, std::vector<int>{KEYRIGHT, KEYESC},
                                         std::vector<int>{KEYDOWN, KEYENTER, KEYRIGHT, KEYDOWN, KEYESC}}) {
        SCOPED_TRACE(keys.size());
        SetUp();
        install();
        const uint8_t* fb = mode9();
        vm::clear_speaker_log();
        popsup(keys);
        EXPECT_EQ(tones(), keys.size() == 5 ? CHIRPTONES : std::vector<uint16_t>{})
            << "a chirp for the first corner only";
        EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
        EXPECT_EQ(lst(), "");
        EXPECT_EQ(resident().CLIPNUMBER, 1);
        EXPECT_EQ(resident().X2, 319) << "the remembered rectangle stays";
        popsup({KEYENTER, KEYENTER});
        EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 160, 100, 160, 100));
        EXPECT_EQ(lst(), listline("ABCD1.GRA", 0, 0, 5));
    }
}

// Every list a disk can hold: the capture's line is added after its last
// text, as a line of its own, and nothing before it is lost or hidden.
TEST_F(Popup, EveryListKeepsItsLinesAndGetsTheNewOne)
{
    for (const hostile::List& l : hostile::lists()) {
        SCOPED_TRACE(l.what);
        SetUp();
        vm::write_file(LST, l.bytes);
        install(ANSWERS + "a" + std::to_string(l.next) + "\r");
        mode9();
        popsup({'D'});
        const std::string after = lst();
        const std::string name = "ABCD" + std::to_string(l.next) + ".GRA";
        auto want = hostile::text_lines(l.bytes);
        want.push_back(listline(name, 319, 199, 32004).substr(0, 67));
        EXPECT_EQ(hostile::text_lines(after), want);
        std::string text = l.bytes;
        while (!text.empty() && text.back() == '\x1a') text.pop_back();
        EXPECT_EQ(after.compare(0, text.size(), text), 0) << "the old text stays as it was";
        EXPECT_EQ(after.substr(after.size() - 69), listline(name, 319, 199, 32004));
    }
}

// A list that is gone (erased by ORDEX, say) is made anew with this clip.
TEST_F(Popup, MissingListIsMadeAnew)
{
    install();
    const uint8_t* fb = mode9();
    ASSERT_TRUE(plat::f_delete(LST));
    vm::clear_speaker_log();
    popsup({KEYENTER, KEYDOWN, KEYENTER});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES}));
    EXPECT_EQ(lst(), listline("ABCD1.GRA", 0, 1, 6));
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 160, 100, 160, 101));
    EXPECT_EQ(resident().CLIPNUMBER, 2);

    // a missing folder is not made: BOOP, the number comes back, and the
    // folder made again, the next clip takes it
    vm::clear_speaker_log();
    ASSERT_TRUE(plat::f_delete(LST));
    ASSERT_TRUE(plat::f_delete("C:\\CLIPS\\ABCD1.GRA"));
    std::filesystem::remove(vm::host_path("C:\\CLIPS"));
    popsup({'D'});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
    EXPECT_EQ(resident().CLIPNUMBER, 2);
    vm::make_dir("C:\\CLIPS");
    popsup({'D'});
    EXPECT_EQ(lst(), listline("ABCD2.GRA", 0, 1, 6)); // D: the last rectangle again
    EXPECT_EQ(resident().CLIPNUMBER, 3);
}

// Disk full after every interesting byte count, on an honest disk and on one
// that reports a write without room as done: the room for image and line is
// asked for before either is written, so there is a whole image and its
// whole line or neither; the number used only when the clip is saved, and
// at most one BOOP.
TEST_F(Popup, DiskFullLeavesWholeFilesOnly)
{
    const long GRA = 32004, LINE = 69;
    for (bool lies : {false, true})
        for (long room :
             {0L, 1L, 4L, 1000L, GRA - 1, GRA, GRA + 1, GRA + 40, GRA + LINE - 1, GRA + LINE, GRA + LINE + 1}) {
            SCOPED_TRACE((lies ? "lying disk, room " : "room ") + std::to_string(room));
            SetUp();
            const std::string old = listline("OLD1.GRA", 1, 1, 6);
            vm::write_file(LST, old);
            install(ANSWERS + "a1\r");
            const uint8_t* fb = mode9();
            vm::disk_full_after(room);
            vm::disk_lies(lies);
            vm::clear_speaker_log();
            const int dark = tsrvm::darkened();
            popsup({'D'});
            vm::disk_full_after(-1);
            vm::disk_lies(false);
            const bool saved = room >= GRA + LINE;
            EXPECT_EQ(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"), saved);
            if (saved) {
                EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 0, 0, 319, 199));
            }
            EXPECT_EQ(lst(), saved ? old + listline("ABCD1.GRA", 319, 199, 32004) : old);
            EXPECT_EQ(tones(), saved ? join({CHIRPTONES, CHIRPTONES}) : join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
            EXPECT_EQ(tsrvm::darkened() - dark, saved ? 0 : 1) << "a failure's BOOP with the screen dark";
            EXPECT_EQ(resident().CLIPNUMBER, saved ? 2 : 1) << "a failed clip gives its number back";
        }
}

// The end-of-file mark is cut off before the line is added; where the cut
// does not take, the line is not glued to what stays: BOOP, no image.
TEST_F(Popup, AnEndOfFileMarkThatCannotBeCutGetsNoLine)
{
    const std::string old = listline("ABCD1.GRA", 0, 0, 5);
    vm::write_file(LST, old + "\x1A");
    install(ANSWERS + "a2\r");
    mode9();
    vm::cut_ignored(true);
    vm::clear_speaker_log();
    popsup({'D'});
    vm::cut_ignored(false);
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
    EXPECT_EQ(lst(), old + "\x1A");
    EXPECT_FALSE(vm::file_exists("C:\\CLIPS\\ABCD2.GRA"));
    EXPECT_EQ(resident().CLIPNUMBER, 2);
}

TEST_F(Popup, WriteProtectedDiskBoopsAndLeavesNothing)
{
    install();
    mode9();
    vm::write_protect(true);
    vm::clear_speaker_log();
    const int dark = tsrvm::darkened();
    popsup({KEYENTER, KEYENTER});
    vm::write_protect(false);
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
    EXPECT_EQ(tsrvm::darkened() - dark, 1) << "the list cannot be opened: BOOP with the screen dark";
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
    EXPECT_EQ(lst(), "");
    EXPECT_EQ(resident().CLIPNUMBER, 1);
    // the disk writable again, the same number saves the next clip
    popsup({'D'});
    EXPECT_TRUE(vm::file_exists("C:\\CLIPS\\ABCD1.GRA"));
    EXPECT_EQ(resident().CLIPNUMBER, 2);
}

TEST_F(Popup, ReadOnlyListBoopsWithoutImage)
{
    install();
    mode9();
    vm::set_readonly(LST, true);
    vm::clear_speaker_log();
    popsup({'D'});
    EXPECT_EQ(tones(), join({CHIRPTONES, CHIRPTONES, BOOPTONES}));
    EXPECT_EQ(vm::list_dir("C:\\CLIPS"), std::vector<std::string>{"ABCD.LST"});
}

TEST_F(Popup, CtrlBreakDuringThePopupDoesNothing)
{
    install();
    const uint8_t* fb = mode9();
    vm::ctrl_break();
    vm::key(KEYENTER);
    vm::ctrl_break();
    popsup({KEYENTER});
    EXPECT_EQ(vm::read_file("C:\\CLIPS\\ABCD1.GRA"), cut(fb, 160, 100, 160, 100));
    EXPECT_TRUE(vm::break_checking()) << "checking is back on for the interrupted program";
}

TEST_F(Popup, FortyPopupsInARowLeaveTheScreenAsItWas)
{
    install();
    mode9();
    const std::string before = fbcopy();
    for (int i = 0; i < 40; ++i) {
        std::vector<int> keys;
        for (int k = 0; k <= i % 7; ++k) keys.push_back(i % 2 ? KEYRIGHT : 391);
        keys.push_back(KEYENTER);
        keys.push_back(i % 3 ? KEYDOWN : 390);
        keys.push_back(KEYENTER);
        popsup(keys);
    }
    EXPECT_EQ(fbcopy(), before);
    EXPECT_EQ(resident().CLIPNUMBER, 41);
    EXPECT_EQ(lst().size(), 40u * 69u);
    EXPECT_EQ(tsrvm::popups(), 40);
}

} // namespace
} // namespace pixortest
