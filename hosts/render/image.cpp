/*
 * Fills, samples and stores RGBA images, writing them with libpng and reading them with the
 * engine's decoder. A pixel's bytes start at (row × width + column) × 4, so width, height and
 * buffer size have to agree. The products are taken in size_t, which keeps large images from
 * overflowing int.
 */
#include "hosts/render/image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/assets/file_system.h"
#include "engine/assets/texture.h"
#include "engine/platform/log.h"

namespace hosts {

Image Image::filled(int width, int height, engine::Color4B colour) {
    Image image;
    // A zero or negative side gives the default, empty image.
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = colour.r;
        image.rgba[i + 1] = colour.g;
        image.rgba[i + 2] = colour.b;
        image.rgba[i + 3] = colour.a;
    }
    return image;
}

engine::Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p =
        &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool writePng(const std::string& path, const Image& image) {
    // The row pointers below reach into the buffer by width and height, so a buffer of another
    // size is refused: a 2 × 3 image must hold exactly 24 bytes.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        engine::logWarning("png %s: nothing to write (empty image)", path.c_str());
        return false;
    }
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // An error lands in `ec` instead of being thrown; a folder that could not be made shows up as
    // a failed open below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) {
        engine::logWarning("png %s: cannot open the file for writing", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        engine::logWarning("png %s: out of memory", path.c_str());
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(&image.rgba[static_cast<size_t>(y) * static_cast<size_t>(image.width) * 4]);
    // libpng reports an error by jumping back here. The row table is built before this point, so
    // the jump skips no destructor and the table is freed on return.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        engine::logWarning("png %s: writing failed", path.c_str());
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so a full disk can first show here.
    if (std::fflush(file.get()) != 0) {
        engine::logWarning("png %s: writing failed", path.c_str());
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image& image) {
    auto bytes = engine::FileSystem::readFile(path);
    if (!bytes) {
        engine::logWarning("png %s: cannot read the file", path.c_str());
        return false;
    }
    engine::ImageSize size;
    std::vector<uint8_t> rgba;
    if (!engine::decodePng(bytes->data(), bytes->size(), path, size, rgba)) return false;
    // The caller's image is changed only after decoding has succeeded.
    image.width = size.width;
    image.height = size.height;
    image.rgba = std::move(rgba);
    return true;
}

}  // namespace hosts
