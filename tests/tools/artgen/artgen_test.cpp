// The placeholder-art generator: the manifest's style lines and shape options, the name rules that
// pick what an image shows, and the drawn shapes keeping their sizes and their ink inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/artgen/manifest.h"
#include "tools/artgen/shapes.h"

namespace {

using artgen::ImageEntry;

// parseManifest reports through its errors list rather than by throwing, so both the good text and
// the bad lines are judged by that list.
TEST(ArtManifest, StyleLinesAndShapeOptionsParseAndOldLinesStayAsTheyWere) {
    std::vector<std::string> errors;
    const artgen::Manifest m = artgen::parseManifest(
        "image a/b.png 10x12 #ff0000\n"
        "image a/c.png 20x20 shape=crate   # a note\n"
        "style Monster/*/*_claw*.png monster-part #80a060\n"
        "frame Monster/js1dz.plist js1dz_head.png 40x40\n"
        "image d/e.png 30x10 glyphs=012\n"
        "image lianjiWord.png 160x80 text=COMBO\n",
        errors);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(m.images.size(), 4u);
    EXPECT_EQ(m.images[3].text, "COMBO");
    // A text= word without a shape makes the entry a caption, even with no style rules passed in.
    EXPECT_EQ(artgen::shapeFor(m.images[3], m.images[3].name, {}), "caption");
    EXPECT_EQ(m.images[0].shape, "");
    EXPECT_EQ(m.images[1].shape, "crate");
    ASSERT_EQ(m.styles.size(), 1u);
    EXPECT_EQ(m.styles[0].shape, "monster-part");
    ASSERT_TRUE(m.styles[0].colour.has_value());
    EXPECT_EQ(m.styles[0].colour->g, 0xa0);
    ASSERT_EQ(m.sheets.size(), 1u);

    // In order: an unknown shape on an image, an unknown shape in a style, a style with no shape,
    // a colour of the wrong length, and a text with nothing after the equals sign.
    const char* bad[] = {"image a.png 4x4 shape=nothing\n", "style x* nothing\n", "style x*\n",
                         "style x* crate #12\n", "image a.png 4x4 text=\n"};
    for (const char* line : bad) {
        errors.clear();
        artgen::parseManifest(line, errors);
        ASSERT_EQ(errors.size(), 1u) << line;
        // rfind with position 0 tests for a prefix. Counting starts again at 1 in each call, and a
        // rejected line is dropped at its first error, hence one message per bad line.
        EXPECT_EQ(errors[0].rfind("line 1: ", 0), 0u) << errors[0];
    }
}

// Runs names through styleKey and then shapeFor with no manifest rules, so the built-in name rules
// decide. An empty sheet stands for a loose image. Near pairs guard the borders between rules:
// grenade/0.png is the grenade itself while grenade/3.png is its explosion.
TEST(ArtShapes, NamesPickWhatTheImageShows) {
    struct Case {
        const char* name;
        const char* sheet;
        const char* shape;
    };
    const Case cases[] = {
        {"gun_3.png", "gun.plist", "gun"},
        {"zhujiao_head.png", "zhujiao0.plist", "hero-head"},
        {"zhujiao_leg_front.png", "zhujiao0.plist", "hero-leg"},
        {"js8dz_body.png", "Monster/js8dz.plist", "monster"},
        {"js8dz_arm_front.png", "Monster/js8dz.plist", "monster-part"},  // a part added later
        {"Monster/body/3.png", "", "gore"},                              // torn pieces, not whole figures
        {"Monster/head/3.png", "", "gore"},
        {"Tile/tiles/grass15.png", "", "cap-grass"},
        {"Tile/tiles/dirt.png", "", "soil"},
        {"Tile/beijing3.png", "", "sky"},
        {"tu4/gongji.png", "", "button-round"},
        {"tu4/gongji2.png", "", "button-round"},
        {"tu4/button_zdan3_down.png", "", "button-round"},
        {"shop/button_gm1.png", "", "button"},
        {"tu/img_pjs.png", "", "grade"},
        {"Animation/grenade/3.png", "", "explosion"},
        {"Animation/grenade/0.png", "", "grenade"},
        {"Animation/somethingnew/1.png", "", "burst"},
        {"bullet/9/3.png", "", "bullet"},
        {"Tile/a4.png", "", "spikes"},  // the scene objects, each its own look
        {"Tile/a3.png", "", "platform"},
        {"Tile/c1.png", "", "trap"},
        {"Tile/a5.png", "", "barricade"},
        {"Tile/b7.png", "", "cracked-wall"},
        {"Tile/z1.png", "", "gate"},
        {"Tile/xun.png", "", "relic"},
        {"Animation/oilcan/you2.png", "", "barrel"},
        {"Animation/oilcan/3.png", "", "explosion"},
        {"Animation/drops/tou1.png", "", "acid"},
        {"never/heard/of.png", "", "plate"},
    };
    for (const auto& c : cases) {
        ImageEntry e;
        e.name = c.name;
        e.width = e.height = 32;
        const std::string key = artgen::styleKey(e, c.sheet);
        EXPECT_EQ(artgen::shapeFor(e, key, {}), c.shape) << key;
    }
    // A manifest rule comes before the built-in ones; an entry's own shape before both.
    ImageEntry e;
    e.name = "tu4/gongji.png";
    e.width = e.height = 32;
    // The pattern covers tu4/gongji.png, which the table above resolves to button-round, so
    // getting icon proves that the rule was asked first.
    std::vector<artgen::StyleRule> rules = {{"tu4/gong*", "icon", std::nullopt, 1}};
    EXPECT_EQ(artgen::shapeFor(e, e.name, rules), "icon");
    e.shape = "crate";
    EXPECT_EQ(artgen::shapeFor(e, e.name, rules), "crate");
}

// Walks shapeNames(), so a shape added to that list is covered without touching this test. The
// canvas must match the entry's 50 x 30 whatever the shape.
TEST(ArtShapes, EveryShapeDrawsSomethingAtTheEntrysSize) {
    artgen::TextPen pen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const std::string& shape : artgen::shapeNames()) {
        ImageEntry e;
        e.name = "x/" + shape + "1.png";
        e.width = 50, e.height = 30;
        e.glyphs = "01234";  // the glyph atlas needs cells (10 pixels each); the others ignore it
        const artgen::Canvas c = artgen::drawShaped(e, e.name, shape, pen);
        ASSERT_EQ(c.width, 50) << shape;
        ASSERT_EQ(c.height, 30) << shape;
        size_t ink = 0;
        // Alpha is the fourth byte of each pixel, so starting at 3 and stepping by 4 counts the
        // pixels that are not fully transparent.
        for (size_t i = 3; i < c.rgba.size(); i += 4) ink += c.rgba[i] != 0;
        EXPECT_GT(ink, 0u) << shape << " draws nothing";
    }
}

// The digit atlases of the HUD and the result screen have small cells (10 x 15): the digits must
// fill them to be read and stand on one baseline.
TEST(ArtShapes, GlyphAtlasDigitsFillTheirCellsOnOneBaseline) {
    artgen::TextPen pen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Without a loaded font the measurements below would say nothing about the digits, so the test
    // stops here.
    ASSERT_TRUE(pen.ok());
    ImageEntry e;
    e.name = "shop/img_sz18.png";
    e.width = 120, e.height = 15;
    // Twelve glyphs across 120 pixels give the 10-pixel cells used below; the first two are the
    // point and the slash, so digits start at index 2.
    e.glyphs = "./0123456789";
    const artgen::Canvas c = artgen::drawShaped(e, e.name, "glyphs", pen);
    const int cell = 10;
    auto alpha = [&](int x, int y) { return c.rgba[(size_t(y) * c.width + x) * 4 + 3]; };
    int digitBottom = -1;
    for (int i = 0; i < 12; ++i) {
        // Starting from an impossible range leaves bottom at -1 when no pixel qualifies, which the
        // ASSERT below reads as an empty cell. Pixels with alpha of 64 or less are ignored, so
        // faint edges do not stretch the range.
        int top = c.height, bottom = -1;
        for (int y = 0; y < c.height; ++y)
            for (int x = i * cell; x < (i + 1) * cell; ++x)
                if (alpha(x, y) > 64) top = std::min(top, y), bottom = std::max(bottom, y);
        ASSERT_GE(bottom, 0) << "cell " << i << " is empty";
        if (i >= 2) {  // the digits: tall, all on the same bottom line
            EXPECT_GE(bottom - top + 1, 12) << "digit " << e.glyphs[size_t(i)] << " is too small to read";
            if (digitBottom < 0) digitBottom = bottom;
            EXPECT_EQ(bottom, digitBottom) << "digit " << e.glyphs[size_t(i)];
        }
        if (i == 0) EXPECT_GE(top, c.height / 2) << "the point sits low, on the baseline";
    }
}

}  // namespace
