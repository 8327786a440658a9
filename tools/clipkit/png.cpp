// PNG through libpng's simplified interface.
#include "tools/clipkit/png.h"
#include "tools/clipkit/clipfiles.h"

#include <png.h>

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

bool png_size(const std::string& bytes, int& width, int& height, std::string& why)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        why = image.message;
        return false;
    }
    width = (int)image.width;
    height = (int)image.height;
    png_image_free(&image);
    return true;
}

Image png_decode(const std::string& bytes, const std::string& name)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw Error{EXIT_INPUT, name + ": not a PNG that can be read (" + image.message + ")"};
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        throw Error{EXIT_INPUT, name + ": cannot read the PNG (" + why + ")"};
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
