/*
 * Writes colours and glyph bitmaps into a plain RGBA buffer and saves it as a PNG. Canvas stores
 * colour that is not premultiplied by alpha; fill and blit overwrite pixels, while blend
 * composites and is what all text goes through. TextPen keeps one FreeType face whose size and
 * transform are shared state: each drawing method sets the size it needs, and the cell methods
 * clear their sideways squeeze before returning. For an atlas, fitCells comes first, and its size
 * and squeeze are then passed to drawCell for every character.
 */
#include "tools/artgen/raster.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

namespace artgen {

void Canvas::fill(int x, int y, int w, int h, Colour c) {
    // Clipping the edges here means the loops need no test per pixel.
    int x0 = std::max(x, 0), y0 = std::max(y, 0), x1 = std::min(x + w, width), y1 = std::min(y + h, height);
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* p = &rgba[(size_t(yy) * width + x0) * 4];
        for (int xx = x0; xx < x1; ++xx, p += 4) {
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

// The strips overlap at the corners, which does not show even for a translucent colour because
// fill overwrites instead of blending.
void Canvas::outline(int x, int y, int w, int h, int t, Colour c) {
    fill(x, y, w, t, c);
    fill(x, y + h - t, w, t, c);
    fill(x, y, t, h, c);
    fill(x + w - t, y, t, h, c);
}

void Canvas::blend(int x, int y, Colour c, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    int a = coverage * c.a / 255;
    // Source-over compositing: what was there counts only as far as the new colour lets it
    // through.
    int outA = a + p[3] * (255 - a) / 255;
    // A fully transparent result has no colour to compute, and outA is the divisor below.
    if (outA == 0) return;
    auto mix = [&](uint8_t src, uint8_t dst) {
        // Weights both colours by their alpha and divides by the result's. White at coverage 128
        // over opaque black gives a = 128, outA = 255 and a channel of 128.
        return uint8_t((src * a + dst * p[3] * (255 - a) / 255) / outA);
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    // Alpha is written last because mix reads the old p[3] for all three colour channels.
    p[3] = uint8_t(outA);
}

void Canvas::blit(const Canvas& src, int x, int y) {
    for (int yy = 0; yy < src.height; ++yy) {
        if (y + yy < 0 || y + yy >= height) continue;
        for (int xx = 0; xx < src.width; ++xx) {
            if (x + xx < 0 || x + xx >= width) continue;
            // Copies alpha too, so transparent source pixels erase what lies beneath them.
            std::copy_n(&src.rgba[(size_t(yy) * src.width + xx) * 4], 4,
                        &rgba[(size_t(y + yy) * width + x + xx) * 4]);
        }
    }
}

TextPen::TextPen(const std::string& fontPath) {
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    // On failure the handle is reset to null, which the drawing methods and the destructor test
    // for.
    if (FT_New_Face(library_, fontPath.c_str(), 0, &face_) != 0) face_ = nullptr;
}

TextPen::~TextPen() {
    // The face goes before its library, since FT_Done_FreeType also destroys the faces that belong
    // to it.
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
}

bool TextPen::measure(const std::string& text, int pixels, int& w, int& h) {
    // The face stays at this size after the call, and drawCentred relies on that.
    if (!face_ || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels)) != 0) return false;
    w = 0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) != 0) continue;
        // Advances are in 1/64 pixel, hence the shift. Each byte counts as one character code, and
        // those that fail to load add no width, matching the skip in drawCentred.
        w += int(face_->glyph->advance.x >> 6);
    }
    // The line height of the font, not of this text, so words with and without descenders sit on
    // the same baseline in equal boxes.
    h = int((face_->size->metrics.ascender - face_->size->metrics.descender) >> 6);
    return true;
}

bool TextPen::drawCentred(Canvas& canvas, const std::string& text, int x, int y, int w, int h, int maxPixels,
                          int minPixels, Colour c) {
    if (!face_ || text.empty()) return false;
    for (int px = maxPixels; px >= minPixels; --px) {
        int tw = 0, th = 0;
        if (!measure(text, px, tw, th) || tw > w || th > h) continue;
        int penX = x + (w - tw) / 2;
        // With h = 30, ascender 16 and descender -4, the line is 20 high and the baseline lands at
        // y + 5 + 16 = y + 21.
        int baseline = y + (h - th) / 2 + int(face_->size->metrics.ascender >> 6);
        for (unsigned char ch : text) {
            if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face_->glyph;
            const FT_Bitmap& bm = g->bitmap;
            for (unsigned row = 0; row < bm.rows; ++row)
                for (unsigned col = 0; col < bm.width; ++col)
                    canvas.blend(penX + g->bitmap_left + int(col), baseline - g->bitmap_top + int(row), c,
                                 bm.buffer[row * bm.pitch + col]);
            penX += int(g->advance.x >> 6);
        }
        return true;
    }
    return false;
}

bool TextPen::setCellSize(int pixels, float squeeze) {
    if (!face_ || FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixels)) != 0) return false;
    // A 16.16 fixed-point matrix that scales x by the squeeze and leaves y at 1. It stays on the
    // face and affects every later load, so callers must reset it.
    FT_Matrix m{FT_Fixed(squeeze * 65536.0f), 0, 0, 0x10000};
    FT_Set_Transform(face_, &m, nullptr);
    return true;
}

bool TextPen::fitCells(const std::string& chars, int w, int h, int maxPixels, int minPixels, int& pixels,
                       float& squeeze) {
    if (!face_ || chars.empty()) return false;
    static const float kSqueezes[] = {1.0f, 0.9f, 0.8f, 0.7f};
    bool found = false;
    // Size takes priority over shape: 20 pixels squeezed to 0.7 is chosen before 19 pixels
    // unsqueezed.
    for (int px = maxPixels; px >= minPixels && !found; --px)
        for (float sq : kSqueezes) {
            if (!setCellSize(px, sq)) break;
            // The ink above and below the baseline over all characters, and the widest.
            int top = 0, bottom = 0, widest = 0;
            for (unsigned char ch : chars) {
                if (FT_Load_Char(face_, ch, FT_LOAD_RENDER) != 0) continue;
                const FT_GlyphSlot g = face_->glyph;
                top = std::max(top, g->bitmap_top);
                bottom = std::max(bottom, int(g->bitmap.rows) - g->bitmap_top);
                widest = std::max(widest, int(g->bitmap.width));
            }
            // Height is judged over the whole set because all characters share a baseline: digits
            // reaching 14 up and a comma reaching 3 down need 17. The outputs are set only on a
            // fit.
            if (widest <= w && top + bottom <= h) {
                pixels = px;
                squeeze = sq;
                found = true;
                break;
            }
        }
    // Runs whether or not a size was found, so that measure and drawCentred do not inherit the
    // squeeze.
    FT_Set_Transform(face_, nullptr, nullptr);
    return found;
}

bool TextPen::drawCell(Canvas& canvas, unsigned char ch, const std::string& chars, int x, int y, int w, int h,
                       int pixels, float squeeze, Colour c) {
    if (!setCellSize(pixels, squeeze)) return false;
    // Measured again over the whole set, not just ch, so every cell with the same y and h gets the
    // same baseline.
    int top = 0, bottom = 0;
    for (unsigned char other : chars) {
        if (FT_Load_Char(face_, other, FT_LOAD_RENDER) != 0) continue;
        top = std::max(top, face_->glyph->bitmap_top);
        bottom = std::max(bottom, int(face_->glyph->bitmap.rows) - face_->glyph->bitmap_top);
    }
    // With h = 20, top 14 and bottom 2, the baseline is y + 2 + 14 = y + 16.
    const int baseline = y + (h - (top + bottom)) / 2 + top;
    // Loaded after the loop because each load replaces the contents of the face's single glyph
    // slot.
    const bool ok = FT_Load_Char(face_, ch, FT_LOAD_RENDER) == 0;
    if (ok) {
        const FT_GlyphSlot g = face_->glyph;
        const FT_Bitmap& bm = g->bitmap;
        // Centres the ink itself, so the glyph's own side bearings play no part.
        const int left = x + (w - int(bm.width)) / 2;
        for (unsigned row = 0; row < bm.rows; ++row)
            for (unsigned col = 0; col < bm.width; ++col)
                canvas.blend(left + int(col), baseline - g->bitmap_top + int(row), c,
                             bm.buffer[row * bm.pitch + col]);
    }
    FT_Set_Transform(face_, nullptr, nullptr);
    return ok;
}

bool writePng(const std::string& path, const Canvas& canvas) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    // With no error handlers given, libpng reports failures by jumping back here, so this must be
    // set before the calls below. A partly written file stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    // Sub stores each byte as its difference from the pixel to the left, which turns flat colour
    // into runs of zeros that even level 1 packs well.
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, png_uint_32(canvas.width), png_uint_32(canvas.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&canvas.rgba[size_t(y) * canvas.width * 4]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a write error that shows up only now still returns false.
    return std::fclose(f) == 0;
}

}  // namespace artgen
