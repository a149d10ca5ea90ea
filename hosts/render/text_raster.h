#pragma once
// Draws laid-out text (engine::TextLayout, measured by engine::fontMetrics()) into an image with
// FreeType and DejaVu Sans. Glyphs are placed exactly where the layout's advances put them
// (unhinted, no kerning), so the ink lands inside the box the label measured.

#include <string>

#include "engine/nodes/font_metrics.h"
#include "hosts/render/image.h"

namespace hosts {

/// Rasterises text layouts; one per renderer (not shared between threads).
class TextRasterizer {
  public:
    /// Opens the font file; without it text is drawn as boxes (logged once).
    explicit TextRasterizer(std::string fontPath = engine::kDefaultFontPath);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    /// True when the font file could be opened.
    bool hasFont() const { return face_ != nullptr; }
    /// White text with coverage in alpha, on transparent, covering the layout's content size at
    /// `scale` pixels per point (width and height rounded up). Nothing is drawn outside it.
    Image render(const engine::TextLayout& layout, float fontSize, float scale);

  private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

}  // namespace hosts
