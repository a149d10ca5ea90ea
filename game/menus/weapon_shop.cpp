#include "game/menus/weapon_shop.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/shop_rules.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/system_message.h"

NewShop* NewShop::m_newshop = nullptr;
bool NewShop::innewshop = false;
int NewShop::wanteauipid = 0;

namespace {

constexpr int kWobbleTag = 7302;
constexpr int kPulseTag = 7303;
const char* const kTabTimelines[4] = {"skillTimeline", "shougunTimeline", "jigunTimeline", "itemTimeline"};

void Toast(int text) {
    if (SystemMessageLayer* layer = SystemMessageLayer::GetInstance()) layer->addMessageInfo(text, "");
}

engine::TextLabel* Label(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<engine::TextLabel*>(parent->getChildByTag(tag)) : nullptr;
}

engine::RefPtr<engine::TextLabel> MakeLabel(const std::string& text, float size, engine::Vec2 at) {
    engine::RefPtr<engine::TextLabel> label = engine::TextLabel::create(text, "Arial", size);
    label->setPosition(at);
    return label;
}

void Pulse(engine::Node* node, float to, float base = 1) {
    if (!node) return;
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

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

int SenderTag(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->tag() : -1;
}

}  // namespace

NewShop::NewShop() {
    m_newshop = this;
    setVisible(false);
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
    if (m_newshop == this) m_newshop = nullptr;
}

void NewShop::onLayoutLoaded() {
    GameApp::AudioPlayBgm("MS/Music/mainmenu/ShopAchieve.mp3", true);
    scheduleUpdate([this](float) { Step(); });
}

void NewShop::Step() {
    // Only the rows inside a list's window can be pressed, and none while the list is dragged.
    for (int tab = 1; tab <= 4; ++tab) {
        auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + tab));
        engine::Node* rows = list ? list->container()->getChildByTag(0) : nullptr;
        if (!rows) continue;
        const float offset = list->contentOffset().y, height = list->viewSize().height;
        for (const auto& row : rows->children()) {
            const float y = row->positionY() + offset;
            row->setVisible(y >= 0 && y <= height);
            if (auto* item = dynamic_cast<engine::MenuItem*>(row.get()))
                item->setEnabled(!list->isDragging());
        }
    }
}

void NewShop::BuildWithoutLayout() {
    auto menuOf = [this](
                      engine::Node* parent, int tag,
                      std::initializer_list<std::tuple<int, const char*, engine::Vec2, const char*>> items) {
        engine::RefPtr<engine::Menu> menu = engine::Menu::create();
        menu->setPosition(0, 0);
        for (const auto& [itemTag, image, at, selector] : items) {
            engine::RefPtr<engine::ImageItem> item = MakeImageItem(image, image, {80, 44});
            item->setPosition(at);
            item->setHandler(resolveSelector(selector));
            menu->addChild(item, 0, itemTag);
        }
        parent->addChild(menu, 1, tag);
        return menu.get();
    };
    engine::RefPtr<engine::Sprite> background = MakeSprite("shop/img_bj.png");
    background->setPosition(400, 240);
    addChild(background, -1);

    // Information panel: tabs, item buttons, goods buttons, price area, maximum mark.
    engine::RefPtr<engine::Node> info = engine::makeRef<engine::Node>();
    menuOf(info.get(), 0,
           {{1, "shop/button_jn.png", {60, 390}, "ChangeClick"},
            {2, "shop/button_sq.png", {140, 390}, "ChangeClick"},
            {3, "shop/button_zq.png", {220, 390}, "ChangeClick"},
            {4, "shop/button_dj.png", {300, 390}, "ChangeClick"}});
    engine::RefPtr<engine::Node> buttons = engine::makeRef<engine::Node>();
    menuOf(buttons.get(), 0,
           {{kEquipButton, "shop/button_zb.png", {420, 60}, "Unload"},
            {kUpgradeButton, "shop/button_sj.png", {520, 60}, "Upgrade"},
            {kBuyButton, "shop/button_gm.png", {620, 60}, "OnBuy"},
            {kClipButton, "shop/button_zd.png", {720, 60}, "OnBuyClip"}});
    info->addChild(buttons, 1, kItemButtonsTag);
    engine::RefPtr<engine::Node> goods = engine::makeRef<engine::Node>();
    menuOf(goods.get(), 0,
           {{1, "shop/button_gm1.png", {560, 60}, "OnBuy"}, {2, "shop/button_gm10.png", {680, 60}, "OnBuy"}});
    info->addChild(goods, 1, kGoodsButtonsTag);
    engine::RefPtr<engine::Node> priceArea = engine::makeRef<engine::Node>();
    priceArea->addChild(MakeLabel("", 18, {600, 110}), 0, 0);
    priceArea->addChild(MakeSprite("shop/item_zb.png"), 0, 1);
    priceArea->getChildByTag(1)->setPosition(560, 110);
    info->addChild(priceArea, 1, kPriceAreaTag);
    engine::RefPtr<engine::Sprite> maxMark = MakeSprite("shop/img_max.png");
    maxMark->setPosition(600, 110);
    info->addChild(maxMark, 1, kMaxMarkTag);
    info->addChild(MakeLabel("", 20, {520, 330}), 1, 1);  // name
    info->addChild(MakeLabel("", 14, {520, 250}), 1, 2);  // info text
    info->addChild(MakeLabel("", 16, {520, 200}), 1, 3);  // damage or cool-down
    info->addChild(MakeLabel("", 16, {520, 170}), 1, 4);  // bullets
    for (int s = 0; s < 5; ++s) {
        engine::RefPtr<engine::Sprite> star = MakeSprite("shop/img_x0.png");
        star->setPosition(460 + s * 30, 290);
        info->addChild(star, 1, 20 + s);
    }
    addChild(info, 1, kInfoPanelTag);

    // Equipment slots.
    for (int s = 0; s < 6; ++s) {
        engine::RefPtr<engine::Sprite> picture = MakeSprite("");
        picture->setPosition(280 + s * 85, 420);
        addChild(picture, 2, kSlotPictureTag + s);
    }
    menuOf(this, kSlotMenuTag,
           {{1, "shop/img_cw.png", {280, 420}, "ShowBags"},
            {2, "shop/img_cw.png", {365, 420}, "ShowBags"},
            {3, "shop/img_cw.png", {450, 420}, "ShowBags"},
            {4, "shop/img_cw.png", {535, 420}, "ShowBags"},
            {5, "shop/img_cw.png", {620, 420}, "ShowBags"},
            {6, "shop/img_cw.png", {705, 420}, "ShowBags"}});

    // Lock panel.
    engine::RefPtr<engine::Node> lock = engine::makeRef<engine::Node>();
    lock->setVisible(false);
    menuOf(lock.get(), 0, {{1, "shop/button_js.png", {600, 60}, "OnUnclock"}});
    lock->addChild(MakeLabel("", 16, {154, 144}), 0, 2);
    lock->addChild(MakeSprite("shop/item_zb.png"), 0, 4);
    lock->addChild(MakeLabel("", 18, {600, 110}), 0, 5);
    lock->addChild(MakeLabel("", 18, {600, 90}), 0, 7);
    addChild(lock, 3, kLockPanelTag);

    // Upgrade panel.
    engine::RefPtr<engine::Node> upgrade = engine::makeRef<engine::Node>();
    upgrade->setVisible(false);
    engine::RefPtr<engine::Node> upgradeButtons = engine::makeRef<engine::Node>();
    menuOf(upgradeButtons.get(), 0,
           {{1, "shop/button_sj1.png", {300, 100}, "UpgradeOne"},
            {2, "shop/button_yjmj.png", {500, 100}, "UpgradeFull"},
            {3, "shop/img_tsktc.png", {690, 400}, "UpgradeClose"}});
    upgrade->addChild(upgradeButtons, 1, 5);
    for (int row = 6; row <= 8; ++row)
        upgrade->addChild(MakeLabel("", 16, {400, 300 - (row - 6) * 50.f}), 1, row);
    addChild(upgrade, 20, kUpgradePanelTag);

    menuOf(
        this, kExitMenuTag,
        {{1, "shop/button_fh.png", {50, 440}, "OnClick"}, {2, "shop/button_sd.png", {130, 440}, "OnClick"}});
    addChild(MakeLabel("0", 18, {545, 450}), 100, kGoldLabelTag);
    addChild(MakeLabel("0", 18, {685, 450}), 100, kMedalLabelTag);
    onLayoutLoaded();
}

void NewShop::FillLists() {
    for (auto& ids : m_ids) ids.clear();
    for (const auto& [id, item] : ItemsConfigs::GetInstance()->ItemsTable()) {
        const int tab = shop::TabOfType(static_cast<int>(item.type));
        if (tab == 0 || shop::GetUseId(static_cast<int>(id)) < 0) continue;  // not a shop item
        m_ids[tab - 1].push_back(static_cast<int>(id));
    }
    for (int tab = 1; tab <= 4; ++tab) {
        removeChildByTag(kListTag + tab);
        const std::vector<int>& ids = m_ids[tab - 1];
        engine::RefPtr<engine::ScrollView> list = engine::ScrollView::create({184, 230});
        list->setPosition(35, 129);
        list->setDirection(engine::ScrollDirection::Vertical);
        list->setTouchPriority(-150);
        list->setContentSize({184, std::max(230.f, 80.f * ids.size())});
        engine::RefPtr<engine::Menu> rows = engine::Menu::create();
        rows->setPosition(0, 0);
        for (size_t r = 0; r < ids.size(); ++r) {
            const int index = shop::GetUseId(ids[r]);
            const bool locked = GameApp::s_WeaponClock[index] != 1 && GameApp::s_WeaponOwn[index] != 1;
            engine::RefPtr<engine::ImageItem> row =
                MakeImageItem(locked ? "shop/button_bt1_0.png" : "shop/button_bt1.png",
                              "shop/button_bt1_down.png", {184, 80});
            row->setPosition(92, std::max(230.f, 80.f * ids.size()) - 40 - 80.f * r);
            row->setUserObject(engine::makeRef<TextObject>(std::to_string(ids[r])));
            row->setHandler([this](engine::Ref* s) { ItemClick(s); });
            rows->addChild(row, 0, static_cast<int>(r));
        }
        list->container()->addChild(rows, 0, 0);
        list->setContentOffset(list->minContainerOffset());
        list->setVisible(false);
        addChild(list, 2, kListTag + tab);
    }
}

void NewShop::Appear() {
    innewshop = true;
    LevelsLayer::innewshop = true;
    shop::ClampProfile();
    setVisible(true);
    FillLists();
    RunTimeline("Default Timeline");
    ShowTab(3);
    ShowMoney();
    ShowSlots();
    // The random gift offer, outside the tutorial and while no feature guide waits (the gift offers).
    auto idle = [](int guide) { return guide == 0 || guide == 2; };
    if (!gifts::TutorialRuns() && idle(GameApp::up_function) && idle(GameApp::health_function))
        if (GiftLayer* offers = CMainMenu::GetMenuGift()) offers->ShowGift();
}

void NewShop::ShowTab(int tab) {
    if (tab < 1 || tab > 4) return;
    StopEquip();
    if (engine::Node* lock = Panel(kLockPanelTag)) lock->setVisible(false);
    m_tab = tab;
    RunTimeline(kTabTimelines[tab - 1]);
    for (int t = 1; t <= 4; ++t)
        if (auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + t))) {
            list->setVisible(t == tab);
            list->setTouchEnabled(t == tab);
            if (t == tab) list->setContentOffset(list->minContainerOffset());
        }
    const std::vector<int>& ids = m_ids[tab - 1];
    if (!ids.empty()) ShowItemInfo(ids.front());
}

void NewShop::ChangeClick(engine::Ref* sender) {
    ShowTab(SenderTag(sender));
    // The item gift offer, unless the heal-box guide runs (the gift offers).
    if (m_tab == 4 && GameApp::health_function != 1)
        if (GiftLayer* gifts = CMainMenu::GetMenuGift()) gifts->ShowDjGift(0);
}

void NewShop::ItemClick(engine::Ref* sender) {
    StopEquip();
    const int id = TextObject::IntOf(sender);
    if (shop::GetUseId(id) < 0) return;
    ShowItemInfo(id);
}

void NewShop::MoveToLoacation(int id) {
    const int tab = shop::GotoTab(id);
    if (tab != m_tab) ShowTab(tab);
    ShowItemInfo(id);
    const std::vector<int>& ids = m_ids[tab - 1];
    const auto it = std::find(ids.begin(), ids.end(), id);
    const int r = static_cast<int>(it - ids.begin());
    if (auto* list = dynamic_cast<engine::ScrollView*>(getChildByTag(kListTag + tab)))
        if (r > 2) list->setContentOffset({0, std::min(0.f, list->minContainerOffset().y + r * 80.f - 160)});
}

engine::Node* NewShop::ItemButton(int tag) const {
    engine::Node* info = Panel(kInfoPanelTag);
    engine::Node* node = info ? info->getChildByTag(kItemButtonsTag) : nullptr;
    engine::Node* menu = node ? node->getChildByTag(0) : nullptr;
    return menu ? menu->getChildByTag(tag) : nullptr;
}

void NewShop::ShowItemInfo(int id) {
    const int index = shop::GetUseId(id);
    if (index < 0) return;
    m_selected = id;
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
    const bool owned = GameApp::s_WeaponOwn[index] == 1;
    const bool goods = shop::IsGoods(id);
    const bool unlocked = GameApp::s_WeaponClock[index] == 1 || owned || goods;
    const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
    // The lock panel while the item is locked.
    if (engine::Node* lock = Panel(kLockPanelTag)) {
        lock->setVisible(!unlocked);
        if (auto* how = Label(lock, 2)) {
            how->setText(item.openinfo);
            const bool centred = id == 1002 || id == 1005;
            how->setPosition(centred ? engine::Vec2{240, 145} : engine::Vec2{154, 144});
            how->setColor(centred ? engine::Color3B{255, 255, 255} : engine::Color3B{235, 46, 113});
        }
        if (auto* price = Label(lock, 5)) price->setText(std::to_string(item.price));
        if (auto* medals = Label(lock, 7)) medals->setText(std::to_string(item.openforzs));
        if (auto* icon = dynamic_cast<engine::Sprite*>(lock->getChildByTag(4)))
            icon->setImage(CurrencyIcon(item.priceKind));
    }
    engine::Node* info = Panel(kInfoPanelTag);
    if (!info) return;
    if (auto* name = Label(info, 1)) name->setText(item.name);
    if (auto* text = Label(info, 2)) text->setText(item.info);
    if (auto* value = Label(info, 3))
        value->setText(shop::IsSkill(id) ? Seconds(shop::SkillCoolTime(index))
                                         : std::to_string(GameApp::WeaponDamage(index)));
    if (auto* bullets = Label(info, 4))
        bullets->setText(
            shop::IsSkill(id) || goods ? "" : item.bulletnum + std::to_string(GameApp::s_BulletNum[index]));
    for (int s = 0; s < 5; ++s)
        if (auto* star = dynamic_cast<engine::Sprite*>(info->getChildByTag(20 + s)))
            star->setImage(s < level ? "shop/img_x1.png" : "shop/img_x0.png");
    engine::Node* goodsButtons = info->getChildByTag(kGoodsButtonsTag);
    if (goodsButtons) goodsButtons->setVisible(goods);
    auto show = [this](int tag, bool on) {
        if (engine::Node* b = ItemButton(tag)) {
            b->setVisible(on);
            b->setUserObject(engine::makeRef<TextObject>(std::to_string(m_selected)));
        }
    };
    const bool atMax = level >= shop::kMaxLevel;
    show(kBuyButton, !goods && !owned && unlocked);
    show(kEquipButton, !goods && owned);
    show(kUpgradeButton, (owned || goods) && !atMax);
    show(kClipButton, !goods && owned && !atMax && id != 1001 && !shop::IsSkill(id));
    if (auto* equip = dynamic_cast<engine::ImageItem*>(ItemButton(kEquipButton))) {
        const bool on = (shop::IsSkill(id) && GameApp::s_WeaponEquip[0] == index) || shop::IsEquipped(index);
        equip->setNormalImageFile(on ? "shop/button_xx.png" : "shop/button_zb.png");
    }
    engine::Node* priceArea = info->getChildByTag(kPriceAreaTag);
    engine::Node* maxMark = info->getChildByTag(kMaxMarkTag);
    const bool showMark = id == 1001 || (owned && atMax);
    if (maxMark) maxMark->setVisible(showMark);
    if (priceArea) {
        priceArea->setVisible(!showMark);
        const bool buying = !owned;
        if (auto* price = Label(priceArea, 0))
            price->setText(std::to_string(buying ? item.price : item.bulletprice));
        if (auto* icon = dynamic_cast<engine::Sprite*>(priceArea->getChildByTag(1)))
            icon->setImage(CurrencyIcon(buying ? static_cast<int>(item.priceKind) : 1));
    }
}

float NewShop::MoneyScale(int balance) {
    return balance >= 1000000 ? 0.8f : 1.0f;
}

void NewShop::ShowMoney() {
    for (auto [tag, value] :
         {std::pair{kGoldLabelTag, GameApp::s_Money}, {kMedalLabelTag, GameApp::s_Medal}}) {
        auto* label = dynamic_cast<engine::TextLabel*>(getChildByTag(tag));
        if (!label) continue;
        const int shown = std::max(value, 0);
        if (label->text() != std::to_string(shown)) {
            label->setText(std::to_string(shown));
            Pulse(label, MoneyScale(shown) + 0.2f, MoneyScale(shown));
        }
        label->setScale(MoneyScale(shown));
    }
}

void NewShop::ShowSlots() {
    engine::Node* menu = getChildByTag(kSlotMenuTag);
    for (int s = 0; s < 6; ++s) {
        const int entry = GameApp::s_WeaponEquip[s];
        if (auto* picture = dynamic_cast<engine::Sprite*>(getChildByTag(kSlotPictureTag + s))) {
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
        if (engine::Node* button = menu ? menu->getChildByTag(s + 1) : nullptr)
            button->setUserObject(
                engine::makeRef<TextObject>(std::to_string(entry >= 2 ? shop::GetItemId(entry) : entry)));
    }
}

void NewShop::Report(int result) {
    if (result > 0) Toast(result);
}

void NewShop::OnBuy(engine::Ref* sender) {
    StopEquip();
    const int id = m_selected;
    const int count = m_tab == 4 && shop::IsGoods(id) ? (SenderTag(sender) == 2 ? 10 : 1) : 1;
    const shop::Result result = shop::BuyById(id, count);
    if (result != shop::kDone) return Report(result);
    ShowItemInfo(id);
    ShowMoney();
    if (shop::IsGoods(id)) {
        Toast(1006);
    } else {
        FillLists();
        ShowTab(m_tab);
        ShowItemInfo(id);
        GetItem(id);
    }
}

void NewShop::OnUnclock(engine::Ref*) {
    StopEquip();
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
    if (engine::Node* info = Panel(kInfoPanelTag)) Pulse(info->getChildByTag(4), 1.2f);
    ShowMoney();
}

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
            if (engine::Node* picture = getChildByTag(kSlotPictureTag + slot))
                Pulse(picture, picture->scale() * 1.2f, picture->scale());
            break;
        default:
            break;
    }
    ShowItemInfo(id);
    ShowSlots();
}

void NewShop::CanChangeWeapon(int id) {
    wanteauipid = id;
    for (int s = 1; s < 6; ++s) {
        if (GameApp::s_WeaponEquip[s] < 2) continue;
        engine::Node* picture = getChildByTag(kSlotPictureTag + s);
        if (!picture) continue;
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
    if (wanteauipid == 0) return;
    wanteauipid = 0;
    for (int s = 1; s < 6; ++s)
        if (engine::Node* picture = getChildByTag(kSlotPictureTag + s)) {
            picture->stopActionByTag(kWobbleTag);
            picture->setRotation(0);
        }
}

void NewShop::ShowBags(engine::Ref* sender) {
    const int slot = SenderTag(sender) - 1;
    if (slot < 0 || slot > 5) return;
    if (wanteauipid != 0) {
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
        removeChildByTag(kBoxTag);
        m_openingSlot = slot;
        engine::RefPtr<SystemMessageBox> box =
            SystemMessageBox::createMessageBox(shop::Open_Equip[slot], 1, true, LanguageText(1013), nullptr);
        if (!box) return;
        box->SetOkCallBack(this, &NewShop::OpenWeapon);
        addChild(box, 200, kBoxTag);
    }
}

void NewShop::OpenWeapon(engine::Ref*) {
    const int slot = m_openingSlot;
    removeChildByTag(kBoxTag);
    m_openingSlot = -1;
    const shop::Result result = shop::OpenWeapon(slot);
    if (result != shop::kDone) return Report(result);
    ShowSlots();
    ShowMoney();
}

void NewShop::Upgrade(engine::Ref*) {
    StopEquip();
    const int index = shop::GetUseId(m_selected);
    if (index < 0) return;
    if (GameApp::s_WeaponLevel[index] >= shop::kMaxLevel) return Toast(shop::kMaxLevelReached);
    OpenUpgrade();
}

void NewShop::OpenUpgrade() {
    engine::Node* panel = Panel(kUpgradePanelTag);
    if (!panel) return;
    const int id = m_selected, index = shop::GetUseId(id);
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
    const int level = std::clamp(GameApp::s_WeaponLevel[index], 0, shop::kMaxLevel);
    if (!RunTimeline("upgradeTimeline")) panel->setVisible(true);
    panel->setVisible(true);
    if (auto* now = Label(panel, 6)) now->setText(std::to_string(GameApp::WeaponDamage(index)));
    if (auto* one = Label(panel, 7)) one->setText(std::to_string(shop::UpgradeCost(item, level)));
    if (auto* full = Label(panel, 8)) full->setText(std::to_string(item.onekeyfull));
}

void NewShop::CloseUpgrade() {
    if (engine::Node* panel = Panel(kUpgradePanelTag)) panel->setVisible(false);
}

void NewShop::UpgradeClose(engine::Ref*) {
    CloseUpgrade();
}

bool NewShop::UpgradeApplied(shop::Result result) {
    if (result != shop::kDone) {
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

void NewShop::GetItem(int id) {
    removeChildByTag(kOverlayTag);
    engine::RefPtr<engine::Layer> overlay = engine::makeRef<engine::Layer>();
    const int index = shop::GetUseId(id);
    engine::RefPtr<engine::Sprite> burst = MakeSprite("shop/img_hdwq1.png");
    burst->setPosition(400, 282);
    overlay->addChild(burst, 0, 1);
    engine::RefPtr<engine::Sprite> picture =
        MakeSprite(shop::IsSkill(id) ? "tu3/qiang/skill/" + std::to_string(index) + ".png"
                                     : "tu3/qiang/" + std::to_string(index) + ".png");
    picture->setPosition(400, 282);
    picture->setRotation(shop::IsSkill(id) ? 0 : -30);
    overlay->addChild(picture, 1, 2);
    engine::RefPtr<engine::ImageItem> close =
        MakeImageItem("shop/img_hdwq.png", "shop/img_hdwq.png", {800, 480});
    close->setPosition(400, 240);
    close->setHandler([this](engine::Ref*) { removeChildByTag(kOverlayTag); });
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    menu->setTouchPriority(-200);
    menu->addChild(close, 0, 1);
    overlay->addChild(menu, 2, 3);
    addChild(overlay, 500, kOverlayTag);
}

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
    if (tag != 1) return;
    innewshop = false;
    LevelsLayer::innewshop = false;
    CloseUpgrade();
    removeChildByTag(kOverlayTag);
    shop::LeaveShop();
    RunTimeline("exitTimeline");
    setVisible(false);
    if (LevelsLayer* levels = CMainMenu::GetMenuMain()) levels->Appear();
}

nlohmann::json NewShop::Describe() const {
    nlohmann::json out;
    out["open"] = innewshop && isVisible();
    out["tab"] = m_tab;
    out["selected"] = m_selected;
    out["replaceMode"] = wanteauipid;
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
    if (engine::Node* panel = Panel(kUpgradePanelTag)) out["upgradePanel"] = panel->isVisible();
    if (engine::Node* lock = Panel(kLockPanelTag)) out["lockPanel"] = lock->isVisible();
    return out;
}
