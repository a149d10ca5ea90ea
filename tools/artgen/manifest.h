#pragma once
// The placeholder-art manifest (assets/art/manifest.txt, described in docs/formats/art-manifest.md):
// loose images, sprite-sheet frames and particle descriptions, one entry a line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

/// An RGBA colour, 8 bits a channel.
struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

/// How an image is drawn.
enum class Style { Box, Glyphs, Dot };

/// One loose image (or one frame of a sheet).
struct ImageEntry {
    std::string name;              ///< asset name ("Tile/xiangzi.png"), or the frame name in a sheet
    int width = 0, height = 0;     ///< pixels
    std::optional<Colour> colour;  ///< fill; derived from the name when absent
    Style style = Style::Box;
    std::string glyphs;          ///< the characters of a glyph atlas, one cell each, left to right
    int nine[4] = {0, 0, 0, 0};  ///< nine-slice insets left, top, right, bottom (drawn as bands)
    bool nineSlice = false;
    std::string shape;  ///< "shape=NAME": what the image shows ("" = chosen by the style rules)
    std::string text;   ///< "text=WORD": a word the game shows as this image ("_" for spaces)
    int line = 0;       ///< manifest line, for messages
};

/// A "style PATTERN SHAPE [#colour]" line: images whose style name matches the pattern (shell
/// wildcards * ? [..]) are drawn as that shape, tinted by the colour when one is given.
struct StyleRule {
    std::string pattern;
    std::string shape;
    std::optional<Colour> colour;
    int line = 0;
};

/// A sprite sheet: a ".plist" and the ".png" of the same name, packed from its frames.
struct SheetEntry {
    std::string plist;               ///< asset name of the sheet ("gun.plist")
    std::vector<ImageEntry> frames;  ///< frames in manifest order
    int line = 0;
};

/// A particle description to write.
struct ParticleEntry {
    std::string name;              ///< asset name ("tu4/rain.plist")
    std::string preset = "burst";  ///< rain, burst, rise, ash, sparkle, ring
    std::optional<Colour> colour;
    int line = 0;
};

/// Everything one manifest asks for.
struct Manifest {
    std::vector<ImageEntry> images;
    std::vector<SheetEntry> sheets;
    std::vector<ParticleEntry> particles;
    std::vector<StyleRule> styles;  ///< in manifest order; the first match wins
};

/// Parses manifest text; malformed lines are reported in `errors` ("line N: ...") and skipped.
Manifest parseManifest(const std::string& text, std::vector<std::string>& errors);

/// Parses "#RRGGBB" or "#RRGGBBAA".
std::optional<Colour> parseColour(const std::string& text);

}  // namespace artgen
