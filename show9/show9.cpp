// SPDX-License-Identifier: MIT
// SHOW9: shows a test picture on the Mode 9 screen and waits for a key.
//
//   SHOW9            the built-in test scene
//   SHOW9 NAME.GRA   a clip image file, drawn at 0, 0 by replacement
//
// SHOW9 has no options: a word starting with / (/? among them) gets the
// usage line and exit code 1.
// A file whose header does not describe a picture of 1..320 x 1..200 pixels,
// or that is shorter than that picture, is refused with a message (exit code
// 1); so is a file that cannot be opened. Nothing is drawn then.
#include "show9/show9.h"
#include "common/clipfile.h"
#include "show9/scene.h"
#include "common/tgraph50.h"
#include "platform/platform.h"
#include "common/variant.h"

namespace {

uint8_t PICTURE[PICTUREBYTES];
char NAME[128];

void say(const char* a, const char* b, const char* c)
{
    plat::con_write("SHOW9: ");
    plat::con_write(a);
    plat::con_write(b);
    plat::con_write(c);
    plat::con_newline();
}

// The first word of the command line into NAME; false if there is none.
// A word that is an option ends the program with the usage line.
bool takename()
{
    int len = 0;
    const char* t = plat::command_tail(&len);
    for (int i = 0; i < len; ++i)
        if (t[i] == '/' && (i == 0 || (uint8_t)t[i - 1] <= ' ')) {
            plat::con_write("Usage: SHOW9 [FILE.GRA]   (no file: the test scene)");
            plat::con_newline();
            plat::halt(1);
        }
    int i = 0, n = 0;
    while (i < len && (uint8_t)t[i] <= ' ') ++i;
    while (i < len && (uint8_t)t[i] > ' ' && n < (int)sizeof NAME - 1) NAME[n++] = t[i++];
    NAME[n] = 0;
    return n > 0;
}

// The exit routine: back to text mode however the program ends (a key, or
// Ctrl-Break while it waits).
void backtotext() { SETCRTMODE(3, true); }

} // namespace

int LOADPICTURE(const char* PATH, uint8_t* BUFFER)
{
    int16_t h = plat::f_open(PATH, plat::OPEN_READ);
    if (h < 0) return LOADNOFILE;
    int result = LOADOK;
    switch (READPICTURE(h, BUFFER)) {
    case PICTUREOK: break;
    case PICTUREUNREADABLE: result = LOADREADERROR; break;
    case PICTURESHORT: result = LOADSHORT; break;
    case PICTUREINVALID: result = LOADNOTPICTURE; break;
    }
    plat::f_close(h);
    return result;
}

void program_main()
{
    bool file = takename();
    if (file) {
        switch (LOADPICTURE(NAME, PICTURE)) {
        case LOADOK: break;
        case LOADNOFILE: say("cannot open ", NAME, ""); plat::halt(1);
        case LOADREADERROR: say("cannot read ", NAME, ""); plat::halt(1);
        case LOADSHORT: say(NAME, " is shorter than its picture", ""); plat::halt(1);
        default: say(NAME, " is not a picture", ""); plat::halt(1);
        }
    }

    SETCRTMODE(9, true);
    plat::exit_proc_set(backtotext);
    if (file)
        PUTPIC(PICTURE, 0, 0);
    else
        DRAWSCENE();

    if (plat::key_read() == 0) plat::key_read();
}
