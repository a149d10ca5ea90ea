/*
 * Maps each byte of a text to a cell of the atlas and keeps the result as a glyph list, from which
 * the content size follows. create checks the image and cell size and fills the grid fields before
 * it calls relayout, which needs them. setText runs relayout again, so glyphs and size stay in
 * step with the text.
 */
#include "engine/nodes/atlas_label.h"

#include <nlohmann/json.hpp>

#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace engine {

AtlasLabel::AtlasLabel() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<AtlasLabel> AtlasLabel::create(const std::string& text, const std::string& atlasFile, int glyphWidth,
                                      int glyphHeight, char firstChar) {
    RefPtr<Texture> tex = textures().addImage(atlasFile);
    if (!tex) {
        logWarning("atlas label: cannot load image %s", atlasFile.c_str());
        return nullptr;
    }
    // Refusing these sizes keeps the divisions below from dividing by zero and ensures at least
    // one column and one row.
    if (glyphWidth <= 0 || glyphHeight <= 0 || glyphWidth > tex->width() || glyphHeight > tex->height()) {
        logWarning("atlas label %s: glyph size %d x %d does not fit the %d x %d image", atlasFile.c_str(),
                   glyphWidth, glyphHeight, tex->width(), tex->height());
        return nullptr;
    }
    auto label = makeRef<AtlasLabel>();
    label->texture_ = tex;
    label->file_ = atlasFile;
    label->glyphW_ = glyphWidth;
    label->glyphH_ = glyphHeight;
    label->columns_ = tex->width() / glyphWidth;
    label->rows_ = tex->height() / glyphHeight;
    label->first_ = firstChar;
    label->text_ = text;
    label->relayout();
    return label;
}

void AtlasLabel::setText(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void AtlasLabel::relayout() {
    glyphs_.clear();
    const int count = glyphCount();
    for (char c : text_) {
        // Both sides are unsigned, so a byte above 127 counts as high, not negative. With first
        // '0' and ten columns, 'A' (65 - 48 = 17) is in column 7, row 1.
        int index = static_cast<unsigned char>(c) - static_cast<unsigned char>(first_);
        if (index < 0 || index >= count) continue;  // no cell for this character
        Glyph g;
        g.character = c;
        g.srcX = static_cast<float>((index % columns_) * glyphW_);
        g.srcY = static_cast<float>((index / columns_) * glyphH_);
        // Counts only the glyphs kept so far, so a skipped character leaves no gap.
        g.x = static_cast<float>(glyphs_.size()) * static_cast<float>(glyphW_);
        glyphs_.push_back(g);
    }
    Node::setContentSize(
        {static_cast<float>(glyphs_.size()) * static_cast<float>(glyphW_), static_cast<float>(glyphH_)});
}

void AtlasLabel::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["text"] = text_;
    out["image"] = file_;
    out["glyph"] = {glyphW_, glyphH_};
    out["first"] = std::string(1, first_);
}

}  // namespace engine
