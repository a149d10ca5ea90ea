/*
 * Keeps the typed text in value_, apart from the text the label displays, so the placeholder can
 * be shown without becoming part of the value. Edits change value_ or placeholder_ and then pass
 * through refresh(), which picks what the base label lays out. Typed input is accepted only while
 * attached_ is set, between attaching and detaching.
 */
#include "engine/nodes/text_field.h"

#include <nlohmann/json.hpp>

#include "engine/core/director.h"

namespace engine {

TextField::~TextField() {
    // The director was handed this raw pointer on attach, so it is withdrawn before the object
    // goes away.
    if (attached_) director().detachTextReceiver(this);
}

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& fontName,
                                    float fontSize) {
    auto field = makeRef<TextField>();
    field->placeholder_ = placeholder;
    field->setFontName(fontName);
    field->setFontSize(fontSize);
    field->refresh();
    return field;
}

void TextField::refresh() {
    setText(value_.empty() ? placeholder_ : value_);
}

void TextField::setString(const std::string& text) {
    value_ = text;
    refresh();
}

void TextField::setPlaceholder(const std::string& text) {
    placeholder_ = text;
    refresh();
}

void TextField::attachWithKeyboard() {
    director().attachTextReceiver(this);
    attached_ = true;
}

void TextField::detachWithKeyboard() {
    director().detachTextReceiver(this);
    attached_ = false;
}

bool TextField::isKeyboardOpen() const {
    // attached_ records only this field's own calls, so the director is asked too, in case another
    // receiver has taken over.
    return attached_ && director().textReceiver() == this;
}

void TextField::insertText(const std::string& text) {
    if (!attached_) return;
    RefPtr<TextField> keep(this);  // the hook may remove the field
    if (insertHook_ && insertHook_(text)) return;
    std::string next = value_ + text;
    if (next.size() > maxLength_) {
        // Steps back while the first dropped byte is a UTF-8 continuation byte: with a limit of 4,
        // "abcé" (5 bytes) is cut at 3, leaving "abc".
        size_t cut = maxLength_;
        while (cut > 0 && (static_cast<unsigned char>(next[cut]) & 0xC0) == 0x80) --cut;
        next.resize(cut);
    }
    setString(next);
}

void TextField::deleteBackward() {
    if (!attached_ || value_.empty()) return;
    // Finds the lead byte of the last character, so "é" goes as a whole, both bytes at once.
    size_t cut = value_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(value_[cut]) & 0xC0) == 0x80) --cut;
    value_.resize(cut);
    refresh();
}

void TextField::onExit() {
    if (attached_) detachWithKeyboard();
    TextLabel::onExit();
}

void TextField::describe(nlohmann::json& out) const {
    TextLabel::describe(out);
    out["string"] = value_;
    out["placeholder"] = placeholder_;
    out["keyboardOpen"] = isKeyboardOpen();
}

}  // namespace engine
