/*
 * Turns a measured text layout into white pixels whose alpha is the glyph coverage, at a given
 * number of pixels per point. The constructor opens the font and keeps its handles for the
 * object's life; render then walks lines and code points, moving a pen in points and blending each
 * glyph through addInk. Without a face the same walk paints boxes. The face's size and transform
 * are changed during a render, so calls on one object must not overlap.
 */
#include "hosts/render/text_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"

namespace hosts {

TextRasterizer::TextRasterizer(std::string fontPath) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        engine::logWarning("text: FreeType cannot start; text is drawn as boxes");
        return;
    }
    // Stored before the font is opened, so the destructor still releases the library when that
    // fails.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, fontPath.c_str(), 0, &face) != 0) {
        engine::logWarning("text: cannot open the font %s; text is drawn as boxes", fontPath.c_str());
        return;
    }
    face_ = face;
}

TextRasterizer::~TextRasterizer() {
    // The face goes first: closing the library also destroys its faces, and the handle would then
    // dangle.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

namespace {

// Adds a coverage value (0..255) to an image pixel of white ink.
inline void addInk(Image& image, int x, int y, int coverage) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0) return;
    uint8_t* p =
        &image.rgba[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4];
    p[0] = p[1] = p[2] = 255;
    // Overlapping glyphs add up and saturate: 200 + 100 gives 255 instead of wrapping to 44.
    p[3] = static_cast<uint8_t>(std::min(255, p[3] + coverage));
}

}  // namespace

Image TextRasterizer::render(const engine::TextLayout& layout, float fontSize, float scale) {
    // The small subtraction absorbs float error: 12.0004 pixels stay 12, while 12.3 still becomes
    // 13.
    const int width = static_cast<int>(std::ceil(layout.size.width * scale - 1e-3f));
    const int height = static_cast<int>(std::ceil(layout.size.height * scale - 1e-3f));
    Image image = Image::filled(width, height, {255, 255, 255, 0});
    if (image.empty() || fontSize <= 0) return image;
    engine::FontMetrics& metrics = engine::fontMetrics();
    FT_Face face = static_cast<FT_Face>(face_);
    // At 72 dpi a point is one pixel, and sizes are in 64ths: 20 points at scale 1.5 pass 1920, or
    // 30 pixels.
    if (face) FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(fontSize * scale * 64)), 72, 72);

    for (const engine::TextLine& line : layout.lines) {
        // The image's bottom row is the content's bottom edge (y up there, y down here).
        const float baselineY = static_cast<float>(height) - line.baseline * scale;
        float pen = line.x;  // points
        for (char32_t cp : engine::decodeUtf8(line.text)) {
            const float advance = metrics.advance(cp, fontSize);
            const float penPx = pen * scale;
            if (!face) {
                // No font: a box per visible character, so something still shows.
                if (cp != U' ') {
                    const int x0 = static_cast<int>(penPx + advance * scale * 0.1f);
                    const int x1 = static_cast<int>(penPx + advance * scale * 0.9f);
                    const int y1 = static_cast<int>(baselineY);
                    const int y0 = static_cast<int>(baselineY - layout.ascender * scale * 0.7f);
                    for (int y = y0; y < y1; ++y)
                        for (int x = x0; x < x1; ++x) addInk(image, x, y, 255);
                }
            } else {
                const float whole = std::floor(penPx);
                // The glyph is rendered at the pen's subpixel offset: at 10.3 pixels, whole is 10
                // and delta is 19/64.
                FT_Vector delta{static_cast<FT_Pos>(std::lround((penPx - whole) * 64)), 0};
                FT_Set_Transform(face, nullptr, &delta);
                if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0) {
                    const FT_Bitmap& bm = face->glyph->bitmap;
                    const int left = static_cast<int>(whole) + face->glyph->bitmap_left;
                    // bitmap_top counts upwards from the baseline, so it is subtracted: baseline
                    // 40, top 12 starts at row 28.
                    const int top = static_cast<int>(std::lround(baselineY)) - face->glyph->bitmap_top;
                    if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                        for (unsigned row = 0; row < bm.rows; ++row) {
                            const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
                            for (unsigned col = 0; col < bm.width; ++col)
                                addInk(image, left + static_cast<int>(col), top + static_cast<int>(row),
                                       src[col]);
                        }
                    }
                }
            }
            // Moves by the layout's own advance even if the glyph failed to load, keeping later
            // characters in place.
            pen += advance;
        }
    }
    if (face) FT_Set_Transform(face, nullptr, nullptr);
    return image;
}

}  // namespace hosts
