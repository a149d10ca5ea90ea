// The victory card flip pays only the tapped card, once.

#include "game/menus/card_flip.h"
#include "engine/platform/random.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Checks that a victory card flip pays a single time, and that number texts from data files are
// formatted only when they fit. Each CardFlip object allows one valid tap, which adds to the
// static medal count and saves it; the other cards only display larger amounts.
class CardFlipTest : public AppTest {};

TEST_F(CardFlipTest, OnlyTheTappedCardPaysOneToThreeMedals) {
    for (unsigned seed = 1; seed <= 30; ++seed) {
        engine::seedRandom(seed);
        GameApp::s_Medal = 10;
        CardFlip flip;
        const int card = static_cast<int>(seed % 4);
        const int won = flip.Tap(card);
        ASSERT_GE(won, 1);
        ASSERT_LE(won, 3);
        EXPECT_EQ(GameApp::s_Medal, 10 + won);
        EXPECT_EQ(h.storeContents()["b"], std::to_string(10 + won));
        for (int i = 0; i < CardFlip::kCards; ++i) {
            if (i == card) continue;
            EXPECT_GE(flip.Amount(i), 5);
            EXPECT_LE(flip.Amount(i), 80);
            // An untapped card shows its amount on top of the medals won: with 2 won and an amount
            // of 30 it reads 32.
            EXPECT_EQ(flip.Figure(i), won + flip.Amount(i));
        }
        // Further taps, on any card, pay nothing.
        EXPECT_EQ(flip.Tap((card + 1) % 4), -1);
        EXPECT_EQ(flip.Tap(card), -1);
        EXPECT_EQ(GameApp::s_Medal, 10 + won);
    }
    CardFlip outside;
    EXPECT_EQ(outside.Tap(4), -1);
    EXPECT_EQ(outside.Tap(-1), -1);
    // Taps outside the four cards are refused without using up the flip.
    EXPECT_FALSE(outside.Done());
}

TEST(FormatInts, ADataFileFormatIsUsedOnlyWhenItsConversionsMatch) {
    struct Case {
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {"+%d (total %d)", "+2 (total 7)"}, {"%i%% of %d", "2% of 7"},
        {"no numbers", "no numbers 2 7"},  // too few conversions
        {"%d %d %d", "%d %d %d 2 7"},      // too many
        {"%s and %d", "%s and %d 2 7"},    // a conversion that is not a number
        {"trailing %", "trailing % 2 7"},
    };
    // On a mismatch the format is shown untouched with the numbers appended after spaces. A
    // doubled percent sign is not counted as a conversion.
    for (const Case& k : cases) EXPECT_EQ(FormatInts(k.format, {2, 7}), k.shown) << k.format;
}

}  // namespace
