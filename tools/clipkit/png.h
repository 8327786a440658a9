// SPDX-License-Identifier: MIT
// PNG in and out through libpng, 8-bit RGB in memory.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

namespace clipkit {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, row by row
    void resize(int w, int h, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0)
    {
        width = w;
        height = h;
        rgb.assign((size_t)w * h * 3, 0);
        for (size_t i = 0; i < rgb.size(); i += 3) {
            rgb[i] = r;
            rgb[i + 1] = g;
            rgb[i + 2] = b;
        }
    }
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* p = &rgb[((size_t)y * width + x) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    const uint8_t* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

// PNG bytes of an image. Throws Error(EXIT_OUTPUT) when libpng refuses it.
std::string png_encode(const Image& img);
// The size the header of PNG bytes gives, read without libpng. Throws
// Error(EXIT_INPUT) that names NAME and says what is wrong: not a PNG file
// (its signature), truncated (it ends before its header does), damaged (no
// header after the signature).
void png_size(const std::string& bytes, const std::string& name, int& width, int& height);
// The picture of PNG bytes, composed on black where it is transparent.
// Throws Error(EXIT_INPUT) as png_size does, and when libpng cannot read the
// picture: truncated (the file ends before its end chunk) or damaged.
Image png_decode(const std::string& bytes, const std::string& name);

} // namespace clipkit
