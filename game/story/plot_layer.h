#pragma once
// The story dialogue over a battle: the lines of one level and moment (1 at the start, 2 after the
// goal), each with its speaker's portrait and name in a speech box, typed out letter by letter.
// The battle stays paused while the layer is open; closing the end dialogue wins the battle.

#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "game/data/items_configs.h"

namespace engine {
class Menu;
class Sprite;
class TextLabel;
}  // namespace engine

class PlotLayer : public engine::Layer {
  public:
    /// The layer's touch priority: ahead of every menu of the battle below, so nothing there reacts.
    static constexpr int kTouchPriority = -129;
    /// The skip button's priority: ahead of the layer itself.
    static constexpr int kSkipPriority = -130;
    /// Tag of the backdrop of a line.
    static constexpr int kBackdropTag = 10;
    /// Seconds between two typed characters.
    static constexpr float kTypingInterval = 0.1f;

    /// The layer for the lines with `map` (level index + 1) and `time` == moment. It pauses the
    /// battle and shows the first line; with no such line it shows nothing. Add it at z 1000.
    static engine::RefPtr<PlotLayer> create(int map, int moment);
    PlotLayer();
    ~PlotLayer() override;
    const char* kind() const override { return "PlotLayer"; }
    void describe(nlohmann::json& out) const override;
    /// The dialogue's state: open, map, moment, line, lines, id, speaker, name, typed,
    /// characters, lineDone, text, portrait.
    nlohmann::json StateToJson() const;

    /// The open dialogue layer, or null (the most recent one still alive).
    static PlotLayer* Current() { return s_current; }
    /// True when `speaker` may name a portrait file: letters, digits, '_' and '-' only.
    static bool IsSafeSpeaker(const std::string& speaker);

    bool onTouchBegan(const engine::Touch& touch) override;
    void onTouchEnded(const engine::Touch& touch) override;

    /// A tap: completes a line being typed, else moves to the next line or closes the dialogue.
    void Tap();
    /// The skip button: closes the dialogue at once (the end dialogue still wins the battle).
    void Skip();

    bool IsOpen() const { return m_bOpen; }
    int Moment() const { return m_iMoment; }
    int LineIndex() const { return m_iLineIndex; }
    int TypedCount() const { return m_iTyped; }
    bool LineDone() const { return m_bLineDone; }
    const std::string& FullText() const { return m_sFullText; }
    /// The text label's current text ("" when no line is shown).
    std::string ShownText() const;
    /// The lines of the moment being played.
    const std::vector<const Plot*>& Lines() const { return m_iMoment == 2 ? m_vEndLines : m_vStartLines; }
    /// The current line's record, or null.
    const Plot* CurrentLine() const;

    // The parts of the current line (non-owning: the layer's children own them; null when absent).
    engine::Node* m_pContent = nullptr;
    engine::Node* m_pSpeechBox = nullptr;
    engine::Sprite* m_pPortrait = nullptr;
    engine::Sprite* m_pNameFrame = nullptr;
    engine::TextLabel* m_pTextLabel = nullptr;
    engine::TextLabel* m_pNameLabel = nullptr;
    engine::Sprite* m_pNextArrow = nullptr;
    engine::Sprite* m_pNextBg = nullptr;
    engine::Menu* m_pSkipMenu = nullptr;

  private:
    bool init(int map, int moment);
    void addTalkNode(int index, int moment);
    void TypeStep();
    void ClearLine();
    void Close();

    static PlotLayer* s_current;

    int m_iMap = 0;
    int m_iLineIndex = 0;
    int m_iMoment = 1;
    std::string m_sFullText;
    std::vector<std::string> m_vChars;
    int m_iTyped = 0;
    bool m_bLineDone = false;
    bool m_bOpen = false;
    std::vector<const Plot*> m_vStartLines;
    std::vector<const Plot*> m_vEndLines;
};
