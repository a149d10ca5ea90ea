// The controller's story and tutorial hooks.
#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/story/plot_layer.h"

namespace {
// Where the dialogue goes: over the battle's own scene (the running one once the battle shows).
engine::Node* PlotParent(CGameControler& c) {
    if (engine::Node* parent = c.parent()) return parent;
    return engine::director().runningScene();
}
constexpr int kPlotZOrder = 1000;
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
    engine::Node* parent = PlotParent(*this);
    if (!parent || (PlotLayer::Current() && PlotLayer::Current()->IsOpen())) {
        Win(0);
        return;
    }
    parent->addChild(PlotLayer::create(m_iLevel + 1, 2), kPlotZOrder);
}

void CGameControler::NPCTalkStart() {}

// IsTutorialStep and CheckGuide: tutorial.cpp.

nlohmann::json CGameControler::PlotToJson() const {
    if (PlotLayer* plot = PlotLayer::Current(); plot && plot->IsOpen()) return plot->StateToJson();
    return {{"open", false}};
}
