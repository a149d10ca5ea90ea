#pragma once
// The victory card flip's rules: the player taps one of four face-down cards and wins 1..3 medals
// (saved at once); the other cards then turn over showing larger amounts that pay nothing.

#include <array>
#include <initializer_list>
#include <string>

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

/// Fills a language text's integer conversions (%d or %i, "%%" for a percent sign) with `values`.
/// The texts come from a data file, so one whose conversions do not match the values exactly is not
/// used as a format: the text is shown followed by the values.
std::string FormatInts(const std::string& format, std::initializer_list<int> values);
