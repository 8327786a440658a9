// SPDX-License-Identifier: MIT
// The commands of clipkit. Each takes its arguments after the command name,
// writes its report to OUT and throws Error for what ends it otherwise.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "tools/clipkit/png.h"
#include "tools/clipkit/clipfiles.h"

namespace clipkit {

typedef std::vector<std::string> Args;

int topng(const Args& args, std::ostream& out);
int frompng(const Args& args, std::ostream& out);
int sheet(const Args& args, std::ostream& out);
int check(const Args& args, std::ostream& out);

// The 16 colours: the RGB of a colour number, and the colour number nearest
// to an RGB (squared distance; the lower number on a tie).
void colour_rgb(int c, uint8_t rgb[3]);
int nearest_colour(int r, int g, int b);
// A picture to colour numbers: each pixel to the nearest colour, or with
// Floyd-Steinberg error diffusion.
Picture to_colours(const Image& img, bool dither);
// Draws TEXT with the built-in font (printable ASCII; anything else as '?')
// with its top-left corner at X, Y; returns the X after it.
int draw_text(Image& img, int x, int y, const std::string& text, const uint8_t rgb[3]);

} // namespace clipkit
