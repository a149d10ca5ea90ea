/*
 * Measures text and breaks it into placed lines. A string is decoded to code points, each gets an
 * advance scaled from font units, and layout wraps, aligns and encodes the lines again. When the
 * font cannot be opened, face_ stays null and fixed fractions of the size are used instead. The
 * advance cache and the FreeType face are shared, so advance, textWidth and layout take mutex_
 * before they call advanceLocked.
 */
#include "engine/nodes/font_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"

namespace engine {

// A bad sequence yields U+FFFD and skips one byte only, so decoding picks up again at the next
// valid lead byte.
std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        size_t extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
        bool ok = extra > 0 && i + extra < s.size();
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra
        // bytes. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t cp = b & (0x3F >> extra);
        for (size_t k = 1; ok && k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point allowed per length, so an overlong form such as C0 AF (0x2F in
        // two bytes) is refused.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Expects valid code points, as decodeUtf8 gives them; nothing is checked here.
std::string encodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

namespace {

// Ideographs, kana and full-width forms: each one may stand on a line of its own.
bool isWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

}  // namespace

FontMetrics::FontMetrics(std::string fontPath) : path_(std::move(fontPath)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        logWarning("font %s: FreeType cannot start; text is measured by the fixed formula", path_.c_str());
        return;
    }
    FT_Face face = nullptr;
    // units_per_EM is a divisor later on, so zero is refused along with fonts that cannot be
    // scaled.
    if (FT_New_Face(lib, path_.c_str(), 0, &face) != 0 || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(lib);
        logWarning("font %s: cannot open the font; text is measured by the fixed formula", path_.c_str());
        return;
    }
    library_ = lib;
    face_ = face;
    unitsPerEm_ = face->units_per_EM;
    ascenderUnits_ = face->ascender;
    heightUnits_ = face->height;
}

FontMetrics::~FontMetrics() {
    // The face goes first, since closing the library frees its faces too.
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

// Call with mutex_ held and face_ set. The result is in font units, so one cached entry serves
// every size; a glyph that fails to load is cached as 0.
int FontMetrics::glyphUnits(char32_t cp) {
    auto it = advances_.find(cp);
    if (it != advances_.end()) return it->second;
    auto face = static_cast<FT_Face>(face_);
    int units = 0;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 && isWide(cp)) {
        units = unitsPerEm_;  // DejaVu has no ideographs: they count one em, as they are drawn
    } else if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
        units = static_cast<int>(face->glyph->metrics.horiAdvance);
    advances_.emplace(cp, units);
    return units;
}

float FontMetrics::fallbackAdvance(char32_t c, float size) const {
    if (c == U'\t') return size * 1.2f;
    if (isWide(c)) return size;
    switch (c) {
        case U' ':
        case U'i':
        case U'l':
        case U'j':
        case U'.':
        case U',':
        case U':':
        case U';':
        case U'\'':
        case U'!':
        case U'|':
        case U'I':
            return size * 0.3f;
        case U'm':
        case U'w':
        case U'M':
        case U'W':
            return size * 0.85f;
        default:
            return size * 0.6f;
    }
}

// Call with mutex_ held. An advance of 1024 units in a 2048-unit em gives 10 at size 20. A tab
// counts as four spaces wherever it stands.
float FontMetrics::advanceLocked(char32_t cp, float size) {
    if (cp == U'\n' || cp == U'\r') return 0;
    if (!face_) return fallbackAdvance(cp, size);
    if (cp == U'\t') return 4 * static_cast<float>(glyphUnits(U' ')) * size / unitsPerEm_;
    return static_cast<float>(glyphUnits(cp)) * size / unitsPerEm_;
}

float FontMetrics::advance(char32_t cp, float size) {
    std::lock_guard lock(mutex_);
    return advanceLocked(cp, size);
}

float FontMetrics::lineHeight(float size) const {
    if (!face_) return size * 1.2f;
    return static_cast<float>(heightUnits_) * size / unitsPerEm_;
}

float FontMetrics::ascender(float size) const {
    if (!face_) return size * 0.95f;
    return static_cast<float>(ascenderUnits_) * size / unitsPerEm_;
}

// Line breaks add 0, so a text of several lines gives the sum of their widths, not the widest.
float FontMetrics::textWidth(std::string_view utf8, float size) {
    std::u32string cps = decodeUtf8(utf8);
    std::lock_guard lock(mutex_);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        w += advanceLocked(cps[i], size);
    }
    return w;
}

TextLayout FontMetrics::layout(std::string_view utf8, float size, Size box, TextAlignH h, TextAlignV v) {
    TextLayout out;
    // Written as a negation so that NaN fails it as well.
    if (!(size > 0) || !std::isfinite(size)) size = 0;
    out.lineHeight = lineHeight(size);
    out.ascender = ascender(size);
    const bool wrap = box.width > 0 && std::isfinite(box.width);
    std::u32string cps = decodeUtf8(utf8);

    struct Line {
        std::u32string text;
        float width;
    };
    std::vector<Line> lines;
    {
        std::lock_guard lock(mutex_);
        auto widthOf = [&](const std::u32string& s) {
            float w = 0;
            for (size_t i = 0; i < s.size(); ++i) {
                w += advanceLocked(s[i], size);
            }
            return w;
        };
        auto trimRight = [](std::u32string s) {
            while (!s.empty() && s.back() == U' ') s.pop_back();
            return s;
        };
        std::u32string current;
        float width = 0;
        // Spaces before a wrap are trimmed before measuring, so they do not shift a centred or
        // right-aligned line; those before a newline or the end of the text are kept and count.
        auto flush = [&](bool wrapped) {
            std::u32string t = wrapped ? trimRight(current) : current;
            lines.push_back({t, widthOf(t)});
            current.clear();
            width = 0;
        };
        for (size_t i = 0; i < cps.size(); ++i) {
            char32_t c = cps[i];
            if (c == U'\n') {
                flush(false);
                continue;
            }
            float add = advanceLocked(c, size);
            // A space never triggers a wrap; it may overrun the box and is trimmed by flush. With
            // 10-wide characters and a box of 80, "hello world" overflows at 'r': the cut falls
            // after the space, "hello" (50) is flushed and "wo" carries over.
            if (wrap && !current.empty() && c != U' ' && width + add > box.width) {
                // Break at the last space or beside a wide character, else before this character.
                size_t cut = std::u32string::npos;
                for (size_t k = current.size(); k-- > 0;) {
                    if (current[k] == U' ') {
                        cut = k + 1;
                        break;
                    }
                    if (isWide(current[k]) || (k + 1 < current.size() && isWide(current[k + 1]))) {
                        cut = k + 1;
                        break;
                    }
                }
                // A wide character may begin a line, so everything before it stays together.
                if (isWide(c)) cut = current.size();
                if (cut == std::u32string::npos || cut == 0) cut = current.size();
                std::u32string rest = current.substr(cut);
                current.resize(cut);
                flush(true);
                size_t lead = rest.find_first_not_of(U' ');
                current = lead == std::u32string::npos ? std::u32string() : rest.substr(lead);
                // flush set width to 0, so the carried text is measured again.
                width = widthOf(current);
                add = advanceLocked(c, size);
            }
            if (wrap && current.empty() && c == U' ' && !lines.empty() && i > 0 && cps[i - 1] != U'\n') {
                continue;  // a space that falls at the start of a wrapped line is dropped
            }
            current.push_back(c);
            width += add;
        }
        // Runs even when nothing is left, so empty text gives one empty line and a final newline
        // adds one.
        flush(false);
    }

    float widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.width);
    const float textHeight = out.lineHeight * static_cast<float>(lines.size());
    // Without wrapping, box.height is ignored and the size hugs the text, rounded up.
    if (wrap) {
        out.size = {box.width, box.height > 0 ? box.height : std::ceil(textHeight)};
    } else {
        out.size = {std::ceil(widest), std::ceil(textHeight)};
    }
    const float boxW = wrap ? box.width : out.size.width;
    const float boxH = out.size.height;
    float top = boxH;  // top of the first line
    // y grows upwards. For two 24-high lines in a box of 100, top is 100 by default, 74 for Center
    // and 48 for Bottom; an ascender of 19 then puts the centred baselines at 55 and 31.
    if (v == TextAlignV::Center) top = boxH - (boxH - textHeight) / 2;
    if (v == TextAlignV::Bottom) top = textHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        TextLine line;
        line.text = encodeUtf8(lines[i].text);
        line.width = lines[i].width;
        // A line wider than the box gets a negative x when centred or right-aligned.
        line.x = h == TextAlignH::Left     ? 0
                 : h == TextAlignH::Center ? (boxW - line.width) / 2
                                           : boxW - line.width;
        line.baseline = top - out.lineHeight * static_cast<float>(i) - out.ascender;
        out.lines.push_back(std::move(line));
    }
    return out;
}

FontMetrics& fontMetrics() {
    // Built on the first call and then shared, so its cached advances serve all callers.
    static FontMetrics instance;
    return instance;
}

}  // namespace engine
