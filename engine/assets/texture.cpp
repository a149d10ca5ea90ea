/*
 * Keeps a texture's size at hand while putting off the costly decoding. A file-backed texture
 * starts with only the size from its PNG header; the first pixels() call reads and decodes the
 * file, then remembers success or failure in mutable flags. Releasing the pixels returns it to the
 * undecoded state.
 */
#include "engine/assets/texture.h"

#include <png.h>

#include <cstring>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {

Texture::Texture(std::string name, std::string path, ImageSize size)
    : name_(std::move(name)), path_(std::move(path)), size_(size) {}

Texture::Texture(std::string name, ImageSize size, std::vector<uint8_t> rgba)
    : name_(std::move(name)), size_(size) {
    // Negative sides count as zero, and the product is taken in size_t; a 2x3 image needs 24
    // bytes.
    size_t expected = size_t(size.width > 0 ? size.width : 0) * size_t(size.height > 0 ? size.height : 0) * 4;
    if (rgba.size() != expected) {
        logWarning("texture %s: %zu pixel bytes given for %dx%d, dropped", name_.c_str(), rgba.size(),
                   size.width, size.height);
        failed_ = true;
        return;
    }
    rgba_ = std::move(rgba);
    decoded_ = true;
}

RefPtr<Texture> Texture::fromFile(const std::string& name, const std::string& path) {
    auto size = imageSizeOfFile(path);
    if (!size) return nullptr;
    return makeRef<Texture>(name, path, *size);
}

// The returned pointer refers to the texture's own buffer, which releasePixels() empties, so
// callers should not keep it across that call.
const std::vector<uint8_t>* Texture::pixels() const {
    if (decoded_) return &rgba_;
    if (failed_ || path_.empty()) return nullptr;
    auto bytes = FileSystem::readFile(path_);
    ImageSize decodedSize;
    std::vector<uint8_t> rgba;
    if (!bytes) {
        logWarning("texture %s: cannot read %s", name_.c_str(), path_.c_str());
    } else if (decodePng(bytes->data(), bytes->size(), path_, decodedSize, rgba)) {
        // Users already rely on the size from the header, so pixels of another size are refused.
        if (decodedSize == size_) {
            rgba_ = std::move(rgba);
            decoded_ = true;
            return &rgba_;
        }
        logWarning("texture %s: decoded %dx%d but its header said %dx%d", name_.c_str(), decodedSize.width,
                   decodedSize.height, size_.width, size_.height);
    }
    // Failure is permanent for this object: later calls return null without reading or logging
    // again.
    failed_ = true;
    return nullptr;
}

void Texture::releasePixels() {
    // Pixels given in memory have no file to decode again, so they are kept.
    if (path_.empty() || !decoded_) return;
    rgba_.clear();
    rgba_.shrink_to_fit();
    decoded_ = false;
}

bool decodePng(const uint8_t* data, size_t length, const std::string& what, ImageSize& size,
               std::vector<uint8_t>& rgba) {
    // The header is checked first so that the size limits hold before libpng allocates anything.
    auto header = readPngSize(data, length, what);
    if (!header) return false;
    // Widened before multiplying, since the product of two int sides can overflow an int.
    const int64_t count = int64_t(header->width) * header->height;
    if (count > kMaxImagePixels) {
        log("image %s: PNG size %dx%d is %lld pixels, more than the %lld an image may decode to",
            what.c_str(), header->width, header->height, static_cast<long long>(count),
            static_cast<long long>(kMaxImagePixels));
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng's simplified API requires a zeroed struct with its version set before reading begins.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) {
        logWarning("image %s: cannot decode PNG (%s)", what.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    // Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        logWarning("image %s: cannot decode PNG (%s)", what.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    size = ImageSize{int(image.width), int(image.height)};
    rgba = std::move(pixels);
    png_image_free(&image);
    return true;
}

}  // namespace engine
