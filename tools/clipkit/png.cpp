// SPDX-License-Identifier: MIT
// PNG through libpng's simplified interface.
#include "tools/clipkit/png.h"
#include "tools/clipkit/clipfiles.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace clipkit {

std::string png_encode(const Image& img)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)img.width;
    image.height = (png_uint_32)img.height;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, img.rgb.data(), 0, nullptr))
        throw Error{EXIT_OUTPUT, std::string("cannot make the PNG: ") + image.message};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, &out[0], &size, 0, img.rgb.data(), 0, nullptr))
        throw Error{EXIT_OUTPUT, std::string("cannot make the PNG: ") + image.message};
    out.resize(size);
    return out;
}

namespace {

const char SIGNATURE[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1A', '\n'};
enum { CHUNKHEAD = 8, CHUNKCRC = 4, HEADERDATA = 13 };

uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t)(uint8_t)b[at] << 24 | (uint32_t)(uint8_t)b[at + 1] << 16 | (uint32_t)(uint8_t)b[at + 2] << 8 |
        (uint32_t)(uint8_t)b[at + 3];
}

Error truncated(const std::string& name)
{
    return Error{EXIT_INPUT, name + ": truncated (the file ends inside the picture)"};
}

// Whether the chunks of a PNG end before its end chunk does: a chunk that
// runs past the end of the file, or no end chunk at all.
bool ends_early(const std::string& b)
{
    size_t at = sizeof SIGNATURE;
    while (b.size() - at >= CHUNKHEAD) {
        const uint32_t length = be32(b, at);
        if (b.compare(at + 4, 4, "IEND") == 0) return false;
        if (length > b.size() - at - CHUNKHEAD || b.size() - at - CHUNKHEAD - length < CHUNKCRC) return true;
        at += CHUNKHEAD + length + CHUNKCRC;
    }
    return true;
}

} // namespace

void png_size(const std::string& bytes, const std::string& name, int& width, int& height)
{
    const size_t sig = std::min(bytes.size(), sizeof SIGNATURE);
    if (bytes.empty()) throw Error{EXIT_INPUT, name + ": not a PNG file (it is empty)"};
    if (bytes.compare(0, sig, SIGNATURE, sig) != 0) throw Error{EXIT_INPUT, name + ": not a PNG file"};
    const size_t head = sizeof SIGNATURE + CHUNKHEAD + HEADERDATA + CHUNKCRC;
    if (bytes.size() < head) throw truncated(name);
    if (be32(bytes, 8) != HEADERDATA || bytes.compare(12, 4, "IHDR") != 0)
        throw Error{EXIT_INPUT, name + ": damaged (no picture header after the PNG signature)"};
    const uint32_t w = be32(bytes, 16), h = be32(bytes, 20);
    width = w > 0x7FFFFFFF ? 0x7FFFFFFF : (int)w;
    height = h > 0x7FFFFFFF ? 0x7FFFFFFF : (int)h;
}

Image png_decode(const std::string& bytes, const std::string& name)
{
    int w, h;
    png_size(bytes, name, w, h);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    bool read = png_image_begin_read_from_memory(&image, bytes.data(), bytes.size());
    std::vector<uint8_t> rgba;
    if (read) {
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        read = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    }
    if (!read) {
        png_image_free(&image);
        if (ends_early(bytes)) throw truncated(name);
        throw Error{EXIT_INPUT, name + ": damaged (its picture data cannot be decoded)"};
    }
    Image img;
    img.resize((int)image.width, (int)image.height);
    for (size_t i = 0, j = 0; i < rgba.size(); i += 4, j += 3) {
        unsigned a = rgba[i + 3];
        for (int k = 0; k < 3; ++k) img.rgb[j + k] = (uint8_t)((rgba[i + k] * a + 127) / 255);
    }
    return img;
}

} // namespace clipkit
