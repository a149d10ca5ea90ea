#pragma once
// Outline-font text labels. Every font name maps to DejaVu Sans (font_metrics.h); the content size
// comes from the text's metrics, or is the box when one is set. Labels are anchored at their centre.

#include <string>

#include "engine/core/node.h"
#include "engine/nodes/font_metrics.h"

namespace engine {

/// A text label: text, font name, size, an optional box with alignment, and a colour (the node's).
class TextLabel : public Node {
  public:
    /// A label; with a box (width > 0) the text is broken into lines to fit the box's width.
    static RefPtr<TextLabel> create(const std::string& text, const std::string& fontName, float fontSize,
                                    Size box = {}, TextAlignH h = TextAlignH::Center,
                                    TextAlignV v = TextAlignV::Top);
    TextLabel();

    const char* kind() const override { return "TextLabel"; }
    void describe(nlohmann::json& out) const override;

    /// Replaces the text (UTF-8; '\n' breaks lines).
    void setText(const std::string& text);
    const std::string& text() const { return text_; }
    /// The font name as given ("Arial", "Thonburi", "" ...); it is measured as DejaVu Sans.
    void setFontName(const std::string& name);
    const std::string& fontName() const { return fontName_; }
    /// The font size in points.
    void setFontSize(float size);
    float fontSize() const { return fontSize_; }
    /// The text box; a width of 0 means no box (one line per '\n', no wrapping).
    void setDimensions(Size box);
    Size dimensions() const { return box_; }
    /// Alignment of the lines inside the box.
    void setHorizontalAlignment(TextAlignH h);
    TextAlignH horizontalAlignment() const { return alignH_; }
    /// Alignment of the block of lines inside the box.
    void setVerticalAlignment(TextAlignV v);
    TextAlignV verticalAlignment() const { return alignV_; }
    /// The laid-out lines (what a renderer draws, in content space).
    const TextLayout& textLayout() const { return layout_; }
    /// The content size follows the text; setting it directly is ignored.
    void setContentSize(Size) override {}

  protected:
    /// Lays the text out again and updates the content size.
    void relayout();

  private:
    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size box_;
    TextAlignH alignH_ = TextAlignH::Center;
    TextAlignV alignV_ = TextAlignV::Top;
    TextLayout layout_;
};

/// A bitmap-font label (from a layout file): only its text is set by code. It is measured and
/// drawn through the outline-font back end at the given size; the font file name is kept.
class BitmapFontLabel : public TextLabel {
  public:
    /// A label over the bitmap font file `fontFile`, drawn at `fontSize` points.
    static RefPtr<BitmapFontLabel> create(const std::string& text, const std::string& fontFile,
                                          float fontSize = 24);
    const char* kind() const override { return "BitmapFontLabel"; }
    void describe(nlohmann::json& out) const override;
    /// The bitmap font file name as given.
    const std::string& fontFile() const { return fontFile_; }

  private:
    std::string fontFile_;
};

/// Name of a horizontal alignment for dumps ("left", "center", "right").
const char* alignName(TextAlignH h);
/// Name of a vertical alignment for dumps ("top", "center", "bottom").
const char* alignName(TextAlignV v);

}  // namespace engine
