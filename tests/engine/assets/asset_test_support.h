#pragma once
// Helpers for the asset tests: a scratch folder put first in the search paths, and PNG writing.

#include <png.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"

namespace assets_test {

/// Writes an RGBA PNG of the given size filled with one colour; true on success.
inline bool writePng(const std::string& path, int w, int h, uint32_t rgba = 0x336699ff) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<uint8_t> pixels(size_t(w) * h * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = uint8_t(rgba >> 24);
        pixels[i + 1] = uint8_t(rgba >> 16);
        pixels[i + 2] = uint8_t(rgba >> 8);
        pixels[i + 3] = uint8_t(rgba);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

/// Reads a whole file.
inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Writes a text file, creating folders.
inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

/// A fresh scratch folder used as the only search path; restores the search paths and empties the
/// texture and frame caches when it ends.
class ScratchAssets {
  public:
    ScratchAssets() {
        static std::atomic<int> counter{0};
        root_ = std::filesystem::temp_directory_path() /
                ("outbreak-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        saved_ = engine::files().searchPaths();
        engine::files().setSearchPaths({root_.string()});
        engine::textures().removeAllTextures();
        engine::spriteFrames().removeSpriteFrames();
    }
    ~ScratchAssets() {
        engine::spriteFrames().removeSpriteFrames();
        engine::textures().removeAllTextures();
        engine::files().setSearchPaths(saved_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    /// The full path of a name inside the scratch folder.
    std::string path(const std::string& name) const { return (root_ / name).string(); }

  private:
    std::filesystem::path root_;
    std::vector<std::string> saved_;
};

}  // namespace assets_test
