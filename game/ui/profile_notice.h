#pragma once
// The message box that tells the player, on the first screen, what happened to the saved profile:
// that a damaged save was set aside and what could be read was kept, or that this run cannot be
// saved at all. The details (file paths, counts) go to the log; the player reads a plain sentence.

#include <string>

#include "engine/core/node.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/text_label.h"
#include "game/data/profile_recovery.h"

/// A modal box: a full-screen backdrop that swallows every touch, a frame, the text and an OK
/// button that removes the box. Placed at the screen's centre; owned by the scene it was added to.
class ProfileNoticeBox : public engine::Node {
  public:
    /// Language text of the salvage notice, and of the notice that nothing is saved this run.
    static constexpr int kSalvagedText = 1090;
    static constexpr int kNotSavedText = 1091;
    /// z-order in the scene: above the screen's own layers, below the toasts.
    static constexpr int kZOrder = 999990;
    /// Tag of the box in its scene.
    static constexpr int kTag = 7090;

    /// A box telling the player of `notice`.
    static engine::RefPtr<ProfileNoticeBox> create(const profile::StoreNotice& notice);
    const char* kind() const override { return "ProfileNoticeBox"; }
    void describe(nlohmann::json& out) const override;

    /// OK: click sound, the box goes.
    void OnOk(engine::Ref* sender);

    /// The text shown.
    const std::string& text() const { return m_text; }
    /// The OK button (null when its image is missing).
    engine::ImageItem* okItem() const { return m_ok.get(); }

  private:
    std::string m_text;
    engine::RefPtr<engine::Menu> m_backdrop, m_buttons;
    engine::RefPtr<engine::NineSliceSprite> m_frame;
    engine::RefPtr<engine::TextLabel> m_label;
    engine::RefPtr<engine::ImageItem> m_ok;
};

/// Shows the waiting profile notice (profile::TakeNotice) in `scene`, once. Returns the box, or null
/// when there is no notice or no scene.
ProfileNoticeBox* ShowPendingProfileNotice(engine::Node* scene);
