#pragma once
// A one-line text input. attachWithKeyboard() opens the keyboard (a state the host shows) and makes
// the field the director's text receiver; text the host commits (Director::postText) arrives through
// insertText, is offered to the insert hook first, and is appended unless the hook returns true.
// The placeholder shows while the text is empty.

#include <functional>
#include <string>

#include "engine/core/touch.h"
#include "engine/nodes/text_label.h"

namespace engine {

/// An editable text label with a placeholder.
class TextField : public TextLabel, public TextInputReceiver {
  public:
    /// Return true to suppress the default insertion of the text.
    using InsertHook = std::function<bool(const std::string& text)>;

    TextField() = default;
    ~TextField() override;
    /// A field showing `placeholder` while empty, in the font and size given.
    static RefPtr<TextField> create(const std::string& placeholder, const std::string& fontName,
                                    float fontSize);
    const char* kind() const override { return "TextField"; }
    void describe(nlohmann::json& out) const override;

    /// The typed text (the label shows the placeholder while it is empty).
    void setString(const std::string& text);
    const std::string& string() const { return value_; }
    void setPlaceholder(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    /// Called with each committed text before it is inserted.
    void setInsertHook(InsertHook hook) { insertHook_ = std::move(hook); }
    /// Opens the keyboard and receives typed text from now on.
    void attachWithKeyboard();
    /// Closes the keyboard and stops receiving.
    void detachWithKeyboard();
    /// True while the keyboard is open for this field.
    bool isKeyboardOpen() const;
    /// Longest text kept, in bytes (longer insertions are cut at a character boundary).
    void setMaxLength(size_t bytes) { maxLength_ = bytes; }

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void onExit() override;

  private:
    void refresh();

    std::string value_, placeholder_;
    InsertHook insertHook_;
    bool attached_ = false;
    size_t maxLength_ = 1024;
};

}  // namespace engine
