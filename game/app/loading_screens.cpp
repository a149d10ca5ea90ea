/*
 * Runs the two loading screens as chains of one-shot timers, in which each step does its work and
 * then schedules the next. A static Get function stops the music, puts the animation, the loading
 * layer and the backdrop into the scene and starts the chain. The menu chain adds the menu layers
 * behind the screen and finally opens the map or the shop; the battle chain creates the
 * controller, loads its second half and starts it. Both remove the backdrop first and the other
 * two children after the leaving animation, and the loading layer goes last because it owns the
 * timers.
 */
#include "game/app/loading_screens.h"

#include "engine/core/director.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/weapon_shop.h"

namespace {
// Delays of the loading screens, in seconds of engine time.
constexpr float kFirstStep = 0.9f;     // both: the first "Loading()"
constexpr float kMenuPause = 0.5f;     // menu: after AllAdd, before the long wait is set
constexpr float kMenuWait = 2.5f;      // menu: the long wait before the screen leaves
constexpr float kBattleCreate = 0.8f;  // battle: the controller is created
constexpr float kBattleSecond = 1.2f;  // battle: the second half of its loading
constexpr float kBattleStart = 2.35f;  // battle: the battle starts under the leaving screen
constexpr float kFadeOut = 0.8f;       // both: the leaving animation, then the layers go
constexpr uint8_t kMenuBackdropAlpha = 255;
// 230 of 255 is about 90% opaque, so the battle being built shows faintly through; the menu
// backdrop hides what lies under it completely.
constexpr uint8_t kBattleBackdropAlpha = 230;

// Puts the animation layer, the loading layer and the backdrop into the scene.
void PlaceChildren(engine::Scene* scene, ccbGameLoadingMenu* menu, engine::Layer* loading, uint8_t alpha) {
    engine::RefPtr<engine::ColorLayer> backdrop = engine::ColorLayer::create(20, 20, 20, alpha, 800, 480);
    FitToWindow(backdrop.get());
    scene->addChild(menu, kLoadingMenuZ, kLoadingMenuTag);
    scene->addChild(loading, kLoadingLayerZ, kLoadingLayerTag);
    scene->addChild(backdrop, kLoadingBackdropZ, kLoadingBackdropTag);
}

// The animation layer, shown: read, placed at (0, 0), its tip drawn, scaled to the window.
engine::RefPtr<ccbGameLoadingMenu> ShowLoadingMenu() {
    engine::RefPtr<ccbGameLoadingMenu> menu = ccbGameLoadingMenu::read();
    menu->setPosition(0, 0);
    menu->Appear();
    FitToWindow(menu.get());
    return menu;
}
}  // namespace

// The two axes scale separately, so the design is stretched, not letterboxed: a 1280 × 720 window
// gives 1.6 across and 1.5 down.
void FitToWindow(engine::Node* layer) {
    engine::Size win = engine::director().winSize();
    layer->setAnchorPoint({0, 0});
    layer->setPosition(0, 0);
    layer->setScale(win.width / 800.f, win.height / 480.f);
}

// ---- ccbGameLoadingMenu ----------------------------------------------------------------------

engine::RefPtr<ccbGameLoadingMenu> ccbGameLoadingMenu::create() {
    return engine::makeRef<ccbGameLoadingMenu>();
}

engine::RefPtr<ccbGameLoadingMenu> ccbGameLoadingMenu::read() {
    // Registered here too, so that reading does not depend on RegisterLayoutLoaders having run.
    engine::LayoutReader::registerLoader("ccbGameLoadingMenu", [] { return create(); });
    engine::LayoutResult result = engine::LayoutReader::read("loading.ccbi");
    // The cast gives null both for an absent root and for a root of another type, so either case
    // falls through to the version built in code.
    if (auto* menu = dynamic_cast<ccbGameLoadingMenu*>(result.root.get())) return engine::RefPtr(menu);
    // Without its layout the screen still needs the two nodes Appear() fills.
    engine::logWarning("loading.ccbi: no usable layout, the loading animation is built in code");
    engine::RefPtr<ccbGameLoadingMenu> menu = create();
    engine::RefPtr<engine::NineSliceSprite> background = engine::NineSliceSprite::create("shop/img_tsk.png");
    // An empty sprite takes the place of one that could not be created, so tag 1 exists and the
    // calls below have an object.
    if (!background) background = engine::makeRef<engine::NineSliceSprite>();
    background->setPosition(400, 60);
    menu->addChild(background, 0, 1);
    engine::RefPtr<engine::TextLabel> label = engine::TextLabel::create("", "", 20);
    label->setPosition(400, 60);
    menu->addChild(label, 1, 2);
    return menu;
}

void ccbGameLoadingMenu::Appear() {
    // The remainder 0 to 17 plus 1 gives ids 1 to 18; a tip added to the table under a higher id
    // is not drawn until this number grows.
    uint32_t id = static_cast<uint32_t>(engine::randomInt() % 18 + 1);
    const LoadText* tip = ItemsConfigs::GetInstance()->FindLoading(id);
    auto* label = dynamic_cast<engine::TextLabel*>(getChildByTag(2));
    if (label) label->setText(tip ? tip->info : std::string());
    if (auto* background = dynamic_cast<engine::NineSliceSprite*>(getChildByTag(1)); background && label) {
        // Measured after setText, so the background follows the new tip: a text of 200 × 24 gets a
        // background of 250 × 34.
        engine::Size text = label->contentSize();
        background->setPreferredSize({text.width + 50, text.height + 10});
    }
    runTimeline("inTimeline");
}

void ccbGameLoadingMenu::Loading() {
    runTimeline("loadTimeline");
}

void ccbGameLoadingMenu::Disappear() {
    runTimeline("outTimeline");
}

void ccbGameLoadingMenu::runTimeline(const char* name) {
    // The layer built in code has no player, so its timeline calls do nothing and the timer steps
    // run on unchanged.
    if (m_animationManager) m_animationManager->run(name);
}

// ---- CMenuLoading ------------------------------------------------------------------------------

CMenuLoading::CMenuLoading(engine::Scene* scene_, int chapter_, int difficulty_, bool openShop_)
    : chapter(chapter_), scene(scene_), difficulty(difficulty_), openShop(openShop_), menu(nullptr) {}

CMenuLoading* CMenuLoading::GetMenuLoadingLayer(engine::Scene* scene, int chapter, int difficulty,
                                                bool openShop) {
    GameApp::AudioStopBgm();
    engine::RefPtr<CMenuLoading> layer(new CMenuLoading(scene, chapter, difficulty, openShop));
    CMainMenu::SetStatus(-1);
    engine::RefPtr<ccbGameLoadingMenu> menu = ShowLoadingMenu();
    // Set before the first timer is scheduled, because the steps use menu without a null check.
    layer->menu = menu.get();
    PlaceChildren(scene, menu.get(), layer.get(), kMenuBackdropAlpha);
    CMenuLoading* self = layer.get();
    self->scheduleOnce(
        "load", [self](float) { self->StepLoad(); }, kFirstStep);
    return self;
}

void CMenuLoading::StepLoad() {
    menu->Loading();
    // AllAdd also creates a new CMainMenu, whose constructor resets status and difficulty to 0;
    // StepFinish therefore sets both after this step, not before it.
    CMainMenu::AllAdd(scene);
    scheduleOnce(
        "wait", [this](float) { StepWait(); }, kMenuPause);
}

void CMenuLoading::StepWait() {
    scheduleOnce(
        "disappear", [this](float) { StepDisappear(); }, kMenuWait);
}

void CMenuLoading::StepDisappear() {
    menu->Disappear();
    // Only the backdrop goes now, which uncovers the menu layers while the animation layer above
    // plays its way out.
    scene->removeChildByTag(kLoadingBackdropTag);
    scheduleOnce(
        "finish", [this](float) { StepFinish(); }, kFadeOut);
}

void CMenuLoading::StepFinish() {
    // This layer goes with the next line; everything it needs afterwards is copied first.
    const int chapter_ = chapter, difficulty_ = difficulty;
    const bool openShop_ = openShop;
    engine::Scene* scene_ = scene;
    scene_->removeChildByTag(kLoadingMenuTag);
    scene_->removeChildByTag(kLoadingLayerTag);
    CMainMenu::SetDifficult(difficulty_);
    // A negative chapter means there is nothing to return to: the map opens with status 0, and the
    // difficulty just set is replaced by 0.
    if (chapter_ < 0) {
        CMainMenu::SetStatus(0);
        CMainMenu::SetDifficult(0);
        if (LevelsLayer* levels = CMainMenu::GetMenuMain()) levels->Appear();
    } else if (openShop_) {
        // Chapter 3 at difficulty 0 gives status 2; chapter 6, or difficulty -1, gives 0.
        CMainMenu::SetStatus(difficulty_ >= 0 && chapter_ <= 5 ? 2 : 0);
        if (NewShop* shop = CMainMenu::GetMenuShop()) shop->Appear();
    } else {
        CMainMenu::SetStatus(2);
        CMainMenu::SetDifficult(difficulty_);
        // The music was stopped when the loading screen was built, and this is the one branch that
        // starts a track itself.
        GameApp::AudioPlayBgm("MS/Music/mainmenu/LevelChose.mp3", true);
        if (LevelsLayer* levels = CMainMenu::GetMenuMain()) levels->Appear();
    }
}

// ---- CGameLoading ------------------------------------------------------------------------------

CGameLoading::CGameLoading(engine::Scene* scene_, int level_, int difficulty_)
    : level(level_), scene(scene_), difficulty(difficulty_), menu(nullptr) {}

CGameLoading* CGameLoading::GetGameLoadingLayer(engine::Scene* scene, int level, int difficulty) {
    GameApp::AudioStopBgm();
    engine::RefPtr<CGameLoading> layer(new CGameLoading(scene, level, difficulty));
    engine::RefPtr<ccbGameLoadingMenu> menu = ShowLoadingMenu();
    layer->menu = menu.get();
    PlaceChildren(scene, menu.get(), layer.get(), kBattleBackdropAlpha);
    CGameLoading* self = layer.get();
    self->scheduleOnce(
        "load", [self](float) { self->StepLoad(); }, kFirstStep);
    return self;
}

void CGameLoading::StepLoad() {
    menu->Loading();
    scheduleOnce(
        "create", [this](float) { StepCreateBattle(); }, kBattleCreate);
}

void CGameLoading::StepCreateBattle() {
    // Kept in a member because two later steps, StepLoadSecond and StepStart, drive the same
    // controller.
    controler = CGameControler::NewGameControler(scene, level, difficulty);
    scheduleOnce(
        "second", [this](float) { StepLoadSecond(); }, kBattleSecond);
}

void CGameLoading::StepLoadSecond() {
    menu->Loading();
    // Without a controller the battle calls are skipped, but the chain goes on and the screen
    // still clears itself away.
    if (controler) controler->GameLoadingSecond();
    scheduleOnce(
        "start", [this](float) { StepStart(); }, kBattleStart);
}

void CGameLoading::StepStart() {
    menu->Disappear();
    scene->removeChildByTag(kLoadingBackdropTag);
    // The battle starts while the leaving animation is still playing, so its first 0.8 s run
    // beneath that layer.
    if (controler) controler->GameStart();
    scheduleOnce(
        "finish", [this](float) { StepFinish(); }, kFadeOut);
}

void CGameLoading::StepFinish() {
    engine::Scene* scene_ = scene;
    scene_->removeChildByTag(kLoadingMenuTag);
    // Removing this layer can destroy the object whose method is running, so it comes last and no
    // member may be used after it.
    scene_->removeChildByTag(kLoadingLayerTag);
}
