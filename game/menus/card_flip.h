#pragma once
// The victory card flip's rules: the player taps one of four face-down cards and wins 1..3 medals
// (saved at once); the other cards then turn over showing larger amounts that pay nothing.

#include <array>
#include <initializer_list>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/layer.h"

/// One card flip (it lives for one result screen).
class CardFlip {
  public:
    static constexpr int kCards = 4;

    /// The tapped card (0..3) wins 1..3 medals, added to the medals and saved, and to the running
    /// figure; the other cards get display amounts of 5..80. Only the first tap counts: later ones
    /// and cards out of range return -1 and change nothing. Returns the medals won.
    int Tap(int card);
    /// True once a card was tapped.
    bool Done() const { return m_chosen >= 0; }
    /// The tapped card, or -1.
    int Chosen() const { return m_chosen; }
    /// The amount card `i` shows once turned (0 before the tap).
    int Amount(int i) const { return i >= 0 && i < kCards ? m_amounts[i] : 0; }
    /// The running figure shown with card `i`: the medals won plus, for the other cards, their amount.
    int Figure(int i) const;
    /// The label of card `i` once turned: language text 1030 with its amount and figure.
    std::string Label(int i) const;

  private:
    int m_chosen = -1;
    std::array<int, kCards> m_amounts{};
};

/// The card flip on the victory screen: it drives node 3 of the result layer's layout (cards 11..14
/// with their faces 1..4 and label 4, the turning decoration 7, the result buttons 0/1 and 0/2) and
/// takes the touches on the cards. A child of the result layer (tag 1000); it goes with the flip.
class CardFlipView : public engine::Layer {
  public:
    static constexpr int kTag = 1000;   ///< under the result layer
    static constexpr int kNodeTag = 3;  ///< the flip's node in the result layer
    static constexpr int kFirstCard = 11;
    static constexpr float kTurnSeconds = 1.0f;    ///< one card turning over
    static constexpr float kFaceSeconds = 0.5f;    ///< into the turn, the face shows
    static constexpr float kOthersSeconds = 1.1f;  ///< after the tap, the other cards turn

    /// Starts the flip inside the result layer `result`: cards face down and mirrored, buttons
    /// disabled, touches on the cards allowed. Null (nothing changed) when the layout has no cards.
    static CardFlipView* Begin(engine::Node* result);
    /// The flip running in `result`, or null.
    static CardFlipView* Of(const engine::Node* result);

    const char* kind() const override { return "CardFlipView"; }
    bool onTouchBegan(const engine::Touch& touch) override;
    /// Card `i` (0..3) is tapped: it turns and pays, the others follow. Ignored once a card was taken.
    void TapCard(int i);
    /// True while a card may be tapped.
    bool TouchAllowed() const { return m_allowed; }
    /// True once the result buttons work again (every card turned).
    bool ButtonsEnabled() const { return m_finished; }
    const CardFlip& Rules() const { return m_rules; }
    /// What the flip shows, for the dump: the cards' rectangles, amounts and labels, the buttons.
    nlohmann::json Describe() const;

  private:
    engine::Node* Flip() const;
    engine::Node* Card(int i) const;
    void Turn(int i);
    void SetButtons(bool on);

    CardFlip m_rules;
    bool m_allowed = false;
    bool m_finished = false;
    std::array<bool, CardFlip::kCards> m_turned{};
};

/// Fills a language text's integer conversions (%d or %i, "%%" for a percent sign) with `values`.
/// The texts come from a data file, so one whose conversions do not match the values exactly is not
/// used as a format: the text is shown followed by the values.
std::string FormatInts(const std::string& format, std::initializer_list<int> values);
