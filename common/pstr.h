// SPDX-License-Identifier: MIT
// Length-prefixed strings of fixed capacity N: a length and at most N
// characters. Longer input is cut to the capacity. A NUL is kept after the
// characters so that a string can be handed to DOS as a path.
#pragma once
#include <stdint.h>

template <int N> struct PSTR {
    uint8_t LEN;
    char S[N + 1];

    int size() const { return LEN; }
    static int capacity() { return N; }
    bool empty() const { return LEN == 0; }
    const char* c_str() const { return S; }
    char operator[](int i) const { return S[i]; }
    char& at(int i) { return S[i]; }

    void clear()
    {
        LEN = 0;
        S[0] = 0;
    }
    void assign(const char* s, int n)
    {
        if (n > N) n = N;
        if (n < 0) n = 0;
        for (int i = 0; i < n; ++i) S[i] = s[i];
        LEN = (uint8_t)n;
        S[n] = 0;
    }
    void assign(const char* s)
    {
        clear();
        append(s);
    }
    template <int M> void assign(const PSTR<M>& o) { assign(o.S, o.LEN); }
    void append(char c)
    {
        if (LEN < N) {
            S[LEN++] = c;
            S[LEN] = 0;
        }
    }
    void append(const char* s, int n)
    {
        for (int i = 0; i < n; ++i) append(s[i]);
    }
    void append(const char* s)
    {
        while (*s) append(*s++);
    }
    template <int M> void append(const PSTR<M>& o) { append(o.S, o.LEN); }
    void upcase()
    {
        for (int i = 0; i < LEN; ++i)
            if (S[i] >= 'a' && S[i] <= 'z') S[i] = (char)(S[i] - 'a' + 'A');
    }
    // length without trailing blanks
    int trimmed_size() const
    {
        int n = LEN;
        while (n > 0 && S[n - 1] == ' ') --n;
        return n;
    }
};
