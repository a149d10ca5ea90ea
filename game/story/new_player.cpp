/*
 * Drives the tutorial as a state machine whose steps are rows of kSteps. ShowStep makes the
 * overlay, sets it up from its row and adds it to a parent; setCurrentTouchArea also writes the
 * step to the profile. Touches go from onTouchBegan through the debounce to
 * checkIsTouchCurrentButton, which decides whether the control below gets the touch and whether
 * the step moves on. Two counters matter: GameApp::s_FirstLogin is the saved step, while
 * currentNewPlayerIndex may run ahead of it until the next set-up or construction copies the saved
 * one back.
 */
#include "game/story/new_player.h"

#include "engine/app/dump_sections.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/story/function_guide.h"

bool NewPlayer::isNewPlayer = true;
int NewPlayer::currentNewPlayerIndex = 1;
bool NewPlayer::isGameBegin = true;
NewPlayer* NewPlayer::s_newPlayer = nullptr;
// -1 means no touch has been accepted yet, so the first one passes the debounce. Being static, the
// time carries over to the next overlay, and a quick second tap there is swallowed too.
int64_t NewPlayer::s_lastTouchMs = -1;

namespace {

// Pointer motions per frame.
constexpr engine::Vec2 kRight{1, 0}, kLeft{-1, 0}, kUp{0, 1}, kDown{0, -1}, kStill{0, 0};
constexpr engine::Vec2 kTalkAt{600, 350};
constexpr engine::Vec2 kTalkAtLow{600, 200};
constexpr int kTalkZ = 100;

// OnHole puts the glow at the hole's position, At uses the row's own glowAt, and Hidden leaves it
// off.
enum class Glow { OnHole, Hidden, At };

// One step of the tutorial: what the overlay shows.
struct StepRow {
    // Rows are found by this number, not by their place in the table.
    int step;
    const char* image;  ///< the hole's image; null: no hole
    float scaleX, scaleY;
    engine::Vec2 hole;
    // Also selects the touch rules: checkIsTouchCurrentButton treats an overlay with a text box
    // differently from one without.
    bool text;
    bool pointer;  ///< false: the pointer is hidden
    engine::Vec2 pointerAt;
    float rotation;
    // Added to the pointer's position every frame, so {1, 0} drifts it 39 points to the right
    // before it jumps back.
    engine::Vec2 motion;
    float pointerScale;
    Glow glow = Glow::OnHole;
    engine::Vec2 glowAt = {};
};

// clang-format off
const StepRow kSteps[] = {
    {1,  nullptr,                          1, 1,     {0, 0},     true,  false, {0, 0},     0,   kStill, 1, Glow::Hidden},
    {2,  "tu4/button_ztyg1.png",           1, 1,     {90, 80},   true,  true,  {70, 200},  180, kRight, 1},
    {3,  "tu4/button_ztyg1.png",           1, 1,     {90, 80},   true,  true,  {70, 200},  180, kRight, 1},
    {4,  "tu4/gongji.png",                 1, 1,     {740, 55},  true,  true,  {600, 55},  90,  kRight, 1},
    {5,  nullptr,                          1, 1,     {0, 0},     true,  false, {0, 0},     0,   kStill, 1, Glow::Hidden},
    {6,  "tu4/tao.png",                    1, 1,     {757, 155}, true,  true,  {650, 155}, 90,  kRight, 0.6f},
    {7,  "tu4/tao.png",                    1, 1,     {757, 155}, true,  true,  {680, 155}, 90,  kLeft,  0.6f},
    {8,  "tu4/button_zdan5.png",           1, 1,     {640, 35},  true,  true,  {590, 35},  90,  kLeft,  0.6f},
    {9,  "tu4/shoulei.png",                1, 1,     {660, 120}, true,  true,  {580, 120}, 90,  kLeft,  0.6f},
    {10, "tu4/button_zdan3.png",           1, 1,     {550, 35},  true,  true,  {500, 35},  90,  kLeft,  0.6f},
    {11, nullptr,                          1, 1,     {0, 0},     true,  false, {0, 0},     0,   kStill, 1, Glow::Hidden},
    {12, "tu3/qiang/5.png",                0.5f, 0.5f, {400, 160}, true, false, {0, 0},    0,   kStill, 1},
    {13, nullptr,                          1, 1,     {0, 0},     true,  false, {0, 0},     0,   kStill, 1, Glow::Hidden},
    {14, "tu4/img_zddz4.png",              1, 1,     {30, 220},  true,  true,  {120, 220}, 270, kLeft,  0.6f},
    {15, "tu4/img_zddz1.png",              1, 1,     {35, 310},  true,  true,  {120, 310}, 270, kLeft,  0.6f},
    {16, "shop/img_bj0.png",               1, 1,     {400, 240}, true,  true,  {250, 70},  90,  kLeft,  0.6f, Glow::At, {400, 80}},
    {17, "main/button_ksyx1_down.png",     1, 1,     {408, 95},  false, true,  {408, 200}, 180, kUp,    1},
    {18, "tu/button_xghd.png",             1, 1,     {451, 38},  false, true,  {451, 150}, 180, kDown,  1},
    {19, "active/button_hdbq2.png",        1, 1,     {465, 445}, false, true,  {485, 320}, 0,   kUp,    1},
    {20, "active/daily/button_qdan1.png",  1, 1,     {155, 319}, false, true,  {155, 200}, 0,   kUp,    1},
    {21, "shop/button_fh.png",             1, 1,     {63, 33},   false, true,  {60, 120},  180, kUp,    1},
    {22, "tu/button_xgwqk.png",            1, 1,     {723, 36},  true,  true,  {723, 130}, 180, kUp,    1},
    {23, "shop/img_frame.png",             1, 1,     {127, 244}, true,  true,  {300, 250}, 270, kUp,    1},
    {24, "shop/button_bq2.png",            1, 1,     {306, 445}, true,  true,  {330, 320}, 0,   kUp,    1},
    {25, "shop/button_hd1.png",            1, 1,     {512, 138}, true,  true,  {530, 20},  0,   kUp,    1},
    {26, "shop/img_k1.png",                0.8f, 0.8f, {355, 48}, true, true,  {325, 150}, 180, kUp,    1},
    {27, "store/button_qdan2.png",         1, 1,     {400, 195}, false, true,  {280, 165}, 90,  kLeft,  1},
    {28, "shop/button_zb.png",             1, 1,     {510, 146}, true,  true,  {390, 116}, 90,  kLeft,  1},
    {29, "shop/button_gm1.png",            0.8f, 0.8f, {345, 135}, true, true, {380, 20},  0,   kUp,    1},
    {30, "shop/button_fh.png",             1, 1,     {63, 33},   false, true,  {60, 120},  180, kUp,    1},
    {31, "tu/button_xg2.png",              1, 1,     {70, 310},  false, true,  {95, 180},  0,   kUp,    1},
    {32, "shop/img_frame.png",             2.8f, 0.6f, {400, 310}, true, false, {0, 0},    0,   kStill, 1},
    {33, "tu/button_xgks.png",             1, 1,     {542, 162}, false, true,  {380, 132}, 90,  kRight, 1},
    {34, "tu4/img_zdrw.png",               1, 1,     {529, 458}, true,  true,  {529, 380}, 0,   kUp,    1},
    {35, "tu4/weapon_show.png",            1, 1,     {400, 32},  true,  true,  {250, 32},  90,  kRight, 1},
    {36, "tu4/button_addjl1.png",          1, 1,     {386, 95},  false, true,  {220, 70},  90,  kRight, 1},
};
// clang-format on

const StepRow* RowOf(int step) {
    // Gives null for a step without a row, such as 37; setCurrentTouchArea then places no hole but
    // still saves the step.
    for (const StepRow& row : kSteps)
        if (row.step == step) return &row;
    return nullptr;
}

// The restart point of a saved step, at the first overlay of a run.
int RestartStep(int saved) {
    // A run that stopped at step 9 resumes at 2, and one that stopped at 25 resumes at 17.
    if (saved >= 2 && saved <= 15) return 2;
    if (saved >= 16 && saved <= 36) return 17;
    return NewPlayer::kLastStep;  // 0, 1 and 37
}

// The variable exists for its initialiser, which registers the section during static
// initialisation; the lambda itself runs when a dump is made.
[[maybe_unused]] const bool s_tutorialDumpRegistered = engine::registerDumpSection("tutorial", [] {
    nlohmann::json j = NewPlayer::StateToJson();
    j["functionGuide"] = FunctionGuide::StateToJson();
    return j;
});

}  // namespace

// Leaves s_newPlayer and the saved step in GameApp alone; the next constructed overlay reads the
// saved step again.
void NewPlayer::ResetStatics() {
    isNewPlayer = true;
    currentNewPlayerIndex = 1;
    isGameBegin = true;
    s_lastTouchMs = -1;
}

// Mask alpha 0 makes the mask fully transparent, so the screen around the hole is not darkened.
NewPlayer::NewPlayer() : GuideOverlay(0) {
    currentNewPlayerIndex = GameApp::s_FirstLogin;
    // The first overlay of a run puts an interrupted tutorial back at its restart point; a run
    // that left in the middle of the shop steps gives the shop's purchases back.
    if (isGameBegin && GameApp::s_FirstLogin <= kLastStep) {
        // Cleared inside the branch, so the normalisation runs once and later overlays keep the
        // step they find.
        isGameBegin = false;
        const int saved = GameApp::s_FirstLogin;
        // Narrower than the range that restarts at 17: a run saved at 18 goes back to 17 with its
        // money and weapons untouched, while one saved at 25 has them reset and written first.
        if (saved >= 22 && saved <= 36) {
            GameApp::s_WeaponOwn[4] = 0;
            GameApp::s_WeaponEquip[2] = 0;
            GameApp::s_Money = 1000;
            GameApp::s_Medal = 20;
            GameApp::SaveWeapon();
            GameApp::SaveMedal();
            GameApp::SaveMoney();
            GameApp::SaveEquip();
        }
        GameApp::s_FirstLogin = RestartStep(saved);
        // The copy made at the top is out of date once the saved step has been normalised.
        currentNewPlayerIndex = GameApp::s_FirstLogin;
    }
    InitOverlay();
}

NewPlayer::~NewPlayer() {
    if (s_newPlayer == this) s_newPlayer = nullptr;
}

engine::RefPtr<NewPlayer> NewPlayer::create() {
    if (NewPlayer* live = s_newPlayer) {
        // Leaving its parent may drop the last reference to the old overlay, so this one keeps it
        // alive until RemoveOverlay has returned.
        engine::RefPtr<NewPlayer> keep(live);
        live->RemoveOverlay();
        s_newPlayer = nullptr;
    }
    engine::RefPtr<NewPlayer> overlay = engine::makeRef<NewPlayer>();
    // A plain pointer, not an owner: the returned reference keeps the overlay alive until it is
    // added to a parent.
    s_newPlayer = overlay.get();
    return overlay;
}

NewPlayer* NewPlayer::ShowStep(engine::Node* parent, int step, int tag) {
    if (!parent) return nullptr;
    engine::RefPtr<NewPlayer> overlay = create();
    // Set up before it is added, because onEnter reads m_bRemoveOnEnter, which the set-up may have
    // raised.
    overlay->setCurrentTouchArea(step);
    parent->addChild(overlay, kZOrder, tag);
    return overlay.get();
}

NewPlayer* NewPlayer::ShowWhileTutorial(engine::Node* parent, int step, int tag) {
    return isNewPlayer ? ShowStep(parent, step, tag) : nullptr;
}

NewPlayer* NewPlayer::ShowAtStep(engine::Node* parent, int step, int tag) {
    // The comparison has to come before ShowStep, since constructing the overlay overwrites
    // currentNewPlayerIndex with the saved step.
    return isNewPlayer && currentNewPlayerIndex == step ? ShowStep(parent, step, tag) : nullptr;
}

engine::Node* NewPlayer::MenuParent(engine::Node* screen) {
    if (screen && screen->isVisible() && screen->isRunning()) return screen;
    return engine::director().runningScene();
}

void NewPlayer::onEnter() {
    GuideOverlay::onEnter();
    // An overlay whose set-up found the tutorial over (or a step past its end) leaves at once.
    if (m_bRemoveOnEnter || currentNewPlayerIndex >= 39) RemoveOverlay();
}

// Can run repeatedly on one overlay, as when a touch at step 1 moves it to step 2. BeginSetUp
// clears the previous glow and hole first; the row then decides which parts show. The step is
// written to GameApp before updateIndex, which copies and saves it.
void NewPlayer::setCurrentTouchArea(int step) {
    BeginSetUp();
    // The tutorial is over: nothing to show, the overlay goes.
    if (GameApp::s_FirstLogin > kLastStep) {
        isNewPlayer = false;
        // During ShowStep the overlay has no parent yet, so RemoveOverlay just empties it here.
        // The caller still adds it, and this flag makes onEnter take it out again.
        m_bRemoveOnEnter = true;
        RemoveOverlay();
        PurgeTextures();
        return;
    }
    GameApp::s_FirstLogin = step;
    isNewPlayer = true;
    m_iStep = step;
    if (const StepRow* row = RowOf(step)) {
        if (row->image) {
            SetHoleImage(row->image, row->scaleX, row->scaleY);
            setTouchAre(row->hole);
        }
        if (row->text) addTalkNode(step);
        ShowPointer(row->pointer);
        // A hidden pointer keeps its old position, motion and scale; they are replaced when a
        // later row shows it.
        if (row->pointer) {
            setJianTouAttr(row->pointerAt, row->rotation, row->motion.x, row->motion.y);
            SetPointerScale(row->pointerScale);
        }
        // Called for every step, so the hint goes off again when the overlay moves past step 3.
        ShowDragHint(step == 2 || step == 3);
        switch (row->glow) {
            case Glow::OnHole:
                ShowGlow(row->hole);
                break;
            case Glow::At:
                ShowGlow(row->glowAt);
                break;
            case Glow::Hidden:
                HideGlow();
                break;
        }
    }
    if (step == kLastStep) {
        // Saving 38 rather than 37 is what makes later set-ups take the early exit at the top,
        // including after a restart of the game.
        GameApp::s_FirstLogin = kLastStep + 1;
        isNewPlayer = false;
        currentNewPlayerIndex = kLastStep + 1;
    }
    updateIndex();
}

void NewPlayer::addTalkNode(int step) {
    // At most one text box exists: the old one goes before m_pTalk is pointed at the new one.
    removeTalkNode();
    engine::RefPtr<engine::Node> talk = engine::makeRef<engine::Node>();
    // Step 32 highlights the level panel's middle; step 34's pointer stands under the target line,
    // where the upper box would hide it. Both take the lower place.
    talk->setPosition(step == 32 || step == 34 ? kTalkAtLow : kTalkAt);
    if (engine::RefPtr<engine::Sprite> box = engine::Sprite::create("guide/dikuang.png"))
        talk->addChild(box, 0, -1);
    // A step without a guide entry still gets a box, with empty text. That matters for touches,
    // because the rules test for the box and not for its text.
    const Guide* guide = ItemsConfigs::GetInstance()->FindGuide(static_cast<uint32_t>(step));
    engine::RefPtr<engine::TextLabel> label =
        engine::TextLabel::create(guide ? guide->des : std::string(), "Arial", 16, {250, 100},
                                  engine::TextAlignH::Left, engine::TextAlignV::Top);
    label->setAnchorPoint({0.4f, 0});  // the text inside the box, its left edge clear of the frame
    label->setPosition(-30, -65);
    // StateToJson finds the label again by this tag.
    talk->addChild(label, 5, kTalkLabelTag);
    addChild(talk, kTalkZ, -1);
    m_pTalk = talk.get();
}

// Leaves out setTouchAre, so HasHole stays false and every touch counts as outside; the step 8
// rule relies on that to let any touch dismiss the note.
void NewPlayer::ShowNote(int step) {
    BeginSetUp();
    ShowPointer(false);
    addTalkNode(step);
}

NewPlayer* NewPlayer::ShowNoteOn(engine::Node* parent) {
    if (!parent) return nullptr;
    // create() resets the current step to the saved one. If a touch moved it from 7 to 8 without
    // saving, it would fall back to 7 and the note would show the wrong text, so it is kept here
    // and restored afterwards.
    const int step = currentNewPlayerIndex;
    engine::RefPtr<NewPlayer> note = create();
    currentNewPlayerIndex = step;
    note->ShowNote(step);
    parent->addChild(note, kZOrder, -1);
    return note.get();
}

void NewPlayer::removeTalkNode() {
    if (!m_pTalk) return;
    m_pTalk->removeFromParent(true);
    m_pTalk = nullptr;
}

// Copies from saved to current, never the other way, so a step advanced by touch alone is lost
// unless s_FirstLogin was set first.
void NewPlayer::updateIndex() {
    currentNewPlayerIndex = GameApp::s_FirstLogin;
    GameApp::SaveGuide();
}

void NewPlayer::Remove() {
    // The text box is a child and goes with the others in RemoveOverlay, so its pointer is dropped
    // first.
    m_pTalk = nullptr;
    RemoveOverlay();
}

void NewPlayer::OnRemoved() {
    // The check matters when a newer overlay has already taken the slot: the old one must not
    // clear it.
    if (s_newPlayer == this) s_newPlayer = nullptr;
}

bool NewPlayer::onTouchBegan(const engine::Touch& touch) {
    // Tested before the debounce, so an overlay on its way out neither swallows the touch nor
    // records its time.
    if (m_bGoing) return false;
    if (!AcceptTouch(s_lastTouchMs)) return true;
    // Running the rule through HandleTouch makes a Remove inside it wait a frame, so the overlay
    // is still there when the rule returns.
    return HandleTouch([&] { return checkIsTouchCurrentButton(touch); });
}

// Works in two halves: without a text box the control's own action mostly drives the tutorial,
// with one the step decides what a touch does to the text. Returning true keeps the touch from the
// controls below. After removeTalkNode the same overlay answers its next touch by the first half.
bool NewPlayer::checkIsTouchCurrentButton(const engine::Touch& touch) {
    if (!isNewPlayer) {
        Remove();
        return false;
    }
    // A reference to the static counter: changing `step` changes currentNewPlayerIndex, but
    // nothing is saved until a set-up.
    int& step = currentNewPlayerIndex;
    const bool inside = IsInside(touch);
    if (!m_pTalk) {
        if (!inside) return true;
        // The touch goes through and the step stays, so the overlay remains up for further touches
        // on the same control.
        if (step == 2 || step == 3) return false;
        // Removes the overlay without advancing the step.
        if (step <= 15) {
            Remove();
            return false;
        }
        // Advances the counter but not the overlay, which still shows the old hole until it is set
        // up again or replaced; at 25 it is removed as well.
        if (step >= 17 && step <= 35 && step != 31) {
            if (step == 25) Remove();
            ++step;
            return false;
        }
        if (step == 36) {
            // Removal is deferred during a touch, so the object is still valid for the set-up
            // below. That set-up is run for its state: it saves 38 and clears isNewPlayer, while
            // the emptied overlay stays hidden.
            Remove();
            step = kLastStep;
            setCurrentTouchArea(kLastStep);
        }
        return false;  // 31 and any other
    }
    switch (step) {
        case 1:
            removeTalkNode();
            setCurrentTouchArea(2);
            return true;
        case 2:
        // The control gets the touch, and the text and step stay as they are.
        case 23:
            return !inside;
        case 3:
            if (!inside) return true;
            Remove();
            step = 4;
            return false;
        case 4:
        case 14:
            // The overlay stays; the control's own press shows what follows.
            if (!inside) return true;
            ++step;
            return false;
        case 5:
            // The explanation at step 5 has no hole, so any touch closes it and is swallowed; the
            // next step is counted but not shown from here.
            step = 6;
            Remove();
            return true;
        case 6:
        case 7:
        case 9:
        case 10:
        case 15:
        case 16:
            if (!inside) return true;
            Remove();
            ++step;
            return false;
        case 8:
            RemoveDragHint();
            // The special weapon's own step-8 note has no hole: a touch anywhere puts it away so
            // that play goes on.
            if (!HasHole()) {
                Remove();
                return true;
            }
            if (!inside) return true;
            removeTalkNode();
            setCurrentTouchArea(9);
            return false;
        case 11:
        // Any touch closes these and is swallowed, even at step 12, whose row does have a hole.
        case 12:
        case 13:
            Remove();
            ++step;
            return true;
        case 22:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 33:
            if (!inside) return true;
            // Only the text goes; the hole and pointer stay on screen while the touch reaches the
            // control.
            removeTalkNode();
            ++step;
            return false;
        case 32:
        case 35:
            if (!inside) return true;
            // addTalkNode would replace an old box, but step 36 has no text and never calls it, so
            // the box of step 35 has to be removed here.
            removeTalkNode();
            setCurrentTouchArea(step + 1);
            return false;
        case 34:
            // Unlike 32 and 35, the touch may land anywhere and is swallowed, although the row has
            // a hole.
            removeTalkNode();
            setCurrentTouchArea(35);
            return true;
        default:
            removeTalkNode();
            return true;
    }
}

void NewPlayer::describe(nlohmann::json& out) const {
    GuideOverlay::describe(out);
    // The step this overlay was set up for, which can lag behind currentNewPlayerIndex once
    // touches have advanced it.
    out["step"] = m_iStep;
}

nlohmann::json NewPlayer::StateToJson() {
    nlohmann::json j;
    j["isNewPlayer"] = isNewPlayer;
    j["currentNewPlayerIndex"] = currentNewPlayerIndex;
    j["s_FirstLogin"] = GameApp::s_FirstLogin;
    // An overlay that was created but has not entered a running scene is reported as null.
    if (NewPlayer* live = s_newPlayer; live && live->isRunning()) {
        nlohmann::json o = live->OverlayToJson();
        o["step"] = live->m_iStep;
        o["text"] = nullptr;
        if (live->m_pTalk)
            if (auto* label = static_cast<engine::TextLabel*>(live->m_pTalk->getChildByTag(kTalkLabelTag)))
                o["text"] = label->text();
        o["textBox"] = nullptr;
        if (live->m_pTalk)
            for (const auto& child : live->m_pTalk->children())
                if (dynamic_cast<engine::Sprite*>(child.get())) {  // the box's frame on the screen
                    const engine::Rect r = child->worldBoundingBox();
                    o["textBox"] = {{"x", r.origin.x},
                                    {"y", r.origin.y},
                                    {"width", r.size.width},
                                    {"height", r.size.height}};
                    break;
                }
        j["overlay"] = o;
    } else {
        j["overlay"] = nullptr;
    }
    return j;
}
