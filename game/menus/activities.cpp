/*
 * Runs a screen with four tabs: achievements, lucky wheel, seven-day sign-in and ranking. Appear
 * opens it on the wheel, and SelectTab shows one page and fills it when needed. A spin passes from
 * OnFlip through StartSpin, Start, the self-scheduling CallBack and Stop to GetItemBack;
 * m_spinning is set on the way, and tabs, leaving, the shop and refreshing are refused until it
 * clears. The sign-in rules are separate functions over GameApp::loginReward and the saved claim
 * date, used by the page, its red dot and the dump. Nodes are found by tag, and a node the layout
 * lacks is skipped.
 */
#include "game/menus/activities.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_field.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/random.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/menus/achievements.h"
#include "game/menus/card_flip.h"
#include "game/menus/level_select.h"
#include "game/menus/shop_rules.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/new_player.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"
#include "game/ui/util.h"
#include "game/ui/word_filter.h"

// Not an owner: the constructor sets it and the destructor clears it, so it is null while no such
// screen exists.
ActivityLayer* ActivityLayer::m_activity = nullptr;

// Indexed by day 0..6. An id of -1 pays money and -2 pays medals, in the amount at the same place
// in dailyitemNum: day 0 gives 500 money, day 2 gives 10 medals. Any other id is a weapon number,
// which ClaimDaily uses directly as an index into the weapon arrays; the 1 beside it takes no part
// in the grant.
const int ActivityLayer::dailyitemId[7] = {-1, 13, -2, 17, -1, -2, 11};
const int ActivityLayer::dailyitemNum[7] = {500, 1, 10, 1, 1000, 20, 1};

namespace {
const char* const kClick = "SoundEffect/click.mp3";
constexpr int kClaimMenuTag = 999;  // the claim buttons, in the list's container
constexpr float kRowHeight = 50;    // one achievement row
constexpr engine::Vec2 kListAt{35, 94};
constexpr engine::Size kListView{730, 290};
constexpr int kNameFieldTag = 7;    // on the player's ranking row
constexpr int kNameButtonTag = 8;   // the invisible button over it
constexpr int kDailyGlowTag = 100;  // on the sign-in page
constexpr int kRankingRows = 10;
constexpr uint32_t kWeaponType = 8;
constexpr uint32_t kSpinAgainId = 1;

// Gives null for a null parent, a missing child or a child of another type, so one test at the
// caller covers all three.
engine::TextLabel* LabelOf(engine::Node* node, int tag) {
    return node ? dynamic_cast<engine::TextLabel*>(node->getChildByTag(tag)) : nullptr;
}

engine::RefPtr<engine::TextLabel> MakeLabel(const std::string& text, float size) {
    return engine::TextLabel::create(text, "Arial", size);
}

// The item id of the sign-in's weapon rewards (their names come from items.xml).
uint32_t RewardItemId(int weapon) {
    // The cases must cover the weapon numbers in dailyitemId (13, 17 and 11), since
    // DailyRewardText looks the day's caption up by the id returned here.
    switch (weapon) {
        case 13:
            return 1006;
        case 17:
            return 1002;
        case 11:
            return 1014;
        default:
            return 0;
    }
}

// The picture of a wheel prize and the scale its cell shows it at.
std::string PrizePicture(const DayFlip& r, float& scale) {
    // Set before the switch so that the caller gets a usable scale on each path; a case overrides
    // it just where its picture needs another size.
    scale = 0.6f;
    switch (r.type) {
        case 2:
            return "itemicon/img_qb1.png";
        case 3:
            scale = 1.0f;
            return "tu3/qiang/" + std::to_string(r.itemid) + ".png";
        case 4:
            scale = 0.9f;
            return "tu4/img_zddz0.png";
        case 6:
            return "itemicon/img_zs1.png";
        case 7:
            scale = 1.0f;
            return "item/bullet/0.png";
        default:
            // The spin-again prize is recognised by its record id and not by a type, so it has to
            // be tested here before the picture is taken from itemid.
            if (r.id == kSpinAgainId) {
                scale = 1.0f;
                return "active/1.png";
            }
            return "tu3/qiang/" + std::to_string(r.itemid) + ".png";
    }
}

const char* LookName(ActivityLayer::DailyLook look) {
    switch (look) {
        case ActivityLayer::kDailyAvailable:
            return "available";
        case ActivityLayer::kDailyClosed:
            return "closed";
        default:
            return "waiting";
    }
}
// The store opened from this screen lies over it: presses that reach this screen through the
// store's empty parts are not meant for it. (Its visibility tells, whoever clears the flag.)
bool Covered() {
    const StoreLayer* store = CMainMenu::GetMenuStore();
    return store && store->isVisible();
}
}  // namespace

ActivityLayer::ActivityLayer() {
    setVisible(false);
    m_activity = this;
    // The test runs at each press, not at registration, because the store can open and close many
    // times while these handlers stay registered. Buttons built later in code do not pass through
    // here and carry their own Covered() test.
    auto unlessCovered = [this](void (ActivityLayer::*handler)(engine::Ref*)) {
        return [this, handler](engine::Ref* sender) {
            if (!Covered()) (this->*handler)(sender);
        };
    };
    AddSelector("OnBack", unlessCovered(&ActivityLayer::OnBack));
    AddSelector("OnShop", unlessCovered(&ActivityLayer::OnShop));
    AddSelector("ChangeClick", unlessCovered(&ActivityLayer::ChangeClick));
    AddSelector("OnFlip", unlessCovered(&ActivityLayer::OnFlip));
    AddSelector("OnRefresh", unlessCovered(&ActivityLayer::OnRefresh));
    // Touches on the screen go no further while it is open (the day sprites are tested here).
    setTouchMode(engine::TouchMode::Targeted);
    setTouchPriority(-1);
}

ActivityLayer::~ActivityLayer() {
    // If a newer screen was created before this one went away, the pointer already belongs to the
    // newer one and must be left alone.
    if (m_activity == this) m_activity = nullptr;
}

void ActivityLayer::onLayoutLoaded() {
    if (engine::Node* glows = getChildByTag(kTabGlowTag))
        for (int t = 1; t <= 4; ++t)
            if (engine::Node* g = glows->getChildByTag(t)) g->setVisible(false);
    // The tags are day indexes from 0, and 1, 3 and 6 are the days whose dailyitemId is a weapon.
    // At 120 degrees a second their rays turn once in three seconds.
    if (engine::Node* daily = Page(kDailyPageTag))
        for (int tag : {1, 3, 6})
            if (engine::Node* day = daily->getChildByTag(tag))
                if (engine::Node* rays = day->getChildByTag(8))
                    rays->runAction(engine::repeatForever(engine::rotateBy(1.0f, 120.0f)));
    // The ranking scrolls under the screen's own touch test.
    if (auto* view = dynamic_cast<engine::ScrollView*>(
            Page(kRankingPageTag) ? Page(kRankingPageTag)->getChildByTag(1) : nullptr))
        view->setTouchPriority(-140);
}

engine::Node* ActivityLayer::Page(int tag) const {
    return getChildByTag(tag);
}

// A cell's tag is its index on the wheel. The same page also holds the button menu under tag 20
// and the price under tag 22, so cell indexes have to stay clear of those.
engine::Node* ActivityLayer::Cell(int i) const {
    engine::Node* page = Page(kWheelPageTag);
    return page ? page->getChildByTag(i) : nullptr;
}

// --- opening, tabs, leaving ------------------------------------------------------------------------

void ActivityLayer::Appear() {
    setVisible(true);
    // The four page tags are consecutive, which both this loop and the kAchievePageTag + t - 1 in
    // SelectTab depend on.
    for (int tag = kAchievePageTag; tag <= kRankingPageTag; ++tag)
        if (engine::Node* page = Page(tag)) page->setVisible(false);
    setTouchEnabled(true);
    // Cleared before the tab is chosen, so SelectTab does not take a tab left over from the last
    // visit for the one being shown.
    m_tab = 0;
    SelectTab(2);
    ShowRedTips();
    NewPlayer::ShowWhileTutorial(this, 19);  // the tutorial's step 19
}

void ActivityLayer::ChangeClick(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    // The tab buttons carry their tab number, 1..4, as their tag. A press during a spin is dropped
    // before the sound, so it stays silent.
    if (!button || m_spinning) return;
    GameApp::AudioPlayEffect(kClick);
    SelectTab(button->tag());
}

void ActivityLayer::SelectTab(int tab) {
    // Repeats the spin test of ChangeClick because Appear calls this directly. Changing the page
    // in mid-spin would hide the cells that CallBack is lighting.
    if (tab < 1 || tab > 4 || m_spinning) return;
    for (int t = 1; t <= 4; ++t) {
        if (engine::Node* page = Page(kAchievePageTag + t - 1)) page->setVisible(t == tab);
        engine::Node* glows = getChildByTag(kTabGlowTag);
        if (engine::Node* g = glows ? glows->getChildByTag(t) : nullptr) g->setVisible(t == tab);
    }
    // Kept because the sign-in page is refilled on arrival from another tab, but not when its own
    // button is pressed again.
    const int before = m_tab;
    m_tab = tab;
    switch (tab) {
        case 1:
            RunTimeline("achievementTimeline");
            // The list is built once. Later visits go to UpdateFlip, which refreshes the five rows
            // 56..60 and keeps the scroll position.
            if (!m_achieveBuilt)
                ShowAchieve();
            else
                UpdateFlip();
            break;
        case 2:
            RunTimeline("flipTimeline");
            if (!m_wheelPrepared) PrepareWheel();
            IsFirst();
            break;
        case 3:
            RunTimeline("dailyTimeline");
            // OnBack clears m_dailyShown, so reopening the screen refills the page too, which
            // matters when the day has changed in between.
            if (before != 3 || !m_dailyShown) ShowDaily();
            break;
        case 4:
            RunTimeline("rankingTimeline");
            if (!m_rankingBuilt) ShowRanking();
            break;
    }
}

void ActivityLayer::OnBack(engine::Ref*) {
    if (m_spinning) return;
    GameApp::AudioPlayEffect(kClick);
    LevelsLayer::isactivity = false;
    // The keyboard belongs to the name field and would otherwise stay open over the level map.
    if (m_nameField) m_nameField->detachWithKeyboard();
    CloseOverlay();
    // Without an exit timeline in the layout nothing would take the screen away, so it is hidden
    // at once.
    if (!RunTimeline("exitTimeline")) setVisible(false);
    m_tab = 0;
    m_dailyShown = false;
    // The exit timeline may still be playing; with touches off, the leaving screen no longer takes
    // presses meant for the map.
    setTouchEnabled(false);
    if (LevelsLayer* levels = CMainMenu::GetMenuMain()) {
        levels->setVisible(true);  // the map it covered
        levels->ShowRedTips();
    }
    // The tutorial's step 22, on the level map (this screen is leaving).
    NewPlayer::ShowWhileTutorial(NewPlayer::MenuParent(CMainMenu::GetMenuMain()), 22);
}

void ActivityLayer::OnShop(engine::Ref*) {
    if (m_spinning) return;
    GameApp::AudioPlayEffect(kClick);
    LevelsLayer::isstore = true;
    if (StoreLayer* store = CMainMenu::GetMenuStore()) {
        store->Appear();
        // Moves the store up among its siblings so that it is drawn over this screen, which
        // Covered() takes for granted.
        if (engine::Node* parent = store->parent()) parent->reorderChild(store, 10);
    }
}

bool ActivityLayer::onTouchBegan(const engine::Touch& touch) {
    // Returning false lets the touch go on, to the store when that lies on top.
    if (!isVisible() || Covered()) return false;
    if (m_tab == 3 && !getChildByTag(kOverlayTag)) {
        if (engine::Node* page = Page(kDailyPageTag)) {
            // A bounding box is given in the parent's coordinates, so the touch has to be brought
            // into the page's space before it is compared.
            const engine::Vec2 at = page->convertToNodeSpace(touch.location);
            for (int day = 0; day < 7; ++day) {
                engine::Node* sprite = page->getChildByTag(day);
                if (sprite && sprite->boundingBox().contains(at)) {
                    // The loop ends at the first day hit, so a touch where two pictures overlap
                    // tries a single claim.
                    ClickDaily(day);
                    break;
                }
            }
        }
    }
    return true;
}

void ActivityLayer::ShowRedTips() {
    const long long today = util::TodayOrdinal();
    if (engine::Node* dot = getChildByTag(kAchieveDotTag)) dot->setVisible(AchieveAdd::HasUnclaimed());
    if (engine::Node* dot = getChildByTag(kWheelDotTag)) {
        // A negative ordinal means no usable date is stored, and then the dot shows. With a date
        // it shows from the following day on: stored day 100, today 101.
        const long long stored = util::DayOrdinal(GameApp::LoadDayFlip());
        dot->setVisible(stored < 0 || today > stored);
    }
    ShowDailyTips();
}

void ActivityLayer::ShowDailyTips() {
    // HasClaimTime has to be asked as well, because DaysSinceClaim gives 0 both for a claim made
    // today and for no saved claim at all.
    if (engine::Node* dot = getChildByTag(kDailyDotTag))
        dot->setVisible(!HasClaimTime() || DaysSinceClaim() == 1);
}

engine::Node* ActivityLayer::AddOverlay() {
    // Removing the previous overlay first keeps a single one under kOverlayTag, so CloseOverlay
    // and the dump deal with the one on show.
    CloseOverlay();
    engine::RefPtr<engine::ColorLayer> dark = engine::ColorLayer::create(20, 20, 20, 230, 800, 480);
    dark->setAnchorPoint({0, 0});
    dark->setPosition(0, 0);
    // The close button is stretched over the whole 800 x 480 screen, so a tap anywhere dismisses
    // the overlay.
    engine::RefPtr<engine::ImageItem> close =
        MakeImageItem("shop/img_80mb.png", "shop/img_80mb.png", {800, 480});
    const engine::Size size = close->contentSize();
    // An image that failed to load may have no size, and the test keeps the division from running
    // on zero.
    if (size.width > 0 && size.height > 0) close->setScale(800 / size.width, 480 / size.height);
    close->setPosition(400, 240);
    close->setHandler([this](engine::Ref*) { CloseOverlay(); });
    engine::RefPtr<engine::Menu> menu = engine::Menu::create({close});
    menu->setPosition(0, 0);
    dark->addChild(menu, 0);
    addChild(dark, 100, kOverlayTag);
    // The screen owns the overlay once it is added, so the bare pointer is good until
    // CloseOverlay; callers use it straight away to add their pictures.
    return dark.get();
}

void ActivityLayer::CloseOverlay() {
    removeChildByTag(kOverlayTag);
}

// --- achievements ----------------------------------------------------------------------------------

void ActivityLayer::ShowAchieve() {
    engine::Node* page = Page(kAchievePageTag);
    if (!page || m_achieveBuilt) return;
    // Set after the page test, so a call without the page leaves the list to be built later.
    m_achieveBuilt = true;
    const auto& records = ItemsConfigs::GetInstance()->AchieveTable();
    const int n = static_cast<int>(records.size());
    engine::RefPtr<engine::ScrollView> list = engine::ScrollView::create(kListView);
    list->setPosition(kListAt);
    list->setDirection(engine::ScrollDirection::Vertical);
    list->setBounceable(true);
    list->setTouchPriority(-150);
    // Few rows must still fill the view: 3 rows need 150 and get 290, while 60 rows get 3000.
    const float height = std::max(kListView.height, n * kRowHeight);
    list->setContentSize({kListView.width, height});
    engine::Node* container = list->container();
    engine::RefPtr<engine::Menu> claims = engine::Menu::create();
    claims->setPosition(0, 0);
    claims->setTouchPriority(-100);
    int i = 0;
    for (const auto& [id, record] : records) {
        // y grows upwards, so the first record gets the highest place. With 60 records, row 0 sits
        // at 60 * 50 - 50 = 2950 and row 59 at 0.
        const float y = (n - i) * kRowHeight - kRowHeight;
        const int index = static_cast<int>(id) - 1;
        engine::RefPtr<engine::Node> row = engine::makeRef<engine::Node>();
        row->setPosition(10, y);
        engine::RefPtr<engine::Sprite> background = MakeSprite("active/img_cjt3.png");
        background->setAnchorPoint({0, 0});
        row->addChild(background, 0, static_cast<int>(id));
        for (float x : {20.0f, 245.0f}) {
            engine::RefPtr<engine::Sprite> mark = MakeSprite("tu/img_rwmsd.png");
            mark->setPosition(x, 23);
            row->addChild(mark, 1);
        }
        engine::RefPtr<engine::TextLabel> info = MakeLabel(record.info, 16);
        info->setPosition(135, 23);
        row->addChild(info, 1);
        engine::RefPtr<engine::Sprite> frame = MakeSprite("active/achievement/img_cjt1.png");
        frame->setAnchorPoint({0, 0.5f});
        frame->setPosition(270, 23);
        row->addChild(frame, 1);
        if (engine::RefPtr<engine::ProgressBar> bar =
                common::CreateFillBar("active/achievement/img_cjt0.png")) {
            bar->setAnchorPoint({0, 0.5f});
            bar->setPosition(270, 23);
            bar->setPercentage(static_cast<float>(AchieveAdd::Progress(index)));
            // Tag 1 is how UpdateFlip finds the bar again inside its row.
            row->addChild(bar, 2, 1);
        }
        engine::RefPtr<engine::Sprite> cover = MakeSprite("active/achievement/img_cjt4.png");
        cover->setAnchorPoint({0, 0.5f});
        cover->setPosition(270, 23);
        row->addChild(cover, 3);
        engine::RefPtr<engine::Sprite> medal = MakeSprite("shop/item_zs.png");
        medal->setScale(0.8f);
        medal->setPosition(450, 23);
        row->addChild(medal, 1);
        // The right edge of the scaled medal, on which the reward text and the claim button line
        // up. A picture 50 wide ends at 450 + 20 = 470, which puts the text at 472.
        const float iconRight = 450 + medal->contentSize().width * 0.8f / 2;
        engine::RefPtr<engine::TextLabel> reward = MakeLabel(std::to_string(record.reward), 16);
        reward->setAnchorPoint({0, 0.5f});
        reward->setPosition(iconRight + 2, 23);
        row->addChild(reward, 1);
        container->addChild(row, 0, static_cast<int>(id));

        engine::RefPtr<engine::ImageItem> claim =
            MakeImageItem("active/button_lqan2.png", "active/button_lqan2.png", {70, 32});
        // The buttons sit in one menu on the container and not in their rows, so the row's offset
        // is added by hand: 10 across, and a height equal to the row's y plus 23. With 60 records
        // the first button is at 2973, level with the contents of the row at 2950.
        claim->setPosition(10 + iconRight + 85, (n - i) * kRowHeight - 27);  // clear of a 3-digit reward
        const int claimId = static_cast<int>(id);
        claim->setHandler([this, claimId](engine::Ref*) {
            if (!Covered()) ClaimAchievement(claimId);
        });
        claims->addChild(claim, 0, claimId);
        ++i;
    }
    // The menu shares the container with the rows, which are tagged by achievement id, so 999 must
    // not become an id. Its order of 5 puts the buttons above the rows at 0.
    container->addChild(claims, 5, kClaimMenuTag);
    page->addChild(list, 0, kListTag);
    // Scrolls to the top row: with a height of 3000 the offset is 290 - 3000 = -2710. An offset of
    // 0 would show the bottom of the list.
    list->setContentOffset({0, kListView.height - height});
    for (const auto& entry : records) {
        const int index = static_cast<int>(entry.first) - 1;
        // Buttons get their state in a second pass because ClaimButton walks page, list and menu,
        // and finds nothing until all of them are attached above.
        engine::ImageItem* claim = ClaimButton(static_cast<int>(entry.first));
        if (!claim) continue;
        const bool complete = AchieveAdd::Progress(index) >= 100;
        const bool claimed = index >= 0 && index < GameApp::kAchieveSlots && GameApp::s_Achieve[index] == 1;
        if (complete && !claimed) {
            claim->setNormalImageFile("active/button_lqan.png");
            claim->setPressedImageFile("active/button_lqan_down.png");
        } else {
            // An achievement that is complete here has already been claimed, since the unclaimed
            // case took the branch above; the other picture stands for one still in progress.
            claim->setNormalImageFile(complete ? "active/button_lqan1.png" : "active/button_lqan2.png");
        }
        claim->setEnabled(complete && !claimed);
    }
}

// Null until ShowAchieve has built the list, so the dump reports an achievement as not claimable
// before that tab has been opened, even if it is complete.
engine::ImageItem* ActivityLayer::ClaimButton(int id) const {
    engine::Node* page = Page(kAchievePageTag);
    auto* list = page ? dynamic_cast<engine::ScrollView*>(page->getChildByTag(kListTag)) : nullptr;
    engine::Node* menu = list ? list->container()->getChildByTag(kClaimMenuTag) : nullptr;
    return menu ? dynamic_cast<engine::ImageItem*>(menu->getChildByTag(id)) : nullptr;
}

void ActivityLayer::UpdateFlip() {
    engine::Node* page = Page(kAchievePageTag);
    auto* list = page ? dynamic_cast<engine::ScrollView*>(page->getChildByTag(kListTag)) : nullptr;
    if (!list) return;
    // These ids are counters 55..59, one group with needs from 10 to 500. Rows outside it keep the
    // state they had when the list was built.
    for (int id = 56; id <= 60; ++id) {
        engine::Node* row = list->container()->getChildByTag(id);
        auto* bar = row ? dynamic_cast<engine::ProgressBar*>(row->getChildByTag(1)) : nullptr;
        if (bar) bar->setPercentage(static_cast<float>(AchieveAdd::Progress(id - 1)));
        engine::ImageItem* claim = ClaimButton(id);
        const bool complete = AchieveAdd::Progress(id - 1) >= 100;
        // Buttons are switched on here but not off; a claimed one is ruled out by s_Achieve and
        // stays as ClaimAchievement left it.
        if (claim && complete && GameApp::s_Achieve[id - 1] != 1 && !claim->isEnabled()) {
            claim->setNormalImageFile("active/button_lqan.png");
            claim->setPressedImageFile("active/button_lqan_down.png");
            claim->setEnabled(true);
        }
    }
}

bool ActivityLayer::ClaimAchievement(int id) {
    // GetReward checks, pays and saves in one go, so everything after it is display. The test is
    // for a negative result, because a reward of 0 is still a claim.
    const int reward = AchieveAdd::GetReward(id);
    if (reward < 0) return false;
    GameApp::AudioPlayEffect(kClick);
    if (engine::ImageItem* claim = ClaimButton(id)) {
        claim->setNormalImageFile("active/button_lqan1.png");
        claim->setPressedImageFile("active/button_lqan1.png");
        claim->setEnabled(false);
    }
    // Must follow the claim, since the dot depends on whether any complete achievement is still
    // unclaimed. The level map shows dots of its own and is updated with it.
    ShowRedTips();
    if (LevelsLayer* levels = CMainMenu::GetMenuMain()) levels->ShowRedTips();
    ShowAchieveBack(reward);
    return true;
}

void ActivityLayer::ShowAchieveBack(int reward) {
    engine::Node* overlay = AddOverlay();
    engine::RefPtr<engine::Sprite> halo = MakeSprite("active/img_gettx.png");
    halo->setPosition(400, 240);
    halo->setScale(0);
    halo->runAction(engine::scaleTo(0.5f, 1));
    halo->runAction(engine::repeatForever(engine::rotateBy(1.0f, 100.0f)));
    overlay->addChild(halo, 1);
    engine::RefPtr<engine::Sprite> medal = MakeSprite("itemicon/img_zs1.png");
    medal->setPosition(400, 240);
    medal->setScale(0);
    medal->runAction(engine::spawn(engine::scaleTo(0.5f, 1), engine::moveTo(0.5f, {400, 260})));
    overlay->addChild(medal, 2);
    engine::RefPtr<engine::TextLabel> text =
        engine::TextLabel::create(FormatInts(LanguageText(1031), {reward}), "", 25);
    text->setColor({255, 0, 0});
    text->setPosition(400, 160);
    text->setScale(0);
    text->runAction(engine::spawn(engine::scaleTo(0.5f, 1), engine::moveTo(0.5f, {400, 200})));
    overlay->addChild(text, 2);
}

// --- sign-in tab -----------------------------------------------------------------------------------

std::string ActivityLayer::DailyRewardText(int day) {
    if (day < 0 || day > 6) return "";
    const int id = dailyitemId[day];
    const int num = dailyitemNum[day];
    // For money and medals the caption is a word from the language table and the amount, so day 0
    // ends in X500. A weapon day shows the item's name without a count.
    if (id == -1) return LanguageText(1039) + "X" + std::to_string(num);
    if (id == -2) return LanguageText(1038) + "X" + std::to_string(num);
    return ItemsConfigs::GetInstance()->FindItems(RewardItemId(id)).name;
}

std::string ActivityLayer::DailyRewardIcon(int day, float& scale) {
    scale = 0.7f;
    if (day < 0 || day > 6) return "";
    const int id = dailyitemId[day];
    if (id == -1) return "itemicon/img_qb1.png";
    if (id == -2) return "itemicon/img_zs1.png";
    if (id == 13) {
        // The skill's square picture keeps the coins' scale: any larger and it covers the day's caption.
        scale = 0.7f;
        return "tu3/qiang/img_skill_13.png";
    }
    scale = 0.5f;
    return "tu3/qiang/" + std::to_string(id) + ".png";
}

ActivityLayer::DailyLook ActivityLayer::RowLook(int i, int last) {
    // Day 0 is tested before anything else, because a new or restarted cycle begins there whatever
    // the old last day was.
    if (i == 0 && GameApp::loginReward[0] != 1) return kDailyAvailable;
    // Say days 0..2 are claimed, so last is 2, and the claim was yesterday: rows 0..2 are closed
    // here, row 3 is available below and rows 4..6 wait. Had the claim been today, row 3 would
    // wait as well.
    if (i <= last || !HasClaimTime()) return kDailyClosed;
    const long long diff = DaysSinceClaim();
    if (last > 0 && diff == 0) return kDailyWaiting;
    if (i == last + 1 && diff == 1) return kDailyAvailable;
    return kDailyWaiting;
}

void ActivityLayer::ShowDaily() {
    engine::Node* page = Page(kDailyPageTag);
    if (!page) return;
    m_dailyShown = true;
    NewPlayer::ShowWhileTutorial(this, 20);  // the tutorial's step 20
    // ShowDaily runs on many visits, and without this a second glow would be added under the same
    // tag.
    page->removeChildByTag(kDailyGlowTag);
    engine::RefPtr<engine::Sprite> glow = common::CreateAnimation("", {0, 0}, {0.5f, 0.5f}, "active/action/",
                                                                  4, {0, 0, 146, 151}, true, false, 0.1f);
    if (glow) {
        glow->setVisible(false);
        page->addChild(glow, 10, kDailyGlowTag);
    }
    // Read before RestartCycleIfDue, which may clear the flags it is worked out from; RowLook and
    // the claimed marks below use this earlier value.
    const int last = LastClaimedDay();
    for (int i = 0; i < 7; ++i) {
        engine::Node* day = page->getChildByTag(i);
        if (!day) continue;
        if (auto* icon = dynamic_cast<engine::Sprite*>(day->getChildByTag(1))) {
            float scale = 1;
            icon->setImage(DailyRewardIcon(i, scale));
            icon->setScale(scale);
        }
        if (engine::TextLabel* text = LabelOf(day, 2)) text->setText(DailyRewardText(i));
    }
    RestartCycleIfDue();
    // A closed day up to the last claim is one claimed in the cycle shown; the others are closed
    // because the cycle has not reached them.
    for (int i = 0; i < 7; ++i) SetDailyLook(i, RowLook(i, last), i <= last);
    ShowDailyTips();
}

void ActivityLayer::SetDailyLook(int i, DailyLook look, bool claimed) {
    // Recorded before the node is looked up, so the stored look is right even if the layout has no
    // picture for the day.
    m_rows[i] = look;
    engine::Node* page = Page(kDailyPageTag);
    auto* day = page ? dynamic_cast<engine::Sprite*>(page->getChildByTag(i)) : nullptr;
    if (!day) return;
    const bool available = look == kDailyAvailable;
    day->setImage(available ? "active/daily/button_qdan2.png" : "active/daily/button_qdan1.png");
    const bool claimedMark = look == kDailyClosed && claimed;
    if (engine::Node* mark = day->getChildByTag(6)) mark->setVisible(claimedMark);
    // Dims a day that is closed without having been claimed; claimed, waiting and available days
    // keep their full colour.
    const uint8_t shade = look == kDailyClosed && !claimed ? 140 : 255;
    day->setColor({shade, shade, shade});
    if (available)
        if (engine::Node* glow = page->getChildByTag(kDailyGlowTag)) {
            // There is one glow for the page, moved onto the available day. It stays hidden when
            // no day is available.
            glow->setPosition(day->position());
            glow->setVisible(true);
        }
}

void ActivityLayer::ClickDaily(int day) {
    // The tutorial's step 21 follows a granted or a refused day.
    if (!ClaimDaily(day)) {
        NewPlayer::ShowWhileTutorial(this, 21);
        return;  // refused: nothing happens
    }
    NewPlayer::ShowWhileTutorial(this, 21);
    GameApp::AudioPlayEffect(kClick);
    // Only the tapped day is redrawn; the others keep their look until ShowDaily runs again.
    SetDailyLook(day, kDailyClosed, true);
    if (engine::Node* page = Page(kDailyPageTag)) page->removeChildByTag(kDailyGlowTag);
    ShowDailyTips();
}

// --- ranking ---------------------------------------------------------------------------------------

void ActivityLayer::ShowRanking() {
    engine::Node* page = Page(kRankingPageTag);
    auto* view = page ? dynamic_cast<engine::ScrollView*>(page->getChildByTag(1)) : nullptr;
    m_rankingBuilt = true;
    // The ranking stores power as 32 bits unsigned, and a plain cast would wrap: -5 would become a
    // huge number and lead the list. Clamping makes it 0.
    const int64_t power = std::clamp<int64_t>(shop::GetFighing(), 0, UINT32_MAX);
    m_ranking = BuildRanking(ItemsConfigs::GetInstance()->RankingTable(), static_cast<uint32_t>(power));
    m_name = PlayerName();
    if (!view) return;
    engine::Node* container = view->container();
    for (int r = 0; r < kRankingRows; ++r) {
        // The layout provides the rows under tags 0..9. BuildRanking may give fewer entries, and
        // the rows left over are hidden.
        engine::Node* row = container->getChildByTag(r);
        if (!row) continue;
        const bool used = r < static_cast<int>(m_ranking.size());
        row->setVisible(used);
        if (!used) continue;
        const Ranking& entry = m_ranking[r];
        const int rank = r + 1;
        const bool player = entry.id == kPlayerRankingId;
        if (auto* medal = dynamic_cast<engine::Sprite*>(row->getChildByTag(1))) {
            medal->setVisible(rank <= 3);
            // Ranks 1 to 3 have a picture each and the others a number, so the file name is built
            // just for ranks that have one.
            if (rank <= 3) medal->setImage("active/ranking/img_phmc" + std::to_string(rank) + ".png");
        }
        if (engine::TextLabel* number = LabelOf(row, 2)) {
            number->setVisible(rank > 3);
            number->setText(std::to_string(rank));
        }
        engine::TextLabel* name = LabelOf(row, 3);
        if (name) {
            name->setText(entry.name);
            // The player's label gives way to the editable field, which is placed exactly where
            // the label was.
            name->setVisible(!player);
        }
        if (engine::TextLabel* fighting = LabelOf(row, 4)) fighting->setText(std::to_string(entry.fighting));
        if (engine::Node* frame = row->getChildByTag(5)) frame->setVisible(player);
        if (engine::Node* mark = row->getChildByTag(6)) mark->setVisible(player);
        if (!player) continue;
        if (!m_nameField) {
            engine::RefPtr<engine::TextField> field = engine::TextField::create("Your Name", "Thonburi", 16);
            field->setPosition(name ? name->position() : engine::Vec2{501, 23});
            field->setInsertHook([this](const std::string& text) {
                // The first text committed after the keyboard opens replaces the field's (a phone
                // keyboard commits the whole name at once); later ones in the same opening extend
                // it (a desktop keyboard commits key by key). Only an accepted name stays.
                const std::string candidate =
                    m_freshEntry || !m_nameField ? text : m_nameField->string() + text;
                m_freshEntry = false;
                // A refused name leaves m_name as it was, and the next line writes it back into
                // the field. With Ann stored and each step accepted, typing B replaces it and a
                // following o makes it Bo.
                if (SetPlayerName(candidate)) m_name = candidate;
                if (m_nameField) m_nameField->setString(m_name);
                return true;
            });
            row->addChild(field, 3, kNameFieldTag);
            // The row owns the field; this bare pointer is for InputName, OnBack and the dump, and
            // being set also keeps a second field from being made.
            m_nameField = field.get();
            engine::RefPtr<engine::ImageItem> open =
                MakeImageItem("active/ranking/img_phmc4.png", "active/ranking/img_phmc4.png", {120, 36});
            open->setPosition(501, 23);
            open->setHandler([this](engine::Ref* sender) {
                if (!Covered()) InputName(sender);
            });
            engine::RefPtr<engine::Menu> menu = engine::Menu::create({open});
            menu->setPosition(0, 0);
            row->addChild(menu, 4, kNameButtonTag);
        }
        m_nameField->setString(m_name);
    }
    view->setContentOffset(view->minContainerOffset());  // the top of the list: rank 1
}

void ActivityLayer::InputName(engine::Ref*) {
    if (!m_nameField) return;
    // Set before the keyboard opens, so that the first text committed replaces the old name and is
    // not appended to it.
    m_freshEntry = true;
    m_nameField->attachWithKeyboard();
}

// --- lucky wheel -----------------------------------------------------------------------------------

void ActivityLayer::PrepareWheel() {
    m_wheelPrepared = true;
    IsFirst();
    HideHighlights();
    m_wheel = LuckyWheel();  // the prizes of the configuration as it stands now
    // Fill chooses the records that ShowCells then draws, so the order of these steps matters.
    m_wheel.Fill();
    ShowCells();
}

// Refreshes the price under the wheel: the word for free without the medal icon, or the number
// with it. A spin can use up the free turn, so this runs again after a spin is paid for and when
// it ends.
void ActivityLayer::IsFirst() {
    engine::Node* page = Page(kWheelPageTag);
    engine::Node* price = page ? page->getChildByTag(22) : nullptr;
    if (!price) return;
    const bool free = LuckyWheel::IsFree();
    if (engine::Node* icon = price->getChildByTag(1)) icon->setVisible(!free);
    if (engine::TextLabel* label = LabelOf(price, 2))
        label->setText(free ? LanguageText(1019) : std::to_string(LuckyWheel::kSpinPrice));
}

void ActivityLayer::ShowCells() {
    for (int i = 0; i < LuckyWheel::kCells; ++i) {
        engine::Node* cell = Cell(i);
        if (!cell) continue;
        const DayFlip* r = m_wheel.CellRecord(i);
        auto* picture = dynamic_cast<engine::Sprite*>(cell->getChildByTag(1));
        engine::Node* background = cell->getChildByTag(2);
        engine::TextLabel* name = LabelOf(cell, 3);
        // A cell without a prize record is hidden, and the picture and name code below is skipped
        // because it would read through a null record.
        cell->setVisible(r != nullptr);
        if (!r) continue;
        const bool again = r->id == kSpinAgainId;
        if (picture) {
            float scale = 0.6f;
            picture->setImage(PrizePicture(*r, scale));
            picture->setRotation(r->type == kWeaponType ? -30 : 0);
            picture->setScale(0);
            // An earlier growth may still be running after a quick refresh, and would fight the
            // new one over the scale.
            picture->stopAllActions();
            picture->runAction(engine::scaleTo(0.2f, scale));
        }
        if (background) {
            background->setVisible(!again);
            // Stop fades the background and name of the prize cell in from 0, so a redraw during
            // that fade has to restore them.
            background->setOpacity(255);
        }
        if (name) {
            name->setText(again ? "" : r->name + "X" + std::to_string(r->num));
            name->setOpacity(255);
        }
    }
}

void ActivityLayer::HideHighlights() {
    for (int i = 0; i < LuckyWheel::kCells; ++i)
        if (engine::Node* cell = Cell(i))
            if (engine::Node* light = cell->getChildByTag(4)) {
                light->stopAllActions();
                light->setVisible(false);
            }
    // No cell counts as lit, so the next spin has no old light to fade.
    m_lit = -1;
}

void ActivityLayer::SetButtonsEnabled(bool on) {
    engine::Node* page = Page(kWheelPageTag);
    engine::Node* menu = page ? page->getChildByTag(20) : nullptr;
    if (!menu) return;
    const struct {
        int tag;
        const char* image;
        const char* pressed;
    } buttons[] = {{1, "active/turntable/button_hdsx.png", "active/turntable/button_hdsx_down.png"},
                   {2, "active/turntable/button_hdcq.png", "active/turntable/button_hdcq_down.png"}};
    for (const auto& b : buttons) {
        auto* item = dynamic_cast<engine::ImageItem*>(menu->getChildByTag(b.tag));
        if (!item) continue;
        // The pressed picture doubles as the disabled look.
        item->setNormalImageFile(on ? b.image : b.pressed);
        item->setEnabled(on);
    }
}

void ActivityLayer::OnFlip(engine::Ref*) {
    if (m_spinning) {
        SetButtonsEnabled(false);
        return;
    }
    GameApp::AudioPlayEffect(kClick);
    // The prize is settled here, before anything moves; the running light just leads to the cell
    // that PrizeCell already names.
    if (m_wheel.Spin() != LuckyWheel::kSpun) return;  // not enough medals (toasted) or no prize possible
    if (engine::Node* page = Page(kWheelPageTag)) page->removeChildByTag(kMarkerTag);
    // The spin may have used today's free turn, on which the wheel's dot depends.
    ShowRedTips();
    IsFirst();
    StartSpin(0.2f);
}

void ActivityLayer::StartSpin(float delay) {
    // The lock is set before the delay, so a second press cannot get in while the start is
    // pending. m_step and m_lap must be 0 by now, which Stop sees to after each spin.
    m_spinning = true;
    SetButtonsEnabled(false);
    HideHighlights();
    scheduleOnce(
        "wheelStart", [this](float) { Start(); }, delay);
}

void ActivityLayer::Start() {
    // OnFlip has removed the marker already, but a spin-again turn comes straight from GetItemBack
    // with the last marker still in place.
    if (engine::Node* page = Page(kWheelPageTag)) page->removeChildByTag(kMarkerTag);
    CallBack();
}

float ActivityLayer::HoldTime() const {
    static const float kOpening[5] = {0.125f, 0.1f, 0.0625f, 0.025f, 0.0125f};
    static const float kApproach[4] = {0.125f, 0.1f, 0.0625f, 0.1f};
    const int prize = m_wheel.PrizeCell();
    // Laps and steps are joined into one count. With 10 cells and prize cell 3, the stop is 2 * 10
    // + 3 = 23.
    const int at = m_lap * LuckyWheel::kCells + m_step;
    const int stop = 2 * LuckyWheel::kCells + prize;
    if (at == stop) return 0.125f;
    // The four cells before the stop slow the light down. For a stop at 23 they are 19..22, with
    // holds of 0.125, 0.1, 0.0625 and 0.1 seconds. The first five cells of the first lap speed up
    // in a similar way, and the rest run at 0.00625.
    if (at >= stop - 4 && at < stop) return kApproach[at - (stop - 4)];
    if (m_lap == 0 && m_step < 5) return kOpening[m_step];
    return 0.00625f;
}

void ActivityLayer::CallBack() {
    const int prize = m_wheel.PrizeCell();
    // Without a prize there is nothing to run towards, and going through Stop still leads to
    // GetItemBack, which releases the lock and the buttons.
    if (prize < 0) {
        Stop();
        return;
    }
    if (m_lap == 2 && m_step == prize + 1) {
        Stop();
        return;
    }
    if (engine::Node* old = Cell(m_lit))
        if (engine::Node* light = old->getChildByTag(4)) light->runAction(engine::fadeOut(0.1f));
    if (engine::Node* cell = Cell(m_step))
        if (engine::Node* light = cell->getChildByTag(4)) {
            // The fade-out from the previous lap may still be running on this light and would
            // darken it again.
            light->stopAllActions();
            light->setVisible(true);
            light->setOpacity(0);
            light->runAction(engine::fadeIn(0.1f));
        }
    m_lit = m_step;
    // Taken before m_step moves on, because the hold belongs to the cell just lit.
    const float hold = HoldTime();
    if (++m_step == LuckyWheel::kCells) {
        m_step = 0;
        ++m_lap;
    }
    scheduleOnce(
        "wheelStep", [this](float) { CallBack(); }, hold);
}

void ActivityLayer::Stop() {
    m_step = 0;
    m_lap = 0;
    const int prize = m_wheel.PrizeCell();
    if (engine::Node* cell = Cell(prize)) {
        for (int tag : {2, 3})
            if (engine::Node* part = cell->getChildByTag(tag)) {
                part->setOpacity(0);
                part->runAction(engine::fadeIn(0.5f));
            }
        engine::RefPtr<engine::Sprite> marker = MakeSprite("active/img_selected.png");
        marker->setPosition(cell->position());
        marker->runAction(engine::repeatForever(engine::rotateBy(1.0f, 180.0f)));
        if (engine::Node* page = Page(kWheelPageTag)) page->addChild(marker, 100, kMarkerTag);
    }
    // A spin-again prize has nothing to present, so no overlay covers the wheel before it turns
    // again.
    if (!m_wheel.PrizeIsSpinAgain()) GetFilpItems();
    // The half second matches the fade of the prize cell; the screen stays locked until it is
    // over.
    scheduleOnce(
        "wheelBack", [this](float) { GetItemBack(); }, 0.5f);
}

void ActivityLayer::GetFilpItems() {
    const DayFlip* r = m_wheel.CellRecord(m_wheel.PrizeCell());
    if (!r) return;
    // This is presentation only: the overlay shows the prize, and no money, medal or weapon is
    // changed in this method.
    engine::Node* overlay = AddOverlay();
    engine::RefPtr<engine::Sprite> halo = MakeSprite("active/img_gettx.png");
    halo->setPosition(400, 260);
    halo->setScale(0);
    halo->runAction(engine::scaleTo(0.5f, 1));
    halo->runAction(engine::repeatForever(engine::rotateBy(1.0f, 100.0f)));
    overlay->addChild(halo, 1);
    float scale = 1;
    // PrizePicture fills in the cell's scale, which is not used here, as the picture grows to its
    // full size.
    engine::RefPtr<engine::Sprite> picture = MakeSprite(PrizePicture(*r, scale));
    if (r->type == kWeaponType) picture->setRotation(-30);
    engine::Node* cell = Cell(m_wheel.PrizeCell());
    // The picture starts over the winning cell and flies to the middle. The cell's position is
    // relative to its page, so it is converted first; without a cell the picture starts at its
    // destination.
    picture->setPosition(cell && cell->parent() ? cell->parent()->convertToWorldSpace(cell->position())
                                                : engine::Vec2{400, 260});
    picture->setScale(0);
    picture->runAction(engine::spawn(engine::scaleTo(0.5f, 1), engine::moveTo(0.5f, {400, 260})));
    overlay->addChild(picture, 2);
    engine::RefPtr<engine::TextLabel> text =
        engine::TextLabel::create(LanguageText(1037) + r->name + "X" + std::to_string(r->num), "", 25);
    text->setColor({255, 0, 0});
    text->setPosition(400, 160);
    text->setScale(0);
    text->runAction(engine::spawn(engine::scaleTo(0.5f, 1), engine::moveTo(0.5f, {400, 200})));
    overlay->addChild(text, 2);
}

void ActivityLayer::GetItemBack() {
    // Unlocked before the spin-again test: if SpinAgain succeeds, StartSpin locks everything
    // again, and if it does not, the player is left with working buttons.
    m_spinning = false;
    SetButtonsEnabled(true);
    IsFirst();
    if (m_wheel.PrizeIsSpinAgain() && m_wheel.SpinAgain() == LuckyWheel::kSpun) StartSpin(0.2f);
}

void ActivityLayer::OnRefresh(engine::Ref*) {
    if (m_spinning) return;
    GameApp::AudioPlayEffect(kClick);
    // Tested ahead of Refresh so that a refused refresh leaves the marker and highlights of the
    // last prize on screen.
    if (GameApp::s_Money < LuckyWheel::kRefreshPrice) {
        m_wheel.Refresh();  // toasts 1001 and changes nothing
        return;
    }
    if (engine::Node* page = Page(kWheelPageTag)) page->removeChildByTag(kMarkerTag);
    m_wheel.Refresh();
    HideHighlights();
    ShowCells();
}

// --- the dump ----------------------------------------------------------------------------------------

void ActivityLayer::describe(nlohmann::json& out) const {
    MenuLayoutLayer::describe(out);
    nlohmann::json a;
    a["open"] = isVisible();
    a["tab"] = m_tab;
    a["spinning"] = m_spinning;
    a["overlay"] = getChildByTag(kOverlayTag) != nullptr;
    out["activity"] = a;
}

namespace {
// The activity screen in the headless dump: what each tab shows, so scripts can check and drive it.
nlohmann::json DescribeActivity() {
    ActivityLayer* layer = ActivityLayer::GetInstance();
    if (!layer) return nullptr;
    nlohmann::json out;
    out["open"] = layer->isVisible();
    out["tab"] = layer->Tab();
    out["overlay"] = layer->getChildByTag(ActivityLayer::kOverlayTag) != nullptr;
    nlohmann::json dots = nlohmann::json::object();
    for (auto [name, tag] : {std::pair{"achievements", ActivityLayer::kAchieveDotTag},
                             {"wheel", ActivityLayer::kWheelDotTag},
                             {"daily", ActivityLayer::kDailyDotTag}})
        if (engine::Node* dot = layer->getChildByTag(tag)) dots[name] = dot->isVisible();
    out["redDots"] = dots;
    nlohmann::json achievements = nlohmann::json::array();
    for (const auto& [id, record] : ItemsConfigs::GetInstance()->AchieveTable()) {
        const int index = static_cast<int>(id) - 1;
        // Claimable is read from the button as drawn, whereas progress and claimed come from the
        // live state, so a script can see when the two differ.
        const engine::ImageItem* claim = layer->ClaimButton(static_cast<int>(id));
        achievements.push_back(
            {{"id", id},
             {"progress", AchieveAdd::Progress(index)},
             {"claimed", index >= 0 && index < GameApp::kAchieveSlots && GameApp::s_Achieve[index] == 1},
             {"claimable", claim && claim->isEnabled()},
             {"reward", record.reward}});
    }
    out["achievements"] = achievements;
    nlohmann::json days = nlohmann::json::array();
    for (int i = 0; i < 7; ++i) {
        // The look is what was last drawn and claimable is what GetState says now; day is counted
        // from 1 here, although the node tags start at 0.
        nlohmann::json day = {{"day", i + 1},
                              {"look", LookName(layer->RowShown(i))},
                              {"claimed", GameApp::loginReward[i] == 1},
                              {"claimable", ActivityLayer::GetState(i) == 0}};
        engine::Node* page = layer->getChildByTag(ActivityLayer::kDailyPageTag);
        if (engine::Node* sprite = page ? page->getChildByTag(i) : nullptr) {
            // Taken in world coordinates, so a script can press the day without knowing where its
            // page lies.
            const engine::Rect box = sprite->worldBoundingBox();
            day["rect"] = {box.origin.x, box.origin.y, box.size.width, box.size.height};
        }
        days.push_back(day);
    }
    out["daily"] = days;
    nlohmann::json ranking = nlohmann::json::array();
    int rank = 0;
    // The player's row is stored without a name, because BuildRanking fills in just its id and
    // power; the name is put in here from the store.
    for (const Ranking& r : layer->RankingRows())
        ranking.push_back(
            {{"rank", ++rank},
             {"id", r.id},
             {"name", r.id == ActivityLayer::kPlayerRankingId ? ActivityLayer::PlayerName() : r.name},
             {"fighting", r.fighting},
             {"player", r.id == ActivityLayer::kPlayerRankingId}});
    out["ranking"] = ranking;
    out["name"] = ActivityLayer::PlayerName();
    if (const engine::TextField* field = layer->NameField()) {
        out["nameField"] = field->string();
        out["keyboard"] = field->isKeyboardOpen();
    }
    nlohmann::json wheel;
    LuckyWheel& w = layer->Wheel();
    nlohmann::json cells = nlohmann::json::array();
    for (int i = 0; i < static_cast<int>(w.Cells().size()); ++i) {
        const DayFlip* r = w.CellRecord(i);
        // Empty cells are left out, so the cell number is written with each entry and may skip
        // values.
        if (!r) continue;
        cells.push_back({{"cell", i}, {"id", r->id}, {"type", r->type}, {"name", r->name}, {"num", r->num}});
    }
    wheel["cells"] = cells;
    wheel["prize"] = w.PrizeCell();
    wheel["spinning"] = layer->Spinning();
    wheel["lit"] = layer->LitCell();
    wheel["free"] = LuckyWheel::IsFree();
    out["wheel"] = wheel;
    return out;
}

// Initialising this constant registers the section at program start, before any screen exists,
// which is why DescribeActivity has to cope with a missing one.
[[maybe_unused]] const bool s_activityDumpRegistered =
    engine::registerDumpSection("activity", DescribeActivity);
}  // namespace

// --- seven-day sign-in rules -------------------------------------------------------------------------

int ActivityLayer::LastClaimedDay() {
    int last = -1;
    for (int i = 0; i < 7; ++i)
        if (GameApp::loginReward[i] == 1) last = i;
    return last;
}

bool ActivityLayer::HasClaimTime() {
    return util::DayOrdinal(GameApp::LoadTime()) >= 0;
}

long long ActivityLayer::DaysSinceClaim() {
    long long stored = util::DayOrdinal(GameApp::LoadTime());
    if (stored < 0) return 0;
    // Whole calendar days, not hours: a claim late yesterday is already 1. The result is negative
    // when the clock has been set back behind the saved date.
    return util::TodayOrdinal() - stored;
}

// Here 0 means the day can be claimed and 1 that it cannot, which is the reverse of a yes-or-no
// answer.
int ActivityLayer::GetState(int day) {
    if (day < 0 || day > 6) return 1;
    if (GameApp::loginReward[day] == 1) return 1;
    if (!HasClaimTime()) return 0;
    long long diff = DaysSinceClaim();
    int last = LastClaimedDay();
    if (diff == 0) return last >= 0 ? 1 : 0;
    // On the day after a claim just the next day in line is open: with last at 2, day 3 gives 0
    // and day 4 gives 1.
    if (diff == 1) return day == last + 1 ? 0 : 1;
    return 0;
}

bool ActivityLayer::ClaimDaily(int day) {
    if (GetState(day) != 0) return false;
    GameApp::loginReward[day] = 1;
    GameApp::SaveDayReward(day);
    // Saving the date is what closes the remaining days: from now on DaysSinceClaim is 0, and
    // GetState refuses while any day is marked as claimed.
    GameApp::SaveTime(util::get_time_now());
    int id = dailyitemId[day];
    if (id == -1) {
        GameApp::AddMoney(dailyitemNum[day]);
        GameApp::SaveMoney();
    } else if (id == -2) {
        GameApp::AddMedal(dailyitemNum[day]);
        GameApp::SaveMedal();
    } else {
        // The id is used as an index, so -1 and -2 must have been handled above. A weapon the
        // player already has is simply marked again, with nothing extra paid.
        GameApp::s_WeaponClock[id] = 1;
        GameApp::s_WeaponOwn[id] = 1;
        GameApp::SaveWeapon(id);
    }
    return true;
}

int ActivityLayer::RestartCycleIfDue() {
    int last = LastClaimedDay();
    long long diff = DaysSinceClaim();
    // A gap of one day in either direction does not count as missed, so a clock set back by a day
    // does not cost the player the cycle.
    bool missed = HasClaimTime() && (diff > 1 || diff < -1);
    if (missed || last == 6) {
        for (int i = 0; i < 7; ++i) GameApp::loginReward[i] = 0;
        GameApp::ReatartDayReward(0);
    }
    // The value from before the reset, so a caller can still tell how far the old cycle had got.
    return last;
}

std::vector<Ranking> ActivityLayer::BuildRanking(const std::map<uint32_t, Ranking>& records,
                                                 uint32_t fighting) {
    std::vector<uint32_t> drawn;
    uint32_t previous = 0;
    while (static_cast<int>(drawn.size()) < kOpponents) {
        const uint32_t id = static_cast<uint32_t>(engine::randomMod(kOpponentIds) + 1);
        // An id is refused only when it equals the one just drawn: 4, 4 is drawn again, but 4, 7,
        // 4 stands and gives record 4 two rows. The loop therefore needs more than one possible id
        // to finish.
        if (id == previous) continue;
        previous = id;
        drawn.push_back(id);
    }
    std::vector<Ranking> rows;
    // A drawn id without a record adds no row, so the result can be shorter than kOpponents plus
    // the player.
    for (const auto& [id, record] : records)
        for (uint32_t d : drawn)
            if (d == id) rows.push_back(record);
    Ranking player;
    player.id = kPlayerRankingId;
    player.fighting = fighting;
    rows.push_back(player);
    // Highest power first, and equal powers keep their order. The player was added last, so with
    // opponents at 500 and 300 a player with 300 comes third.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Ranking& a, const Ranking& b) { return a.fighting > b.fighting; });
    return rows;
}

std::string ActivityLayer::PlayerName() {
    return engine::store().get("name");
}

bool ActivityLayer::SetPlayerName(const std::string& text) {
    // Checked before anything is written, so a refused name leaves the stored one in place; an
    // accepted one is flushed at once and does not wait for a later save.
    if (!common::IsValidPlayerName(text)) return false;
    engine::store().set("name", text);
    engine::store().flush();
    return true;
}
