#pragma once
// The toast messages that pop up in the middle of the screen (SystemMessageLayer, SystemMessageInfo)
// and the modal confirmation box of purchases (SystemMessageBox).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/layer.h"
#include "engine/core/node.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"

class CGameControler;

/// The text of a language.xml entry, or "" when the id is missing.
std::string LanguageText(uint32_t id);

/// One toast: a nine-slice background and a text label (size 24, white), both centred on the node.
/// It grows in when created and removes itself 2 s later. Owned by the toast layer.
class SystemMessageInfo : public engine::Node {
  public:
    /// Seconds a toast lives.
    static constexpr float kLifeSeconds = 2.0f;
    /// Seconds of the grow-in (scale 0 → 1, eased in).
    static constexpr float kAppearSeconds = 0.2f;
    /// Font size of every toast text.
    static constexpr float kFontSize = 24;
    /// Tag of the move that stacks toasts (see MoveUp).
    static constexpr int kMoveActionTag = 7001;

    /// A toast with `text` over "shop/img_tsk.png"; its removal is scheduled and its grow-in started.
    static engine::RefPtr<SystemMessageInfo> createMessageInfo(const std::string& text);
    const char* kind() const override { return "SystemMessageInfo"; }

    /// The background, or null when its image could not be loaded.
    engine::NineSliceSprite* background() const { return m_background.get(); }
    /// The text label.
    engine::TextLabel* label() const { return m_label.get(); }
    /// Replaces the background image, keeping its size and insets.
    void setBackgroundImage(const std::string& file);
    /// Places the toast where it rests (the stack moves it from here).
    void setRestPosition(engine::Vec2 p);
    /// Where the toast is or is moving to.
    engine::Vec2 restPosition() const { return m_rest; }
    /// Moves the toast up by dy in `seconds`. A move still running is replaced by one to the new
    /// resting place, so toasts pushed in quick succession still end 70 points apart.
    void MoveUp(float dy, float seconds);

  private:
    engine::RefPtr<engine::NineSliceSprite> m_background;
    engine::RefPtr<engine::TextLabel> m_label;
    engine::Vec2 m_rest;
};

/// The toast layer of the running scene, above everything (z 999999). Created on first use; it dies
/// with its scene, and the next use makes a new one in the scene running then. Its children are the
/// toasts.
class SystemMessageLayer : public engine::Layer {
  public:
    /// z-order of the layer in the scene.
    static constexpr int kZOrder = 999999;
    /// z-order of a toast in the layer.
    static constexpr int kToastZOrder = 10;
    /// Toasts shown at once; one more removes the oldest.
    static constexpr int kMaxToasts = 3;
    /// How far a new toast pushes the older ones up.
    static constexpr float kStackStep = 70;
    /// Seconds of that push.
    static constexpr float kStackSeconds = 0.2f;
    /// Tag of the row container of an achievement toast.
    static constexpr int kRowTag = 10;

    /// The layer of the running scene (this scene's, or null when no scene is running).
    static SystemMessageLayer* s_messageLayer;

    /// The layer of the running scene, created and added to it at z 999999 when it has none; null
    /// (logged) when no scene is running.
    static SystemMessageLayer* GetInstance();
    /// Clears s_messageLayer when it points here.
    ~SystemMessageLayer() override;
    const char* kind() const override { return "SystemMessageLayer"; }

    /// Shows one toast: with empty `text` the language text `number`; otherwise an achievement line
    /// `text` with the reward `number`. A fourth toast removes the oldest; older ones move up 70.
    /// Returns the new toast.
    SystemMessageInfo* addMessageInfo(int number, const std::string& text = "");
    /// Moves every toast up by 70 points in 0.2 s.
    void updateChildrenPosition();
    /// Number of toasts shown.
    int ToastCount() const;
};

/// Shows the language text `text` as a toast on the running scene's message layer (nothing, logged,
/// when no scene runs).
void Toast(int text);

/// The modal confirmation box of a purchase: a full-screen backdrop that swallows every touch, a
/// nine-slice frame, a close and an OK button, and a line "title, currency icon, price, tail".
/// Placed at (400, 240); the caller adds it to its own layer. It lives until its close button or its
/// OK callback removes it.
class SystemMessageBox : public engine::Node {
  public:
    /// The OK handler: called with the OK button.
    using OkCallBack = std::function<void(engine::Ref* sender)>;

    /// Sound of both buttons.
    static constexpr const char* kClickSound = "SoundEffect/click.mp3";
    /// Font size of the texts.
    static constexpr float kFontSize = 24;

    /// Builds a box: price = language 1010 formatted with `amount`; kind 2 takes the tail text 1012,
    /// kind 1 and 3 the tail `text` and the medal icon when `secondCurrency` (else gold), others the
    /// tail 1009 and the medal icon; kind 3 has no close button. `controler` (may be null) is
    /// resumed on close.
    static engine::RefPtr<SystemMessageBox> createMessageBox(int amount, int kind, bool secondCurrency,
                                                             const std::string& text,
                                                             CGameControler* controler);
    const char* kind() const override { return "SystemMessageBox"; }
    void describe(nlohmann::json& out) const override;

    /// The function OK calls; `target` (may be null) is held while it runs. Replaces an earlier one.
    void SetOkCallBack(engine::Ref* target, OkCallBack callback);
    /// The same with a member function of the target.
    template <class T>
    void SetOkCallBack(T* target, void (T::*callback)(engine::Ref*)) {
        SetOkCallBack(target, [target, callback](engine::Ref* sender) { (target->*callback)(sender); });
    }

    /// OK: click sound, then the OK callback if one is set (presses during the callback are
    /// ignored). The box stays; the callback removes it.
    void OnOk(engine::Ref* sender);
    /// Close: click sound, resume the attached battle if it is still the live one, remove the box.
    void OnClose(engine::Ref* sender);

    /// The box's kind as given.
    int boxKind() const { return m_kind; }
    /// The battle resumed on close, or null.
    CGameControler* controler() const { return m_controler; }
    /// The children, for callers and tests.
    engine::Menu* backdropMenu() const { return m_backdrop.get(); }
    engine::NineSliceSprite* background() const { return m_background.get(); }
    engine::Menu* buttonMenu() const { return m_buttons.get(); }
    engine::ImageItem* closeItem() const { return m_close.get(); }
    engine::ImageItem* okItem() const { return m_ok.get(); }
    engine::TextLabel* titleLabel() const { return m_title.get(); }
    engine::Sprite* currencyIcon() const { return m_icon.get(); }
    engine::TextLabel* priceLabel() const { return m_price.get(); }
    engine::TextLabel* tailLabel() const { return m_tail.get(); }

  private:
    void Build(int amount, bool secondCurrency, const std::string& text);

    int m_kind = 0;
    CGameControler* m_controler = nullptr;
    engine::Ref* m_okTarget = nullptr;
    OkCallBack m_okCallBack;
    bool m_inOkCallBack = false;

    engine::RefPtr<engine::Menu> m_backdrop;
    engine::RefPtr<engine::NineSliceSprite> m_background;
    engine::RefPtr<engine::Menu> m_buttons;
    engine::RefPtr<engine::ImageItem> m_close, m_ok;
    engine::RefPtr<engine::TextLabel> m_title, m_price, m_tail;
    engine::RefPtr<engine::Sprite> m_icon;
};
