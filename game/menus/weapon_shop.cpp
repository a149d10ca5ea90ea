/*
 * Runs the weapon shop screen: it builds four scrolling item lists from the item table, shows the
 * chosen item's details and turns button presses into calls to the shop rules. Appear fills the
 * lists and opens a tab, ShowTab picks that tab's first item, and ShowItemInfo stores the choice
 * in m_selected, which the buy, equip, clip and upgrade handlers then act on. Those handlers let
 * shop_rules change the profile held in GameApp's static arrays, then redraw from those arrays.
 * Equipping can leave an item waiting for a slot, and that state lasts until a slot accepts the
 * item or another action cancels it. Leaving plays an exit animation first and goes back to the
 * map one second later.
 */
#include "game/menus/weapon_shop.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/layout/timeline_player.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/shop_rules.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/first_login.h"
#include "game/story/function_guide.h"
#include "game/story/new_player.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"

NewShop* NewShop::m_newshop = nullptr;
// True from Appear until the back button is pressed, so it turns false while the exit animation is
// still on screen. LevelsLayer keeps a flag of its own that is set and cleared together with this
// one.
bool NewShop::innewshop = false;
// Id of the item waiting for the player to pick a slot, or 0 when none is waiting.
int NewShop::wanteauipid = 0;

namespace {

// Wobble and pulse can both run on a slot picture, so each has its own tag and can be stopped
// without ending the other.
constexpr int kWobbleTag = 7302;
constexpr int kPulseTag = 7303;
// Indexed by tab number minus one, since tabs count from 1.
const char* const kTabTimelines[4] = {"skillTimeline", "shougunTimeline", "jigunTimeline", "itemTimeline"};

// Gives null when the parent is null, the child is absent or it is not a TextLabel, so callers
// test the result before using it.
engine::TextLabel* Label(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<engine::TextLabel*>(parent->getChildByTag(tag)) : nullptr;
}

// Grows the node to the given scale in 0.5 s and brings it back to base in 0.2 s.
void Pulse(engine::Node* node, float to, float base = 1) {
    if (!node) return;
    // Ending the earlier pulse and resetting the scale keeps quick repeated presses from leaving
    // the node at a half-grown size.
    node->stopActionByTag(kPulseTag);
    node->setScale(base);
    engine::RefArray<engine::Action> steps{engine::makeRef<engine::ScaleTo>(0.5f, to, to),
                                           engine::makeRef<engine::ScaleTo>(0.2f, base, base)};
    engine::RefPtr<engine::Action> pulse = engine::makeRef<engine::Sequence>(std::move(steps));
    pulse->setTag(kPulseTag);
    node->runAction(pulse);
}

const char* CurrencyIcon(int kind) {
    return kind == 2 ? "shop/item_zs.png" : "shop/item_zb.png";
}

// Keeps the trailing zero, so 8 gives "8.0", whereas Decimal below gives "8".
std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The picture of an item: skills have their own, invincibility shows its shield.
std::string ItemPicture(int id) {
    // Picture files are named by the weapon index, not by the item id. An id without an index
    // gives an empty name, which ShowItemInfo takes as a sign to hide the sprite.
    const int index = shop::GetUseId(id);
    if (index < 0) return "";
    return shop::IsSkill(id) ? "tu3/qiang/skill/" + std::to_string(index) + ".png"
                             : "tu3/qiang/" + std::to_string(index) + ".png";
}

bool IsLocked(int id) {
    const int index = shop::GetUseId(id);
    // The index test comes first because the arrays must not be read at a negative index. Owning
    // an item is enough to count as unlocked, even if its unlock flag is not 1.
    return index >= 0 && !shop::IsGoods(id) && GameApp::s_WeaponClock[index] != 1 &&
           GameApp::s_WeaponOwn[index] != 1;
}

// Worn: the skill in slot 0 or a gun in slots 1..5.
bool IsWorn(int index) {
    // Slot entries 0 and 1 are states of the slot rather than weapons, so indexes below 2 are
    // never reported as worn.
    return index >= 2 && (GameApp::s_WeaponEquip[0] == index || shop::IsEquipped(index));
}

// A number with at most one decimal, without a trailing ".0" (the upgrade panel's seconds).
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string out = text;
    // With "12.0" the last two characters are cut and "12" remains, while "2.5" is returned as it
    // is.
    if (out.size() > 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
    return out;
}

// Gives -1 for a null sender or one that is not a node. ShowTab, ShowBags and OnClick ignore that
// value, and OnBuy treats it as a purchase of one.
int SenderTag(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->tag() : -1;
}

}  // namespace

NewShop::NewShop() {
    m_newshop = this;
    // The shop stays hidden after loading until Appear is called.
    setVisible(false);
    // Handlers are registered under these exact strings, so a spelling changed here has to change
    // wherever the name is looked up. The lambdas hold a bare this and are valid only while the
    // shop lives.
    AddSelector("ChangeClick", [this](engine::Ref* s) { ChangeClick(s); });
    AddSelector("OnClick", [this](engine::Ref* s) { OnClick(s); });
    AddSelector("Unload", [this](engine::Ref* s) { Unload(s); });
    AddSelector("Upgrade", [this](engine::Ref* s) { Upgrade(s); });
    AddSelector("OnBuy", [this](engine::Ref* s) { OnBuy(s); });
    AddSelector("ShowBags", [this](engine::Ref* s) { ShowBags(s); });
    AddSelector("UpgradeClose", [this](engine::Ref* s) { UpgradeClose(s); });
    AddSelector("UpgradeOne", [this](engine::Ref* s) { UpgradeOne(s); });
    AddSelector("UpgradeFull", [this](engine::Ref* s) { UpgradeFull(s); });
    AddSelector("OnBuyClip", [this](engine::Ref* s) { OnBuyClip(s); });
    AddSelector("OnUnclock", [this](engine::Ref* s) { OnUnclock(s); });
}

NewShop::~NewShop() {
    // The pointer is cleared only if it still refers to this shop, so destroying an old shop after
    // a new one was built leaves the new one registered.
    if (m_newshop == this) m_newshop = nullptr;
}

void NewShop::onLayoutLoaded() {
    GameApp::AudioPlayBgm("MS/Music/mainmenu/ShopAchieve.mp3", true);
    // The skill panel's first child turns the skill animation for as long as the shop lives.
    engine::Node* skillPanel = Panel(kSkillPanelTag);
    if (skillPanel && skillPanel->childCount() > 0)
        if (auto* sprite = dynamic_cast<engine::Sprite*>(skillPanel->children().front().get()))
            common::RunNewAnimation(sprite, "shop/skillanima/", 5, engine::Rect{0, 0, 143, 143}, true, false,
                                    0.1f);
    // Step keeps running while the shop is hidden, which is why it checks innewshop before showing
    // the arrows.
    scheduleUpdate([this](float) { Step(); });
    // The shop's buttons come before the lists (-150); the upgrade panel, while open, before both.
    SetMenuPriorities(this, -151);
    // Must follow the call for the whole shop, which also reaches this panel and would overwrite
    // its priority if it ran second.
    SetMenuPriorities(Panel(kUpgradePanelTag), kUpgradePanelPriority);
}

// Walks the subtree and changes only Menu nodes. It reaches just what is attached at the time of
// the call, so a menu added later needs its own priority, as the message box gets in ShowBags.
void NewShop::SetMenuPriorities(engine::Node* node, int priority) {
    if (!node) return;
    if (auto* menu = dynamic_cast<engine::Menu*>(node)) menu->setTouchPriority(priority);
    for (const auto& child : node->children()) SetMenuPriorities(child.get(), priority);
}

void NewShop::Step() {
    // The arrows tell that more rows lie above (30) or below (31) the active list's window: at
    // least half a row of 80 points out of sight.
    auto* active = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + m_tab));
    // The offset runs from its minimum, with the first row in view, up to 0, with the last row in
    // view. With five rows (400 points in a 230 window) the minimum is -170, so the up arrow shows
    // above -130 and the down arrow below -40.
    const bool moreAbove = active && active->contentOffset().y > active->minContainerOffset().y + 40;
    const bool moreBelow = active && active->contentOffset().y < -40;
    if (engine::Node* up = getChildByTag(kArrowUpTag)) up->setVisible(innewshop && moreAbove);
    if (engine::Node* down = getChildByTag(kArrowDownTag)) down->setVisible(innewshop && moreBelow);
    // Only the rows inside a list's window can be pressed, and none while the list is dragged.
    for (int tab = 1; tab <= 4; ++tab) {
        auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + tab));
        // Tag 0 is the menu that FillLists puts into the list's container. Before the first fill
        // there is no list, and the tab is skipped.
        engine::Node* rows = list ? list->container()->getChildByTag(0) : nullptr;
        if (!rows) continue;
        const float offset = list->contentOffset().y, height = list->viewSize().height;
        for (const auto& row : rows->children()) {
            // This is the height of the row's centre inside the window. With five rows at offset
            // -170, row 2 has 200 - 170 = 30 and shows, while row 3 has 120 - 170 = -50 and is
            // hidden.
            const float y = row->positionY() + offset;
            row->setVisible(y >= 0 && y <= height);
            // Rows are disabled during a drag so that lifting the finger over a row does not also
            // select it.
            if (auto* item = dynamic_cast<engine::MenuItem*>(row.get()))
                item->setEnabled(!list->isDragging());
        }
        // The tutorial: a drag of the skills list shows step 24.
        if (tab == 1 && list->isDragging() && NewPlayer::isNewPlayer &&
            NewPlayer::currentNewPlayerIndex == 23)
            NewPlayer::ShowStep(this, 24, NewPlayer::kShopTag);
    }
}

// Rebuilds the four lists from nothing. The new lists are hidden and scrolled to the top, so a
// caller must follow with ShowTab to make one visible.
void NewShop::FillLists() {
    // FillLists runs again after purchases and unlocks, and without this the ids would be added a
    // second time.
    for (auto& ids : m_ids) ids.clear();
    for (const auto& [id, item] : ItemsConfigs::GetInstance()->ItemsTable()) {
        const int tab = shop::TabOfType(static_cast<int>(item.type));
        // The tab test also keeps tab - 1 inside m_ids, and the index test lets the code below use
        // the weapon arrays without checking again.
        if (tab == 0 || shop::GetUseId(static_cast<int>(id)) < 0) continue;  // not a shop item
        m_ids[tab - 1].push_back(static_cast<int>(id));
    }
    for (int tab = 1; tab <= 4; ++tab) {
        // Takes out the list of the previous fill, so that a lookup by tag finds the new one.
        removeChildByTag(kListTag + tab);
        const std::vector<int>& ids = m_ids[tab - 1];
        engine::RefPtr<engine::ScrollView> list = engine::ScrollView::create({184, 230});
        list->setPosition(35, 129);
        list->setDirection(engine::ScrollDirection::Vertical);
        list->setTouchPriority(-150);
        // The content is never shorter than the window. Two rows need only 160 points but get 230,
        // which lets them start at the top edge instead of lower down.
        list->setContentSize({184, std::max(230.f, 80.f * ids.size())});
        engine::RefPtr<engine::Menu> rows = engine::Menu::create();
        rows->setPosition(0, 0);
        for (size_t r = 0; r < ids.size(); ++r) {
            const int index = shop::GetUseId(ids[r]);
            const bool locked = IsLocked(ids[r]);
            engine::RefPtr<engine::ImageItem> row =
                MakeImageItem(locked ? "shop/button_bt1_0.png" : "shop/button_bt1.png",
                              "shop/button_bt1_down.png", {184, 80});
            // Rows are placed from the top down by their centres, 80 points apart. Five rows sit
            // at 360, 280, 200, 120 and 40, and two rows at 190 and 110.
            row->setPosition(92, std::max(230.f, 80.f * ids.size()) - 40 - 80.f * r);
            // The row's tag is only its position in the list, so the item id travels as text in
            // the user object, where ItemClick and MarkRows read it back.
            row->setUserObject(engine::makeRef<TextObject>(std::to_string(ids[r])));
            row->setHandler([this](engine::Ref* s) { ItemClick(s); });
            // On the row: the item's picture, the equipped mark and, while locked, a grey cover.
            const engine::Size size = row->contentSize();
            engine::RefPtr<engine::Sprite> picture = MakeSprite(ItemPicture(ids[r]));
            picture->setPosition(size.width / 2, size.height / 2);
            picture->setScale(shop::IsSkill(ids[r]) ? 0.45f : 0.7f);
            row->addChild(picture, 1, kRowPictureTag);
            engine::RefPtr<engine::Sprite> mark = MakeSprite("shop/img_yzb.png");
            mark->setPosition(size.width - 22, size.height - 20);
            mark->setVisible(IsWorn(index));
            row->addChild(mark, 2, kRowMarkTag);
            // The cover is created only here and MarkRows does not remove it, so an item that has
            // just been unlocked needs a new fill to lose it.
            if (locked) {
                engine::RefPtr<engine::Sprite> cover = MakeSprite("shop/img_gray.png");
                cover->setPosition(size.width / 2, size.height / 2);
                row->addChild(cover, 3, kRowCoverTag + static_cast<int>(r));
            }
            rows->addChild(row, 0, static_cast<int>(r));
        }
        list->container()->addChild(rows, 0, 0);
        // The minimum offset shows the first row, whereas offset 0 would show the end of a long
        // list.
        list->setContentOffset(list->minContainerOffset());
        list->setVisible(false);
        addChild(list, 2, kListTag + tab);
    }
}

void NewShop::Appear() {
    // Leaving schedules ReturnCallBack one second ahead. If the shop is reopened within that
    // second, the pending call has to go, or it would hide the shop again.
    unschedule("return");
    innewshop = true;
    LevelsLayer::innewshop = true;
    // Comes before the fill because the lists, slots and details below read the profile arrays.
    shop::ClampProfile();
    setVisible(true);
    // Must precede ShowTab, which needs both the id lists and the scroll views built here.
    FillLists();
    RunTimeline("Default Timeline");
    // OnClick hides the two money labels on the way out, so they are brought back here.
    for (int t : {kGoldLabelTag, kMedalLabelTag})
        if (engine::Node* label = getChildByTag(t)) label->setVisible(true);
    ShowTab(NewPlayer::isNewPlayer ? 1 : 3);  // the tutorial opens on the skills
    ShowMoney();
    ShowSlots();
    // Tutorial and feature guides: the tutorial's step 23, a due guide's step 2.
    NewPlayer::ShowWhileTutorial(this, 23, NewPlayer::kShopTag);
    FunctionGuide::ShowOnAppear(this, 2);
    // The random gift offer, outside the tutorial and while no feature guide waits (the gift offers).
    auto idle = [](int guide) { return guide == 0 || guide == 2; };
    // A guide value of 0 or 2 counts as idle. With any other value in either guide the offer is
    // held back.
    if (!gifts::TutorialRuns() && idle(GameApp::up_function) && idle(GameApp::health_function))
        if (GiftLayer* offers = CMainMenu::GetMenuGift()) offers->ShowGift();
}

// Opens a tab and selects its first item. A caller that wants another item selected must call
// ShowItemInfo afterwards, and numbers outside 1..4 change nothing.
void NewShop::ShowTab(int tab) {
    if (tab < 1 || tab > 4) return;
    StopEquip();
    // ShowItemInfo raises the lock panel again if the first item is locked. Hiding it here covers
    // a tab without items, where no details are drawn.
    if (engine::Node* lock = Panel(kLockPanelTag)) lock->setVisible(false);
    m_tab = tab;
    RunTimeline(kTabTimelines[tab - 1]);
    for (int t = 1; t <= 4; ++t)
        if (auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + t))) {
            list->setVisible(t == tab);
            // While the heal-box guide runs, the consumables list stays where the guide points.
            list->setTouchEnabled(t == tab && !(t == 4 && FunctionGuide::isHealthFunction));
            if (t == tab) list->setContentOffset(list->minContainerOffset());
        }
    const std::vector<int>& ids = m_ids[tab - 1];
    if (!ids.empty()) ShowItemInfo(ids.front());
}

void NewShop::ChangeClick(engine::Ref* sender) {
    // The tab buttons carry the tab number 1..4 as their tag.
    ShowTab(SenderTag(sender));
    // Tutorial step 25, a feature guide's step 3.
    NewPlayer::ShowWhileTutorial(this, 25, NewPlayer::kShopTag);
    FunctionGuide::ShowAtStep(this, 3, true, true);
    // The item gift offer, unless the heal-box guide runs (the gift offers).
    if (m_tab == 4 && GameApp::health_function != 1)
        if (GiftLayer* gifts = CMainMenu::GetMenuGift()) gifts->ShowDjGift(0);
}

// Selecting a row also cancels a pending slot choice, so the waiting item is dropped even if the
// same row is pressed again.
void NewShop::ItemClick(engine::Ref* sender) {
    StopEquip();
    const int id = TextObject::IntOf(sender);
    if (shop::GetUseId(id) < 0) return;
    ShowItemInfo(id);
    FunctionGuide::ShowAtStep(this, 4, false, true);  // the heal-box guide's step 4
}

// Refreshes row backgrounds and equipped marks in all four lists without rebuilding them, which
// keeps the scroll positions.
void NewShop::MarkRows() {
    for (int tab = 1; tab <= 4; ++tab) {
        auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + tab));
        engine::Node* rows = list ? list->container()->getChildByTag(0) : nullptr;
        if (!rows) continue;
        for (const auto& child : rows->children()) {
            auto* row = dynamic_cast<engine::ImageItem*>(child.get());
            if (!row) continue;
            const int id = TextObject::IntOf(row);
            // The selected look wins over the locked look, so a locked item that is selected shows
            // the pressed picture and keeps its grey cover.
            row->setNormalImageFile(id == m_selected ? "shop/button_bt1_down.png"
                                    : IsLocked(id)   ? "shop/button_bt1_0.png"
                                                     : "shop/button_bt1.png");
            if (engine::Node* mark = row->getChildByTag(kRowMarkTag))
                mark->setVisible(IsWorn(shop::GetUseId(id)));
        }
    }
}

// Selects an item wherever it is listed, changing tab if needed, and scrolls its row into view.
void NewShop::MoveToLoacation(int id) {
    // The result is used as an array position after subtracting one, so it has to lie in 1..4.
    const int tab = shop::GotoTab(id);
    // ShowTab would send the list back to the top, so it is skipped when the right tab is already
    // open.
    if (tab != m_tab) ShowTab(tab);
    ShowItemInfo(id);
    const std::vector<int>& ids = m_ids[tab - 1];
    const auto it = std::find(ids.begin(), ids.end(), id);
    const int r = static_cast<int>(it - ids.begin());
    // Rows 0 to 2 fit in the window when the list is at the top. Further rows become the third one
    // in view: for row 3 of 8 the minimum is -410, the offset -410 + 240 - 160 = -330, and the
    // row's centre at 360 appears at 30. The cap at 0 matters only for an id that is not in the
    // list, where r equals the list's size.
    if (auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + tab)))
        if (r > 2) list->setContentOffset({0, std::min(0.f, list->minContainerOffset().y + r * 80.f - 160)});
}

// Goes down from the info panel to the button group, its menu (tag 0) and the button, giving null
// if one of these steps is absent.
engine::Node* NewShop::ItemButton(int tag) const {
    engine::Node* info = Panel(kInfoPanelTag);
    engine::Node* node = info ? info->getChildByTag(kItemButtonsTag) : nullptr;
    engine::Node* menu = node ? node->getChildByTag(0) : nullptr;
    return menu ? menu->getChildByTag(tag) : nullptr;
}

// Redraws the lock panel, details, stars, buttons and price from the profile, so it is called
// again after each successful change. It reads state and changes only m_selected.
void NewShop::ShowItemInfo(int id) {
    const int index = shop::GetUseId(id);
    // An unknown id leaves the previous selection and its details in place.
    if (index < 0) return;
    m_selected = id;
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
    const bool owned = GameApp::s_WeaponOwn[index] == 1;
    const bool goods = shop::IsGoods(id);
    // Goods have no lock, and an owned item counts as unlocked whatever its flag says. This must
    // agree with IsLocked, which draws the rows.
    const bool unlocked = GameApp::s_WeaponClock[index] == 1 || owned || goods;
    const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
    // The lock panel while the item is locked.
    if (engine::Node* lock = Panel(kLockPanelTag)) {
        lock->setVisible(!unlocked);
        if (auto* how = Label(lock, 2)) {
            how->setText(item.openinfo);
            // For these two ids the text stands alone: it is centred and white, and the
            // decorations beside it are hidden.
            const bool centred = id == 1002 || id == 1005;
            how->setPosition(centred ? engine::Vec2{240, 145} : engine::Vec2{154, 144});
            how->setColor(centred ? engine::Color3B{255, 255, 255} : engine::Color3B{235, 46, 113});
            for (int decoration : {1, 3})
                if (engine::Node* d = lock->getChildByTag(decoration)) d->setVisible(!centred);
        }
        if (auto* price = Label(lock, 5)) price->setText(std::to_string(item.price));
        if (auto* medals = Label(lock, 7)) medals->setText(std::to_string(item.openforzs));
        if (auto* icon = dynamic_cast<engine::Sprite*>(lock->getChildByTag(4)))
            icon->setImage(CurrencyIcon(item.priceKind));
    }
    engine::Node* info = Panel(kInfoPanelTag);
    if (!info) return;
    // Pictures: the item, its name plate, quality badge (1..5), speed and trait.
    auto image = [info](int tag, const std::string& file) {
        // An empty name hides the sprite, otherwise the picture of the item shown before would
        // remain.
        if (auto* sprite = dynamic_cast<engine::Sprite*>(info->getChildByTag(tag))) {
            sprite->setVisible(!file.empty());
            if (!file.empty()) sprite->setImage(file);
        }
    };
    image(kPictureTag, id == 1011 ? "tu3/qiang/wudi.png" : ItemPicture(id));
    image(kNameImageTag, "shop/name/" + std::to_string(index) + ".png");
    // Quality files count from 0, so quality 3 uses img_jpbs2.png. The speed and trait files below
    // use the value unchanged.
    image(kQualityTag, item.quality >= 1 && item.quality <= 5
                           ? "shop/img_jpbs" + std::to_string(item.quality - 1) + ".png"
                           : "");
    image(kSpeedTag,
          item.speed >= 1 && item.speed <= 5 ? "shop/text/speed_" + std::to_string(item.speed) + ".png" : "");
    image(kTraitTag, item.character >= 1 && item.character <= 6
                         ? "shop/text/" + std::to_string(item.character) + ".png"
                         : "");
    if (auto* name = Label(info, 1)) name->setText(item.name);
    if (auto* text = Label(info, 2)) text->setText(item.info);
    // Skills show their cool-down in seconds here, and the other items show their damage.
    if (auto* value = Label(info, 3))
        value->setText(shop::IsSkill(id) ? Seconds(shop::SkillCoolTime(index))
                                         : std::to_string(GameApp::WeaponDamage(index)));
    // The bulletnum field is text, so the plus joins it to the current bullet count. Skills and
    // goods get an empty label.
    if (auto* bullets = Label(info, 4))
        bullets->setText(
            shop::IsSkill(id) || goods ? "" : item.bulletnum + std::to_string(GameApp::s_BulletNum[index]));
    // Star tags run from 20 to 24, and at level 3 the stars 20, 21 and 22 are lit.
    for (int s = 0; s < 5; ++s)
        if (auto* star = dynamic_cast<engine::Sprite*>(info->getChildByTag(20 + s)))
            star->setImage(s < level ? "shop/img_x1.png" : "shop/img_x0.png");
    engine::Node* goodsButtons = info->getChildByTag(kGoodsButtonsTag);
    if (goodsButtons) goodsButtons->setVisible(goods);
    auto show = [this](int tag, bool on) {
        if (engine::Node* b = ItemButton(tag)) {
            // Visibility is set both ways, because a button shown for the last item would
            // otherwise stay for this one.
            b->setVisible(on);
            b->setUserObject(engine::makeRef<TextObject>(std::to_string(m_selected)));
        }
    };
    const bool atMax = level >= shop::kMaxLevel;
    // The buttons follow from ownership, level and kind. An owned gun at level 2 shows equip,
    // upgrade and clip, and at the top level only equip remains. Goods can be upgraded without
    // being owned, and item 1001 has no clip button.
    show(kBuyButton, !goods && !owned && unlocked);
    show(kEquipButton, !goods && owned);
    show(kUpgradeButton, (owned || goods) && !atMax);
    show(kClipButton, !goods && owned && !atMax && id != 1001 && !shop::IsSkill(id));
    if (engine::Node* upgrade = ItemButton(kUpgradeButton)) upgrade->setPositionX(goods ? 655 : 675);
    if (auto* equip = dynamic_cast<engine::ImageItem*>(ItemButton(kEquipButton))) {
        const bool on = (shop::IsSkill(id) && GameApp::s_WeaponEquip[0] == index) || shop::IsEquipped(index);
        equip->setNormalImageFile(on ? "shop/button_xx.png" : "shop/button_zb.png");
    }
    engine::Node* priceArea = info->getChildByTag(kPriceAreaTag);
    engine::Node* maxMark = info->getChildByTag(kMaxMarkTag);
    // The mark and the price area take turns, so just one of them shows. Item 1001 shows the mark
    // at any level.
    const bool showMark = id == 1001 || (owned && atMax);
    if (maxMark) maxMark->setVisible(showMark);
    if (priceArea) {
        priceArea->setVisible(!showMark);
        // Until the item is owned, the area gives its purchase price in its own currency. After
        // that it gives the clip price, with the icon for kind 1.
        const bool buying = !owned;
        if (auto* price = Label(priceArea, 0))
            price->setText(std::to_string(buying ? item.price : item.bulletprice));
        if (auto* icon = dynamic_cast<engine::Sprite*>(priceArea->getChildByTag(1)))
            icon->setImage(CurrencyIcon(buying ? static_cast<int>(item.priceKind) : 1));
    }
    // Comes after m_selected is set, since the highlighted row is found by comparing ids with it.
    MarkRows();
}

// Shrinks balances of seven digits or more: 999999 is drawn at 1.0 and 1000000 at 0.8.
float NewShop::MoneyScale(int balance) {
    return balance >= 1000000 ? 0.8f : 1.0f;
}

void NewShop::ShowMoney() {
    for (auto [tag, value] :
         {std::pair{kGoldLabelTag, GameApp::s_Money}, {kMedalLabelTag, GameApp::s_Medal}}) {
        auto* label = dynamic_cast<engine::AtlasLabel*>(getChildByTag(tag));
        if (!label) continue;
        // A negative balance is displayed as 0, and the stored value is not touched.
        const int shown = std::max(value, 0);
        // Only a changed number pulses, so this can be called freely after an action. A balance of
        // 1000000 grows from 0.8 to 1.0 and returns to 0.8.
        if (label->text() != std::to_string(shown)) {
            label->setText(std::to_string(shown));
            Pulse(label, MoneyScale(shown) + 0.2f, MoneyScale(shown));
        }
        label->setScale(MoneyScale(shown));
    }
}

// Draws the six slots from s_WeaponEquip. Entry 0 shows the lock picture, 1 shows nothing, and
// from 2 upwards the entry is a weapon index.
void NewShop::ShowSlots() {
    engine::Node* menu = getChildByTag(kSlotMenuTag);
    for (int s = 0; s < 6; ++s) {
        const int entry = GameApp::s_WeaponEquip[s];
        if (auto* picture = dynamic_cast<engine::Sprite*>(getChildByTag(kSlotPictureTag + s))) {
            // An entry at or above kWeapons is not looked up, and its picture is hidden.
            if (entry >= 2 && entry < shop::kWeapons) {
                picture->setImage(shop::IsSkill(shop::GetItemId(entry))
                                      ? "tu3/qiang/skill/" + std::to_string(entry) + ".png"
                                      : "tu3/qiang/" + std::to_string(entry) + ".png");
                const ShopItems item =
                    ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(shop::GetItemId(entry)));
                picture->setScale(item.type == 4 ? 0.5f : 0.6f);
                picture->setVisible(true);
            } else {
                picture->setVisible(entry == 0);
                if (entry == 0) picture->setImage("shop/img_suo.png");
            }
        }
        // Slot buttons are tagged 1..6 for slots 0..5, and ShowBags subtracts the one again.
        if (engine::Node* button = menu ? menu->getChildByTag(s + 1) : nullptr)
            button->setUserObject(
                engine::makeRef<TextObject>(std::to_string(entry >= 2 ? shop::GetItemId(entry) : entry)));
    }
}

void NewShop::Report(int result) {
    // Positive results double as message numbers for Toast. Zero and negative ones are dropped
    // without a message.
    if (result > 0) Toast(result);
}

void NewShop::OnBuy(engine::Ref* sender) {
    StopEquip();
    // Kept in a local because ShowTab below moves m_selected to the first item of the tab.
    const int id = m_selected;
    // The button with tag 2 buys ten, but only for goods on tab 4. In the other cases the count is
    // one.
    const int count = m_tab == 4 && shop::IsGoods(id) ? (SenderTag(sender) == 2 ? 10 : 1) : 1;
    const shop::Result result = shop::BuyById(id, count);
    if (result != shop::kDone) return Report(result);
    ShowItemInfo(id);
    ShowMoney();
    if (shop::IsGoods(id)) {
        Toast(1006);
    } else {
        // A weapon that is now owned may need a row without the locked look, so the lists are
        // rebuilt. ShowTab then selects the first row, and the next call puts the selection back
        // on the bought item.
        FillLists();
        ShowTab(m_tab);
        ShowItemInfo(id);
        GetItem(id);
    }
}

void NewShop::OnUnclock(engine::Ref*) {
    StopEquip();
    // Saved for the same reason as in OnBuy: ShowTab changes the selection before the details of
    // this item are drawn.
    const int id = m_selected;
    const shop::Result result = shop::Unclock(id);
    if (result != shop::kDone) return Report(result);
    if (engine::Node* lock = Panel(kLockPanelTag)) lock->setVisible(false);
    FillLists();
    ShowTab(m_tab);
    ShowItemInfo(id);
    GetItem(id);
    ShowMoney();
}

void NewShop::OnBuyClip(engine::Ref*) {
    StopEquip();
    const shop::Result result = shop::BuyClip(m_selected);
    if (result != shop::kDone) return Report(result);
    ShowItemInfo(m_selected);
    // Child 4 is the bullet count label that ShowItemInfo has just updated.
    if (engine::Node* info = Panel(kInfoPanelTag)) Pulse(info->getChildByTag(4), 1.2f);
    ShowMoney();
    NewPlayer::ShowWhileTutorial(this, 30, NewPlayer::kShopTag);  // the tutorial's step 30
}

// Asks the rules to equip the selected item and acts on the answer: a message, a wait for a slot,
// or a pulse on the slot that took it.
void NewShop::Unload(engine::Ref*) {
    StopEquip();
    const int id = m_selected;
    int slot = -1;
    switch (shop::Equip(id, &slot)) {
        case shop::EquipMove::SkillKept:
            Toast(shop::kSkillSlotKept);
            break;
        case shop::EquipMove::ReplaceMode:
            CanChangeWeapon(id);
            break;
        case shop::EquipMove::Equipped:
            // The pulse starts from the picture's own scale, which ShowSlots sets to 0.5 or 0.6.
            // At 0.6 it peaks at 0.72, whereas the default base of 1 would enlarge the picture.
            if (engine::Node* picture = getChildByTag(kSlotPictureTag + slot))
                Pulse(picture, picture->scale() * 1.2f, picture->scale());
            NewPlayer::ShowWhileTutorial(this, 29, NewPlayer::kShopTag);  // the tutorial's step 29
            break;
        default:
            break;
    }
    // Runs for each outcome, so the equip button, row marks and slots match the profile again.
    ShowItemInfo(id);
    ShowSlots();
}

// Starts the wait for a slot: it remembers the item and makes the filled slots 1..5 wobble. Slot 0
// is left out, as it holds the skill.
void NewShop::CanChangeWeapon(int id) {
    wanteauipid = id;
    for (int s = 1; s < 6; ++s) {
        if (GameApp::s_WeaponEquip[s] < 2) continue;
        engine::Node* picture = getChildByTag(kSlotPictureTag + s);
        if (!picture) continue;
        // Starts midway between the two ends of the swing, -32 and -38 degrees.
        picture->setRotation(-35);
        engine::RefArray<engine::Action> steps{engine::makeRef<engine::RotateTo>(0.2f, -32),
                                               engine::makeRef<engine::RotateTo>(0.2f, -38)};
        engine::RefPtr<engine::Action> wobble =
            engine::makeRef<engine::RepeatForever>(engine::makeRef<engine::Sequence>(std::move(steps)));
        wobble->setTag(kWobbleTag);
        picture->runAction(wobble);
    }
}

void NewShop::StopEquip() {
    // Most handlers call this first, and it returns at once when no item is waiting.
    if (wanteauipid == 0) return;
    wanteauipid = 0;
    for (int s = 1; s < 6; ++s)
        if (engine::Node* picture = getChildByTag(kSlotPictureTag + s)) {
            picture->stopActionByTag(kWobbleTag);
            // Stopping the wobble leaves the picture at whatever angle it had reached, so it is
            // set upright by hand.
            picture->setRotation(0);
        }
}

void NewShop::ShowBags(engine::Ref* sender) {
    const int slot = SenderTag(sender) - 1;
    if (slot < 0 || slot > 5) return;
    // While an item waits, a slot press means "put it here". Slot 0 or a refused replacement
    // leaves the wait active, and the press does not open the slot's own item.
    if (wanteauipid != 0) {
        // StopEquip sets wanteauipid to 0, so the id is copied for the move to the item
        // afterwards.
        const int waiting = wanteauipid;
        if (slot >= 1 && shop::ReplaceInSlot(waiting, slot)) {
            StopEquip();
            ShowSlots();
            MoveToLoacation(waiting);
        }
        return;
    }
    const int entry = GameApp::s_WeaponEquip[slot];
    if (entry >= 2) {
        MoveToLoacation(shop::GetItemId(entry));
    } else if (entry == 0) {
        // Removes an earlier question, so that at most one box is up.
        removeChildByTag(kBoxTag);
        // OpenWeapon receives only the sender, so the slot number is left here for it.
        m_openingSlot = slot;
        // Kind 2: the medal icon and the tail text "... to open this slot?".
        engine::RefPtr<SystemMessageBox> box =
            SystemMessageBox::createMessageBox(shop::Open_Equip[slot], 2, true, "", nullptr);
        if (!box) return;
        box->SetOkCallBack(this, &NewShop::OpenWeapon);
        SetMenuPriorities(box.get(), kBoxPriority);  // above the shop's own buttons
        addChild(box, 200, kBoxTag);
        NewPlayer::ShowWhileTutorial(this, 27, NewPlayer::kShopTag);  // the tutorial's step 27
    }
}

void NewShop::OpenWeapon(engine::Ref*) {
    // Read before the field is reset to -1, the value for no slot being opened.
    const int slot = m_openingSlot;
    removeChildByTag(kBoxTag);
    m_openingSlot = -1;
    const shop::Result result = shop::OpenWeapon(slot);
    if (result != shop::kDone) return Report(result);
    ShowSlots();
    ShowMoney();
    NewPlayer::ShowWhileTutorial(this, 28, NewPlayer::kShopTag);  // the tutorial's step 28
}

void NewShop::Upgrade(engine::Ref*) {
    StopEquip();
    const int index = shop::GetUseId(m_selected);
    if (index < 0) return;
    // The level is checked before the panel opens, so a fully upgraded item gives a message
    // instead.
    if (GameApp::s_WeaponLevel[index] >= shop::kMaxLevel) return Toast(shop::kMaxLevelReached);
    OpenUpgrade();
}

// Fills the upgrade panel for the selected item. It serves both to open the panel and, after a
// single upgrade, to refresh the figures in place.
void NewShop::OpenUpgrade() {
    engine::Node* panel = Panel(kUpgradePanelTag);
    const int id = m_selected, index = shop::GetUseId(id);
    if (!panel || index < 0) return;
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
    // The timeline is played only if the panel is hidden, so a refresh does not repeat the opening
    // animation. If the timeline cannot run, the panel is shown directly.
    if (!panel->isVisible() && !RunTimeline("upgradeTimeline")) panel->setVisible(true);
    const UpgradeFigures figures = UpgradeFiguresOf(index);
    const std::string picture = id == 1011 ? "tu3/qiang/wudi.png" : ItemPicture(id);
    const char* caption = id == 1010   ? "shop/img_sjms2.png"
                          : id == 1004 ? "shop/img_djms1.png"
                          : id == 1006 ? "shop/img_djms0.png"
                                       : "shop/img_sjms0.png";
    for (int tag : {1, 2})
        if (auto* sprite = dynamic_cast<engine::Sprite*>(panel->getChildByTag(tag)))
            sprite->setImage(picture);
    for (int tag : {9, 10})
        if (auto* sprite = dynamic_cast<engine::Sprite*>(panel->getChildByTag(tag)))
            sprite->setImage(caption);
    // Labels 1 and 2 belong to the single upgrade, 3 and 4 to the full one. Both pairs start from
    // the same current value and differ in the gain.
    if (engine::Node* values = panel->getChildByTag(6)) {
        if (auto* now = Label(values, 1)) now->setText(figures.value);
        if (auto* gain = dynamic_cast<engine::AtlasLabel*>(values->getChildByTag(2)))
            gain->setText(figures.oneGain);
        if (auto* now = Label(values, 3)) now->setText(figures.value);
        if (auto* gain = dynamic_cast<engine::AtlasLabel*>(values->getChildByTag(4)))
            gain->setText(figures.fullGain);
    }
    const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
    // The single upgrade is priced by the current level, while the full upgrade has one price per
    // item. The two can use different currencies, so each has its own icon.
    if (auto* one = Label(panel, 7)) one->setText(std::to_string(shop::UpgradeCost(item, level)));
    if (auto* full = Label(panel, 8)) full->setText(std::to_string(item.onekeyfull));
    if (auto* icon = dynamic_cast<engine::Sprite*>(panel->getChildByTag(3)))
        icon->setImage(CurrencyIcon(static_cast<int>(item.Cointype)));
    if (auto* icon = dynamic_cast<engine::Sprite*>(panel->getChildByTag(4)))
        icon->setImage(CurrencyIcon(static_cast<int>(item.fullcoinKind)));
    // The feature guides' last steps: the upgrade guide's 4, the heal-box guide's 5.
    FunctionGuide::ShowAtStep(this, 4, true, false);
    FunctionGuide::ShowAtStep(this, 5, false, true);
}

NewShop::UpgradeFigures NewShop::UpgradeFiguresOf(int index) {
    UpgradeFigures out;
    // An index outside the weapon arrays gives empty texts.
    if (index < 0 || index >= shop::kWeapons) return out;
    const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
    const int step = shop::DamageStep(index);
    // The digit font draws "/" as its plus sign. Cool-downs shrink (skill 2) or grow (skill 13)
    // by one step a level, as the battle counts them; the full gain is the steps left to level 5.
    switch (index) {
        case 2:
            out.value = Decimal(shop::SkillCoolTime(index));
            // The step is counted in sixtieths of a second. With a step of 30 one level takes off
            // 0.5 s, and from level 2 the full gain is (5 - 2) * 30 / 60 = 1.5 s.
            out.oneGain = "-" + Decimal(step / 60.0);
            out.fullGain = "-" + Decimal((shop::kMaxLevel - level) * step / 60.0);
            break;
        case 13:
            out.value = Decimal(shop::SkillCoolTime(index));
            out.oneGain = "/" + Decimal(step / 60.0);
            out.fullGain = "/" + Decimal((shop::kMaxLevel - level) * step / 60.0);
            break;
        case 22:
            out.value = Decimal(shop::NohurtStillTime());
            out.oneGain = "/" + Decimal(step / 60.0);
            out.fullGain = "/" + Decimal((shop::kMaxLevel - level) * step / 60.0);
            break;
        default:
            out.value = std::to_string(GameApp::WeaponDamage(index));
            // Each level adds more than the one before: reaching level n adds n steps. From level
            // 2 with a step of 10, one upgrade adds 3 * 10 = 30.
            out.oneGain = "/" + std::to_string((level + 1) * step);
            // 15 is 1+2+3+4+5, the steps of all five levels, less those already gained. From level
            // 2 with a step of 10 this is (15 - 3) * 10 = 120, the same as 30 + 40 + 50. The 15
            // has to change if kMaxLevel does.
            out.fullGain = "/" + std::to_string((15 - level * (level + 1) / 2) * step);
            break;
    }
    return out;
}

void NewShop::CloseUpgrade() {
    if (engine::Node* panel = Panel(kUpgradePanelTag)) panel->setVisible(false);
}

void NewShop::UpgradeClose(engine::Ref*) {
    CloseUpgrade();
}

// Handles what both upgrade buttons share and returns true only when the upgrade took place. On
// success the panel is left alone, as the two callers treat it differently.
bool NewShop::UpgradeApplied(shop::Result result) {
    if (result != shop::kDone) {
        // At the top level the panel has nothing more to offer. After other failures it stays
        // open.
        if (result == shop::kMaxLevelReached) CloseUpgrade();
        Report(result);
        return false;
    }
    Toast(1003);
    ShowItemInfo(m_selected);
    ShowMoney();
    return true;
}

void NewShop::UpgradeOne(engine::Ref*) {
    const int id = m_selected;
    if (!UpgradeApplied(shop::UpgradeById(id))) return;
    // The level is read after the upgrade. Going from 4 to 5 closes the panel, and a lower result
    // refreshes it with the next price and gain.
    if (GameApp::s_WeaponLevel[shop::GetUseId(id)] >= shop::kMaxLevel) {
        Toast(shop::kMaxLevelReached);
        CloseUpgrade();
    } else {
        OpenUpgrade();
    }
}

void NewShop::UpgradeFull(engine::Ref*) {
    if (UpgradeApplied(shop::FullUpgradeById(m_selected))) CloseUpgrade();
}

// Puts up the overlay that presents a newly gained item, which stays until it is pressed.
void NewShop::GetItem(int id) {
    removeChildByTag(kOverlayTag);
    engine::RefPtr<engine::Layer> overlay = engine::makeRef<engine::Layer>();
    const int index = shop::GetUseId(id);
    // The burst pulses three times behind the item; the caption says what was won.
    engine::RefPtr<engine::Sprite> burst = MakeSprite("shop/img_hdwq1.png");
    burst->setPosition(400, 282);
    // The two factors cancel out, so the burst is back at its first size after each 0.4 s round,
    // and three rounds take 1.2 s.
    engine::RefArray<engine::Action> pulse{engine::makeRef<engine::ScaleBy>(0.2f, 1.2f, 1.2f),
                                           engine::makeRef<engine::ScaleBy>(0.2f, 1 / 1.2f, 1 / 1.2f)};
    burst->runAction(engine::makeRef<engine::Repeat>(engine::makeRef<engine::Sequence>(std::move(pulse)), 3));
    overlay->addChild(burst, 0, 1);
    engine::RefPtr<engine::Sprite> picture = MakeSprite(index >= 0 ? ItemPicture(id) : "");
    picture->setPosition(400, 282);
    picture->setRotation(shop::IsSkill(id) ? 0 : -30);
    overlay->addChild(picture, 1, 2);
    engine::RefPtr<engine::Sprite> caption =
        MakeSprite(shop::IsSkill(id) ? "shop/img_hdwp1.png" : "shop/img_hdwp0.png");
    caption->setPosition(400, 170);
    overlay->addChild(caption, 1, 4);
    // The background is itself the close button, 800 by 480 around its centre, so a press anywhere
    // on it dismisses the overlay.
    engine::RefPtr<engine::ImageItem> close =
        MakeImageItem("shop/img_hdwq.png", "shop/img_hdwq.png", {800, 480});
    close->setPosition(400, 240);
    close->setHandler([this](engine::Ref*) {
        removeChildByTag(kOverlayTag);
        NewPlayer::ShowWhileTutorial(this, 26, NewPlayer::kShopTag);  // the tutorial's step 26
    });
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // Lower numbers receive touches first, so -200 puts the overlay ahead of the shop's buttons at
    // -151 and the lists at -150.
    menu->setTouchPriority(-200);
    menu->addChild(close, 0, 1);
    overlay->addChild(menu, 2, 3);
    addChild(overlay, 500, kOverlayTag);
}

// Tag 2 opens the store on top of the shop, and tag 1 leaves the shop.
void NewShop::OnClick(engine::Ref* sender) {
    StopEquip();
    const int tag = SenderTag(sender);
    if (tag == 2) {
        LevelsLayer::isstore = true;
        if (StoreLayer* store = CMainMenu::GetMenuStore()) {
            store->Appear();
            if (engine::Node* parent = store->parent()) parent->reorderChild(store, 10);
        }
        return;
    }
    if (tag != 1 || !innewshop) return;  // a second press while leaving does nothing
    // Cleared at the start of leaving, so Step hides the arrows and further back presses are
    // ignored during the exit animation.
    innewshop = false;
    LevelsLayer::innewshop = false;
    CloseUpgrade();
    removeChildByTag(kOverlayTag);
    removeChildByTag(kBoxTag);
    // The shop itself stays visible while the exit animation plays, so its lists are hidden and
    // closed to touches separately.
    for (int t = 1; t <= 4; ++t)
        if (auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + t))) {
            list->setVisible(false);
            list->setTouchEnabled(false);
        }
    for (int t : {kGoldLabelTag, kMedalLabelTag})
        if (engine::Node* label = getChildByTag(t)) label->setVisible(false);
    shop::LeaveShop();
    // Without an exit timeline the shop is hidden at once. The return to the map still waits the
    // full second.
    if (!RunTimeline("exitTimeline")) setVisible(false);
    // The tutorial goes on at step 31 on the level map (the shop is leaving).
    NewPlayer::ShowAtStep(NewPlayer::MenuParent(CMainMenu::GetMenuMain()), 31);
    scheduleOnce(
        "return", [this](float) { ReturnCallBack(); }, 1.0f);
}

void NewShop::ReturnCallBack() {
    setVisible(false);
    // With a difficulty of -1 the first-login scene replaces this one, so the map must not be
    // brought up as well.
    if (CMainMenu::GetDifficult() == -1) {
        GameApp::ChangeScene(CFirstLogin::CreateScene(false, false).get());
        return;
    }
    // The map hid itself when the shop opened, so it comes back whatever the menu's status.
    if (GameApp::s_FirstLogin == 4) CMainMenu::SetStatus(0);
    if (LevelsLayer* levels = CMainMenu::GetMenuMain()) levels->Appear();
}

// Gives a snapshot of the shop as JSON and changes nothing. It reads m_ids at m_tab - 1, so m_tab
// must be in 1..4.
nlohmann::json NewShop::Describe() const {
    nlohmann::json out;
    out["open"] = innewshop && isVisible();
    out["tab"] = m_tab;
    out["selected"] = m_selected;
    out["replaceMode"] = wanteauipid;
    // Created as an array so that an empty tab gives [] instead of null.
    nlohmann::json list = nlohmann::json::array();
    for (int id : m_ids[m_tab - 1]) {
        const int index = shop::GetUseId(id);
        const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
        list.push_back({{"id", id},
                        {"index", index},
                        {"name", item.name},
                        {"price", item.price},
                        {"priceKind", item.priceKind},
                        {"owned", GameApp::s_WeaponOwn[index] == 1},
                        {"unlocked", GameApp::s_WeaponClock[index] == 1},
                        {"level", GameApp::s_WeaponLevel[index]}});
    }
    out["list"] = list;
    nlohmann::json slots = nlohmann::json::array();
    for (int s = 0; s < 6; ++s) slots.push_back(GameApp::s_WeaponEquip[s]);
    out["slots"] = slots;
    if (engine::Node* panel = Panel(kUpgradePanelTag)) {
        out["upgradePanel"] = panel->isVisible();
        const int index = shop::GetUseId(m_selected);
        // The prices and gains are listed only while the panel is open. They come from the same
        // functions as in OpenUpgrade, so they match what the player sees.
        if (panel->isVisible() && index >= 0) {
            const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(m_selected));
            const UpgradeFigures figures = UpgradeFiguresOf(index);
            const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
            out["upgrade"] = {{"value", figures.value},           {"oneGain", figures.oneGain},
                              {"fullGain", figures.fullGain},     {"oneCost", shop::UpgradeCost(item, level)},
                              {"oneCostKind", item.Cointype},     {"fullCost", item.onekeyfull},
                              {"fullCostKind", item.fullcoinKind}};
        }
    }
    if (engine::Node* lock = Panel(kLockPanelTag)) out["lockPanel"] = lock->isVisible();
    return out;
}
