#pragma once
// A tiny RGBA canvas for placeholder art: fills, outlines, text through FreeType, PNG output.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/artgen/manifest.h"

namespace artgen {

/// RGBA pixels, rows top to bottom.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Canvas(int w, int h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    /// Sets a rectangle to a colour (clipped).
    void fill(int x, int y, int w, int h, Colour c);
    /// Draws a frame of thickness t inside the rectangle.
    void outline(int x, int y, int w, int h, int t, Colour c);
    /// Blends a colour with coverage 0..255 into one pixel (clipped).
    void blend(int x, int y, Colour c, int coverage);
    /// Copies another canvas at (x, y) (clipped).
    void blit(const Canvas& src, int x, int y);
};

/// Text drawing with one FreeType face; one per thread (FreeType faces are not shared).
class TextPen {
  public:
    /// Opens the font; without it, no text is drawn (ok() is false).
    explicit TextPen(const std::string& fontPath);
    ~TextPen();
    TextPen(const TextPen&) = delete;
    TextPen& operator=(const TextPen&) = delete;
    bool ok() const { return face_ != nullptr; }
    /// Width and height in pixels of a text at a pixel size.
    bool measure(const std::string& text, int pixels, int& w, int& h);
    /// Draws a text centred in a box, at the largest size from maxPixels down to minPixels that fits;
    /// false when none fits.
    bool drawCentred(Canvas& canvas, const std::string& text, int x, int y, int w, int h, int maxPixels,
                     int minPixels, Colour c);

    /// The size of a character atlas's cells: the largest pixel size from maxPixels down to
    /// minPixels, squeezed sideways to no less than 70 %, at which the ink of every character fits
    /// a w x h box. Digits then fill their cells instead of leaving room for a line's descender.
    bool fitCells(const std::string& chars, int w, int h, int maxPixels, int minPixels, int& pixels,
                  float& squeeze);
    /// Draws one character of a fitted atlas, centred across the box, standing on the baseline that
    /// centres the atlas's tallest ink in it.
    bool drawCell(Canvas& canvas, unsigned char ch, const std::string& chars, int x, int y, int w, int h,
                  int pixels, float squeeze, Colour c);

  private:
    /// Sets size and sideways squeeze; the ink box (bitmap size and top above the baseline) of a
    /// character is then read by loading it.
    bool setCellSize(int pixels, float squeeze);
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

/// Writes a canvas as an 8-bit RGBA PNG with a fast compression level; false on failure.
bool writePng(const std::string& path, const Canvas& canvas);

}  // namespace artgen
