/*
 * Shows the level map and handles what the player does on it, from picking a level to starting it.
 * The map is drawn from GameApp's open flags and stars for the current mode, and initMap redraws
 * it whenever the layer appears or the mode changes. A level button opens the panel through
 * FillPanel, whose buttons carry their row or level as text for OnAdd and OnStart. Newly unlocked
 * weapons wait in a queue and are shown one dialog at a time. Flags decide which pop-up is open,
 * and Step brings the nodes in line with them each frame.
 */
#include "game/menus/level_select.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/menus/activities.h"
#include "game/menus/main_menu.h"
#include "game/menus/shop_rules.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "game/story/function_guide.h"
#include "game/story/new_player.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"
#include "game/ui/util.h"

LevelsLayer* LevelsLayer::m_levellayer = nullptr;
// Set by OpenActivity. While it is set, the map handlers that test it return at once, so the map
// does not act behind the activity screen.
bool LevelsLayer::isactivity = false;
bool LevelsLayer::innewshop = false;
bool LevelsLayer::isstore = false;
// True while the level panel is meant to be open; Step shows or hides the panel by it.
bool LevelsLayer::inlevelstip = false;
int LevelsLayer::selectedid = 0;

namespace {

// Zero-based indices of the boss levels, the last of each group of six. They choose the locked
// picture and the decorations to toggle.
constexpr int kBossIndices[5] = {5, 11, 17, 23, 29};
// Lets initMap stop an earlier wobble by tag before it starts another.
constexpr int kWobbleTag = 7301;

bool IsBossIndex(int i) {
    for (int b : kBossIndices)
        if (b == i) return true;
    return false;
}

// Picks the flag array of the current mode: levels_state 1 is hell, and other values are treated
// as normal.
const int* OpenFlags() {
    return GameApp::levels_state == 1 ? GameApp::s_HellLevelOpen : GameApp::s_LevelOpen;
}

// An index out of range gives 0, the same as a level without a grade.
int Grade(int i) {
    const int* stars = GameApp::levels_state == 1 ? GameApp::s_HellLevelStar : GameApp::s_LevelStar;
    return i >= 0 && i < GameApp::kLevelSlots ? stars[i] : 0;
}

bool IsOpen(int i) {
    return i >= 0 && i < GameApp::kLevelSlots && OpenFlags()[i] == 1;
}

// Normal and pressed image of a level button.
std::pair<std::string, std::string> ButtonImages(const Levels& level) {
    // The pressed image shares the base name: a type 6 level with id 11 gives
    // "tu/button_xgboss2.png" and "tu/button_xgboss2_down.png". Unlisted types and boss ids fall
    // back to "tu/button_xg2".
    std::string base;
    switch (level.type) {
        case 2:
            base = "tu/button_xg1";
            break;
        case 3:
            base = "tu/button_xg4";
            break;
        case 4:
            base = "tu/button_xg5";
            break;
        case 5:
            base = "tu/button_xg0";
            break;
        case 6:
            switch (level.id) {
                case 5:
                    base = "tu/button_xgboss0";
                    break;
                case 11:
                    base = "tu/button_xgboss2";
                    break;
                case 17:
                    base = "tu/button_xgboss3";
                    break;
                case 23:
                    base = "tu/button_xgboss4";
                    break;
                case 29:
                    base = "tu/button_xgboss5";
                    break;
                default:
                    base = "tu/button_xg2";
                    break;
            }
            break;
        default:
            base = "tu/button_xg2";
            break;
    }
    return {base + ".png", base + "_down.png"};
}

// Grades 1 to 5 run from the d picture to the s picture. Anything else gives an empty name, so
// callers check for grade 0 first.
const char* GradeImage(int grade) {
    static const char* const images[6] = {
        "", "tu/img_pjd.png", "tu/img_pjc.png", "tu/img_pjb.png", "tu/img_pja.png", "tu/img_pjs.png"};
    return grade >= 1 && grade <= 5 ? images[grade] : "";
}

// Swings between +degrees and -degrees, 0.2 s each way, until stopped by its tag. RotateTo works
// with absolute angles, so the swing does not drift.
engine::RefPtr<engine::Action> Wobble(float degrees) {
    engine::RefArray<engine::Action> steps{engine::makeRef<engine::RotateTo>(0.2f, degrees),
                                           engine::makeRef<engine::RotateTo>(0.2f, -degrees)};
    engine::RefPtr<engine::Action> forever =
        engine::makeRef<engine::RepeatForever>(engine::makeRef<engine::Sequence>(std::move(steps)));
    forever->setTag(kWobbleTag);
    return forever;
}

// Starts from scale 1 and multiplies by `by`, then by its inverse: 1.3 * (1 / 1.3) returns to 1,
// after 0.6 s when `seconds` is 0.3.
void Pulse(engine::Node* node, float by, float seconds) {
    if (!node) return;
    node->setScale(1);
    engine::RefArray<engine::Action> steps{engine::makeRef<engine::ScaleBy>(seconds, by, by),
                                           engine::makeRef<engine::ScaleBy>(seconds, 1 / by, 1 / by)};
    node->runAction(engine::makeRef<engine::Sequence>(std::move(steps)));
}

engine::TextLabel* Label(engine::Node* parent, int tag) {
    return parent ? dynamic_cast<engine::TextLabel*>(parent->getChildByTag(tag)) : nullptr;
}

engine::Menu* MenuOf(engine::Node* node) {
    return node ? dynamic_cast<engine::Menu*>(node) : nullptr;
}

}  // namespace

// Binds the selector names used by the layout to the handlers. The layer starts hidden and is
// shown by Appear.
LevelsLayer::LevelsLayer() {
    m_levellayer = this;
    setVisible(false);
    engine::spriteFrames().addSpriteFramesWithFile("tu/button_effect/button_effect.plist");
    AddSelector("OnStart", [this](engine::Ref* s) { OnStart(s); });
    AddSelector("OnAdd", [this](engine::Ref* s) { OnAdd(s); });
    AddSelector("OnClose", [this](engine::Ref* s) { CloseLevelsTips(s); });
    AddSelector("OnChangeState", [this](engine::Ref* s) { OnChangeState(s); });
    AddSelector("OnGetClock", [this](engine::Ref* s) { OnGetClock(s); });
    AddSelector("OnCloseClock", [this](engine::Ref* s) { OnCloseClock(s); });
    AddSelector("OnNewShop", [this](engine::Ref* s) { OnNewShop(s); });
    AddSelector("OnStore", [this](engine::Ref* s) { OnStore(s); });
    AddSelector("OnBack", [this](engine::Ref* s) { OnBack(s); });
    AddSelector("OnCallPhone", [this](engine::Ref* s) { OnCallPhone(s); });
    // --- activity screen hooks (main menu and activities owner) ---
    AddSelector("OnActivity", [this](engine::Ref*) { OpenActivity(0); });
    // The number is the tab to select; 0 in the line above keeps the one that Appear opens with.
    AddSelector("OnCj", [this](engine::Ref*) { OpenActivity(1); });
    // --- end of the activity screen hooks ---
}

// Cleared only while it still points here, because a newer layer may have taken the pointer before
// this one is destroyed.
LevelsLayer::~LevelsLayer() {
    if (m_levellayer == this) m_levellayer = nullptr;
}

void LevelsLayer::onLayoutLoaded() {
    initMap();
    scheduleUpdate([this](float dt) { Step(dt); });
    GameApp::AudioPlayBgm("MS/Music/mainmenu/LevelChose.mp3", true);
    // Pairs of child tag and drawing order: child 3 goes to the bottom at 0 and child 5 to the top
    // at 10. Children that the layout lacks are skipped.
    for (auto [tag, z] : {std::pair{kHintTag, 1}, {0, 2}, {1, 3}, {3, 0}, {5, 10}, {9, 3}, {6, 3}})
        if (engine::Node* n = getChildByTag(tag)) reorderChild(n, z);
    ShowRedTips();
}

engine::ScrollView* LevelsLayer::Strip() const {
    return dynamic_cast<engine::ScrollView*>(getChildByTag(kStripTag));
}

// A level button's tag is its level index, which ClickLevels reads back from the sender. Null when
// the strip, the menu or the button is absent.
engine::ImageItem* LevelsLayer::LevelButton(int i) const {
    engine::ScrollView* strip = Strip();
    engine::Node* menu = strip ? strip->container()->getChildByTag(kLevelMenuTag) : nullptr;
    return menu ? dynamic_cast<engine::ImageItem*>(menu->getChildByTag(i)) : nullptr;
}

// Counts the flags equal to 1 in the current mode. It is a count and not the highest open index.
int LevelsLayer::OpenLevels() {
    int n = 0;
    for (int i = 0; i < GameApp::kLevelSlots; ++i) n += OpenFlags()[i] == 1;
    return n;
}

// The result encodes the kind of gift: 0 none, 1 to 3 a gift offer, 100 + w the weapon w. Level 10
// gives 116, which LevelsGiftCallBack turns back into weapon 16.
int LevelsLayer::LevelGift(int i) {
    switch (i) {
        case 2:
            return 1;
        case 7:
        case 22:
        case 28:
            return 2;
        case 25:
            return 3;
        case 10:
            return 100 + 16;
        case 14:
            return 100 + 8;
        case 16:
            return 100 + 12;
        case 19:
            return 100 + 10;
        default:
            return 0;
    }
}

// The slots of s_Randgift are not in gift order: gift 1 uses slot 0, gift 3 slot 1 and gift 2 slot
// 2. Weapon gifts count as obtained once the weapon is owned.
bool LevelsLayer::GiftObtained(int gift) {
    switch (gift) {
        case 1:
            return GameApp::s_Randgift[0] == 1;
        case 3:
            return GameApp::s_Randgift[1] == 1;
        case 2:
            return GameApp::s_Randgift[2] == 1;
        default:
            return gift >= 100 && gift - 100 < shop::kWeapons && GameApp::s_WeaponOwn[gift - 100] == 1;
    }
}

// Runs again on each Appear and each mode change, so it has to undo what an earlier run left:
// images, wobble, rotation and visibility are all set anew.
void LevelsLayer::initMap() {
    engine::ScrollView* strip = Strip();
    if (!strip) return;
    // The strip is asked for touches before the level menu at -1, so a drag can begin on top of a
    // level button.
    strip->setTouchPriority(-100);
    strip->setDirection(engine::ScrollDirection::Horizontal);
    strip->setBounceable(true);
    engine::Node* container = strip->container();
    if (auto* menu = MenuOf(container->getChildByTag(kLevelMenuTag))) menu->setTouchPriority(-1);
    for (int i = 0; i < kLevels; ++i) {
        const Levels* record = ItemsConfigs::GetInstance()->FindLevels(static_cast<uint32_t>(i));
        engine::ImageItem* button = LevelButton(i);
        if (!record || !button) continue;
        auto [normal, pressed] = ButtonImages(*record);
        button->setNormalImageFile(normal);
        button->setPressedImageFile(pressed);
        button->setHandler([this](engine::Ref* s) { ClickLevels(s); });
        // An earlier wobble would go on beside the new one. Stopping it can leave the button
        // tilted by up to 3 degrees, hence the reset of the rotation.
        button->stopActionByTag(kWobbleTag);
        button->setRotation(0);
        const bool open = IsOpen(i);
        button->setEnabled(open);
        if (!open) {
            // Replaces the images set above. Both states get the same picture, since a locked
            // button is disabled.
            const std::string locked = IsBossIndex(i) ? "tu/button_xgboss1.png" : "tu/button_xg3.png";
            button->setNormalImageFile(locked);
            button->setPressedImageFile(locked);
        } else if (Grade(i) == 0) {
            // The wobble marks a level that is open but has no grade yet.
            button->runAction(Wobble(3));
        }
        // Tags in the container are offset by kind: level 5 has its number at 5, its grade at 35
        // and its decoration at 105. Only boss decorations are hidden while locked.
        if (engine::Node* decoration = container->getChildByTag(100 + i))
            if (IsBossIndex(i)) decoration->setVisible(open);
        if (auto* number = Label(container, i)) {
            // The number follows the normal mode's flags in both modes, while the lock and the
            // grade follow the current mode.
            number->setText(GameApp::s_LevelOpen[i] == 1 ? record->number : "");
            if (i == 3) number->setPosition(385, -2);
        }
        if (auto* grade = dynamic_cast<engine::Sprite*>(container->getChildByTag(30 + i))) {
            grade->setVisible(Grade(i) != 0);
            if (Grade(i) != 0) grade->setImage(GradeImage(Grade(i)));
        }
        // Levels are visited in ascending order and share one gift menu, so the highest open gift
        // level decides. With levels 0 to 10 open, the button that 2 or 7 put up is replaced by
        // the one of level 10.
        ShowLevelsGiftBtn(i);
    }
    const int n = OpenLevels();
    if (n >= 4 && n <= kLevels) {
        // The content grows with the open levels. The offset puts content position n * kLevelWidth
        // at x = 315 in the view, because 315 - n * kLevelWidth + n * kLevelWidth = 315.
        strip->setContentSize({n * kLevelWidth + 315, 280});
        strip->setContentOffset({315 - n * kLevelWidth, 0}, true);
    } else if (n < 4) {
        strip->setContentSize({800, 280});
    }
    if (engine::Node* hint = getChildByTag(kHintTag)) hint->setVisible(n <= 23);
}

void LevelsLayer::ShowLevelsGiftBtn(int i) {
    const int gift = LevelGift(i);
    if (gift == 0 || !IsOpen(i)) return;
    engine::ScrollView* strip = Strip();
    engine::ImageItem* level = LevelButton(i);
    if (!strip || !level) return;
    engine::Node* container = strip->container();
    // Removed before the check for an obtained gift: when this level's gift is already taken, the
    // button of a lower level goes away too and none is shown.
    container->removeChildByTag(kGiftMenuTag);
    if (GiftObtained(gift)) return;
    engine::RefPtr<engine::ImageItem> button =
        MakeImageItem("tu/button_lban4.png", "tu/button_lban4_down.png", {60, 60});
    button->setHandler([this](engine::Ref* s) { LevelsGiftCallBack(s); });
    button->setPosition(level->positionX(), level->positionY() - 40);
    button->runAction(Wobble(3));
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    // The level index is stored as the button's tag, from which GiftButtonLevel and
    // LevelsGiftCallBack read it.
    menu->addChild(button, 0, i);
    container->addChild(menu, 3, kGiftMenuTag);
}

int LevelsLayer::GiftButtonLevel() const {
    engine::ScrollView* strip = Strip();
    engine::Node* menu = strip ? strip->container()->getChildByTag(kGiftMenuTag) : nullptr;
    if (!menu || menu->childCount() == 0) return -1;
    return menu->children().front()->tag();
}

void LevelsLayer::LevelsGiftCallBack(engine::Ref* sender) {
    // The gift button does nothing while the level panel is open.
    if (inlevelstip) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    // The gift offers: this level's gift (the button's tag is its level).
    if (GiftLayer* gifts = CMainMenu::GetMenuGift()) {
        const int gift = LevelGift(node->tag());
        if (gift == 1)
            gifts->ShowNewGift(1);
        else if (gift == 2)
            gifts->ShowDjGift(1);
        else if (gift == 3)
            gifts->ShowBjGift(1);
        else if (gift >= 100)
            gifts->ShowWqGiftById(gift - 100, 0);
    }
}

void LevelsLayer::ClickLevels(engine::Ref* sender) {
    if (isactivity) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    const int level = node->tag();
    // Tested again at the moment of the click, in the current mode, before the panel may open.
    if (!IsOpen(level)) return;
    inlevelstip = true;
    FillPanel(level);
    NewPlayer::ShowWhileTutorial(this, 32);  // the tutorial's step 32 on the level's panel
}

void LevelsLayer::FillPanel(int level) {
    const Levels* record = ItemsConfigs::GetInstance()->FindLevels(static_cast<uint32_t>(level));
    engine::Node* panel = getChildByTag(kPanelTag);
    if (!record || !panel) return;
    // Step opens the panel only when this is set as well as inlevelstip, so a level without a
    // record does not bring up a panel that was never filled.
    m_panelLevel = level;
    // When the timeline cannot be run, the panel is simply made visible.
    if (!RunTimeline("LevelsTimeline")) panel->setVisible(true);
    reorderChild(panel, 10);
    if (auto* title = Label(panel, 0)) title->setText(record->name);
    static const char* const icons[4] = {"tu3/qiang/1.png", "tu3/qiang/0.png", "tu4/img_zddz0.png",
                                         "tu4/img_zddz2.png"};
    for (int row = 0; row < 4; ++row) {
        engine::Node* line = panel->getChildByTag(row + 1);
        if (!line) continue;
        if (auto* icon = dynamic_cast<engine::Sprite*>(line->getChildByTag(1))) {
            icon->setImage(icons[row]);
            icon->setScale(row < 2 ? 0.7f : 1.0f);
        }
        if (auto* count = Label(line, 2)) count->setText(std::to_string(shop::SupplyCount(row)));
        if (auto* price = Label(line, 3)) price->setText(std::to_string(shop::SellPrice[row]));
        engine::Node* holder = line->getChildByTag(4);
        engine::Node* menu = holder ? holder->getChildByTag(0) : nullptr;
        // The buy button carries its row as text, and OnAdd reads it back: the line with tag 3 is
        // row 2 and stores "2".
        if (engine::Node* buy = menu ? menu->getChildByTag(1) : nullptr)
            buy->setUserObject(engine::makeRef<TextObject>(std::to_string(row)));
    }
    // Targets: "a|b|c" with the parts in white, red, white (two parts: red then white).
    std::vector<std::string> parts;
    util::StringSplit(record->target, '|', parts);
    if (engine::Node* targets = panel->getChildByTag(5)) {
        auto* l1 = Label(targets, 1);
        auto* l2 = Label(targets, 2);
        auto* l3 = Label(targets, 3);
        if (l1 && l2 && l3) {
            const engine::Color3B white{255, 255, 255}, red{200, 0, 0};
            // Clears all three first; otherwise a target with fewer parts would keep text from the
            // level shown before.
            for (auto* l : {l1, l2, l3}) l->setText("");
            auto rightOf = [](engine::TextLabel* right, engine::TextLabel* left) {
                // Needs the left label's text set already, since its width gives the position: a
                // label at 77 that is 60 wide puts the next one at 137. This relies on the
                // left-edge anchors set below.
                right->setPosition(left->positionX() + left->contentSize().width, left->positionY());
            };
            l1->setAnchorPoint({0, 0.5f});
            l2->setAnchorPoint({0, 0.5f});
            l3->setAnchorPoint({0, 0.5f});
            if (parts.size() >= 3) {
                l1->setText(parts[0]), l1->setColor(white), l1->setPositionX(77);
                l2->setText(parts[1]), l2->setColor(red), rightOf(l2, l1);
                l3->setText(parts[2]), l3->setColor(white), rightOf(l3, l2);
            } else if (parts.size() == 2) {
                // The level with id 3 swaps the two colours and starts further left, at 57 instead
                // of 72.
                const bool three = record->id == 3;
                l1->setText(parts[0]), l1->setColor(three ? white : red), l1->setPositionX(three ? 57 : 72);
                l2->setText(parts[1]), l2->setColor(three ? red : white), rightOf(l2, l1);
            } else if (parts.size() == 1) {
                l1->setText(parts[0]), l1->setColor(white), l1->setPositionX(97);
            }
        }
    }
    engine::Node* holder = panel->getChildByTag(6);
    engine::Node* menu = holder ? holder->getChildByTag(0) : nullptr;
    // The start button carries the level id as text, which OnStart takes as the level to play.
    if (engine::Node* start = menu ? menu->getChildByTag(1) : nullptr)
        start->setUserObject(engine::makeRef<TextObject>(std::to_string(record->id)));
}

void LevelsLayer::OnAdd(engine::Ref* sender) {
    if (isactivity) return;
    const int row = TextObject::IntOf(sender);
    if (row < 0 || row > 3) return;
    selectedid = row;
    removeChildByTag(9999);
    const shop::Result result = shop::BuySupply(row);
    if (result != shop::kDone) {
        // Positive results go to Toast as text numbers, like 1046 in OnChangeState. The remaining
        // refusals stay silent.
        if (result > 0) Toast(result);
        return;
    }
    engine::Node* panel = getChildByTag(kPanelTag);
    engine::Node* line = panel ? panel->getChildByTag(row + 1) : nullptr;
    if (auto* count = Label(line, 2)) {
        // Read again after the purchase, so the label shows the stored count and not one worked
        // out here.
        count->setText(std::to_string(shop::SupplyCount(row)));
        Pulse(count, 1.3f, 0.3f);
    }
}

void LevelsLayer::OnStart(engine::Ref* sender) {
    if (isactivity) return;
    const int level = TextObject::IntOf(sender);
    // The level comes from text on the button, so its range and open state are checked again
    // before the scene changes.
    if (level < 0 || level >= kLevels || !IsOpen(level)) return;
    inlevelstip = false;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    GameApp::ChangeScene(CMainMenu::StartGame(level, CMainMenu::GetDifficult()).get());
}

void LevelsLayer::CloseLevelsTips(engine::Ref*) {
    if (isactivity) return;
    // The flag is what closes the panel; the timeline only animates it. m_panelLevel keeps its
    // value.
    inlevelstip = false;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    engine::Node* panel = getChildByTag(kPanelTag);
    if (!RunTimeline("LevelsBackTimeline") && panel) panel->setVisible(false);
}

void LevelsLayer::OnChangeState(engine::Ref*) {
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    // The mode can be switched once normal level index 11, the second boss, has a grade. The
    // normal stars are read in either mode.
    if (GameApp::s_LevelStar[11] <= 0) {
        Toast(1046);
        return;
    }
    GameApp::levels_state = GameApp::levels_state == 1 ? 0 : 1;
    ShowLevelState(GameApp::levels_state);
}

// Dresses the map for the mode given in `hell`. The final initMap reads GameApp::levels_state
// instead, so callers must set that first and pass the same value.
void LevelsLayer::ShowLevelState(int hell) {
    if (auto* background = dynamic_cast<engine::Sprite*>(getChildByTag(kBackgroundTag)))
        background->setImage(hell ? "tu/img_bj1.png" : "tu/img_bj0.png");
    engine::Node* bar = getChildByTag(kTopBarTag);
    engine::Node* menu = bar ? bar->getChildByTag(0) : nullptr;
    if (auto* mode = dynamic_cast<engine::ImageItem*>(menu ? menu->getChildByTag(kModeButtonTag) : nullptr)) {
        const char* image = hell ? "tu/button_ptms.png" : "tu/button_dyms.png";
        mode->setNormalImageFile(image);
        mode->setPressedImageFile(image);
    }
    if (hell) {
        // Appear calls this each time, so the effects are added only when their tags 10 and 20 are
        // free; otherwise copies would pile up.
        if (!getChildByTag(10)) {
            engine::RefPtr<engine::Sprite> fire = common::CreateAnimation(
                "", {0, 0}, {0, 0}, "tu/fire_effect/", 4, engine::Rect{0, 0, 800, 145}, true, false, 0.1f);
            addChild(fire, 3, 10);
        }
        if (!getChildByTag(20)) {
            if (engine::RefPtr<engine::ParticleSystem> ash =
                    engine::ParticleSystem::create("tu/fireAshe.plist")) {
                ash->setPosition(0, 0);
                addChild(ash, 3, 20);
            }
        }
    } else {
        removeChildByTag(10);
        removeChildByTag(20);
    }
    initMap();
}

void LevelsLayer::ShowRedTips() {
    const long long today = util::TodayOrdinal();
    const std::string time = GameApp::LoadTime();
    const bool daily = time.empty() || today - util::DayOrdinal(time) == 1;
    const std::string flip = GameApp::LoadDayFlip();
    // Free when no flip is stored or the last one was on an earlier day: stored day 100 and today
    // 101 gives true, the same day gives false.
    const bool freeFlip = flip.empty() || today > util::DayOrdinal(flip);
    // --- activity screen hook: every complete achievement counts (main menu and activities owner) ---
    const bool achieve = AchieveAdd::HasUnclaimed();
    if (engine::Node* dot = getChildByTag(kAchieveDotTag)) dot->setVisible(achieve);
    // The activity button's dot collects the three reasons, while the other dot stands for
    // achievements alone.
    if (engine::Node* dot = getChildByTag(kActivityDotTag)) dot->setVisible(achieve || daily || freeFlip);
}

void LevelsLayer::Appear() {
    setVisible(true);
    // Done before initMap and the unlock queue read the profile.
    shop::ClampProfile();
    RunTimeline("ShowTimeline");
    initMap();
    NewPlayer::ShowAtStep(this, 18);  // the tutorial's step 18
    // The random gift offer, one time in two once the tutorial and both feature guides are done.
    if (!gifts::TutorialRuns() && GameApp::up_function == 2 && GameApp::health_function == 2 &&
        engine::randomInt() % 2 == 1)
        if (GiftLayer* offers = CMainMenu::GetMenuGift()) offers->ShowGift();
    ShowRedTips();
    // The queue is rebuilt from GameApp::islockid on each appearance. Weapons already announced
    // are dropped later by NextUnlock.
    m_pending.clear();
    m_next = 0;
    if (!GameApp::islockid.empty()) {
        std::vector<std::string> parts;
        util::StringSplit(GameApp::islockid, '|', parts);
        for (const std::string& part : parts) {
            char* end = nullptr;
            // Accepts a part only when all of it is a number within the weapon range: "7|x|12"
            // queues 7 and 12, while "7a" and an empty part are dropped.
            const long w = std::strtol(part.c_str(), &end, 10);
            if (!part.empty() && end && *end == 0 && w >= 0 && w < shop::kWeapons)
                m_pending.push_back(static_cast<int>(w));
        }
        NextUnlock();
    }
    FunctionGuide::ShowOnAppear(this, 1);  // a feature guide that is due: its step 1
    ShowLevelState(GameApp::levels_state);
}

// Shows the next queued weapon that is neither announced nor owned. CloseUnlock calls it again, so
// the dialogs follow one another. For "7|7|12" the second 7 is skipped, because showing the first
// one has marked it.
void LevelsLayer::NextUnlock() {
    while (m_next < m_pending.size()) {
        const int w = m_pending[m_next++];
        if (GameApp::s_WeaponClock[w] == 1 || GameApp::s_WeaponOwn[w] == 1) continue;
        ShowUnclock(w);
        return;
    }
    m_pending.clear();
    m_next = 0;
    m_unlockShown = -1;
    // Emptied only after the whole queue is through, so leaving the map halfway keeps the
    // remaining weapons for the next Appear.
    GameApp::islockid = "";
}

void LevelsLayer::ShowUnclock(int w) {
    if (w < 0 || w >= shop::kWeapons) return;
    // Marked and saved before the dialog is built, so a weapon is announced once even if the game
    // ends while the dialog is open.
    GameApp::s_WeaponClock[w] = 1;
    GameApp::SaveClock();
    m_unlockShown = w;
    // Each dialog starts unpaid; without the reset, a purchase in the previous dialog would block
    // this one.
    m_unlockPaying = false;
    const int id = shop::GetItemId(w);
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
    engine::Node* dialog = getChildByTag(kUnlockTag);
    if (!dialog) return;
    const bool skill = shop::IsSkill(id);
    if (auto* picture = dynamic_cast<engine::Sprite*>(dialog->getChildByTag(1))) {
        picture->setImage(skill ? "tu3/qiang/skill/" + std::to_string(w) + ".png"
                                : "tu3/qiang/" + std::to_string(w) + ".png");
        picture->setRotation(skill ? 0 : -30);
    }
    if (auto* name = dynamic_cast<engine::Sprite*>(dialog->getChildByTag(2)))
        name->setImage("shop/name/unlockname/" + std::to_string(w) + ".png");
    if (auto* title = dynamic_cast<engine::Sprite*>(dialog->getChildByTag(3)))
        title->setImage(skill ? "tu/unlock/img_jngjl.png" : "tu/unlock/img_wqgjl.png");
    if (auto* caption = dynamic_cast<engine::Sprite*>(dialog->getChildByTag(10)))
        caption->setImage(skill ? "tu/unlock/img_jnjsbt.png" : "tu/unlock/img_wqjsbt.png");
    if (auto* info = Label(dialog, 4)) {
        info->setText(item.info);
        info->setFontSize(16);
        info->setDimensions({240, 40});
    }
    if (auto* price = Label(dialog, 9)) {
        // Texts 1028 / 1029 are printf formats from a data file: used as one only when they hold
        // exactly one integer conversion, otherwise the text is followed by the price.
        const std::string format = LanguageText(item.priceKind == 2 ? 1029 : 1028);
        // The price is unsigned, so it is capped at INT_MAX before the cast; a larger value could
        // turn negative.
        const int amount = static_cast<int>(std::min<uint32_t>(item.price, INT_MAX));
        std::string text = engine::animation::formatNumbered(format, amount);
        if (text.empty()) text = format + " " + std::to_string(amount);
        // Price kinds other than 1 and 2 leave the label empty.
        price->setText(item.priceKind == 1 || item.priceKind == 2 ? text : "");
    }
    if (auto* name = Label(dialog, kUnlockNameLabelTag)) name->setText(item.name);
    // Beside the title: the skill's icon, or the weapon's damage in digits that grow in.
    engine::Node* title = dialog->getChildByTag(3);
    const float titleX = title ? title->positionX() : 0, titleY = title ? title->positionY() : 0;
    // Half the title's drawn width, so titleX + halfTitle is the right edge of a centred title. At
    // x 200 and 100 wide the edge is 250: a 40 wide icon is centred at 270 and the digits begin at
    // 255.
    const float halfTitle = title ? title->contentSize().width * title->scaleX() / 2 : 0;
    if (engine::Node* icon = dialog->getChildByTag(11)) {
        icon->setVisible(skill);
        if (auto* image = dynamic_cast<engine::Sprite*>(icon); image && skill) {
            image->setImage("tu/unlock/" + std::to_string(w) + ".png");
            image->setPosition(titleX + halfTitle + image->contentSize().width / 2, titleY);
        }
    }
    engine::Node* damage = dialog->getChildByTag(6);
    // The digits are created for the first dialog only; later dialogs find them under tag 6 and
    // change the text.
    if (!damage) {
        engine::RefPtr<engine::AtlasLabel> digits =
            engine::AtlasLabel::create("0", "tu/unlock/img_lbsz1.png", 13, 15, '0');
        if (digits) {
            digits->setAnchorPoint({0, 0.5f});
            digits->setPosition(titleX + halfTitle + 5, titleY - 8);
            dialog->addChild(digits, 1, 6);
            damage = digits.get();
        }
    }
    if (damage) {
        damage->setVisible(!skill);
        // The digit sheet starts at '0' and has no minus sign, so negative damage is shown as 0.
        if (auto* digits = dynamic_cast<engine::AtlasLabel*>(damage))
            digits->setText(std::to_string(std::max(GameApp::WeaponDamage(w), 0)));
        if (!skill) {
            // Stops a growth still running from the previous dialog, which would fight with the
            // new one over the scale.
            damage->stopAllActions();
            damage->setScale(0);
            damage->runAction(engine::easeBounceOut(engine::makeRef<engine::ScaleTo>(1.0f, 1, 1)));
        }
    }
    if (engine::Node* ray = dialog->getChildByTag(7)) {
        // The dialog is reused, and without the stop each showing would add another rotation and
        // the ray would spin faster.
        ray->stopAllActions();
        ray->runAction(engine::makeRef<engine::RepeatForever>(engine::makeRef<engine::RotateBy>(2.0f, 120)));
    }
    if (engine::Node* burst = dialog->getChildByTag(8)) {
        // It settles at the layout's size, clear of the dialog's title band.
        constexpr float kBurstRest = 0.8f;
        burst->setScale(3);
        burst->runAction(engine::makeRef<engine::ScaleTo>(0.5f, kBurstRest, kBurstRest));
    }
    reorderChild(dialog, 20);
    if (!RunTimeline("unlockTimeline")) dialog->setVisible(true);
}

void LevelsLayer::OnGetClock(engine::Ref*) {
    const int w = m_unlockShown;
    if (w < 0 || m_unlockPaying) return;
    const shop::Result result = shop::BuyUnlocked(w);
    // An ignored purchase closes the dialog without a message. Other refusals show one and leave
    // the dialog open, so the player can try again or close it.
    if (result == shop::kIgnored) {
        CloseUnlock();
        return;
    }
    if (result != shop::kDone) {
        Toast(result);
        return;
    }
    m_unlockPaying = true;  // a second press during the close pays nothing
    CloseUnlock();
}

void LevelsLayer::OnCloseClock(engine::Ref*) {
    if (m_unlockShown < 0) return;
    CloseUnlock();
}

// Starts the closing animation, then moves straight on to the next queued weapon. Its opening
// timeline may cut the closing one short, and Step then sets the right pose.
void LevelsLayer::CloseUnlock() {
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    engine::Node* dialog = getChildByTag(kUnlockTag);
    if (!RunTimeline("unlockcloseTimeline") && dialog) dialog->setVisible(false);
    m_unlockShown = -1;
    NextUnlock();
}

void LevelsLayer::OnNewShop(engine::Ref*) {
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    innewshop = true;
    NewShop* shopLayer = CMainMenu::GetMenuShop();
    // The shop is created on first use and added to the running scene; later visits find it
    // through GetMenuShop.
    if (!shopLayer) {
        engine::RefPtr<NewShop> created = CMainMenu::CreateMenuShop();
        if (engine::Scene* scene = engine::director().runningScene()) scene->addChild(created, 1);
        shopLayer = created.get();
    }
    if (!shopLayer) return;
    // The shop covers the map; the map comes back (Appear) when the shop is left.
    setVisible(false);
    shopLayer->Appear();
}

void LevelsLayer::OnStore(engine::Ref*) {
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    isstore = true;
    if (StoreLayer* store = CMainMenu::GetMenuStore()) {
        store->Appear();
        // Raised to order 10 so that the store covers the map, which stays visible behind it.
        if (engine::Node* parent = store->parent()) parent->reorderChild(store, 10);
    }
}

void LevelsLayer::OnBack(engine::Ref*) {
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    CMainMenu::SetStatus(0);
    for (int tag : {10, 13, 14, 15, 16}) removeChildByTag(tag);
    RunTimeline("backTimeline");
    // The half second gives "backTimeline" time to play before the title scene replaces this one.
    scheduleOnce(
        "back", [](float) { ccbLoginMenu::CreateScene(); }, 0.5f);
}

// --- activity screen hook (main menu and activities owner) ---
void LevelsLayer::OpenActivity(int tab) {
    // Also keeps a second press from opening the screen twice.
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    ActivityLayer* activity = CMainMenu::GetMenuActivity();
    if (!activity) {
        engine::RefPtr<ActivityLayer> created = CMainMenu::CreateMenuActivity();
        if (engine::Scene* scene = engine::director().runningScene()) scene->addChild(created, 0);
        activity = created.get();
    }
    if (!activity || !activity->parent()) return;
    // Set only after the layer is known to have a parent. Set earlier, a failed opening would
    // leave the map's handlers blocked with no screen in front.
    isactivity = true;
    activity->parent()->reorderChild(activity, 5);
    // The screen covers the map; hidden, the map's buttons cannot take touches meant for it.
    setVisible(false);
    activity->Appear();
    // Must follow Appear, which selects its own tab and would override this choice.
    if (tab > 0) activity->SelectTab(tab);
}
// --- end of the activity screen hook ---

void LevelsLayer::OnCallPhone(engine::Ref*) {
    if (isactivity) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    PayService::getInstance()->CallCustomerService();
}

void LevelsLayer::Step(float) {
    // The flags say which pop-up is open; the timelines only animate them. A pop-up whose timeline
    // was cut short by another one is put in its open or closed pose here.
    auto settle = [this](int tag, bool open, const char* opening, const char* closing) {
        engine::Node* node = getChildByTag(tag);
        engine::TimelinePlayer* player = animationManager();
        static const std::string kNone;
        const std::string& running = player ? player->runningName() : kNone;
        // A timeline that leads to the wanted pose is left to finish. If the panel should be
        // closed while "unlockTimeline" runs, the names differ and the panel is hidden at once.
        if (!node || running == (open ? opening : closing)) return;
        if (node->isVisible() != open) node->setVisible(open);
        // A cut-off opening can leave the node at an in-between size, so an open pop-up is put
        // back to full scale.
        if (open && node->scaleX() != 1) node->setScale(1);
    };
    settle(kPanelTag, inlevelstip && m_panelLevel >= 0, "LevelsTimeline", "LevelsBackTimeline");
    settle(kUnlockTag, m_unlockShown >= 0, "unlockTimeline", "unlockcloseTimeline");
    engine::ScrollView* strip = Strip();
    if (!strip) return;
    const bool dragging = strip->isDragging();
    // Buttons are off during a drag, so letting go over a level does not open it. The state is
    // rewritten each frame, so a setEnabled on a level button elsewhere lasts only until the next
    // Step.
    for (int i = 0; i < kLevels; ++i)
        if (engine::ImageItem* b = LevelButton(i)) b->setEnabled(!dragging && IsOpen(i));
}

// Open states and grades are those of the current mode. "giftButton" is -1 when no gift button is
// up, and the supply rows appear only with a panel level.
nlohmann::json LevelsLayer::Describe() const {
    nlohmann::json out;
    out["mode"] = GameApp::levels_state == 1 ? "hell" : "normal";
    out["openLevels"] = OpenLevels();
    if (engine::ScrollView* strip = Strip()) {
        out["stripWidth"] = strip->container()->contentSize().width;
        out["stripOffset"] = strip->contentOffset().x;
    }
    nlohmann::json levels = nlohmann::json::array();
    for (int i = 0; i < kLevels; ++i)
        levels.push_back({{"index", i}, {"open", IsOpen(i)}, {"grade", Grade(i)}});
    out["levels"] = levels;
    out["giftButton"] = GiftButtonLevel();
    out["panel"] = PanelLevel();
    if (PanelLevel() >= 0) {
        nlohmann::json rows = nlohmann::json::array();
        for (int row = 0; row < 4; ++row)
            rows.push_back(
                {{"row", row}, {"count", shop::SupplyCount(row)}, {"price", shop::SellPrice[row]}});
        out["supplies"] = rows;
    }
    out["unlock"] = m_unlockShown;
    return out;
}

namespace {
// The screens between battles in the headless dump: which one is in front and what it shows.
[[maybe_unused]] const bool s_menusDumpRegistered = engine::registerDumpSection("menus", [] {
    nlohmann::json out = nlohmann::json::object();
    LevelsLayer* levels = CMainMenu::GetMenuMain();
    NewShop* shopLayer = CMainMenu::GetMenuShop();
    // The shop counts as open only when its flag is set and it is visible. It is tested before the
    // map, so it wins if both are visible.
    const bool shopOpen = shopLayer && NewShop::innewshop && shopLayer->isVisible();
    const bool levelsOpen = levels && levels->isVisible();
    out["screen"] = shopOpen ? "shop" : levelsOpen ? "levels" : "none";
    if (levels) out["levels"] = levels->Describe();
    if (shopLayer) out["shop"] = shopLayer->Describe();
    return out;
});
}  // namespace
