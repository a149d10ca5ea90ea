#pragma once
// Text metrics shared by the text labels (headless layout) and the desktop renderer (drawing), so
// that what a test measures is what a player sees. Every font name maps to DejaVu Sans; advances
// come unhinted from the font's own units (scaled linearly by the size), which makes them exact and
// repeatable on every machine with the same font file. Characters the font lacks count as its
// missing-glyph box, except wide ones (ideographs, kana, hangul), which count one em. When the font file is
// missing a fixed per-character formula stands in, and that is logged once.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/types.h"

namespace engine {

/// Horizontal placement of the lines inside a text box.
enum class TextAlignH { Left, Center, Right };
/// Vertical placement of the block of lines inside a text box.
enum class TextAlignV { Top, Center, Bottom };

/// Where the font file lives that every font name maps to.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// One laid-out line: its text, its width and its place in the label's content space (y up,
/// origin at the bottom-left of the content).
struct TextLine {
    std::string text;    ///< the line's UTF-8 text, without the break that ended it
    float width = 0;     ///< advance width of the line in points
    float x = 0;         ///< left edge of the line
    float baseline = 0;  ///< y of the line's baseline
};

/// A block of text laid out for a size and an optional box.
struct TextLayout {
    std::vector<TextLine> lines;  ///< the lines, top first
    float lineHeight = 0;         ///< distance between two baselines
    float ascender = 0;           ///< baseline to the top of a line
    Size size;                    ///< the content size: the box, or the text's own extent
};

/// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD and decoding goes on.
std::u32string decodeUtf8(std::string_view text);
/// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);

/// Measures text (advances without kerning: what a glyph-by-glyph renderer draws). One process-wide instance
/// (fontMetrics()); safe to use from several threads.
class FontMetrics {
  public:
    /// Opens the font at `fontPath`; when it cannot be opened the fixed formula is used.
    explicit FontMetrics(std::string fontPath = kDefaultFontPath);
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    /// The font file used for a font name ("Arial", "Thonburi", "" ...): always the one font.
    const std::string& fontPathFor(const std::string& fontName) const { return path_; }
    /// True when the font file could not be read and the fixed formula measures instead.
    bool usingFallback() const { return face_ == nullptr; }

    /// Advance width of one code point at a font size, in points.
    float advance(char32_t codePoint, float fontSize);
    /// Distance between two baselines.
    float lineHeight(float fontSize) const;
    /// Baseline to the top of a line.
    float ascender(float fontSize) const;
    /// Width of a single line of text (no breaks honoured).
    float textWidth(std::string_view utf8, float fontSize);

    /// Lays out text: '\n' always breaks; with boxWidth > 0 lines are also broken to fit the width
    /// (at spaces, or between characters when a word alone is too wide). With a box (width > 0)
    /// the content size is the box (a height of 0 takes the text's height); otherwise it is the
    /// widest line × the lines' height, rounded up to whole points.
    TextLayout layout(std::string_view utf8, float fontSize, Size box = {}, TextAlignH h = TextAlignH::Left,
                      TextAlignV v = TextAlignV::Top);

  private:
    int glyphUnits(char32_t codePoint);  // advance in font units, cached; caller holds the lock
    float fallbackAdvance(char32_t codePoint, float fontSize) const;
    float advanceLocked(char32_t codePoint, float fontSize);

    std::string path_;
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    int unitsPerEm_ = 2048;
    int ascenderUnits_ = 0, heightUnits_ = 0;
    std::unordered_map<char32_t, int> advances_;
    std::mutex mutex_;
};

/// The process-wide metrics over DejaVu Sans.
FontMetrics& fontMetrics();

}  // namespace engine
