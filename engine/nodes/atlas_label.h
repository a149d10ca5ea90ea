#pragma once
// A character-atlas label: digits (and a few signs) drawn from one image cut into equal glyph
// cells, read left to right, top to bottom. Cell i shows the character `first + i` in ASCII order,
// so "/0123456789" starts at '/'. Characters with no cell are skipped: they are not drawn and take
// no room. The content size is n · glyph width × glyph height, n counting the drawn characters.

#include <string>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/core/node.h"

namespace engine {

/// A label drawing its text from a glyph atlas image.
class AtlasLabel : public Node {
  public:
    /// One drawn character: its cell in the atlas (pixels, origin top-left) and its place in
    /// content space (left edge; every glyph spans the full height).
    struct Glyph {
        char character = 0;
        float srcX = 0, srcY = 0;
        float x = 0;
    };

    AtlasLabel();
    /// A label over an atlas image; null (logged) when the image cannot be loaded or the glyph size
    /// is not positive or larger than the image.
    static RefPtr<AtlasLabel> create(const std::string& text, const std::string& atlasFile, int glyphWidth,
                                     int glyphHeight, char firstChar);
    const char* kind() const override { return "AtlasLabel"; }
    void describe(nlohmann::json& out) const override;

    /// Replaces the text.
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    /// The glyphs drawn for the text.
    const std::vector<Glyph>& glyphs() const { return glyphs_; }
    /// Number of glyph cells in the atlas.
    int glyphCount() const { return columns_ * rows_; }
    int glyphWidth() const { return glyphW_; }
    int glyphHeight() const { return glyphH_; }
    char firstChar() const { return first_; }
    Texture* texture() const { return texture_.get(); }
    const std::string& imageName() const { return file_; }

  private:
    void relayout();

    RefPtr<Texture> texture_;
    std::string file_, text_;
    int glyphW_ = 1, glyphH_ = 1, columns_ = 0, rows_ = 0;
    char first_ = '0';
    std::vector<Glyph> glyphs_;
};

}  // namespace engine
