// The battle's side of the store and the gift offers: the offers its buttons and its lent gun
// raise on the battle's gift layer, and the single-item price box that follows a declined item or
// bundle gift.
#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/system_message.h"

// Raises gift offers on the battle's gift layer and sells single items through a price box.
// RaiseItemOffer brings the GameApp counter of one item type up to date, records the type in
// itemtype and opens an offer; BuyTips puts up the price box, and BuyItemCallBack charges and
// grants when its OK is pressed. The box shows the type passed to BuyTips, but the purchase reads
// itemtype, so both must name the same type.
void CGameControler::ShowDjGift() {
    if (m_pGiftLayer) m_pGiftLayer->ShowDjGift(1);
}

void CGameControler::ShowBjGift() {
    if (m_pGiftLayer) m_pGiftLayer->ShowBjGift(1);
}

void CGameControler::ShowWqGift(int mode) {
    // A level without a lent gun gives weapon 0, which every player owns: no offer.
    const int lent = gifts::LentGun(m_iLevel);
    // The range tests must come first, because lent indexes s_WeaponOwn.
    if (lent < 0 || lent >= GameApp::kWeaponCount || GameApp::s_WeaponOwn[lent] == 1) return;
    if (m_pGiftLayer) m_pGiftLayer->ShowWqGiftById(lent, mode);
}

void CGameControler::ShowNewGift() {
    TutorialGiftStep();  // tutorial.cpp: step 16 over the gift
    if (m_pGiftLayer) m_pGiftLayer->ShowNewGift(0);
}

// Copies the battle's own count into the GameApp counter before the offer opens, with a negative
// count stored as 0. A type outside 1..4 returns early and leaves itemtype as it was.
void CGameControler::RaiseItemOffer(int type) {
    switch (type) {
        case 1:
            GameApp::s_GrenadeNum = std::max(0, m_iGrenades);
            break;
        case 2:
            GameApp::m_Sell2 = std::max(0, m_iSkillItems);
            break;
        case 3:
            GameApp::s_Nohurt = std::max(0, m_iNohurtItems);
            break;
        case 4:
            GameApp::s_Healbox = std::max(0, m_iHealBoxes);
            break;
        default:
            return;
    }
    itemtype = type;
    if (type == 2 || type == 3)
        ShowDjGift();
    else
        ShowBjGift();
}

void CGameControler::BuyTips(int type) {
    // Only the four single items have a price; anything else has nothing to offer, and the battle
    // the declined gift froze goes on.
    if (type < 1 || type > 4) {
        engine::log("battle: no single item of type %d to offer", type);
        if (!m_bBattleEnded) ResumeGame();
        return;
    }
    // Only one price box at a time: a second call leaves the first in place.
    if (getChildByTag(kPriceBoxTag)) return;
    // Type 3, for example, costs kItemPrice[2] = 10 medals and shows text 1021 + 3 = 1024.
    engine::RefPtr<SystemMessageBox> box = SystemMessageBox::createMessageBox(
        gifts::kItemPrice[type - 1], 1, true,
        LanguageText(static_cast<uint32_t>(gifts::kItemTextBase + type)), this);
    if (!box) {
        if (!m_bBattleEnded) ResumeGame();
        return;
    }
    box->SetOkCallBack(this, [this](engine::Ref*) { BuyItemCallBack(); });
    addChild(box, 100, kPriceBoxTag);
}

void CGameControler::BuyItemCallBack() {
    const int type = itemtype;
    if (type < 1 || type > 4) return;
    const int price = gifts::kItemPrice[type - 1];
    // Tested before anything changes, so a player short of medals sees the toast and keeps the box
    // open.
    if (static_cast<int64_t>(GameApp::s_Medal) < price) {
        Toast(1002);
        return;
    }
    removeChildByTag(kPriceBoxTag, true);
    GameApp::AddMedal(-price);
    GameApp::SaveMedal();
    const int amount = gifts::kItemAmount[type - 1];
    switch (type) {
        case 1:
            // The clamp keeps a negative count from eating into the purchase: 3 grenades become
            // 13, and -1 becomes 10, not 9.
            m_iGrenades = std::max(0, m_iGrenades) + amount;
            GameApp::s_GrenadeNum = m_iGrenades;
            GameApp::SaveGrenade();
            break;
        case 2:
            m_iSkillItems = std::max(0, m_iSkillItems) + amount;
            GameApp::m_Sell2 = m_iSkillItems;
            GameApp::SaveSkill();
            break;
        case 3:
            m_iNohurtItems = std::max(0, m_iNohurtItems) + amount;
            GameApp::s_Nohurt = m_iNohurtItems;
            GameApp::SaveNohurt();
            break;
        // Only type 4 gets here, since the range test above returned for the rest.
        default:
            m_iHealBoxes = std::max(0, m_iHealBoxes) + amount;
            GameApp::s_Healbox = m_iHealBoxes;
            GameApp::SaveHealBox();
            ShowHealBox();
            break;
    }
    ResumeGame();
}

nlohmann::json CGameControler::OffersJson() const {
    nlohmann::json out;
    out["store"] = m_pStoreLayer ? m_pStoreLayer->Describe() : nlohmann::json(nullptr);
    out["gift"] = m_pGiftLayer ? m_pGiftLayer->Describe() : nlohmann::json(nullptr);
    // The cast gives null both when no child has the tag and when that child is not a message box.
    auto* box = dynamic_cast<SystemMessageBox*>(getChildByTag(kPriceBoxTag));
    if (!box) {
        out["priceBox"] = nullptr;
        return out;
    }
    auto centre = [](const engine::Node* n) -> nlohmann::json {
        if (!n) return nullptr;
        const engine::Rect r = n->worldBoundingBox();
        return nlohmann::json::array({r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2});
    };
    // The price is looked up again from itemtype, not read from the box, and is 0 outside 1..4.
    out["priceBox"] = {{"itemtype", itemtype},
                       {"price", itemtype >= 1 && itemtype <= 4 ? gifts::kItemPrice[itemtype - 1] : 0},
                       {"okButton", centre(box->okItem())},
                       {"closeButton", centre(box->closeItem())}};
    return out;
}
