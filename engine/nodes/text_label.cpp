/*
 * Turns text, font size, box and alignment into a layout and a node size. Setters store their
 * value and call relayout(), the one place that measures, so layout_ and the content size stay in
 * step with the fields. The bitmap label goes through the same path and adds only its file name.
 */
#include "engine/nodes/text_label.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

RefPtr<TextLabel> TextLabel::create(const std::string& text, const std::string& fontName, float fontSize,
                                    Size box, TextAlignH h, TextAlignV v) {
    auto label = makeRef<TextLabel>();
    label->text_ = text;
    label->fontName_ = fontName;
    // A zero, negative, NaN or infinite size becomes 12 here, whereas setFontSize() keeps the size
    // it had.
    label->fontSize_ = fontSize > 0 && std::isfinite(fontSize) ? fontSize : 12;
    label->box_ = box;
    label->alignH_ = h;
    label->alignV_ = v;
    label->relayout();
    return label;
}

TextLabel::TextLabel() {
    setAnchorPoint({0.5f, 0.5f});
    relayout();
}

void TextLabel::relayout() {
    layout_ = fontMetrics().layout(text_, fontSize_, box_, alignH_, alignV_);
    // The call is qualified because TextLabel's own setContentSize() does nothing; an unqualified
    // call would leave the node's size unchanged.
    Node::setContentSize(layout_.size);
}

void TextLabel::setText(const std::string& text) {
    // Setting the same text again costs one comparison and no layout.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void TextLabel::setFontName(const std::string& name) {
    fontName_ = name;
    relayout();
}

void TextLabel::setFontSize(float size) {
    // Written as !(size > 0) so that NaN, which fails every ordered comparison, is refused too.
    if (!(size > 0) || !std::isfinite(size)) return;
    fontSize_ = size;
    relayout();
}

void TextLabel::setDimensions(Size box) {
    box_ = box;
    relayout();
}

void TextLabel::setHorizontalAlignment(TextAlignH h) {
    alignH_ = h;
    relayout();
}

void TextLabel::setVerticalAlignment(TextAlignV v) {
    alignV_ = v;
    relayout();
}

const char* alignName(TextAlignH h) {
    return h == TextAlignH::Left ? "left" : h == TextAlignH::Center ? "center" : "right";
}

const char* alignName(TextAlignV v) {
    return v == TextAlignV::Top ? "top" : v == TextAlignV::Center ? "center" : "bottom";
}

void TextLabel::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["text"] = text_;
    out["font"] = fontName_;
    out["fontSize"] = fontSize_;
    if (box_.width > 0) {
        out["box"] = {box_.width, box_.height};
        out["alignH"] = alignName(alignH_);
        out["alignV"] = alignName(alignV_);
    }
    out["lines"] = layout_.lines.size();
}

RefPtr<BitmapFontLabel> BitmapFontLabel::create(const std::string& text, const std::string& fontFile,
                                                float fontSize) {
    auto label = makeRef<BitmapFontLabel>();
    label->fontFile_ = fontFile;
    // An unusable size is ignored by the setter, so the label then stays at the base default of
    // 12, not at this function's default of 24.
    label->setFontSize(fontSize);
    label->setText(text);
    return label;
}

void BitmapFontLabel::describe(nlohmann::json& out) const {
    TextLabel::describe(out);
    out["fontFile"] = fontFile_;
}

}  // namespace engine
