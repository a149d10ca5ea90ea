/*
 * Pays a small medal prize for one tapped card, then plays the turning of the four cards. CardFlip
 * holds the rules and amounts; CardFlipView keeps one in m_rules, finds the layout's nodes by tag
 * and runs the animation. Begin must come first, because it allows the touches. Control then goes
 * from onTouchBegan to TapCard, which pays through Tap before it calls Turn, so the labels have
 * amounts to show. Timers turn the remaining cards and finally give the buttons back.
 */
#include "game/menus/card_flip.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/texture_cache.h"
#include "engine/core/actions.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/ui/system_message.h"

int CardFlip::Tap(int card) {
    if (Done() || card < 0 || card >= kCards) return -1;
    // From here Done() is true, which makes a later tap return -1 and lets Figure and Label
    // answer.
    m_chosen = card;
    const int won = engine::randomMod(3) + 1;
    m_amounts[card] = won;
    for (int i = 0; i < kCards; ++i)
        if (i != card) m_amounts[i] = engine::randomMod(76) + 5;  // display only
    GameApp::AddMedal(won);
    GameApp::SaveMedal();
    return won;
}

int CardFlip::Figure(int i) const {
    if (!Done() || i < 0 || i >= kCards) return 0;
    // With card 2 tapped for 3 medals and card 0 showing 40, card 2 gives 3 and card 0 gives 3 +
    // 40 = 43.
    return i == m_chosen ? m_amounts[i] : m_amounts[m_chosen] + m_amounts[i];
}

std::string CardFlip::Label(int i) const {
    if (!Done() || i < 0 || i >= kCards) return "";
    return FormatInts(LanguageText(1030), {m_amounts[i], Figure(i)});
}

// --- the flip on the victory screen ------------------------------------------------------------------

CardFlipView* CardFlipView::Begin(engine::Node* result) {
    // Both checks come before the first change, so a layout without cards is left as it was.
    engine::Node* flip = result ? result->getChildByTag(kNodeTag) : nullptr;
    if (!flip || !flip->getChildByTag(kFirstCard)) return nullptr;
    result->removeChildByTag(kTag);
    engine::textures().removeUnusedTextures();
    engine::RefPtr<CardFlipView> view = engine::makeRef<CardFlipView>();
    view->setTouchMode(engine::TouchMode::Targeted);
    view->setTouchPriority(-129);  // the cards before the buttons; only card touches are taken
    view->setTouchEnabled(true);
    // The view must be a child of the result before SetButtons and Card are used: both reach the
    // flip node through parent().
    result->addChild(view, 50, kTag);
    view->m_allowed = true;
    view->SetButtons(false);
    if (engine::Node* decoration = flip->getChildByTag(7))
        decoration->runAction(engine::repeatForever(engine::rotateBy(1.0f, 120.0f)));
    for (int i = 0; i < CardFlip::kCards; ++i) {
        engine::Node* card = view->Card(i);
        if (!card) continue;
        // The mirrored card reads the right way round once Turn has rotated it by 180 degrees.
        // Taking the absolute value first keeps it mirrored when Begin runs again on the same
        // node.
        card->setScaleX(-std::abs(card->scaleX()));
        for (int face = 1; face <= 4; ++face)
            if (engine::Node* part = card->getChildByTag(face)) part->setVisible(false);
    }
    return view.get();
}

CardFlipView* CardFlipView::Of(const engine::Node* result) {
    return result ? dynamic_cast<CardFlipView*>(result->getChildByTag(kTag)) : nullptr;
}

// The view and the flip node are siblings under the result layer, hence the way through the
// parent. Null while the view is not attached.
engine::Node* CardFlipView::Flip() const {
    return parent() ? parent()->getChildByTag(kNodeTag) : nullptr;
}

engine::Node* CardFlipView::Card(int i) const {
    engine::Node* flip = Flip();
    return flip && i >= 0 && i < CardFlip::kCards ? flip->getChildByTag(kFirstCard + i) : nullptr;
}

// Returns true just for a touch on a visible card; other touches are left to the nodes behind,
// such as the buttons.
bool CardFlipView::onTouchBegan(const engine::Touch& touch) {
    if (!m_allowed || !isVisible()) return false;
    for (int i = 0; i < CardFlip::kCards; ++i) {
        engine::Node* card = Card(i);
        if (card && card->isVisible() && card->worldBoundingBox().contains(touch.location)) {
            TapCard(i);
            return true;
        }
    }
    return false;
}

void CardFlipView::TapCard(int i) {
    if (!m_allowed || !Card(i)) return;
    // Cleared before anything is paid or scheduled, so a second tap during the animation stops at
    // the check above.
    m_allowed = false;
    if (m_rules.Tap(i) < 0) return;
    Turn(i);
    // Counted from the tap: the chosen card is done turning at 1.0 s, the others start at 1.1 s,
    // and the buttons come back at 2.1 s.
    scheduleOnce(
        "others",
        [this](float) {
            for (int k = 0; k < CardFlip::kCards; ++k)
                if (k != m_rules.Chosen()) Turn(k);
            scheduleOnce(
                "buttons",
                [this](float) {
                    m_finished = true;
                    SetButtons(true);
                },
                kTurnSeconds);
        },
        kOthersSeconds);
}

void CardFlipView::Turn(int i) {
    engine::Node* card = Card(i);
    // m_turned lets a card turn once; a second half turn would put it back in mirror image.
    if (!card || m_turned[i]) return;
    m_turned[i] = true;
    // The label is filled while the faces are still hidden, so the text does not change in view.
    if (auto* label = dynamic_cast<engine::TextLabel*>(card->getChildByTag(4)))
        label->setText(m_rules.Label(i));
    card->runAction(engine::orbitCamera(kTurnSeconds, 0, 180));
    // Half of the one-second turn puts the card edge-on at 90 degrees, and there the faces can
    // appear without a visible jump.
    card->runAction(engine::sequence(engine::delayTime(kFaceSeconds), engine::callFuncN([](engine::Node* c) {
                                         for (int face = 1; face <= 4; ++face)
                                             if (engine::Node* part = c->getChildByTag(face))
                                                 part->setVisible(true);
                                     })));
}

void CardFlipView::SetButtons(bool on) {
    engine::Node* flip = Flip();
    engine::Node* menu = flip ? flip->getChildByTag(0) : nullptr;
    for (int tag : {1, 2})
        if (auto* item = menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr)
            item->setEnabled(on);
}

nlohmann::json CardFlipView::Describe() const {
    nlohmann::json out;
    out["touchAllowed"] = m_allowed;
    // This is the view's own progress flag; the "buttons" entries below read the enabled state
    // from the menu items themselves.
    out["buttonsEnabled"] = m_finished;
    out["chosen"] = m_rules.Chosen();
    nlohmann::json cards = nlohmann::json::array();
    for (int i = 0; i < CardFlip::kCards; ++i) {
        engine::Node* card = Card(i);
        if (!card) continue;
        const engine::Rect box = card->worldBoundingBox();
        cards.push_back({{"card", i},
                         {"rect", {box.origin.x, box.origin.y, box.size.width, box.size.height}},
                         {"turned", m_turned[i]},
                         {"amount", m_rules.Amount(i)},
                         {"label", m_rules.Label(i)}});
    }
    out["cards"] = cards;
    nlohmann::json buttons = nlohmann::json::array();
    engine::Node* flip = Flip();
    engine::Node* menu = flip ? flip->getChildByTag(0) : nullptr;
    for (int tag : {1, 2})
        if (auto* item = menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr) {
            const engine::Rect box = item->worldBoundingBox();
            buttons.push_back({{"button", tag},
                               {"rect", {box.origin.x, box.origin.y, box.size.width, box.size.height}},
                               {"enabled", item->isEnabled()}});
        }
    out["buttons"] = buttons;
    return out;
}

// Copies the text and replaces conversions in order. "%d/%d" with 40 and 43 gives "40/43"; "%d"
// with the same two values leaves one unused, so the result is "%d 40 43".
std::string FormatInts(const std::string& format, std::initializer_list<int> values) {
    const std::vector<int> v(values);
    std::string out;
    size_t used = 0;
    bool usable = true;
    for (size_t i = 0; i < format.size() && usable; ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        // A percent sign at the very end yields '\0' here, matches no conversion and sends the
        // text to the fallback.
        const char next = i + 1 < format.size() ? format[i + 1] : '\0';
        if (next == '%') {
            out += '%';
        } else if ((next == 'd' || next == 'i') && used < v.size()) {
            out += std::to_string(v[used++]);
        } else {
            usable = false;
        }
        // Steps over the character after the percent sign, which has been dealt with.
        ++i;
    }
    if (usable && used == v.size()) return out;
    std::string plain = format;
    for (int value : v) plain += " " + std::to_string(value);
    return plain;
}
