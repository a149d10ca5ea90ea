#pragma once
// RGBA images in memory and their PNG files.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace hosts {

/// An RGBA image, 8 bits per channel, rows top to bottom (the framebuffer and text images).
struct Image {
    int width = 0;              ///< pixels
    int height = 0;             ///< pixels
    std::vector<uint8_t> rgba;  ///< width × height × 4 bytes

    /// An image of the size filled with one colour.
    static Image filled(int width, int height, engine::Color4B colour);
    /// The pixel at (x, y) (x right, y down from the top-left); transparent black outside.
    engine::Color4B at(int x, int y) const;
    /// True when the image holds no pixels.
    bool empty() const { return width <= 0 || height <= 0; }
};

/// Writes an image as an 8-bit RGBA PNG, creating missing parent folders; false (logged) on failure.
bool writePng(const std::string& path, const Image& image);
/// Reads a PNG file into an image; false (logged) when it cannot be read or decoded.
bool readPng(const std::string& path, Image& image);

}  // namespace hosts
