#pragma once
// Test fixtures: a temporary asset folder on the search path, with tiny PNGs of chosen sizes.

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"

namespace engine::testing {

/// A fresh asset folder put first on the search path for the fixture's life; caches are cleared.
class AssetFolder {
  public:
    AssetFolder() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("outbreak-nodes-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(root_);
        saved_ = files().searchPaths();
        std::vector<std::string> paths{root_.string() + "/"};
        paths.insert(paths.end(), saved_.begin(), saved_.end());
        files().setSearchPaths(paths);
        textures().removeAllTextures();
        spriteFrames().removeSpriteFrames();
    }
    ~AssetFolder() {
        textures().removeAllTextures();
        spriteFrames().removeSpriteFrames();
        files().setSearchPaths(saved_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    /// Writes an RGBA PNG of w × h pixels, all of one colour, under an asset name.
    void png(const std::string& name, int w, int h, uint32_t rgba = 0xFFFFFFFF) const {
        auto path = root_ / name;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(w) * 4);
        for (int x = 0; x < w; ++x) {
            row[x * 4 + 0] = static_cast<png_byte>(rgba >> 24);
            row[x * 4 + 1] = static_cast<png_byte>(rgba >> 16);
            row[x * 4 + 2] = static_cast<png_byte>(rgba >> 8);
            row[x * 4 + 3] = static_cast<png_byte>(rgba);
        }
        for (int y = 0; y < h; ++y) png_write_row(png, row.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
    /// Writes a text file under an asset name.
    void text(const std::string& name, const std::string& content) const {
        auto path = root_ / name;
        std::filesystem::create_directories(path.parent_path());
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    /// Deletes a file written before.
    void remove(const std::string& name) const {
        std::error_code ec;
        std::filesystem::remove(root_ / name, ec);
    }

  private:
    std::filesystem::path root_;
    std::vector<std::string> saved_;
};

}  // namespace engine::testing
