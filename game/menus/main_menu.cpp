/*
 * Runs the title screen. LoginScene loads the menu, store and gift layers into one scene, and
 * Enter then decides what greets the player: the tutorial overlay, a gift offer or the sign-in
 * panel. Layout buttons reach the handlers through selector names registered in the constructor,
 * and a panel is switched by storing its name in m_panel and running a layout timeline. The static
 * pointers to the live layers are shared state, so the order of the steps in LoginScene matters.
 * The sign-in rules come from ActivityLayer; this code draws the rows and passes claims on.
 */
#include "game/menus/main_menu.h"
#include "game/story/new_player.h"

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/data/items_configs.h"
#include "game/menus/activities.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/common.h"

ccbLoginMenu* ccbLoginMenu::s_pLogin = nullptr;
bool ccbLoginMenu::isinstore = false;
StoreLayer* ccbLoginMenu::m_pNodeStore = nullptr;
GiftLayer* ccbLoginMenu::m_pNodeGift = nullptr;

namespace {
const char* const kClick = "SoundEffect/click.mp3";
const char* const kTitleAnimation = "startanim/jryxdh/jryxdh.ExportJson";

// The tutorial runs in the menus from step 16 until it ends (38).
bool TutorialRuns() {
    // True for 1 to 37. Both 0 and 38 count as no tutorial, so Enter goes on to the gift or
    // sign-in branch and the back key works.
    return GameApp::s_FirstLogin > 0 && GameApp::s_FirstLogin < 38;
}

std::string RewardText(int day) {
    return ActivityLayer::DailyRewardText(day);
}

std::string RewardIcon(int day, float& scale) {
    return ActivityLayer::DailyRewardIcon(day, scale);
}

// The names are for describe(). Waiting is the default case, so a value outside the enum would
// read as waiting too.
const char* LookName(ccbLoginMenu::DailyLook look) {
    switch (look) {
        case ccbLoginMenu::kDailyAvailable:
            return "available";
        case ccbLoginMenu::kDailyClosed:
            return "closed";
        default:
            return "waiting";
    }
}
}  // namespace

// Selectors are registered here because the constructor runs before a layout reader or AddButton
// can ask this layer to resolve a name.
ccbLoginMenu::ccbLoginMenu() {
    setBackKeyEnabled(true);
    // A newer title screen takes the pointer over at once, even while an older one still exists;
    // the destructor relies on this.
    s_pLogin = this;
    engine::armatureData().addFile(kTitleAnimation);
    AddSelector("OnMainMenu", [this](engine::Ref* sender) { OnMainMenu(sender); });
    AddSelector("OnStore", [this](engine::Ref* sender) { OnStore(sender); });
    AddSelector("OnTs", [this](engine::Ref* sender) { OnTs(sender); });
    // Registered with an empty handler so that the name still resolves; an unregistered name would
    // give the button a null handler.
    AddSelector("OnGg", [](engine::Ref*) {});
    AddSelector("OnDxMore", [this](engine::Ref* sender) { OnDxMore(sender); });
    AddSelector("OnSetting", [this](engine::Ref* sender) { OnSetting(sender); });
    AddSelector("OnSetVoice", [this](engine::Ref* sender) { OnSetVoice(sender); });
    AddSelector("OnExit", [this](engine::Ref* sender) { OnExit(sender); });
    AddSelector("OnYes", [this](engine::Ref* sender) { OnYes(sender); });
    AddSelector("OnDaily", [this](engine::Ref* sender) { OnDaily(sender); });
    AddSelector("OnCloseDaily", [this](engine::Ref* sender) { OnCloseDaily(sender); });
    AddSelector("OnGetDaily", [this](engine::Ref* sender) { OnGetDaily(sender); });
    // Buttons that need only a click sound, a panel name and a timeline. An empty panel name means
    // close: OnHelp stores "help" and runs helpTimeline, OnCloseHelp clears the name and runs
    // helpcloseTimeline. Buttons that must do more, such as OnSetting, have their own methods.
    struct Simple {
        const char* selector;
        const char* panel;
        const char* timeline;
    };
    static const Simple kSimple[] = {
        {"OnHelp", "help", "helpTimeline"},
        {"OnCloseHelp", "", "helpcloseTimeline"},
        {"OnAbout", "about", "aboutTimeline"},
        {"OnCloseAbout", "", "aboutcloseTimeline"},
        {"OnMore", "more", "moreTimeline"},
        {"OnCloseMore", "", "morecloseTimeline"},
        {"OnCloseSetting", "", "settingcloseTimeline"},
        {"OnCancel", "", "exitcloseTimeline"},
        {"OnCloseExit", "", "exitcloseTimeline"},
    };
    for (const Simple& s : kSimple) {
        // Copied into strings that each lambda keeps by value, since `s` is gone when a button is
        // tapped.
        std::string panel = s.panel, timeline = s.timeline;
        AddSelector(s.selector, [this, panel, timeline](engine::Ref*) {
            GameApp::AudioPlayEffect(kClick);
            if (panel.empty())
                Close(timeline);
            else
                Open(panel, timeline);
        });
    }
}

ccbLoginMenu::~ccbLoginMenu() {
    // If a new title screen was built before this one dies, s_pLogin already names the new one.
    // Clearing without this test would wipe the new screen's store and gift pointers.
    if (s_pLogin == this) {
        s_pLogin = nullptr;
        m_pNodeStore = nullptr;
        m_pNodeGift = nullptr;
        isinstore = false;
    }
    engine::armatureData().removeFile(kTitleAnimation);
    engine::spriteFrames().removeSpriteFramesFromFile("startanim/jryxdh/jryxdh0.plist");
    engine::spriteFrames().removeSpriteFramesFromFile("startanim/jryxdh/jryxdh1.plist");
}

engine::RefPtr<engine::Scene> ccbLoginMenu::CreateScene() {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    engine::director().replaceScene(scene);
    LoginScene(scene.get(), 0);
    return scene;
}

// The order counts: old state is cleared, then the layers are loaded and added, and Enter comes
// last because it reads m_pNodeGift to make the gift offer.
void ccbLoginMenu::LoginScene(engine::Scene* scene, int) {
    GameApp::AudioPlayBgm("MS/Music/mainmenu/kaichang.mp3", true);
    // A flag left over from an earlier scene would make onBackKey ignore the key on this screen.
    isinstore = false;
    engine::RefPtr<ccbLoginMenu> menu = Load<ccbLoginMenu>("main.ccbi", "ccbLoginMenu");
    menu->setPosition(0, 0);
    scene->addChild(menu);
    // CreateMenuStore and CreateMenuGift return a layer that is already set. Without this reset
    // the layers of an earlier title screen would be put into the new scene.
    m_pNodeStore = nullptr;
    m_pNodeGift = nullptr;
    engine::RefPtr<StoreLayer> store = CreateMenuStore();
    engine::RefPtr<GiftLayer> gift = CreateMenuGift();
    scene->addChild(store, 1);
    scene->addChild(gift, 1);
    store->RunTimeline("Default Timeline");
    gift->RunTimeline("Default Timeline");
    menu->Enter();
}

// The static keeps a plain pointer, so it does not hold the layer alive. The returned reference
// does that until the caller has added the layer to a scene.
engine::RefPtr<StoreLayer> ccbLoginMenu::CreateMenuStore() {
    if (m_pNodeStore) return engine::RefPtr<StoreLayer>(m_pNodeStore);
    engine::RefPtr<StoreLayer> store = Load<StoreLayer>("store.ccbi", "StoreLayer");
    store->setPosition(0, 0);
    // Closing the store (its OnBack) clears isinstore: the title screen is in front again.
    m_pNodeStore = store.get();
    return store;
}

engine::RefPtr<GiftLayer> ccbLoginMenu::CreateMenuGift() {
    if (m_pNodeGift) return engine::RefPtr<GiftLayer>(m_pNodeGift);
    engine::RefPtr<GiftLayer> gift = Load<GiftLayer>("gift.ccbi", "GiftLayer");
    gift->setPosition(0, 0);
    m_pNodeGift = gift.get();
    return gift;
}

// Picks one of three starts. While the tutorial runs, only the red dot is set; with a gift offer
// on screen, the sign-in panel is put off until the offer closes; otherwise the panel opens at
// once. A player at 38 without an offer therefore lands on the sign-in panel.
void ccbLoginMenu::Enter() {
    if (engine::Node* host = getChildByTag(kTitleHostTag)) {
        // Without the armature the title is simply not animated; the rest of the screen still
        // starts.
        if (engine::RefPtr<engine::Armature> title = engine::Armature::create("jryxdh")) {
            title->setPosition(400, 230);
            title->animation().play("Animation1");
            host->addChild(title);
        }
    }
    setTouchEnabled(true);
    RunTimeline("Default Timeline");
    // The random gift offer of a player past the tutorial (the gift offers).
    bool giftShown = false;
    if (GameApp::s_FirstLogin == 38 && m_pNodeGift) {
        // ShowGift returns nothing used here, so the outcome is read back from OpenPanel: only a
        // panel name that is not empty counts as an offer on screen.
        m_pNodeGift->ShowGift();
        giftShown = !m_pNodeGift->OpenPanel().empty();
    }
    // The tutorial's step 17 (a player past the tutorial: the overlay only ends it for this run).
    NewPlayer::ShowWhileTutorial(this, 17);
    if (TutorialRuns()) {
        ShowRed();
    } else if (giftShown) {
        // The offer is drawn over the title: the sign-in panel opens once it has gone, so that the
        // two never stand one over the other (the panel would be half hidden and its taps lost).
        ShowRed();
        // Marks the opening as still owed. OnDaily clears it, so the callback below does nothing
        // if the panel has been opened in the meantime.
        m_bDailyWaits = true;
        // The callback looks the menu up through s_pLogin instead of capturing `this`, because the
        // title screen may be gone when the offer closes. A newer screen that is not waiting is
        // left alone by the flag test.
        m_pNodeGift->AfterClose([] {
            if (ccbLoginMenu* menu = s_pLogin; menu && menu->m_bDailyWaits) {
                menu->m_bDailyWaits = false;
                menu->OnDaily(nullptr);
            }
        });
    } else {
        // A null sender marks a call from code rather than a tap, so OnDaily plays no click.
        OnDaily(nullptr);
    }
}

// Adds what the layout file does not animate itself. Each lookup by tag is checked, so a layout
// lacking one of these nodes only loses that effect.
void ccbLoginMenu::onLayoutLoaded() {
    if (engine::Node* buttons = getChildByTag(kStartButtonTag)) {
        if (engine::Node* start = buttons->getChildByTag(3)) {
            engine::RefPtr<engine::Sprite> glow = common::CreateAnimation(
                "", {-3, -3}, {0, 0}, "main/tsaction/", 6, {0, 0, 96, 44}, true, false, 0.1f);
            if (glow) start->addChild(glow, 1);
        }
        if (engine::Node* hidden = buttons->getChildByTag(6)) hidden->setVisible(false);
        if (engine::Node* moved = buttons->getChildByTag(8)) moved->setPosition(50, 180);
    }
    // Children 1 to 3 turn without end, 120 degrees per second, which makes a full turn every 3
    // seconds.
    if (engine::Node* daily = getChildByTag(kDailyPanelTag))
        if (engine::Node* spinners = daily->getChildByTag(6))
            for (int tag = 1; tag <= 3; ++tag)
                if (engine::Node* child = spinners->getChildByTag(tag))
                    child->runAction(engine::repeatForever(engine::rotateBy(1.0f, 120.0f)));
}

// The name is stored whether or not the timeline exists. On a layer built in code RunTimeline
// returns false, yet OpenPanel() still reports the panel.
void ccbLoginMenu::Open(const std::string& panel, const std::string& timeline) {
    m_panel = panel;
    RunTimeline(timeline);
}

void ccbLoginMenu::Close(const std::string& timeline) {
    m_panel.clear();
    RunTimeline(timeline);
}

void ccbLoginMenu::OnMainMenu(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    GameApp::s_HeroType = 0;
    GameApp::ChangeScene(CMainMenu::StartMenu(-1, -1, false).get());
    GameApp::AudioInit2();
}

void ccbLoginMenu::OnStore(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    // With no store layer the tap ends after the click, and isinstore stays false so that the back
    // key is not blocked.
    if (StoreLayer* store = GetMenuStore()) {
        isinstore = true;
        store->Appear();
    }
}

void ccbLoginMenu::OnDxMore(engine::Ref*) {
    PayService::getInstance()->Faspay(PayService::MoreGamesCommand(), true);
}

void ccbLoginMenu::OnTs(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    PayService::getInstance()->CallCustomerService();
}

void ccbLoginMenu::OnSetting(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    // The marks are refreshed after opening because the switches live in GameApp, not in the
    // layout.
    Open("setting", "settingTimeline");
    ShowSetting();
}

// A mark shows only for the value 1, so a stored value other than 0 or 1 looks switched off.
void ccbLoginMenu::ShowSetting() {
    engine::Node* panel = getChildByTag(kSettingPanelTag);
    if (!panel) return;
    if (engine::Node* music = panel->getChildByTag(1)) music->setVisible(GameApp::s_VoiceOpen == 1);
    if (engine::Node* sound = panel->getChildByTag(2)) sound->setVisible(GameApp::s_EffectOpen == 1);
}

// The sender's tag says which switch was tapped: 1 is music, 2 is effects. The flip is 1 minus the
// value, so 1 becomes 0 and 0 becomes 1. A stored value outside 0 and 1 is left alone, as 2 would
// turn into -1.
void ccbLoginMenu::OnSetVoice(engine::Ref* sender) {
    GameApp::AudioPlayEffect(kClick);
    auto* item = dynamic_cast<engine::Node*>(sender);
    // A null sender gives tag 0, which matches neither switch.
    int tag = item ? item->tag() : 0;
    if (tag == 1 && (GameApp::s_VoiceOpen == 0 || GameApp::s_VoiceOpen == 1)) {
        GameApp::s_VoiceOpen = 1 - GameApp::s_VoiceOpen;
        // The argument is true when the music has just been switched on, whatever the method's
        // name suggests; StopEffect below is called the same way.
        GameApp::StopMusic(GameApp::s_VoiceOpen == 1);
    } else if (tag == 2 && (GameApp::s_EffectOpen == 0 || GameApp::s_EffectOpen == 1)) {
        GameApp::s_EffectOpen = 1 - GameApp::s_EffectOpen;
        GameApp::StopEffect(GameApp::s_EffectOpen == 1);
    }
    ShowSetting();
}

void ccbLoginMenu::onBackKey() {
    // The exit question belongs to the title layer, so it is not raised during the tutorial or
    // while the store is in front.
    if (TutorialRuns() || isinstore) return;
    // Nor while the gift offer is up: the exit question would open under it, unseen.
    if (m_pNodeGift && !m_pNodeGift->OpenPanel().empty()) return;
    OnExit(nullptr);
}

void ccbLoginMenu::OnExit(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    Open("exit", "exitTimeline");
}

void ccbLoginMenu::OnYes(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    // Saving comes before the quit command, since the game may not get another chance once that is
    // sent.
    GameApp::SaveAll();
    PayService::getInstance()->Faspay(PayService::QuitCommand(), true);
}

void ccbLoginMenu::OnDaily(engine::Ref* sender) {
    // Cancels a pending opening from Enter; otherwise closing the gift offer later would open the
    // panel a second time.
    m_bDailyWaits = false;
    if (sender) GameApp::AudioPlayEffect(kClick);
    Open("daily", "dailyTimeline");
    if (engine::Node* daily = getChildByTag(kDailyPanelTag))
        if (engine::Node* marks = daily->getChildByTag(kDailyWaitTag))
            if (engine::Node* mark = marks->getChildByTag(5)) mark->setVisible(false);
    ShowDaily();
}

void ccbLoginMenu::OnCloseDaily(engine::Ref*) {
    GameApp::AudioPlayEffect(kClick);
    Close("dailycloseTimeline");
    ShowRed();
}

// The day count must be exactly 1: a claim made today (0) or two or more days ago leaves the dot
// off. m_redDot is kept even when the layout has no dot, for describe() and RedDotShown().
void ccbLoginMenu::ShowRed() {
    m_redDot = !ActivityLayer::HasClaimTime() || ActivityLayer::DaysSinceClaim() == 1;
    if (engine::Node* dot = getChildByTag(kRedDotTag)) dot->setVisible(m_redDot);
}

// The cast relies on DailyLook using the same numbers as ActivityLayer's looks, so the two must
// change together.
ccbLoginMenu::DailyLook ccbLoginMenu::RowLook(int i, int last) {
    return static_cast<DailyLook>(ActivityLayer::RowLook(i, last));
}

// Goes from the panel to the group to the child and gives null as soon as one is missing, so
// callers test the result. For example, group kDailyTextsTag with tag 12 is the caption of row 2.
engine::Node* ccbLoginMenu::DailyNode(int group, int tag) const {
    engine::Node* daily = getChildByTag(kDailyPanelTag);
    engine::Node* node = daily ? daily->getChildByTag(group) : nullptr;
    return node ? node->getChildByTag(tag) : nullptr;
}

void ccbLoginMenu::ShowDaily() {
    engine::Node* daily = getChildByTag(kDailyPanelTag);
    if (daily) {
        // The panel is filled anew at each opening; without this, every opening would add one more
        // highlight.
        daily->removeChildByTag(kDailyGlowTag);
        engine::RefPtr<engine::Sprite> glow = common::CreateAnimation(
            "", {0, 0}, {0.5f, 0.5f}, "active/action/", 4, {0, 0, 146, 151}, true, false, 0.1f);
        if (glow) {
            // Stays hidden until SetRowLook finds an available row and moves it there.
            glow->setVisible(false);
            daily->addChild(glow, 10, kDailyGlowTag);
        }
    }
    // Read before RestartCycleIfDue, because RowLook expects the last claimed day as it stood
    // before a restart.
    int last = ActivityLayer::LastClaimedDay();
    for (int i = 0; i < 7; ++i) {
        if (engine::Node* old = DailyNode(kDailyIconsTag, i)) {
            float scale = 1.0f;
            engine::RefPtr<engine::Sprite> icon = engine::Sprite::create(RewardIcon(i, scale));
            if (icon) {
                // The new icon takes over the old one's position and, below, its tag, so the next
                // filling finds it again. When the image is missing the old icon stays.
                icon->setPosition(old->position());
                icon->setScale(scale);
                // Fetched before the removal, which may destroy the old icon.
                engine::Node* parent = old->parent();
                parent->removeChild(old);
                parent->addChild(icon, 0, i);
            }
        }
        if (auto* text = dynamic_cast<engine::TextLabel*>(DailyNode(kDailyTextsTag, i)))
            text->setText(RewardText(i));
    }
    ActivityLayer::RestartCycleIfDue();
    // The looks are worked out only after the restart above has had its chance to run.
    for (int i = 0; i < 7; ++i) SetRowLook(i, RowLook(i, last));
    ShowRed();
}

// Draws one row. Closed shows the cover and hides the texts, waiting shows the mark, available
// changes the button and receives the highlight. The look is stored first, so it is known even
// when nodes are missing.
void ccbLoginMenu::SetRowLook(int i, DailyLook look) {
    m_rows[i] = look;
    bool available = look == kDailyAvailable;
    if (auto* button = dynamic_cast<engine::ImageItem*>(DailyNode(kDailyButtonsTag, i))) {
        const char* image = available ? "active/daily/button_qdan2.png" : "active/daily/button_qdan1.png";
        if (engine::RefPtr<engine::Sprite> face = engine::Sprite::create(image)) button->setNormalImage(face);
        if (available) {
            engine::Node* daily = getChildByTag(kDailyPanelTag);
            engine::Node* highlight = daily ? daily->getChildByTag(kDailyGlowTag) : nullptr;
            engine::Node* menu = button->parent();
            if (highlight && menu) {
                // The button's position is relative to its menu while the highlight hangs on the
                // panel, so both are added: a menu at (100, 50) with a button at (20, 30) puts it
                // at (120, 80).
                highlight->setPosition(menu->position() + button->position());
                highlight->setVisible(true);
            }
        }
    }
    if (engine::Node* cover = DailyNode(kDailyCoversTag, i)) cover->setVisible(look == kDailyClosed);
    if (engine::Node* wait = DailyNode(kDailyWaitTag, i)) wait->setVisible(look == kDailyWaiting);
    bool texts = look != kDailyClosed;
    if (engine::Node* text = DailyNode(kDailyTextsTag, i)) text->setVisible(texts);
    if (engine::Node* caption = DailyNode(kDailyTextsTag, 10 + i)) caption->setVisible(texts);
}

void ccbLoginMenu::OnGetDaily(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    // The day buttons carry tags 0 to 6, so the tag is the day itself.
    ClaimDay(item->tag());
}

// ClaimDaily decides; when it refuses, nothing is redrawn and no click is heard. The day must lie
// in 0..6, since it indexes m_rows in SetRowLook.
void ccbLoginMenu::ClaimDay(int day) {
    if (!ActivityLayer::ClaimDaily(day)) return;
    GameApp::AudioPlayEffect(kClick);
    SetRowLook(day, kDailyClosed);
    // Removed rather than hidden; ShowDaily makes a new highlight at the next opening.
    if (engine::Node* daily = getChildByTag(kDailyPanelTag)) daily->removeChildByTag(kDailyGlowTag);
    ShowRed();
}

void ccbLoginMenu::describe(nlohmann::json& out) const {
    MenuLayoutLayer::describe(out);
    nlohmann::json menu;
    menu["panel"] = m_panel;
    menu["redDot"] = m_redDot;
    menu["music"] = GameApp::s_VoiceOpen;
    menu["effects"] = GameApp::s_EffectOpen;
    menu["inStore"] = isinstore;
    menu["dailyWaitsForGift"] = m_bDailyWaits;
    nlohmann::json days = nlohmann::json::array();
    // Days are written from 1, so row 0 is day 1. The look is the one last drawn, closed until the
    // panel is first filled, while claimed and claimable are read afresh; they can differ before
    // that.
    for (int i = 0; i < 7; ++i)
        days.push_back({{"day", i + 1},
                        {"look", LookName(m_rows[i])},
                        {"claimed", GameApp::loginReward[i] == 1},
                        {"claimable", ActivityLayer::GetState(i) == 0},
                        {"reward", RewardText(i)}});
    menu["daily"] = days;
    menu["lastClaim"] = GameApp::LoadTime();
    out["mainMenu"] = menu;
}

// The start button alone keeps the game reachable. Panels and timelines are absent then, and the
// lookups by tag just find nothing.
void ccbLoginMenu::BuildWithoutLayout() {
    AddButton(kStartButtonTag, "main/button_ksyx1_down.png", {400, 200}, "OnMainMenu");
}
