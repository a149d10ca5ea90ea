/*
 * Tells the player, in a modal box, that the saved game was damaged or that progress cannot be
 * saved. ShowPendingProfileNotice takes a waiting notice, has create build the box around its text
 * and adds it to the scene. The box stays until its button calls OnOk, which removes it.
 */
#include "game/ui/profile_notice.h"

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/ui/system_message.h"

namespace {

// Used when language.xml lacks the texts, so the player is told all the same.
constexpr const char* kSalvagedFallback =
    "Your saved game was damaged. Everything that could still be read has been kept, and the damaged "
    "save was put aside.";
constexpr const char* kNotSavedFallback =
    "Your progress cannot be saved on this device. What you do in this session is lost when the game closes.";

// Any kind other than Salvaged gets the not-saved text. An empty result from LanguageText selects
// the built-in English sentence.
std::string NoticeText(const profile::StoreNotice& notice) {
    const bool salvaged = notice.kind == profile::StoreNotice::Kind::Salvaged;
    std::string text =
        LanguageText(salvaged ? ProfileNoticeBox::kSalvagedText : ProfileNoticeBox::kNotSavedText);
    return text.empty() ? std::string(salvaged ? kSalvagedFallback : kNotSavedFallback) : text;
}

}  // namespace

engine::RefPtr<ProfileNoticeBox> ProfileNoticeBox::create(const profile::StoreNotice& notice) {
    auto box = engine::makeRef<ProfileNoticeBox>();
    box->m_text = NoticeText(notice);
    // The box sits at the middle of an 800 × 480 area, so its children use offsets from there; the
    // cover at (-400, -240) starts at the area's corner.
    box->setPosition(400, 240);

    // The backdrop takes every touch, so nothing below reacts until the player has read the box.
    auto blank = engine::makeRef<engine::Node>();
    blank->setContentSize({800, 480});
    engine::RefPtr<engine::ImageItem> cover = engine::ImageItem::create(blank);
    cover->setAnchorPoint({0, 0});
    cover->setPosition(-400, -240);
    box->m_backdrop = engine::Menu::create({cover});
    box->m_backdrop->setPosition(0, 0);
    box->addChild(box->m_backdrop, 0);

    box->m_frame = engine::NineSliceSprite::create("shop/img_tyk.png", 60, 70, 60, 70);
    // A missing frame image costs just the decoration: label and button are still added.
    if (box->m_frame) {
        box->m_frame->setPreferredSize({520, 240});
        box->addChild(box->m_frame, 1);
    }
    box->m_label = engine::TextLabel::create(box->m_text, "Arial", 22, {460, 130}, engine::TextAlignH::Center,
                                             engine::TextAlignV::Center);
    box->m_label->setPosition(0, 30);
    box->addChild(box->m_label, 2);

    // A plain pointer, because the box owns the button and the button owns the handler. A counted
    // reference here would close a cycle and the box would never be freed.
    ProfileNoticeBox* self = box.get();
    box->m_ok = engine::ImageItem::create("shop/img_qd.png", "shop/img_qd_down.png", "",
                                          [self](engine::Ref* sender) { self->OnOk(sender); });
    if (!box->m_ok) {
        // Without its image the box must still be closable.
        auto button = engine::makeRef<engine::Node>();
        button->setContentSize({140, 56});
        box->m_ok = engine::ImageItem::create(button, nullptr, nullptr,
                                              [self](engine::Ref* sender) { self->OnOk(sender); });
    }
    box->m_ok->setPosition(0, -75);
    box->m_buttons = engine::Menu::create({box->m_ok});
    box->m_buttons->setPosition(0, 0);
    box->addChild(box->m_buttons, 3);
    return box;
}

void ProfileNoticeBox::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["text"] = m_text;
}

// Removal may drop the last outside reference while the button's handler is still running, so keep
// holds the box until this method returns.
void ProfileNoticeBox::OnOk(engine::Ref*) {
    GameApp::AudioPlayEffect(SystemMessageBox::kClickSound);
    engine::RefPtr<engine::Node> keep(this);
    removeFromParent(true);
}

ProfileNoticeBox* ShowPendingProfileNotice(engine::Node* scene) {
    // The scene is tested before the notice is taken, so a call without a scene leaves it pending
    // for a later one. The pending check also comes before the dereference of the optional below.
    if (!scene || !profile::PendingNotice()) return nullptr;
    std::optional<profile::StoreNotice> notice = profile::TakeNotice();
    engine::RefPtr<ProfileNoticeBox> box = ProfileNoticeBox::create(*notice);
    scene->addChild(box, ProfileNoticeBox::kZOrder, ProfileNoticeBox::kTag);
    engine::log("profile: the player is told: %s", box->text().c_str());
    // The scene owns the box; the returned pointer is valid until the box is removed and released.
    return box.get();
}
