/*
 * Tests text measurement and the labels built on it. FontMetrics turns text and a size into
 * widths, line heights and wrapped lines, and TextLabel exposes such a layout through its line
 * positions and content size. Expected label values are mostly computed from the shared metrics at
 * run time, not written as constants, so they follow the installed font. Tests of the fallback
 * formula build their own FontMetrics on a bad path and leave the shared one alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/nodes/font_metrics.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

TEST(FontMetrics, MeasuresDejaVuRepeatablyAndByCharacter) {
    FontMetrics& m = fontMetrics();
    // Fatal on purpose: the fallback gives each ordinary character the same width, so later checks
    // such as 'W' against 'i' would fail for a misleading reason.
    ASSERT_FALSE(m.usingFallback()) << "DejaVu Sans must be installed for the text metrics";
    FontMetrics other;  // a second instance over the same file measures exactly the same
    for (const char* text : {"Your Name", "购买失败", "0123456789", "WAVE 3"}) {
        EXPECT_EQ(m.textWidth(text, 24), other.textWidth(text, 24)) << text;
        EXPECT_GT(m.textWidth(text, 24), 0) << text;
    }
    // Widths scale linearly with the size and add up by character (no kerning between digits).
    EXPECT_FLOAT_EQ(m.textWidth("11", 20), 2 * m.textWidth("1", 20));
    EXPECT_FLOAT_EQ(m.textWidth("8", 32), 2 * m.textWidth("8", 16));
    EXPECT_GT(m.textWidth("W", 20), m.textWidth("i", 20));
    EXPECT_GT(m.lineHeight(20), 20);
    EXPECT_LT(m.lineHeight(20), 30);
    // Different font names may resolve to the same file, so a name does not promise a distinct
    // look.
    EXPECT_EQ(m.fontPathFor("Arial"), m.fontPathFor("Thonburi"));
    EXPECT_EQ(m.fontPathFor(""), std::string(kDefaultFontPath));
}

TEST(FontMetrics, FallsBackToTheFormulaWhenTheFontIsMissing) {
    // Has to exist before the metrics are built, or the line about the missing font could be
    // written before capturing starts.
    LogCapture capture;
    FontMetrics m("/nonexistent/font.ttf");
    EXPECT_TRUE(m.usingFallback());
    EXPECT_TRUE(capture.contains("/nonexistent/font.ttf"));
    EXPECT_EQ(capture.lines().size(), 1u);
    // Two characters of 0.6 · 10 each.
    EXPECT_FLOAT_EQ(m.textWidth("ab", 10), 12);  // 0.6 of the size per ordinary character
    EXPECT_FLOAT_EQ(m.textWidth("购", 10), 10);  // a wide character is one size wide
    TextLayout l = m.layout("ab\ncd", 10);
    EXPECT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(l.size, Size(12, 24));  // the wider line × 2 lines of 1.2 × size
}

TEST(FontMetrics, MalformedUtf8IsReplacedNotOverrun) {
    // A three-byte character cut off after two bytes. Each leftover byte becomes its own
    // replacement character, and reading stops at the end of the string.
    EXPECT_EQ(decodeUtf8("a\xE4\xB8"), (std::u32string{U'a', U'\uFFFD', U'\uFFFD'}));
    // These two bytes would spell '/' in a longer form than needed, which UTF-8 forbids, so they
    // must not decode to it.
    EXPECT_EQ(decodeUtf8("\xC0\xAF"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // overlong
    EXPECT_EQ(decodeUtf8("\xE8\xB4\xAD"), std::u32string{U'购'});
    EXPECT_EQ(encodeUtf8(decodeUtf8("购买 ok")), "购买 ok");
}

TEST(TextLabel, WrapsInsideItsBoxAndHonoursNewlines) {
    FontMetrics& m = fontMetrics();
    const float size = 16;
    auto label = TextLabel::create("Collect every coin in the level to unlock the next stage", "Arial", size,
                                   Size(240, 40), TextAlignH::Left, TextAlignV::Top);
    // A reference into the label, read only until the label is changed further down; after that
    // the layout is fetched again.
    const TextLayout& l = label->textLayout();
    ASSERT_GT(l.lines.size(), 1u);
    std::string joined;
    for (auto& line : l.lines) {
        EXPECT_LE(line.width, 240.0f) << line.text;
        EXPECT_EQ(line.x, 0);
        EXPECT_NE(line.text.front(), ' ');
        EXPECT_NE(line.text.back(), ' ');
        joined += (joined.empty() ? "" : " ") + line.text;
    }
    // Joining the lines with single spaces restores the text, so wrapping drops only the space at
    // each break and loses no word.
    EXPECT_EQ(joined, "Collect every coin in the level to unlock the next stage");  // breaks at spaces
    EXPECT_EQ(label->contentSize(), Size(240, 40));  // a box is the content size
    // Baselines are measured upwards from the bottom of the box, so the first line lies one
    // ascender below the top edge at 40.
    EXPECT_FLOAT_EQ(l.lines[0].baseline, 40 - m.ascender(size));

    // No box: one line per '\n'; the widest line and the line count give the size.
    label->setDimensions({});
    label->setText("ab\nabcd\n");
    // The final '\n' opens a third, empty line, which counts towards the height.
    EXPECT_EQ(label->textLayout().lines.size(), 3u);
    // Without a box the content size is rounded up to whole points.
    EXPECT_EQ(label->contentSize().width, std::ceil(m.textWidth("abcd", size)));
    EXPECT_EQ(label->contentSize().height, std::ceil(3 * m.lineHeight(size)));

    // Chinese text has no spaces: it breaks between characters; a word wider than the box is cut.
    auto cjk = TextLabel::create("购买失败购买失败购买失败", "", 20, Size(50, 0));
    for (auto& line : cjk->textLayout().lines) EXPECT_LE(line.width, 50.0f);
    // Twelve characters: two take 40 of the 50 points, and a third would need 60. The box height
    // of 0 lets the height follow the lines.
    EXPECT_EQ(cjk->textLayout().lines.size(), 6u);  // two 20-point-wide characters a line
    EXPECT_EQ(cjk->contentSize().height, std::ceil(6 * m.lineHeight(20)));
    auto longWord = TextLabel::create("Supercalifragilistic", "", 20, Size(60, 0));
    EXPECT_GT(longWord->textLayout().lines.size(), 2u);
    for (auto& line : longWord->textLayout().lines) EXPECT_LE(line.width, 60.0f);
}

TEST(TextLabel, AlignsLinesInTheBox) {
    FontMetrics& m = fontMetrics();
    struct Case {
        TextAlignH h;
        TextAlignV v;
        float x, baseline;
    };
    const float w = m.textWidth("Hi", 20), asc = m.ascender(20), lh = m.lineHeight(20);
    // For a line height of 24 and an ascender of 19, the baselines would be 100 − 19 = 81 at the
    // top, 100 − 38 − 19 = 43 in the centre and 24 − 19 = 5 at the bottom.
    for (auto c : {Case{TextAlignH::Left, TextAlignV::Top, 0, 100 - asc},
                   Case{TextAlignH::Center, TextAlignV::Center, (200 - w) / 2, 100 - (100 - lh) / 2 - asc},
                   Case{TextAlignH::Right, TextAlignV::Bottom, 200 - w, lh - asc}}) {
        auto label = TextLabel::create("Hi", "Arial", 20, Size(200, 100), c.h, c.v);
        ASSERT_EQ(label->textLayout().lines.size(), 1u);
        EXPECT_FLOAT_EQ(label->textLayout().lines[0].x, c.x) << alignName(c.h);
        EXPECT_FLOAT_EQ(label->textLayout().lines[0].baseline, c.baseline) << alignName(c.v);
    }
}

TEST(TextLabel, SizeFollowsTextAndFontSizeAndDumps) {
    auto label = TextLabel::create("100", "Thonburi", 16);
    Size small = label->contentSize();
    label->setFontSize(32);
    // Not exactly twice, because both widths are rounded up: 30.5 and 61 become 31 and 61, a ratio
    // of about 1.97.
    EXPECT_GT(label->contentSize().width, small.width * 1.9f);
    label->setText("");
    EXPECT_EQ(label->contentSize().width, 0);
    label->setText("+5");
    label->setColor({255, 0, 0});
    nlohmann::json j;
    label->describe(j);
    EXPECT_EQ(j["kind"], "TextLabel");
    EXPECT_EQ(j["text"], "+5");
    EXPECT_EQ(j["font"], "Thonburi");
    auto bitmap = BitmapFontLabel::create("12", "fonts/level.fnt", 24);
    // kind() returns a C string, so the characters are compared and not the pointers.
    EXPECT_STREQ(bitmap->kind(), "BitmapFontLabel");
    EXPECT_GT(bitmap->contentSize().width, 0);
    bitmap->setText("+30");
    EXPECT_EQ(bitmap->text(), "+30");
}

}  // namespace
}  // namespace engine
