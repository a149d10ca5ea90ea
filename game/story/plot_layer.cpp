/*
 * Plays story dialogue over a paused battle, one line at a time. init gathers the plot records of
 * a map, pauses the battle and hands the first record to addTalkNode, which builds the line's
 * nodes and starts the "type" timer; TypeStep then reveals one more character per tick. A finished
 * touch goes to Tap, which either completes the text or tears the line down with ClearLine and
 * builds the next. Past the last line, or on Skip, Close removes the layer and resumes the battle.
 * m_bOpen gates input, and m_iTyped tells Tap which of its two jobs applies.
 */
#include "game/story/plot_layer.h"

#include <nlohmann/json.hpp>
#include "engine/core/actions.h"

#include "engine/core/director.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/ui/util.h"

PlotLayer* PlotLayer::s_current = nullptr;

PlotLayer::PlotLayer() {
    s_current = this;
}

// A newer layer may have replaced s_current in its constructor, so an older one must not reset it.
// With A made before B, destroying A leaves B registered.
PlotLayer::~PlotLayer() {
    if (s_current == this) s_current = nullptr;
}

bool PlotLayer::IsSafeSpeaker(const std::string& speaker) {
    // Sizes 1 to 64 pass. Bytes of non-ASCII letters fall outside the ranges below, as do '.' and
    // '/': "boss_2" is accepted, "../boss" is refused.
    if (speaker.empty() || speaker.size() > 64) return false;
    for (char ch : speaker) {
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-';
        if (!ok) return false;
    }
    return true;
}

// The result of init is not looked at: with no lines the caller still gets a layer, but a closed
// one that claims no touch and ignores Tap and Skip.
engine::RefPtr<PlotLayer> PlotLayer::create(int map, int moment) {
    engine::RefPtr<PlotLayer> layer = engine::makeRef<PlotLayer>();
    layer->init(map, moment);
    return layer;
}

bool PlotLayer::init(int map, int moment) {
    m_iMap = map;
    // Any value other than 2 counts as the start dialogue, so Lines() and Close have just two
    // cases to tell apart.
    m_iMoment = moment == 2 ? 2 : 1;
    // The table is keyed by id, so this walk is in ascending id.
    for (const auto& [id, plot] : ItemsConfigs::GetInstance()->PlotTable()) {
        if (static_cast<int>(plot.map) != map) continue;
        // Pointers to the records are stored, not copies, so the records must stay in place while
        // the layer uses them.
        if (plot.time == 1) m_vStartLines.push_back(&plot);
        if (plot.time == 2) m_vEndLines.push_back(&plot);
    }
    if (Lines().empty()) {
        engine::logWarning("PlotLayer: no lines for map %d, moment %d", map, moment);
        return false;
    }
    // Pausing waits until there are lines to show. After the early return above, m_bOpen is false,
    // so neither Tap nor Skip would reach Close, which resumes the battle.
    if (CGameControler* c = CGameControler::GetGameControler()) c->PauseAllGame();
    m_bOpen = true;
    addTalkNode(0, m_iMoment);
    setTouchMode(engine::TouchMode::Targeted);
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

const Plot* PlotLayer::CurrentLine() const {
    const auto& lines = Lines();
    if (!m_bOpen || m_iLineIndex < 0 || m_iLineIndex >= static_cast<int>(lines.size())) return nullptr;
    return lines[m_iLineIndex];
}

std::string PlotLayer::ShownText() const {
    return m_pTextLabel ? m_pTextLabel->text() : std::string();
}

// Expects a layer without line nodes: init starts with none and Tap calls ClearLine first. An
// index out of range changes nothing.
void PlotLayer::addTalkNode(int index, int moment) {
    const auto& lines = moment == 2 ? m_vEndLines : m_vStartLines;
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    const Plot* line = lines[index];

    // 1. The text, split into characters, typed every 0.1 s.
    m_vChars.clear();
    m_sFullText = line->info;
    // Typing byte by byte would cut a multi-byte UTF-8 character in half, so each entry holds a
    // whole one.
    m_vChars = util::parseUTF(line->info);
    m_iTyped = 0;
    m_bLineDone = false;
    schedule(
        "type", [this](float) { TypeStep(); }, kTypingInterval);

    // 2. The content node and the backdrop that darkens the battle.
    engine::RefPtr<engine::Node> content = engine::makeRef<engine::Node>();
    // x = 400 is the middle of the 800 wide backdrop, so children of content use offsets from the
    // centre and a change of sign mirrors them: a portrait at -245 or 245 lands at 155 or 645.
    content->setPosition(400, 0);
    m_pContent = content.get();
    engine::RefPtr<engine::ColorLayer> backdrop = engine::ColorLayer::create(20, 20, 20, 230, 800, 480);
    backdrop->setAnchorPoint({0, 0});
    addChild(backdrop, 16, kBackdropTag);

    // 3. The parts, where the left-hand speaker has them.
    const bool right = line->direction == 1;
    engine::RefPtr<engine::ImageItem> skip = engine::ImageItem::create(
        "plot/bnt_jump_nomal.png", "plot/btn_jump_selected.png", "", [this](engine::Ref*) { Skip(); });
    engine::RefPtr<engine::Menu> menu = skip ? engine::Menu::create({skip}) : engine::Menu::create();
    menu->setTouchPriority(kSkipPriority);
    // The menu is added to the layer, not to content, so this x is not an offset: 115 and 685 both
    // lie 285 from the middle, on the side away from the speaker.
    menu->setPosition(right ? 115 : 685, 180);
    m_pSkipMenu = menu.get();

    engine::RefPtr<engine::Sprite> arrow = engine::Sprite::create("plot/pic_next.png");
    if (arrow) {
        arrow->setPosition(right ? -280 : 280, 77);
        // The two jumps cancel out, 8 down and 8 up, so the arrow does not drift however long it
        // repeats.
        arrow->runAction(engine::repeatForever(
            engine::sequence(engine::jumpBy(1.0f, {0, -8}, 8, 1), engine::jumpBy(1.0f, {0, 8}, 8, 1))));
    }
    engine::RefPtr<engine::Sprite> nextBg = engine::Sprite::create("plot/pic_next_bg.png");
    if (nextBg) {
        nextBg->setPosition(right ? -180 : 180, 75);
        if (right) nextBg->setScaleX(-1);
    }
    engine::RefPtr<engine::NineSliceSprite> box =
        engine::NineSliceSprite::create("plot/pic_talk_bg.png", 60, 70, 60, 70);
    if (box) {
        box->setAnchorPoint({0.5f, 0});
        box->setContentSize({660, 155});
        box->setPosition(0, 50);
        box->setOpacity(0);
        box->runAction(engine::fadeIn(0.1f));
    }
    engine::RefPtr<engine::TextLabel> text = engine::TextLabel::create(
        "", "Arial", 16, {500, 180}, engine::TextAlignH::Left, engine::TextAlignV::Top);
    text->setPosition(130, 60);
    engine::RefPtr<engine::TextLabel> name = engine::TextLabel::create(line->name, "Arial", 24);
    name->setColor({255, 255, 255});
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(right ? 55 : -55, 175);

    // 4. Into the content node and the layer.
    content->addChild(name, 5);
    content->addChild(text, 3);
    if (box) content->addChild(box, 2);
    if (arrow) content->addChild(arrow, 5);
    if (nextBg) content->addChild(nextBg, 5);
    addChild(menu, 101);
    addChild(content, 100);
    m_pTextLabel = text.get();
    m_pNameLabel = name.get();
    m_pSpeechBox = box.get();
    m_pNextArrow = arrow.get();
    m_pNextBg = nextBg.get();
    // Set before the early returns below, so a line without these parts reports them as absent.
    m_pNameFrame = nullptr;
    m_pPortrait = nullptr;

    // 5. A line without speaker has neither name frame nor portrait; its name label stays.
    if (line->speaker.empty()) return;

    // 6.-8. The name frame and the portrait, mirrored for a speaker on the right.
    text->setPosition(right ? -50 : 75, 60);
    if (engine::RefPtr<engine::Sprite> frame = engine::Sprite::create("plot/pic_name_frame.png")) {
        frame->setPosition(right ? 55 : -55, 175);
        if (right) frame->setScaleX(-1);
        frame->setOpacity(0);
        frame->runAction(engine::fadeIn(0.2f));
        content->addChild(frame, 4);
        m_pNameFrame = frame.get();
    }
    // The speaker becomes a file name: only a plain base name may, so no line reaches outside
    // the portrait folder.
    if (!IsSafeSpeaker(line->speaker)) {
        engine::logWarning("PlotLayer: line %u has a speaker that is not a plain name; no portrait",
                           line->id);
        return;
    }
    engine::RefPtr<engine::Sprite> portrait = engine::Sprite::create("plot/" + line->speaker + ".png");
    if (!portrait) {
        engine::logWarning("PlotLayer: no portrait for speaker \"%s\" (line %u)", line->speaker.c_str(),
                           line->id);
        return;
    }
    portrait->setAnchorPoint({0.5f, 0.5f});
    portrait->setPosition(right ? 245 : -245, 180);
    if (right) portrait->setScaleX(-1);
    portrait->setOpacity(0);
    portrait->runAction(engine::fadeIn(0.3f));
    content->addChild(portrait, 5);
    m_pPortrait = portrait.get();
}

// One tick of the "type" timer. With 3 characters, ticks 1 and 2 show 1 and 2 of them and return;
// tick 3 shows all 3 and falls through to finish the line. An empty text finishes on its first
// tick.
void PlotLayer::TypeStep() {
    const int total = static_cast<int>(m_vChars.size());
    if (m_iTyped < total) {
        std::string shown;
        for (int i = 0; i <= m_iTyped; ++i) shown += m_vChars[i];
        if (m_pTextLabel) m_pTextLabel->setText(shown);
        ++m_iTyped;
        if (m_iTyped < total) return;
    }
    m_bLineDone = true;
    m_iTyped = 0;
    unschedule("type");
}

bool PlotLayer::onTouchBegan(const engine::Touch&) {
    return m_bOpen;
}

void PlotLayer::onTouchEnded(const engine::Touch&) {
    Tap();
}

// The timer stops first, then the children go. The part pointers own nothing, so they must be
// nulled along with the nodes; ShownText and TypeStep test the label for null.
void PlotLayer::ClearLine() {
    unschedule("type");
    removeAllChildren();
    m_pContent = m_pSpeechBox = nullptr;
    m_pPortrait = m_pNameFrame = m_pNextArrow = m_pNextBg = nullptr;
    m_pTextLabel = m_pNameLabel = nullptr;
    m_pSkipMenu = nullptr;
}

void PlotLayer::Tap() {
    if (!m_bOpen) return;
    const int total = static_cast<int>(m_vChars.size());
    // 1. A line being typed is completed at once; the next tap moves on.
    if (m_iTyped > 0 && m_iTyped < total) {
        if (m_pTextLabel) m_pTextLabel->setText(m_sFullText);
        unschedule("type");
        m_iTyped = 0;
        m_bLineDone = false;
        return;
    }
    // 2. The next line (a tap before the first typed character skips this one).
    ++m_iLineIndex;
    ClearLine();
    m_bLineDone = true;
    if (m_iLineIndex >= static_cast<int>(Lines().size())) {
        Close();
        return;
    }
    addTalkNode(m_iLineIndex, m_iMoment);
}

void PlotLayer::Skip() {
    if (!m_bOpen) return;
    GameApp::AudioPlayEffect("SoundEffect/click.mp3");
    Close();
}

void PlotLayer::Close() {
    // The layer may be the last owner of itself once it leaves its parent.
    engine::RefPtr<PlotLayer> keep(this);
    // Cleared before the battle is called back, so a further Tap or Skip returns at once and
    // cannot resume or win the battle twice.
    m_bOpen = false;
    m_iLineIndex = 0;
    ClearLine();
    (m_iMoment == 2 ? m_vEndLines : m_vStartLines).clear();
    setTouchEnabled(false);
    removeFromParent();
    CGameControler* c = CGameControler::GetGameControler();
    if (!c) return;
    c->ResumeGame();
    // m_iMoment is still read after removeFromParent, which relies on the reference held above.
    // Without a controller the dialogue just closes.
    if (m_iMoment == 2)
        c->Win(0);
    else
        c->StartTalkClosed();
}

void PlotLayer::describe(nlohmann::json& out) const {
    Layer::describe(out);
    out["plot"] = StateToJson();
}

// With no current line, id is -1 and the strings are empty. After Close, "lines" is 0 because the
// list was cleared, while "characters" still counts the last line typed.
nlohmann::json PlotLayer::StateToJson() const {
    const Plot* line = CurrentLine();
    return {
        {"open", m_bOpen},
        {"map", m_iMap},
        {"moment", m_iMoment},
        {"line", m_iLineIndex},
        {"lines", static_cast<int>(Lines().size())},
        {"id", line ? static_cast<int>(line->id) : -1},
        {"speaker", line ? line->speaker : std::string()},
        {"name", line ? line->name : std::string()},
        {"typed", m_iTyped},
        {"characters", static_cast<int>(m_vChars.size())},
        {"lineDone", m_bLineDone},
        {"text", ShownText()},
        {"portrait", m_pPortrait != nullptr},
    };
}
