// SPDX-License-Identifier: MIT
// What a terminal sends for a key, turned into the codes of the keyboard
// BIOS: a character code, or 0 followed by the scan code of an extended key.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <deque>
#include <string>

namespace term {

enum { KEYBREAK = -1 }; // Ctrl-C: acted on as Ctrl-Break

class KeyDecoder {
public:
    void feed(const uint8_t* p, size_t n);
    void feed(const std::string& s) { feed((const uint8_t*)s.data(), s.size()); }
    // No more bytes came in time: what is held back (a lone Esc, an
    // unfinished sequence) is taken as it stands.
    void expire();
    // Bytes held back, waiting for the rest of an escape sequence or
    // of a UTF-8 character.
    bool holding() const { return !raw_.empty(); }
    // Codes decoded so far, oldest first (KEYBREAK among them).
    std::deque<int>& codes() { return out_; }

private:
    void decode(bool final);
    void extended(int scan)
    {
        out_.push_back(0);
        out_.push_back(scan);
    }
    bool csi(char intro, const std::string& params, char fin);
    std::string raw_;
    std::deque<int> out_;
};

} // namespace term
