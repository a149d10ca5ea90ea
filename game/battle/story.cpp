// The controller's story and tutorial hooks.
#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/story/plot_layer.h"
#include "game/ui/common.h"

namespace {
// Where the dialogue goes: over the battle's own scene (the running one once the battle shows).
engine::Node* PlotParent(CGameControler& c) {
    if (engine::Node* parent = c.parent()) return parent;
    return engine::director().runningScene();
}
constexpr int kPlotZOrder = 1000;

// The character tip of levels 1 and 13: its box on the battle layer, and the text animation of
// each target kind (frames of 3 s; kinds without a text show only the character).
constexpr int kNpcTipTag = 197;
constexpr int kNpcTipZOrder = 10;
constexpr float kNpcTextSecondsPerFrame = 3.0f;
int NpcTextFrames(int targetKind) {
    switch (targetKind) {
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 2;
        default:
            return 0;
    }
}
}  // namespace

void CGameControler::StartTalk() {
    // The battle is marked as started here, which is what allows pausing; a level with start
    // lines opens them a second later, every time it is played.
    m_bStarted = true;
    if (IsPlot(m_iLevel, 1))
        scheduleOnce(
            "ShowPlot", [this](float dt) { ShowPlot(dt); }, 1.0f);
}

bool CGameControler::IsPlot(int, int moment) const {
    if ((moment != 1 && moment != 2) || m_iLevel < 0) return false;
    const uint32_t map = static_cast<uint32_t>(m_iLevel + 1);
    for (const auto& [id, plot] : ItemsConfigs::GetInstance()->PlotTable())
        if (plot.map == map && plot.time == static_cast<uint32_t>(moment) && !plot.info.empty()) return true;
    return false;
}

void CGameControler::ShowPlot(float) {
    if (m_bBattleEnded || PlotLayer::Current()) return;
    engine::Node* parent = PlotParent(*this);
    if (!parent) return;
    parent->addChild(PlotLayer::create(m_iLevel + 1, 1), kPlotZOrder);
}

// True when the level has end lines with text: they play before the victory.
bool CGameControler::HasEndStory() const {
    return IsPlot(m_iLevel, 2);
}

// Shows the end dialogue; closing it (by taps or the skip button) calls Win.
void CGameControler::ShowEndStory() {
    if (m_bBattleEnded) return;
    PlotLayer* open = PlotLayer::Current() && PlotLayer::Current()->IsOpen() ? PlotLayer::Current() : nullptr;
    // Asked again while the end dialogue plays (the boss box asks every frame until the battle
    // ends): that dialogue brings the victory when it closes.
    if (open && open->Moment() == 2) return;
    engine::Node* parent = PlotParent(*this);
    if (!parent || open) {
        Win(0);
        return;
    }
    parent->addChild(PlotLayer::create(m_iLevel + 1, 2), kPlotZOrder);
}

void CGameControler::NPCTalkStart() {
    if (m_iLevel != 1 && m_iLevel != 13) return;
    if (getChildByTag(kNpcTipTag)) return;  // one tip per battle start
    engine::RefPtr<engine::Sprite> box = engine::Sprite::create("guide/dikuang.png");
    if (!box) box = engine::Sprite::create();  // a missing box image still shows the character
    box->setAnchorPoint({0, 0});
    box->setPosition(400, 240);
    addChild(box, kNpcTipZOrder, kNpcTipTag);

    // The character, talking in a loop.
    if (engine::RefPtr<engine::Sprite> face = common::CreateAnimation(
            "Tile/tishi/1.png", {50, 67}, {0.5f, 0.5f}, "Tile/tishi/", 4, {0, 0, 32, 32}, true, false, 0.1f))
        box->addChild(face);

    // What he says, by the level's target, a line every 3 s with his voice each time.
    const int kind = m_iTargetKind[0];
    const int frames = NpcTextFrames(kind);
    if (frames > 0) {
        const std::string prefix = "Tile/tishi/" + std::to_string(kind) + "/";
        if (engine::RefPtr<engine::Sprite> text =
                common::CreateAnimation(prefix + "1.png", {17, 11}, {0, 0}, prefix, frames, {0, 0, 209, 70},
                                        false, false, kNpcTextSecondsPerFrame))
            box->addChild(text);
        GameApp::AudioPlayEffect("MS3/NPCTalk.mp3");
        if (frames > 1)
            box->schedule(
                "NPCTalk", [](float) { GameApp::AudioPlayEffect("MS3/NPCTalk.mp3"); },
                kNpcTextSecondsPerFrame, frames - 2);
    }
    // The box goes 3 s after the text has run its course.
    box->runAction(
        engine::sequence(engine::delayTime(kNpcTextSecondsPerFrame * static_cast<float>(frames) + 3.0f),
                         engine::removeSelf()));
}

nlohmann::json CGameControler::NpcTipToJson() const {
    engine::Node* box = getChildByTag(kNpcTipTag);
    if (!box) return {{"shown", false}};
    return {{"shown", true}, {"targetKind", m_iTargetKind[0]}, {"lines", NpcTextFrames(m_iTargetKind[0])}};
}

// The start dialogue has closed (by its last tap or its skip button). The new-player tutorial
// hooks in here: at its step 34 it shows the overlay of touch area 34 on the battle layer. Until
// the tutorial overlays exist nothing more happens, and the battle simply goes on.
void CGameControler::StartTalkClosed() {
    TutorialStartTalkClosed();  // tutorial.cpp: step 34
}

// IsTutorialStep and CheckGuide: tutorial.cpp.

nlohmann::json CGameControler::PlotToJson() const {
    if (PlotLayer* plot = PlotLayer::Current(); plot && plot->IsOpen()) return plot->StateToJson();
    return {{"open", false}};
}
