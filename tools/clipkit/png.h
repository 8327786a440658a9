// PNG in and out through libpng, 8-bit RGB in memory.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

namespace clipkit {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;        // 3 bytes a pixel, row by row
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
// The size of the picture in PNG bytes, without decoding it; false when the
// bytes are not a PNG (WHY says what libpng found).
bool png_size(const std::string& bytes, int& width, int& height, std::string& why);
// The picture of PNG bytes, composed on black where it is transparent.
// Throws Error(EXIT_INPUT) when the bytes are not a PNG that libpng reads.
Image png_decode(const std::string& bytes, const std::string& name);

} // namespace clipkit
