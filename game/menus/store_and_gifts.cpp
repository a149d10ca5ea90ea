/*
 * Sells and gives away goods through two overlay layers: the store, with its seven gun packs and a
 * goods bundle paid in medals, and the gift panels that pop up in a battle or between battles. A
 * pack is two table entries, its text and its price; the pack shown is written onto the buy
 * button, and a tap reads it back, checks it and grants it. Both layers work on the shared GameApp
 * profile, which is changed in memory first and then saved. When a battle is attached, its own
 * item counts are copied into the profile before a grant adds to them and copied back afterwards.
 * Each layer class keeps a static pointer to its newest instance, and a gift layer has at most one
 * panel open at a time.
 */
#include "game/menus/store_and_gifts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/core/actions.h"
#include "engine/layout/timeline_player.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/battle/results.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/main_menu.h"
#include "game/menus/shop_rules.h"
#include "game/menus/weapon_shop.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"
#include "game/ui/util.h"

namespace {

constexpr const char* kClickSound = "SoundEffect/click.mp3";

void Click() {
    GameApp::AudioPlayEffect(kClickSound);
}

// Balances are compared and changed in 64 bits: a price never wraps a balance round.
bool CanPay(int price) {
    return static_cast<int64_t>(GameApp::s_Medal) >= static_cast<int64_t>(price);
}

// Gives null for a missing menu, a missing child or a child that is no menu item, so callers test
// one pointer.
engine::MenuItem* ItemOf(engine::Node* menu, int tag) {
    return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

// A null node or one that is not a menu is passed over, so a layout that lacks the node does no
// harm here.
void SetMenuPriority(engine::Node* node, int priority) {
    if (auto* menu = dynamic_cast<engine::Menu*>(node)) menu->setTouchPriority(priority);
}

// The battle's counts go into the profile before an offer adds to them there: the battle keeps
// its own counts while it runs and writes them back at its end, so a grant added to a stale profile
// value would hand back items already used.
void ProfileFromBattle(const CGameControler* c) {
    // Outside a battle the profile already holds the current counts and stays as it is.
    if (!c) return;
    // Negative battle counts are stored as 0. Example: the profile says 5 grenades, the battle has
    // 2 left; the profile becomes 2, and a grant of 3 then gives 5, not 8.
    GameApp::s_GrenadeNum = std::max(0, c->m_iGrenades);
    GameApp::s_Healbox = std::max(0, c->m_iHealBoxes);
    GameApp::s_Nohurt = std::max(0, c->m_iNohurtItems);
    GameApp::m_Sell2 = std::max(0, c->m_iSkillItems);
}

// After a gift bought in a battle: the battle goes on with the profile's new counts.
void BattleFromProfile(CGameControler* c) {
    // There is no null check here: callers must hold a controler. Run it after the grant, because
    // it overwrites all four battle counts with the profile's.
    c->m_iGrenades = GameApp::s_GrenadeNum;
    c->m_iHealBoxes = GameApp::s_Healbox;
    c->m_iNohurtItems = GameApp::s_Nohurt;
    c->m_iSkillItems = GameApp::m_Sell2;
    c->ShowHealBox();
}

// The stored pointer may outlive its battle, so it is compared with the current controler and
// never dereferenced here. The result is null when no battle was attached or when another one has
// taken its place.
CGameControler* LiveControler(CGameControler* attached) {
    return attached && attached == CGameControler::GetGameControler() ? attached : nullptr;
}

// An offer freezes a running battle and lets it go on when it closes. Once the battle has ended
// (its result screen is up) it is left as it is: resuming it would start its loop again, and
// freezing it would stop the result screen's timers.
void Freeze(CGameControler* c) {
    if (c && !c->m_bBattleEnded) c->PauseAllGame();
}
void Thaw(CGameControler* c) {
    if (c && !c->m_bBattleEnded) c->ResumeGame();
}

// The "offers" section of the headless dump: what the newest store and gift layer show (in a
// battle the battle's, between battles the menu scene's), so that scripts can answer them.
[[maybe_unused]] const bool s_offersDumpRegistered = engine::registerDumpSection("offers", [] {
    // A layer that does not exist is written as null; one that exists but is closed still
    // describes itself.
    nlohmann::json out = nlohmann::json::object();
    out["store"] = StoreLayer::m_storelayer ? StoreLayer::m_storelayer->Describe() : nlohmann::json(nullptr);
    out["gift"] = GiftLayer::m_giftlayer ? GiftLayer::m_giftlayer->Describe() : nlohmann::json(nullptr);
    return out;
});

// The pack a buy button offers, when it can be bought now: one of the seven, not yet obtained,
// paid for by the medals (else the toast), with a gun index in range. `who` names the panel in the
// log line of a button that carries no pack.
bool PackToBuy(engine::Ref* button, const char* who, int& k, gifts::Pack& pack) {
    // The checks run from cheapest to last: readable button, pack still to be had, enough medals,
    // valid gun. The medal check alone shows a toast. `k` and `pack` may already be filled when
    // the result is false, so use them only after true.
    int weaponId = 0, bonus = 0;
    if (!gifts::ReadPackButton(TextObject::Of(button), k, weaponId, bonus)) {
        engine::log("%s: the buy button carries no pack", who);
        return false;
    }
    // A stale button for a pack already obtained is refused before any medals are looked at.
    if (GameApp::s_Getgift[k] == 1) return false;
    pack = gifts::PackAt(k);
    if (!CanPay(pack.price)) {
        Toast(shop::kNoMedals);
        return false;
    }
    // GrantPack indexes the weapon arrays with this number without checking it again, and GetUseId
    // gives -1 for an id it does not know.
    return pack.weapon >= 0 && pack.weapon < GameApp::kWeaponCount;
}

// Pack k paid for: the purchase reported, its gun unlocked and owned with `clips` clips, its gold
// bonus given, its medals taken and the pack marked obtained (the callers save what they changed).
void GrantPack(int k, const gifts::Pack& pack, int clips) {
    // The report carries the pack's own code, the base plus k, with a quantity of 1 and the medal
    // price.
    PayService::getInstance()->Faspay(PayService::PurchaseCommand(gifts::kPackReportBase + k, 1, pack.price),
                                      true);
    const int w = pack.weapon;
    GameApp::s_WeaponClock[w] = 1;
    GameApp::s_WeaponOwn[w] = 1;
    // The rounds are set, not added: whatever count the gun had before is replaced. With a clip of
    // 30, one clip gives 30 rounds and five give 150.
    GameApp::s_BulletNum[w] = clips * GameApp::ClipNum[w];
    GameApp::s_Getgift[k] = 1;
    GameApp::AddMoney(pack.bonus);
    // AddMedal takes a signed change, so the price goes in negated. It is widened first, which
    // keeps the negation in 64 bits.
    GameApp::AddMedal(-static_cast<int64_t>(pack.price));
}

// The weapon shop, when it is the screen that is open.
NewShop* OpenShop() {
    // Null while the shop is closed, even if a shop layer still exists; callers use that to skip
    // the refresh.
    return LevelsLayer::innewshop ? NewShop::m_newshop : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The packs
// ---------------------------------------------------------------------------------------------------

namespace gifts {

// Joins the two tables by position. For k = 0 the text "1014|1,1025|2000" splits at the comma,
// then at the bars: the first number of the first half is the weapon id 1014, the second number of
// the second half is the bonus 2000, and GiftCast[0] adds the price 100.
Pack PackAt(int k) {
    Pack p;
    // An index outside 0..kPacks-1 gives a default Pack, so -1 from FirstPackNotObtained never
    // reaches the tables.
    if (k < 0 || k >= kPacks) return p;
    std::vector<std::string> parts;
    util::StringSplit(StoreLayer::gift[k], ',', parts);
    std::vector<std::string> first, second;
    // A text without both halves leaves the two lists empty, and the id and the bonus then fall
    // back to 0.
    if (parts.size() >= 2) {
        util::StringSplit(parts[0], '|', first);
        util::StringSplit(parts[1], '|', second);
    }
    p.weaponId = first.empty() ? 0 : std::atoi(first[0].c_str());
    p.weapon = shop::GetUseId(p.weaponId);
    p.bonus = second.size() < 2 ? 0 : std::atoi(second[1].c_str());
    p.price = GiftLayer::GiftCast[k];
    return p;
}

// Goes through the packs in table order, so they are offered from pack 0 upwards whatever order
// they were bought in.
int FirstPackNotObtained() {
    for (int k = 0; k < kPacks; ++k)
        if (GameApp::s_Getgift[k] == 0) return k;
    // All seven are obtained; callers treat a negative result as "nothing left to offer".
    return -1;
}

// Writes the form that ReadPackButton takes apart: pack 0 becomes "0|1014|2000". Change both
// together.
std::string PackButtonValue(int k) {
    const Pack p = PackAt(k);
    return std::to_string(k) + "|" + std::to_string(p.weaponId) + "|" + std::to_string(p.bonus);
}

// Accepts exactly three fields whose first is a whole decimal number naming a pack. The value must
// then match, as text, what PackButtonValue would write for that pack.
bool ReadPackButton(const std::string& value, int& k, int& weaponId, int& bonus) {
    std::vector<std::string> parts;
    util::StringSplit(value, '|', parts);
    if (parts.size() != 3) return false;
    char* end = nullptr;
    const long pack = std::strtol(parts[0].c_str(), &end, 10);
    // strtol turns an empty field into 0, which would pass as pack 0, hence the test for
    // emptiness. The end pointer rejects trailing characters such as "3x".
    if (parts[0].empty() || *end != 0 || pack < 0 || pack >= kPacks) return false;
    // Only the pack index is trusted: the weapon and the bonus are those of the pack's own text.
    k = static_cast<int>(pack);
    // The outputs are filled before the last comparison, so they can change even when the result
    // is false.
    const Pack p = PackAt(k);
    weaponId = p.weaponId;
    bonus = p.bonus;
    // The comparison is on text, not on numbers: "0|1014|02000" fails although the bonus has the
    // same value.
    return parts[1] == std::to_string(p.weaponId) && parts[2] == std::to_string(p.bonus);
}

std::vector<std::string> PackTexts() {
    return PackTexts(*ItemsConfigs::GetInstance());
}

// Collects the descriptions of the type 3 rows in the order the table yields them. Nothing but
// that position ties a text to pack k, so those rows must follow the order of the pack table.
std::vector<std::string> PackTexts(const ItemsConfigs& configs) {
    std::vector<std::string> out;
    for (const auto& [id, row] : configs.StoreTable())
        if (row.type == 3) out.push_back(row.des);
    return out;
}

// With fewer texts than packs, the missing ones are replaced by the bonus alone, such as "+2000
// gold".
std::string PackText(const std::vector<std::string>& texts, int k) {
    if (k >= 0 && k < static_cast<int>(texts.size())) return texts[static_cast<size_t>(k)];
    return "+" + std::to_string(PackAt(k).bonus) + " gold";
}

bool TutorialRuns() {
    // As the title screen counts it: a new player (0) and every step up to 37; 38 is past it.
    return GameApp::s_FirstLogin < 38;
}

bool LevelMapInFront() {
    // The map must exist and none of the three screens that can cover it may be flagged as open.
    // The gift handlers use this to decide whether a gift was taken from the map and its button
    // there has to go.
    return LevelsLayer::m_levellayer && !LevelsLayer::isactivity && !LevelsLayer::innewshop &&
           !LevelsLayer::inlevelstip;
}

void RemoveLevelGiftButton() {
    LevelsLayer* map = LevelsLayer::m_levellayer;
    // A missing map, a child of another type or a strip without a container ends the work quietly,
    // so this may be called when there is no button to remove.
    auto* strip =
        map ? dynamic_cast<engine::ScrollView*>(map->getChildByTag(LevelsLayer::kStripTag)) : nullptr;
    if (strip && strip->container()) strip->container()->removeChildByTag(LevelsLayer::kGiftMenuTag, true);
}

int LentGun(int level) {
    return ccbGameoverBtnMenu::LentGun(level);
}

}  // namespace gifts

// ---------------------------------------------------------------------------------------------------
// StoreLayer
// ---------------------------------------------------------------------------------------------------

const char* const StoreLayer::gift[gifts::kPacks] = {
    "1014|1,1025|2000", "1015|1,1025|2000", "1017|1,1025|2000", "1018|1,1025|2000",
    "1019|1,1025|2000", "1020|1,1025|2000", "1021|1,1025|2000",
};
// A plain pointer without ownership: the constructor sets it to the newest layer and the
// destructor clears it.
StoreLayer* StoreLayer::m_storelayer = nullptr;
// True from Appear until OnBack or until the open layer is destroyed.
bool StoreLayer::instore = false;

// Returns whichever layer is registered, including one that a battle has loaded for itself, and
// loads its own when there is none. The constructor sets the static pointer during Load, which is
// why the result is not stored into it here.
StoreLayer* StoreLayer::GetInstance() {
    if (!m_storelayer) {
        // Kept for the rest of the process, like the other screens made on first use.
        static auto* made = new engine::RefPtr<StoreLayer>();
        *made = MenuLayoutLayer::Load<StoreLayer>("store.ccbi", "StoreLayer");
    }
    return m_storelayer;
}

StoreLayer::StoreLayer() {
    m_storelayer = this;
    // The layer starts hidden and closed; Appear shows it.
    setVisible(false);
    AddSelector("OnOk", [this](engine::Ref* sender) { OnOk(sender); });
    AddSelector("OnGoodsOk", [this](engine::Ref* sender) { OnGoodsOk(sender); });
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
    AddSelector("ChangeTable", [this](engine::Ref* sender) { ChangeTable(sender); });
    AddSelector("OnTS", [this](engine::Ref* sender) { OnTS(sender); });
}

StoreLayer::~StoreLayer() {
    // A newer layer may have registered itself before this one dies, and its pointer must survive.
    if (m_storelayer == this) m_storelayer = nullptr;
    // When the layer is destroyed without OnBack, the flag would otherwise stay set with no store
    // on screen.
    if (m_bOpen) instore = false;
}

void StoreLayer::onLayoutLoaded() {
    setTouchEnabled(true);
    // The blocker gets -180 and the store's own menus -200, which keeps the buttons apart from the
    // blocker in touch order.
    SetMenuPriority(getChildByTag(kBlockerTag), -180);
    for (int tag : {kTabMenuTag, kTabLightTag, kBackMenuTag}) SetMenuPriority(getChildByTag(tag), -200);
    if (engine::Node* goods = getChildByTag(kGoodsTag)) SetMenuPriority(goods->getChildByTag(2), -200);
    if (engine::Node* page = PackPage()) SetMenuPriority(page->getChildByTag(kPackMenuTag), -200);
    m_vTexts = gifts::PackTexts();
}

// Remembers the battle this layer belongs to. Read it through Controler(), which drops it once
// that battle is no longer the current one.
void StoreLayer::setAnimationManager(engine::TimelinePlayer* manager, CGameControler* controler) {
    MenuLayoutLayer::setAnimationManager(manager);
    m_pControler = controler;
}

CGameControler* StoreLayer::Controler() const {
    return LiveControler(m_pControler);
}

// Shows a balance at a fixed place and returns its label, or null if none could be made. The
// left-centre anchor lets longer numbers grow to the right from x.
engine::AtlasLabel* StoreLayer::MoneyLabel(int tag, float x, int value) {
    engine::AtlasLabel* label = common::ShowNumber(this, value, 10, 13, x, 454, "shop/img_sz16.png", tag, 50);
    if (!label) return nullptr;
    label->setAnchorPoint({0, 0.5f});
    // Seven digits and more are drawn smaller: 999999 keeps full size, 1000000 gets 0.8. The scale
    // is reset on every call, which the pulse in UpdateCoinNum relies on.
    label->setScale(value > 999999 ? 0.8f : 1.0f);
    // OnBack hides the labels, so they have to be shown again on the next opening.
    label->setVisible(true);
    return label;
}

// Opens the store with fresh balances and the next pack. It does not pause a running battle
// itself, while OnBack does resume one.
void StoreLayer::Appear() {
    instore = true;
    m_bOpen = true;
    setVisible(true);
    MoneyLabel(kCoinLabelTag, 520, GameApp::s_Money);
    MoneyLabel(kMedalLabelTag, 670, GameApp::s_Medal);
    if (engine::Node* page = PackPage()) page->setVisible(true);
    if (engine::Node* lights = getChildByTag(kTabLightTag))
        if (engine::Node* light = lights->getChildByTag(1)) light->setVisible(true);
    RunTimeline("giftshow");
    // Comes after the opening timeline because, with no pack left, it runs another timeline and
    // hides the page that was just shown.
    ShowGift();
}

// Fills the page with the first pack not yet obtained. It runs at opening and again after each
// pack bought, so the nodes made in code are created once and then updated.
void StoreLayer::ShowGift() {
    const int k = gifts::FirstPackNotObtained();
    // Stored before the page is looked up, so ChangeTable and Describe know the state even when
    // the layout has no page; -1 means no pack is left.
    m_iShownPack = k;
    engine::Node* page = PackPage();
    if (k < 0) {
        RunTimeline("giftshow1");
        if (page) page->setVisible(false);
        return;
    }
    if (!page) return;
    const gifts::Pack p = gifts::PackAt(k);
    const std::string w = std::to_string(p.weapon);
    if (auto* picture = dynamic_cast<engine::Sprite*>(page->getChildByTag(1)))
        picture->setImage("tu3/qiang/" + w + ".png");
    if (auto* name = dynamic_cast<engine::Sprite*>(page->getChildByTag(5)))
        name->setImage("shop/name/unlockname/" + w + ".png");
    // The weapon's name in words over its name plate (the plate alone does not say it).
    if (auto* label = dynamic_cast<engine::TextLabel*>(page->getChildByTag(kNameLabelTag)))
        label->setText(ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(p.weaponId)).name);
    if (!page->getChildByTag(kDamageLabelTag)) {
        float x = 400, y = 380;
        if (engine::Node* title = page->getChildByTag(6)) {
            // Places the number 5 units past the right edge of the title, taking the title's
            // position as its centre: at x 200 with width 100 and scale 1 that is 200 + 50 + 5 =
            // 255. Without a title the fixed 400, 380 is used.
            x = title->positionX() + title->contentSize().width * title->scaleX() / 2 + 5;
            y = title->positionY() - 8;
        }
        common::ShowNumber(page, GameApp::WeaponDamage(p.weapon), 13, 15, x, y, "tu/unlock/img_lbsz1.png",
                           kDamageLabelTag, 5);
    } else {
        common::ShowNumberUpdate(page, GameApp::WeaponDamage(p.weapon), kDamageLabelTag);
    }
    // The label's image starts at '/', the character just before '0', so the slash prints the
    // first cell of the image and the digits use the cells after it.
    const std::string bonus = "/" + std::to_string(p.bonus);
    auto* bonusLabel = dynamic_cast<engine::AtlasLabel*>(page->getChildByTag(kBonusLabelTag));
    if (!bonusLabel) {
        if (engine::RefPtr<engine::AtlasLabel> made =
                engine::AtlasLabel::create(bonus, "gift/img_lbsz0.png", 23, 28, '/')) {
            made->setPosition(580, 180);
            page->addChild(made, 5, kBonusLabelTag);
            bonusLabel = made.get();
        }
    }
    if (bonusLabel) bonusLabel->setText(bonus);
    if (auto* text = dynamic_cast<engine::TextLabel*>(page->getChildByTag(kPackTextTag)))
        text->setText(gifts::PackText(m_vTexts, k));
    // OnOk buys what this value names, not m_iShownPack, so it must be replaced whenever the page
    // changes to another pack.
    if (engine::MenuItem* buy = ItemOf(page->getChildByTag(kPackMenuTag), 1))
        buy->setUserObject(engine::makeRef<TextObject>(gifts::PackButtonValue(k)));
}

void StoreLayer::ChangeTable(engine::Ref*) {
    Click();
    // The page returns only while a pack is left; otherwise the tab would show an offer that no
    // longer exists.
    if (engine::Node* page = PackPage()) page->setVisible(m_iShownPack >= 0);
    if (engine::Node* lights = getChildByTag(kTabLightTag))
        if (engine::Node* light = lights->getChildByTag(1)) light->setVisible(true);
}

void StoreLayer::UpdateCoinNum() {
    if (engine::AtlasLabel* label = MoneyLabel(kCoinLabelTag, 520, GameApp::s_Money)) {
        // MoneyLabel has just put the plain scale back, so this is 1 or 0.8 even when a former
        // pulse was cut off halfway. Reading it before that call would make the label grow with
        // quick purchases.
        const float base = label->scaleX();
        // A pulse still running would go on changing the scale against the new one. The new pulse
        // goes from base to 1.2 times base and back, for example 0.8, 0.96, 0.8.
        label->stopAllActions();
        label->runAction(engine::sequence(engine::scaleTo(0, base), engine::scaleTo(0.5f, 1.2f * base),
                                          engine::scaleTo(0.2f, base)));
    }
}

// The same pulse for the medals; a purchase calls both, because it takes medals and adds gold.
void StoreLayer::UpdateZsNum() {
    if (engine::AtlasLabel* label = MoneyLabel(kMedalLabelTag, 670, GameApp::s_Medal)) {
        const float base = label->scaleX();
        label->stopAllActions();
        label->runAction(engine::sequence(engine::scaleTo(0, base), engine::scaleTo(0.5f, 1.2f * base),
                                          engine::scaleTo(0.2f, base)));
    }
}

void StoreLayer::OnOk(engine::Ref* sender) {
    Click();
    // Cleared on every tap, even a refused one, so OnBack moves the shop to a gun only if the last
    // tap here bought it.
    m_iLastBought = 0;
    if (!m_bOpen) return;
    int k = 0;
    gifts::Pack p;
    if (!PackToBuy(sender, "store", k, p)) return;
    GrantPack(k, p, 1);  // one clip here; the weapon gift gives five
    m_iLastBought = p.weaponId;
    // GrantPack changes the profile in memory, so the flag, the gun and both balances are saved
    // here after it.
    GameApp::SaveGift(k);
    GameApp::SaveWeapon();
    GameApp::SaveMoney();
    GameApp::SaveMedal();
    ShowGift();
    UpdateCoinNum();
    UpdateZsNum();
    // The next pack is on the page at once: a second tap of a double tap must not buy it too.
    if (engine::Node* page = PackPage())
        if (auto* menu = dynamic_cast<engine::Menu*>(page->getChildByTag(kPackMenuTag))) {
            menu->setEnabled(false);
            // PackPageReady switches the menu on again after the pause; without it the page would
            // stay dead to taps.
            scheduleOnce(
                "PackPageReady", [this](float) { PackPageReady(); }, kBuyPauseSeconds);
        }
}

void StoreLayer::PackPageReady() {
    // The page and its menu are looked up again when the timer fires, so no node pointer is kept
    // through the pause.
    if (engine::Node* page = PackPage())
        if (auto* menu = dynamic_cast<engine::Menu*>(page->getChildByTag(kPackMenuTag)))
            menu->setEnabled(true);
}

// Unlike a pack, this bundle has no obtained flag and can be bought again as long as the medals
// last.
void StoreLayer::OnGoodsOk(engine::Ref*) {
    Click();
    if (!m_bOpen) return;
    if (!CanPay(kGoodsPrice)) {
        Toast(shop::kNoMedals);
        return;
    }
    CGameControler* c = Controler();
    // Must come before the additions: with 1 skill item left in the battle and 4 in the profile,
    // the bundle is added to 1.
    ProfileFromBattle(c);
    GameApp::AddMoney(kGoodsGold);
    GameApp::m_Sell2 += kGoodsItems;
    GameApp::s_Nohurt += kGoodsItems;
    GameApp::AddMedal(-kGoodsPrice);
    GameApp::SaveMoney();
    GameApp::SaveSkill();
    GameApp::SaveNohurt();
    GameApp::SaveMedal();  // the medals paid are saved with the rest
    // Hands the sums back to the battle; without it the battle would go on with its old counts and
    // later write those over the purchase.
    if (c) BattleFromProfile(c);
    UpdateCoinNum();
    UpdateZsNum();
}

void StoreLayer::OnBack(engine::Ref*) {
    if (!m_bOpen) return;  // a second tap while the store slides away
    Click();
    // Cleared first, so further taps on the buttons of the closing store find it shut.
    m_bOpen = false;
    ccbLoginMenu::isinstore = false;
    instore = false;
    LevelsLayer::isstore = false;
    Thaw(Controler());
    // The store may have been opened over the weapon shop; then the shop goes to the gun just
    // bought, and its balances are refreshed whether or not anything was bought.
    if (NewShop* shopLayer = OpenShop()) {
        if (m_iLastBought > 0) {
            shopLayer->MoveToLoacation(m_iLastBought);
            shopLayer->ShowItemInfo(m_iLastBought);
        }
        shopLayer->UpdateMoney();
    }
    // With no exit timeline to play, the layer has to be hidden directly.
    if (!RunTimeline("exitshow")) setVisible(false);
    // The balances disappear at once while the exit timeline may still be playing.
    for (int tag : {kCoinLabelTag, kMedalLabelTag})
        if (engine::Node* label = getChildByTag(tag)) label->setVisible(false);
}

void StoreLayer::OnTS(engine::Ref*) {
    Click();
    PayService::getInstance()->CallCustomerService();
}

nlohmann::json StoreLayer::Describe() const {
    nlohmann::json out;
    out["open"] = m_bOpen;
    out["pack"] = m_iShownPack;
    // With no pack left, the weapon, price and bonus entries are absent, not zero.
    if (m_iShownPack >= 0) {
        const gifts::Pack p = gifts::PackAt(m_iShownPack);
        out["weapon"] = p.weapon;
        out["price"] = p.price;
        out["bonus"] = p.bonus;
    }
    // Gives a button's centre in world coordinates for scripts to tap, or null when the layout
    // lacks it: a box starting at x 100 with width 40 gives 120.
    auto centre = [](engine::Node* n) -> nlohmann::json {
        if (!n) return nullptr;
        const engine::Rect box = n->worldBoundingBox();
        return nlohmann::json::array({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    };
    engine::Node* page = PackPage();
    out["buyButton"] = centre(page ? ItemOf(page->getChildByTag(kPackMenuTag), 1) : nullptr);
    engine::Node* goods = getChildByTag(kGoodsTag);
    out["goodsButton"] = centre(goods ? ItemOf(goods->getChildByTag(2), 1) : nullptr);
    out["backButton"] = centre(ItemOf(getChildByTag(kBackMenuTag), 1));
    return out;
}

// ---------------------------------------------------------------------------------------------------
// GiftLayer
// ---------------------------------------------------------------------------------------------------

const int GiftLayer::GiftCast[gifts::kPacks] = {100, 200, 300, 350, 380, 400, 480};
// Works like StoreLayer's pointer: set by the constructor to the newest layer, cleared by the
// destructor, with no ownership.
GiftLayer* GiftLayer::m_giftlayer = nullptr;

// Loads a layer only when none is registered; the holder keeps a reference, as the static pointer
// keeps none.
GiftLayer* GiftLayer::GetInstance() {
    if (!m_giftlayer) {
        static auto* made = new engine::RefPtr<GiftLayer>();
        *made = MenuLayoutLayer::Load<GiftLayer>("gift.ccbi", "GiftLayer");
    }
    return m_giftlayer;
}

// Turns a weapon index into the number of its pack, that is, its position in StoreLayer::gift and
// GiftCast: weapon 10 gives pack 6, priced 480. Reordering those tables means changing these
// numbers too. An index not listed gets pack 0.
int GiftLayer::GiftById(int weaponIndex) {
    switch (weaponIndex) {
        case 8:
            return 4;
        case 9:
            return 1;
        case 10:
            return 6;
        case 11:
            return 0;
        case 12:
            return 5;
        case 16:
            return 3;
        case 18:
            return 2;
        default:
            return 0;
    }
}

GiftLayer::GiftLayer() {
    m_giftlayer = this;
    setVisible(false);
    AddSelector("OnNewGet", [this](engine::Ref* sender) { OnNewGet(sender); });
    AddSelector("OnNewClose", [this](engine::Ref* sender) { OnNewClose(sender); });
    AddSelector("OnDjGet", [this](engine::Ref* sender) { OnDjGet(sender); });
    AddSelector("OnDjClose", [this](engine::Ref* sender) { OnDjClose(sender); });
    AddSelector("OnBjGet", [this](engine::Ref* sender) { OnBjGet(sender); });
    AddSelector("OnBjClose", [this](engine::Ref* sender) { OnBjClose(sender); });
    AddSelector("OnWqGet", [this](engine::Ref* sender) { OnWqGet(sender); });
    AddSelector("OnWqClose", [this](engine::Ref* sender) { OnWqClose(sender); });
    AddSelector("OnWqTry", [this](engine::Ref* sender) { OnWqTry(sender); });
    AddSelector("OnCallPhone", [this](engine::Ref* sender) { OnCallPhone(sender); });
}

GiftLayer::~GiftLayer() {
    // As in the store, an older layer must not clear the pointer of a newer one.
    if (m_giftlayer == this) m_giftlayer = nullptr;
}

void GiftLayer::onLayoutLoaded() {
    SetMenuPriority(getChildByTag(kMenuTag), -200);
    // The panels' own menus get -201, one step apart from the layer's common menu at -200.
    for (int panel : {kWeaponPanelTag, kItemPanelTag, kBundlePanelTag, kNewcomerPanelTag})
        SetMenuPriority(PanelMenu(panel), -201);
    m_vTexts = gifts::PackTexts();
}

void GiftLayer::setAnimationManager(engine::TimelinePlayer* manager, CGameControler* controler) {
    MenuLayoutLayer::setAnimationManager(manager);
    m_pControler = controler;
}

CGameControler* GiftLayer::Controler() const {
    return LiveControler(m_pControler);
}

// The menu is child 4 in the weapon panel and child 6 in the other three. Null when the layout has
// no such panel.
engine::Node* GiftLayer::PanelMenu(int panel) const {
    engine::Node* node = getChildByTag(panel);
    if (!node) return nullptr;
    return node->getChildByTag(panel == kWeaponPanelTag ? 4 : 6);
}

// Claims the layer for one panel. While another offer is open it returns false and changes
// nothing, so the Show methods must stop there. Asking for the panel that is already open succeeds
// and shows it afresh.
bool GiftLayer::Open(int panel) {
    if (m_iOpen >= 0 && m_iOpen != panel) {
        engine::log("gift: offer %d is open; offer %d is not shown", m_iOpen, panel);
        return false;
    }
    m_iOpen = panel;
    setVisible(true);
    // A panel still closing goes at once: only the new one shows.
    for (int other : {kWeaponPanelTag, kItemPanelTag, kBundlePanelTag, kNewcomerPanelTag})
        if (other != panel)
            if (engine::Node* node = getChildByTag(other)) node->setVisible(false);
    // Undoes the Lock left by the panel's last closing; without this its buttons would stay dead
    // on the second showing.
    if (auto* menu = dynamic_cast<engine::Menu*>(PanelMenu(panel))) menu->setEnabled(true);
    // Comes after the refusal above, so an offer that is not shown never pauses a battle.
    Freeze(Controler());
    return true;
}

// Stops further taps on a panel that has been answered while its closing timeline plays; Open
// lifts it.
void GiftLayer::Lock(int panel) {
    if (auto* menu = dynamic_cast<engine::Menu*>(PanelMenu(panel))) menu->setEnabled(false);
}

// The last step of each way out of a panel. It frees the layer for the next offer at once, though
// the closing timeline may still be running, and then arranges the callback left with AfterClose.
void GiftLayer::Closed(int panel, const char* timeline) {
    Lock(panel);
    if (m_iOpen == panel) m_iOpen = -1;
    const bool animated = RunTimeline(timeline);
    if (!animated) setVisible(false);
    if (m_afterClose && m_iOpen < 0) {
        // The callback waits for the length of the closing timeline, or 0 seconds when nothing is
        // animated. If another offer opens during the wait, the callback is kept and that offer's
        // own Closed schedules it again.
        const float seconds = animated && animationManager() ? animationManager()->duration(timeline) : 0;
        scheduleOnce(
            "AfterClose",
            [this](float) {
                // Another offer opened meanwhile: wait for that one too.
                if (m_iOpen >= 0 || !m_afterClose) return;
                // Moved out and cleared before the call, so that `fn` may itself register a new
                // callback without losing it.
                std::function<void()> fn = std::move(m_afterClose);
                m_afterClose = nullptr;
                fn();
            },
            std::max(0.0f, seconds));
    }
}

// Runs `fn` at once when no offer is open, which includes the time a closing timeline still plays.
// Otherwise it is kept until the offer closes. There is room for one: a second call replaces the
// first.
void GiftLayer::AfterClose(std::function<void()> fn) {
    if (m_iOpen < 0) {
        if (fn) fn();
        return;
    }
    m_afterClose = std::move(fn);
}

// Gives the open panel a readable name for the dump; an empty string means none is open.
std::string GiftLayer::OpenPanel() const {
    switch (m_iOpen) {
        case kNewcomerPanelTag:
            return "newcomer";
        case kItemPanelTag:
            return "item";
        case kBundlePanelTag:
            return "bundle";
        case kWeaponPanelTag:
            return "weapon";
        default:
            return "";
    }
}

// --- the newcomer gift -----------------------------------------------------------------------------

void GiftLayer::ShowNewGift(int variant) {
    if (!Open(kNewcomerPanelTag)) return;
    if (engine::Node* panel = getChildByTag(kNewcomerPanelTag)) {
        if (auto* title = dynamic_cast<engine::Sprite*>(panel->getChildByTag(0)))
            title->setImage(variant == 1 ? "gift/img_mflbbt.png" : "gift/img_lbxslb.png");
    }
    // With variant 1 the panel can be closed without taking the gift; with any other the close
    // button is hidden and taking it is the way out.
    if (engine::MenuItem* close = ItemOf(PanelMenu(kNewcomerPanelTag), 2)) close->setVisible(variant == 1);
    RunTimeline("newTimeline");
}

void GiftLayer::OnNewGet(engine::Ref*) {
    if (m_iOpen != kNewcomerPanelTag) return;  // taken already: the panel is on its way out
    Lock(kNewcomerPanelTag);
    CGameControler* c = Controler();
    // Brings in what the battle has left before the free items are added, as in the purchases.
    ProfileFromBattle(c);
    GameApp::s_Healbox += kNewcomerItems;
    GameApp::s_GrenadeNum += kNewcomerItems;
    GameApp::AddMoney(kNewcomerGold);
    GameApp::SaveHealBox();
    GameApp::SaveGrenade();
    GameApp::SaveMoney();
    if (c) {
        // The new counts must be in the battle before it runs again.
        BattleFromProfile(c);
        Thaw(c);
    }
    // Taken from the level map: its gift button goes and the gift is marked as taken. Entry 0 of
    // s_Randgift stands for the newcomer gift, 1 for the bundle and 2 for the item gift.
    if (gifts::LevelMapInFront()) {
        gifts::RemoveLevelGiftButton();
        GameApp::s_Randgift[0] = 1;
        GameApp::SaveRandGift();
        Toast(1045);
    }
    Closed(kNewcomerPanelTag, "newcloseTimeline");
}

void GiftLayer::OnNewClose(engine::Ref*) {
    if (m_iOpen != kNewcomerPanelTag) return;
    Click();
    // A battle frozen for the panel goes on.
    Thaw(Controler());
    Closed(kNewcomerPanelTag, "newcloseTimeline");
}

// --- the item gift and the bundle gift -------------------------------------------------------------

void GiftLayer::ShowDjGift(int) {
    if (!Open(kItemPanelTag)) return;
    RunTimeline("djTimeline");
}

void GiftLayer::ShowBjGift(int) {
    if (!Open(kBundlePanelTag)) return;
    RunTimeline("bjTimeline");
}

// The purchase shared by the item and bundle gifts. `give` adds the goods to the profile and is a
// plain function pointer, so the lambdas passed in cannot capture anything. On true the caller
// closes the panel with a null sender, and that step hands the new counts to the battle.
bool GiftLayer::BuyGift(int panel, int price, int code, int randgiftEntry, void (*give)()) {
    if (m_iOpen != panel) return false;
    if (!CanPay(price)) {
        Toast(shop::kNoMedals);
        return false;
    }
    // Locks only after the medal check, so a player who is short can still use the close button.
    Lock(panel);
    PayService::getInstance()->Faspay(PayService::PurchaseCommand(code, 1, price), true);
    Click();
    // Must come before give(), which adds to the profile's counts.
    ProfileFromBattle(Controler());
    give();
    GameApp::AddMoney(kGiftGold);
    GameApp::AddMedal(-price);
    if (gifts::LevelMapInFront()) {
        gifts::RemoveLevelGiftButton();
        GameApp::s_Randgift[randgiftEntry] = 1;
        GameApp::SaveRandGift();
    }
    GameApp::SaveGetGift();
    return true;
}

void GiftLayer::OnDjGet(engine::Ref*) {
    if (BuyGift(kItemPanelTag, kItemGiftPrice, 1033, 2, [] {
            GameApp::m_Sell2 += kItemGiftItems;
            GameApp::s_Nohurt += kItemGiftItems;
        }))
        OnDjClose(nullptr);
}

// The same as the item gift with its own price, report code and s_Randgift entry.
void GiftLayer::OnBjGet(engine::Ref*) {
    if (BuyGift(kBundlePanelTag, kBundleGiftPrice, 1032, 1, [] {
            GameApp::s_Healbox += kBundleGiftItems;
            GameApp::s_GrenadeNum += kBundleGiftItems;
        }))
        OnBjClose(nullptr);
}

// Closes either gift; a null sender means it was taken, a button means it was declined. In a
// battle, taking it resumes play, while declining leads on to the offer of a single item. Between
// battles both end the same way, apart from the click.
void GiftLayer::CloseGift(int panel, const char* timeline, engine::Ref* sender) {
    if (m_iOpen != panel) return;
    CGameControler* c = Controler();
    if (!sender && c) {
        // Taken in a battle: it goes on with the new counts.
        BattleFromProfile(c);
        Thaw(c);
        Closed(panel, timeline);
    } else if (c) {
        // Declined in a battle: the single item is offered instead; the battle stays frozen.
        Click();
        Closed(panel, timeline);
        // Called after Closed, so that no gift panel counts as open when the next offer comes up.
        c->BuyTips(CGameControler::itemtype);
    } else {
        if (sender) Click();
        if (panel == kItemPanelTag)
            if (NewShop* shopLayer = OpenShop(); shopLayer && shopLayer->CurrentTab() == 4) {
                // Tab 4 holds the consumables, whose display would otherwise keep the balances and
                // details from before the gift.
                shopLayer->UpdateMoney();
                shopLayer->ShowItemInfo(shopLayer->SelectedId());
            }
        Closed(panel, timeline);
    }
}

void GiftLayer::OnDjClose(engine::Ref* sender) {
    CloseGift(kItemPanelTag, "djcloseTimeline", sender);
}

void GiftLayer::OnBjClose(engine::Ref* sender) {
    CloseGift(kBundlePanelTag, "bjcloseTimeline", sender);
}

// --- the weapon gift -------------------------------------------------------------------------------

void GiftLayer::ShowWqGiftById(int weaponIndex, int mode) {
    // Weapon 7 gets no offer; the test comes before Open so that nothing is shown or paused.
    if (weaponIndex == 7) return;
    if (!Open(kWeaponPanelTag)) return;
    m_iMode = mode;
    engine::Node* menu = PanelMenu(kWeaponPanelTag);
    engine::MenuItem* buy = ItemOf(menu, 1);
    engine::MenuItem* tryIt = ItemOf(menu, 2);
    engine::MenuItem* close = ItemOf(menu, 3);
    // Mode 2 places buy and try side by side and takes the close button away. Any other mode
    // centres buy, hides try and shows close. Both branches set all three, because the panel keeps
    // its last arrangement.
    if (mode == 2) {
        if (buy) buy->setPosition(545, 40);
        if (tryIt) {
            tryIt->setPosition(285, 40);
            tryIt->setVisible(true);
        }
        if (close) close->setVisible(false);
    } else {
        if (buy) buy->setPosition(400, 40);
        if (tryIt) tryIt->setVisible(false);
        if (close) close->setVisible(true);
    }
    RunTimeline("wqTimeline");
    UpdateWqGift(GiftById(weaponIndex));
}

void GiftLayer::ShowWqGift() {
    if (GameApp::s_Getgift[6] == 1) return;
    if (!Open(kWeaponPanelTag)) return;
    m_iMode = 0;
    RunTimeline("wqTimeline");
    engine::Node* menu = PanelMenu(kWeaponPanelTag);
    if (engine::MenuItem* buy = ItemOf(menu, 1)) buy->setPosition(400, 40);
    if (engine::MenuItem* tryIt = ItemOf(menu, 2)) tryIt->setVisible(false);
    if (engine::MenuItem* close = ItemOf(menu, 3)) close->setVisible(true);
    // -1 asks for the first pack not yet obtained.
    UpdateWqGift(-1);
}

// Puts pack k on the weapon panel, or the next free one when k is negative. A given k is not
// tested for having been obtained: PackToBuy does that when the button is tapped.
void GiftLayer::UpdateWqGift(int k) {
    // With all packs obtained, the panel keeps what it showed before.
    if (gifts::FirstPackNotObtained() < 0) return;
    if (k < 0) k = gifts::FirstPackNotObtained();
    if (k >= gifts::kPacks) return;
    m_iShownPack = k;
    engine::Node* panel = getChildByTag(kWeaponPanelTag);
    if (!panel) return;
    const gifts::Pack p = gifts::PackAt(k);
    if (auto* picture = dynamic_cast<engine::Sprite*>(panel->getChildByTag(1)))
        picture->setImage("tu3/qiang/" + std::to_string(p.weapon) + ".png");
    if (auto* bonus = dynamic_cast<engine::TextLabel*>(panel->getChildByTag(3)))
        bonus->setText("+" + std::to_string(p.bonus));
    if (auto* text = dynamic_cast<engine::TextLabel*>(panel->getChildByTag(2))) {
        text->setPosition(408, 96);
        text->setFontSize(16);
        text->setText(gifts::PackText(m_vTexts, k));
    }
    // The same value as on the store's button, so PackToBuy can read both.
    if (engine::MenuItem* buy = ItemOf(PanelMenu(kWeaponPanelTag), 1))
        buy->setUserObject(engine::makeRef<TextObject>(gifts::PackButtonValue(k)));
}

// Offers a gun pack while one is left and the item gift after that; nothing during the tutorial.
void GiftLayer::ShowGift() {
    if (gifts::TutorialRuns()) return;
    if (gifts::FirstPackNotObtained() >= 0)
        ShowWqGift();
    else
        ShowDjGift(0);
}

void GiftLayer::OnWqGet(engine::Ref* sender) {
    Click();
    if (m_iOpen != kWeaponPanelTag) return;
    int k = 0;
    gifts::Pack p;
    if (!PackToBuy(sender, "gift", k, p)) return;
    Lock(kWeaponPanelTag);
    // Five clips here, against one for the same pack bought in the store.
    GrantPack(k, p, 5);
    const int w = p.weapon;
    CGameControler* c = Controler();
    ProfileFromBattle(c);
    GameApp::SaveGift(k);
    GameApp::SaveStatus();
    if (c && !c->m_bBattleEnded) {
        // The bought gun stays in the hand and takes the place of the player's own gun.
        GameApp::s_WeaponUse[1] = w;
        c->ChangeSelectedWeapon(w);
        c->m_iClipLeft = GameApp::ClipNum[w];
        // Must run before use_weaponindex is changed below, since it looks for the old gun: with
        // gun 3 in use and gun 11 bought, a slot holding 3 now holds 11. Slot 0 belongs to the
        // skill and is left out.
        for (int slot = 1; slot <= 5; ++slot)
            if (GameApp::s_WeaponEquip[slot] == GameApp::use_weaponindex) GameApp::s_WeaponEquip[slot] = w;
        GameApp::use_weaponindex = w;
        GameApp::SaveEquip();
        GameApp::SaveUseWeapon();
    }
    // ShowLevelsGiftBtn is called for all levels, since the pack just obtained may alter which
    // gift buttons belong there; the strip must exist first.
    if (gifts::LevelMapInFront() && LevelsLayer::m_levellayer->getChildByTag(LevelsLayer::kStripTag))
        for (int i = 0; i < LevelsLayer::kLevels; ++i) LevelsLayer::m_levellayer->ShowLevelsGiftBtn(i);
    // The null sender marks a purchase: no second click sound, and an open shop refreshes its
    // balances.
    OnWqClose(nullptr);
    Toast(1044);
}

void GiftLayer::OnWqClose(engine::Ref* sender) {
    if (m_iOpen != kWeaponPanelTag) return;
    Lock(kWeaponPanelTag);
    if (sender)
        Click();
    else if (NewShop* shopLayer = OpenShop())
        shopLayer->UpdateMoney();
    if (CGameControler* c = Controler(); c && !c->m_bBattleEnded) {
        c->ResumeGame();
        // Declining puts the player's own gun back in the hand. After a purchase OnWqGet has
        // already made the bought gun use_weaponindex, so the value stays the same.
        GameApp::s_WeaponUse[1] = GameApp::use_weaponindex;
        // After a purchase the bought gun is in the hand already; switching to it again would
        // count its fresh clip onto its rounds a second time.
        if (c->m_iGunWeapon != GameApp::use_weaponindex) c->ChangeSelectedWeapon(GameApp::use_weaponindex);
        GameApp::SaveEquip();
        GameApp::SaveUseWeapon();
    }
    Closed(kWeaponPanelTag, "wqcloseTimeline");
}

void GiftLayer::OnWqTry(engine::Ref*) {
    if (m_iOpen != kWeaponPanelTag) return;
    Click();
    Lock(kWeaponPanelTag);
    if (CGameControler* c = Controler()) {
        const int w = GameApp::s_WeaponUse[1];
        // The number indexes the ammunition arrays below, so one outside the table skips the trial
        // and the battle just goes on.
        if (w >= 0 && w < GameApp::kWeaponCount) {
            // The trial adds one clip to the gun's rounds and saves them: 40 rounds and a clip of
            // 30 make 70. The gun is not marked as owned here.
            GameApp::s_BulletNum[w] += GameApp::ClipNum[w];
            GameApp::SaveBullet(w);
            c->ChangeSelectedWeapon(w);
            c->m_iClipLeft = GameApp::ClipNum[w];
        } else {
            Thaw(c);
        }
    }
    Closed(kWeaponPanelTag, "wqcloseTimeline");
}

void GiftLayer::OnCallPhone(engine::Ref*) {
    Click();
    PayService::getInstance()->CallCustomerService();
}

nlohmann::json GiftLayer::Describe() const {
    nlohmann::json out;
    out["panel"] = OpenPanel();
    // With no offer open, the panel name, which is empty, is the whole description.
    if (m_iOpen < 0) return out;
    auto centre = [](engine::Node* n) -> nlohmann::json {
        // A hidden button counts as absent, so a script sees null for try or close when the
        // current mode does not show it.
        if (!n || !n->isVisible()) return nullptr;
        const engine::Rect box = n->worldBoundingBox();
        return nlohmann::json::array({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
    };
    engine::Node* menu = PanelMenu(m_iOpen);
    out["getButton"] = centre(ItemOf(menu, 1));
    if (m_iOpen == kWeaponPanelTag) {
        out["pack"] = m_iShownPack;
        out["price"] = m_iShownPack >= 0 ? GiftCast[m_iShownPack] : 0;
        out["tryButton"] = centre(ItemOf(menu, 2));
        out["closeButton"] = centre(ItemOf(menu, 3));
    } else {
        // The newcomer gift is free and reports a price of 0.
        out["price"] = m_iOpen == kItemPanelTag     ? kItemGiftPrice
                       : m_iOpen == kBundlePanelTag ? kBundleGiftPrice
                                                    : 0;
        // Close is item 2 in these panels; in the weapon panel item 2 is try and close is item 3.
        out["closeButton"] = centre(ItemOf(menu, 2));
    }
    return out;
}
