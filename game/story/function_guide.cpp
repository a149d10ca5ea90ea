/*
 * Leads the player through two button sequences, showing an overlay for the current step and
 * advancing a static step counter. Screens call ShowOnAppear or ShowAtStep, which build an overlay
 * only if the step matches and a guide is active; setCurrentTouchArea then fits it from kRows. A
 * touch in the hole moves the step on in checkIsTouchCurrentButton and is passed through to the
 * button beneath. Passing the last step makes setCurrentTouchArea save the guide as done and put
 * the shared step back to 1.
 */
#include "game/story/function_guide.h"

#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"

bool FunctionGuide::isUpgradeFunction = false;
bool FunctionGuide::isHealthFunction = false;
int FunctionGuide::currentFunctionGuideIndex = 1;
FunctionGuide* FunctionGuide::s_FunctionGuide = nullptr;
int64_t FunctionGuide::s_lastTouchMs = -1;

namespace {

// One row for each step of each guide, looked up by ApplyRow. The upgrade rows end at step 4 and
// the heal rows at step 5; the same limits stand as literals in setCurrentTouchArea and
// checkIsTouchCurrentButton, so a guide of another length needs all three places changed.
struct GuideRow {
    bool upgrade;
    int step;
    const char* image;
    float scale;
    engine::Vec2 hole;
    engine::Vec2 pointerAt;
    float rotation;
};

// clang-format off
const GuideRow kRows[] = {
    {true,  1, "tu/button_xgwqk.png",   1,    {723, 36},  {723, 130}, 180},
    {true,  2, "shop/button_bq2.png",   1,    {306, 445}, {330, 320}, 0},
    {true,  3, "shop/button_sj.png",    0.8f, {675, 149}, {710, 20},  0},
    {true,  4, "shop/button_sj2.png",   1,    {332, 95},  {300, 180}, 180},
    {false, 1, "tu/button_xgwqk.png",   1,    {723, 36},  {723, 130}, 180},
    {false, 2, "shop/button_bq2.png",   1,    {427, 445}, {441, 320}, 0},
    {false, 3, "shop/button_bt1_0.png", 1,    {127, 247}, {140, 130}, 0},
    {false, 4, "shop/button_sj.png",    0.8f, {655, 149}, {690, 20},  0},
    {false, 5, "shop/button_sj2.png",   1,    {332, 95},  {300, 180}, 180},
};
// clang-format on

}  // namespace

void FunctionGuide::ResetStatics() {
    isUpgradeFunction = false;
    isHealthFunction = false;
    currentFunctionGuideIndex = 1;
    s_lastTouchMs = -1;
}

void FunctionGuide::ReadFlags() {
    isUpgradeFunction = GameApp::up_function == 1;
    isHealthFunction = GameApp::health_function == 1;
}

void FunctionGuide::ShowOnAppear(engine::Node* parent, int step) {
    ReadFlags();
    if (currentFunctionGuideIndex != step) return;
    if (isUpgradeFunction) ShowStep(parent, step);
    if (isHealthFunction) ShowStep(parent, step);
}

void FunctionGuide::ShowAtStep(engine::Node* parent, int step, bool upgrade, bool heal) {
    if (currentFunctionGuideIndex != step) return;
    if ((upgrade && isUpgradeFunction) || (heal && isHealthFunction)) ShowStep(parent, step);
}

void FunctionGuide::BattleEnded(int level) {
    // Only 0 moves to 1, so replaying the level neither restarts a guide that is due nor revives
    // one stored as 2.
    if (level == 0 && GameApp::up_function == 0) {
        GameApp::up_function = 1;
        isUpgradeFunction = true;
    } else if (level == 1 && GameApp::health_function == 0) {
        GameApp::health_function = 1;
        isHealthFunction = true;
    }
}

FunctionGuide::FunctionGuide() : GuideOverlay(kMaskAlpha) {
    InitOverlay();
    ReadFlags();
}

FunctionGuide::~FunctionGuide() {
    if (s_FunctionGuide == this) s_FunctionGuide = nullptr;
}

engine::RefPtr<FunctionGuide> FunctionGuide::create() {
    if (FunctionGuide* live = s_FunctionGuide) {
        // Keeps the old overlay alive through RemoveOverlay, in case its parent held the last
        // other reference.
        engine::RefPtr<FunctionGuide> keep(live);
        live->RemoveOverlay();
        s_FunctionGuide = nullptr;
    }
    engine::RefPtr<FunctionGuide> overlay = engine::makeRef<FunctionGuide>();
    s_FunctionGuide = overlay.get();
    return overlay;
}

FunctionGuide* FunctionGuide::ShowStep(engine::Node* parent, int step, int tag) {
    if (!parent) return nullptr;
    engine::RefPtr<FunctionGuide> overlay = create();
    overlay->setCurrentTouchArea(step);
    parent->addChild(overlay, kZOrder, tag);
    return overlay.get();
}

void FunctionGuide::onEnter() {
    GuideOverlay::onEnter();
    // A set-up that found no guide active leaves nothing to show: the overlay goes at once.
    if (m_bRemoveOnEnter) RemoveOverlay();
}

bool FunctionGuide::ApplyRow(bool upgrade, int step) {
    for (const GuideRow& row : kRows) {
        if (row.upgrade != upgrade || row.step != step) continue;
        SetHoleImage(row.image, row.scale, row.scale);
        setTouchAre(row.hole);
        setJianTouAttr(row.pointerAt, row.rotation, 0, 1);
        ShowGlow(row.hole);
        return true;
    }
    return false;
}

void FunctionGuide::setCurrentTouchArea(int step) {
    BeginSetUp();
    // The test is on the shared step, not on the argument. Saving 2 at once keeps the guide from
    // coming back in later runs.
    if (isUpgradeFunction && currentFunctionGuideIndex > 4) {
        GameApp::up_function = 2;
        GameApp::SaveUpFunction();
        isUpgradeFunction = false;
        currentFunctionGuideIndex = 1;
    }
    if (isUpgradeFunction) ApplyRow(true, step);
    if (isHealthFunction && currentFunctionGuideIndex > 5) {
        GameApp::health_function = 2;
        GameApp::SaveHealthFunction();
        isHealthFunction = false;
        currentFunctionGuideIndex = 1;
    }
    if (!isHealthFunction) {
        if (isUpgradeFunction) return;
        // ShowStep calls this method before addChild, when the overlay has no parent to be removed
        // from; the flag lets onEnter finish the removal.
        m_bRemoveOnEnter = true;
        RemoveOverlay();
        PurgeTextures();
        return;
    }
    ApplyRow(false, step);
}

void FunctionGuide::OnRemoved() {
    if (s_FunctionGuide == this) s_FunctionGuide = nullptr;
}

bool FunctionGuide::onTouchBegan(const engine::Touch& touch) {
    if (m_bGoing) return false;
    // The time is static, so the check also holds across a change of overlay. A touch turned down
    // here is swallowed and leaves the step alone.
    if (!AcceptTouch(s_lastTouchMs)) return true;
    return HandleTouch([&] { return checkIsTouchCurrentButton(touch); });
}

bool FunctionGuide::checkIsTouchCurrentButton(const engine::Touch& touch) {
    if (!isUpgradeFunction && !isHealthFunction) {
        RemoveOverlay();
        return false;
    }
    if (!HasHole() || !IsInside(touch)) return true;
    int& step = currentFunctionGuideIndex;
    // Served first when both guides are active. Taps in the hole take the step from 1 to 2, 3 and
    // 4; the tap at 4 sets 5, and setCurrentTouchArea(5) then stores the guide as done and returns
    // the step to 1.
    if (isUpgradeFunction && step <= 4) {
        if (step == 4) {
            step = 5;
            setCurrentTouchArea(5);  // completes the upgrade guide
        } else {
            step = step < 1 || step == 3 ? 4 : step + 1;
        }
        return false;
    }
    if (isHealthFunction) {
        // From step 3 this same overlay is refitted for step 4. From 1, 2 and 4 only the number
        // moves, and showing the next step is left to a later ShowOnAppear or ShowAtStep call.
        if (step < 1 || step == 3) {
            step = 4;
            setCurrentTouchArea(4);
        } else if (step == 5) {
            step = 6;
            setCurrentTouchArea(6);  // completes the heal-box guide
        } else {
            ++step;
        }
    }
    return false;
}

nlohmann::json FunctionGuide::StateToJson() {
    nlohmann::json j;
    j["up_function"] = GameApp::up_function;
    j["health_function"] = GameApp::health_function;
    j["isUpgradeFunction"] = isUpgradeFunction;
    j["isHealthFunction"] = isHealthFunction;
    j["currentFunctionGuideIndex"] = currentFunctionGuideIndex;
    // An overlay that has been set up but is not running yet is reported as null.
    if (FunctionGuide* live = s_FunctionGuide; live && live->isRunning())
        j["overlay"] = live->OverlayToJson();
    else
        j["overlay"] = nullptr;
    return j;
}
