// SPDX-License-Identifier: MIT
// Code page 437 and Unicode (UTF-8) for the terminal backend.
#pragma once
#include <stdint.h>
#include <string>

namespace term {

uint32_t cp437_unicode(uint8_t c);      // the glyph of a screen byte (0 shows as a blank)
std::string cp437_utf8(uint8_t c);      // the same, as UTF-8
int utf8_encode(uint32_t u, char* out); // 1..4 bytes
// The byte of a typed character, or -1 when code page 437 has none.
int unicode_cp437(uint32_t u);

} // namespace term
