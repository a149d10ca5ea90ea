/*
 * Tests the image-based nodes: sprites, frame animations, atlas labels, nine-slice boxes and image
 * menu items. The fixture writes plain one-colour PNGs of chosen sizes plus a sprite sheet, so a
 * node's size or image name reveals which picture it shows. Most checks read that state straight
 * after a call; only the animation test runs a scene and steps frames. Images and sheet frames
 * pass through shared caches, which the asset folder clears when it is created and destroyed, so a
 * test that needs the sheet's frames registers them itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "tests/engine/nodes/png_fixtures.h"

namespace engine {
namespace {

// A packer sheet (format 2): one plain frame and one trimmed frame stored in a 64 × 64 image.
constexpr const char* kSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>effects_1.png</key><dict>
   <key>frame</key><string>{{0,0},{32,40}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{32,40}}</string>
   <key>sourceSize</key><string>{32,40}</string></dict>
  <key>effects_2.png</key><dict>
   <key>frame</key><string>{{32,0},{20,20}}</string><key>offset</key><string>{2,-1}</string>
   <key>rotated</key><false/><key>sourceColorRect</key><string>{{7,11},{20,20}}</string>
   <key>sourceSize</key><string>{30,40}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>effects.png</string></dict>
</dict></plist>)";

// Holds the asset folder for one test. The folder is a member, so it is on the search path before
// SetUp writes the first file.
class SpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Director::reset();
        assets.png("tu4/img_zdxt.png", 120, 16);
        assets.png("sell/8/1.png", 90, 89);
        assets.png("sell/8/2.png", 90, 89);
        // Deliberately a different size from images 1 and 2, so that a swap to it, or a frame that
        // takes its size from another image, shows up in the numbers.
        assets.png("sell/8/3.png", 70, 60);
        assets.png("guide/effects.png", 64, 64);
        assets.text("guide/effects.plist", kSheet);
    }
    void TearDown() override { Director::reset(); }
    testing::AssetFolder assets;
};

TEST_F(SpriteTest, ContentSizeIsTheImageTheRectOrTheFrame) {
    auto whole = Sprite::create("tu4/img_zdxt.png");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->contentSize(), Size(120, 16));
    EXPECT_EQ(whole->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(whole->imageName(), "tu4/img_zdxt.png");

    auto cut = Sprite::create("sell/8/1.png", Rect(0, 0, 45, 30));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->contentSize(), Size(45, 30));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(cut->textureRect(), (PixelRect{0, 0, 45, 30}));

    // The texture is fetched once and shared by both sprites; the second shows only a 20 × 5 part
    // of it.
    auto tex = textures().addImage("sell/8/3.png");
    auto fromTexture = Sprite::createWithTexture(tex);
    EXPECT_EQ(fromTexture->contentSize(), Size(70, 60));
    EXPECT_EQ(Sprite::createWithTexture(tex, Rect(10, 10, 20, 5))->contentSize(), Size(20, 5));

    // Frame names such as effects_1.png are not files: they can be looked up only after the sheet
    // has been registered.
    ASSERT_TRUE(spriteFrames().addSpriteFramesWithFile("guide/effects.plist"));
    auto framed = Sprite::createWithFrameName("effects_1.png");
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->contentSize(), Size(32, 40));
    // The sheet stores 20 × 20 pixels of a 30 × 40 original. Its offset {2,-1} from the centre
    // agrees with the colour rect: (30 − 20) / 2 + 2 = 7 from the left and (40 − 20) / 2 + 1 = 11
    // from the top.
    auto trimmed = Sprite::createWithFrameName("effects_2.png");
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->contentSize(), Size(30, 40)) << "a trimmed frame keeps its untrimmed size";
    EXPECT_EQ(trimmed->imageName(), "effects_2.png");

    auto empty = Sprite::create();
    EXPECT_EQ(empty->contentSize(), Size(0, 0));
    EXPECT_EQ(empty->texture(), nullptr);
}

// Creation and swapping fail differently: a missing image gives no sprite at all, while a failed
// swap returns false and leaves the existing sprite as it was.
TEST_F(SpriteTest, MissingImagesGiveNullAndOneLogLineAndSwapsKeepTheOldImage) {
    LogCapture capture;
    EXPECT_FALSE(Sprite::create("nope/missing.png"));
    EXPECT_TRUE(capture.contains("nope/missing.png"));
    EXPECT_FALSE(Sprite::createWithFrameName("gun_99.png"));
    EXPECT_TRUE(capture.contains("gun_99.png"));

    auto s = Sprite::create("sell/8/1.png");
    EXPECT_FALSE(s->setImage("nope/other.png"));
    EXPECT_EQ(s->imageName(), "sell/8/1.png");
    EXPECT_TRUE(s->setImage("sell/8/3.png"));
    EXPECT_EQ(s->contentSize(), Size(70, 60));
    spriteFrames().addSpriteFramesWithFile("guide/effects.plist");
    EXPECT_TRUE(s->setFrameName("effects_1.png"));
    EXPECT_EQ(s->contentSize(), Size(32, 40));
    // A plain texture replaces the frame's rect as well as its image, so the size becomes the
    // whole 120 × 16 and not the frame's 32 × 40.
    s->setTexture(textures().addImage("tu4/img_zdxt.png"));
    EXPECT_EQ(s->contentSize(), Size(120, 16));

    // Flipping mirrors the image only: scale, size and bounding box stay.
    s->setFlipX(true);
    EXPECT_TRUE(s->isFlipX());
    EXPECT_EQ(s->scaleX(), 1);
    nlohmann::json j;
    // The dump must name the image set last, which came in through setTexture without a file name
    // being passed to the sprite.
    s->describe(j);
    EXPECT_EQ(j["image"], "tu4/img_zdxt.png");
    EXPECT_EQ(j["flipX"], true);
}

TEST_F(SpriteTest, FrameAnimationsFromNumberedFilesTexturesAndFrameNames) {
    auto scene = Scene::create();
    // The director steps actions through the running scene, so the host has to be in it before the
    // animation can advance.
    director().runWithScene(scene);
    auto host = Sprite::create();
    scene->addChild(host);

    // Frames 1..3 of "sell/8/%d.png", cut to 90 × 89, 0.1 s each: frame k shows from k · 6 frames.
    auto anim = animation::fromNumberedFiles("sell/8/%d.png", 1, 3, 0.1f, Rect(0, 0, 90, 89));
    ASSERT_TRUE(anim);
    ASSERT_EQ(anim->frames.size(), 3u);
    host->runAction(animate(anim));
    // The first step already shows image 1. Six more make up the 0.1 s it lasts, and the further
    // 20 run past the 18 frames of the whole animation.
    director().stepFrame();
    EXPECT_EQ(host->imageName(), "sell/8/1.png");
    EXPECT_EQ(host->contentSize(), Size(90, 89));
    for (int i = 0; i < 6; ++i) director().stepFrame();
    EXPECT_EQ(host->imageName(), "sell/8/2.png");
    for (int i = 0; i < 20; ++i) director().stepFrame();
    EXPECT_EQ(host->imageName(), "sell/8/3.png") << "the last frame stays";

    // Descending numbers, and missing files skipped.
    auto down = animation::fromNumberedFiles("sell/8/%d.png", 4, 2, 0.1f);
    // Counts 4, 3, 2. There is no 4.png, so two frames remain and the first of them is number 3.
    ASSERT_TRUE(down);
    ASSERT_EQ(down->frames.size(), 2u);
    // The animation holds its frames through a more general type, so the cast is needed to reach
    // the name. It is valid only because these frames are SpriteFrames.
    EXPECT_EQ(static_cast<SpriteFrame*>(down->frames[0].get())->name(), "sell/8/3.png");
    // Skipping has a limit: when no file of the range exists, the result is null and not an empty
    // animation.
    EXPECT_FALSE(animation::fromNumberedFiles("none/%d.png", 1, 3, 0.1f));

    // Texture frames all take the first texture's size.
    RefArray<Texture> list{textures().addImage("sell/8/1.png"), textures().addImage("sell/8/3.png")};
    auto texAnim = animation::fromTextures(list, 0.2f);
    ASSERT_TRUE(texAnim);
    // The second texture is only 70 × 60, yet its frame carries the 90 × 89 rect of the first.
    EXPECT_EQ(static_cast<SpriteFrame*>(texAnim->frames[1].get())->rect(), (PixelRect{0, 0, 90, 89}));

    spriteFrames().addSpriteFramesWithFile("guide/effects.plist");
    auto named = animation::fromNumberedFrameNames("effects_%d.png", 1, 5, 0.1f);
    ASSERT_TRUE(named);
    // The sheet has only effects_1 and effects_2, so three of the five numbers are skipped.
    EXPECT_EQ(named->frames.size(), 2u);
    auto listed = animation::fromFrameNames({"effects_2.png", "missing.png", "effects_1.png"}, 0.1f, 3);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->frames.size(), 2u);
    EXPECT_EQ(listed->loops, 3);
}

// A usable pattern has exactly one integer conversion; anything else gives an empty string. A
// doubled percent sign is literal text and does not count, so "a%%%d" with 1 becomes "a%1". Zero
// padding works as in printf: "000%02d" with 3 gives "00003".
TEST_F(SpriteTest, NumberedPatternsAcceptOneIntegerConversionOnly) {
    struct Case {
        const char* pattern;
        int n;
        const char* expect;
    };
    for (auto c : {Case{"dir/%d.png", 7, "dir/7.png"},
                   Case{"effects_ui_hdts_000%02d.png", 3, "effects_ui_hdts_00003.png"},
                   Case{"a%%%d", 1, "a%1"}, Case{"%s.png", 1, ""}, Case{"%d_%d.png", 1, ""},
                   Case{"plain.png", 1, ""}, Case{"%n", 1, ""}, Case{"%999d", 1, ""}}) {
        EXPECT_EQ(animation::formatNumbered(c.pattern, c.n), c.expect) << c.pattern;
    }
}

TEST_F(SpriteTest, AtlasLabelSkipsCharactersWithoutACell) {
    assets.png("tu4/button_adsz0.png", 99, 12);  // 11 cells of 9 × 12: "/0123456789"
    assets.png("shop/img_sz18.png", 60, 30);     // 6 × 2 cells of 10 × 15 from '.'
    // first is the character in cell 0, and drawn is the number of characters of text expected to
    // find a cell.
    struct Case {
        const char* file;
        int w, h;
        char first;
        const char* text;
        int drawn;
    };
    // A character's cell is its code minus the code of first. With '/' (47) as first, '1' (49) is
    // cell 2, '.' (46) would be cell −1 and 'x' (120) cell 73, so the last two are skipped.
    for (auto c :
         {Case{"tu4/button_adsz0.png", 9, 12, '/', "12/30", 5},
          Case{"tu4/button_adsz0.png", 9, 12, '/', "x1.5", 2},  // 'x' and '.' have no cell
          Case{"tu4/button_adsz0.png", 9, 12, '0', "9/8", 2},   // from '0': '/' has none, '9' is cell 9
          Case{"shop/img_sz18.png", 10, 15, '.', "./09:", 4},   // ':' is cell 12: past the 12 cells
          Case{"shop/img_sz18.png", 10, 15, '.', "", 0}}) {
        auto label = AtlasLabel::create(c.text, c.file, c.w, c.h, c.first);
        ASSERT_TRUE(label) << c.file;
        EXPECT_EQ(static_cast<int>(label->glyphs().size()), c.drawn) << c.text;
        // Skipped characters leave no gap: "x1.5" is 2 · 9 = 18 wide. Empty text has no width but
        // keeps the height of one cell.
        EXPECT_EQ(label->contentSize(), Size(static_cast<float>(c.drawn * c.w), static_cast<float>(c.h)))
            << c.text;
    }
    auto two = AtlasLabel::create("9", "shop/img_sz18.png", 10, 15, '.');
    ASSERT_EQ(two->glyphs().size(), 1u);
    // The image is 60 wide, so a row has 6 cells: 11 = 1 · 6 + 5, which gives x = 5 · 10 and y = 1
    // · 15.
    EXPECT_EQ(two->glyphs()[0].srcX, 50);  // '9' is cell 11: the second row's last column
    EXPECT_EQ(two->glyphs()[0].srcY, 15);
    two->setText("...");
    EXPECT_EQ(two->contentSize(), Size(30, 15));

    LogCapture capture;
    EXPECT_FALSE(AtlasLabel::create("1", "missing/digits.png", 9, 12, '0'));
    // A cell of width 0 and one wider than the 60-pixel image leave no whole column to cut, so
    // creation is refused and the size is logged.
    EXPECT_FALSE(AtlasLabel::create("1", "shop/img_sz18.png", 0, 15, '0'));
    EXPECT_FALSE(AtlasLabel::create("1", "shop/img_sz18.png", 61, 15, '0'));
    EXPECT_TRUE(capture.contains("missing/digits.png"));
    EXPECT_TRUE(capture.contains("glyph size 0 x 15"));
    EXPECT_TRUE(capture.contains("glyph size 61 x 15"));
}

// The four insets mark the corners. Corners keep their size while the box is large enough, and the
// parts between them stretch to fill the preferred size, which starts as the image's own.
TEST_F(SpriteTest, NineSliceStretchesTheCentreAndKeepsTheCorners) {
    assets.png("shop/img_tyk.png", 200, 180);
    auto box = NineSliceSprite::create("shop/img_tyk.png", 60, 70, 60, 70);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->preferredSize(), Size(200, 180));
    box->setPreferredSize({400, 200});
    EXPECT_EQ(box->contentSize(), Size(400, 200));
    // Pieces run row by row from the top left, so 0, 4 and 8 are the top-left corner, the centre
    // and the bottom-right corner. Destinations have y pointing up, hence 200 − 70 = 130 for the
    // top row, while source positions count down from the image's top.
    auto p = box->pieces();
    // Top-left corner: the image's top-left 60 × 70, drawn at the top-left of the content.
    EXPECT_EQ(p[0].dest, Rect(0, 130, 60, 70));
    EXPECT_EQ(p[0].srcW, 60);
    EXPECT_EQ(p[0].srcH, 70);
    // Centre: the 80 × 40 middle of the image stretched to 280 × 60.
    EXPECT_EQ(p[4].dest, Rect(60, 70, 280, 60));
    EXPECT_EQ(p[4].srcX, 60);
    EXPECT_EQ(p[4].srcY, 70);
    // Bottom-right corner.
    EXPECT_EQ(p[8].dest, Rect(340, 0, 60, 70));

    // Smaller than the corners: they shrink evenly, nothing goes negative.
    box->setPreferredSize({60, 70});
    for (auto& piece : box->pieces()) {
        EXPECT_GE(piece.dest.size.width, 0);
        EXPECT_GE(piece.dest.size.height, 0);
    }
    // The corners need 120 × 140 but get 60 × 70, so each shrinks by half to 30 × 35, and the top
    // row starts at 70 − 35 = 35.
    EXPECT_EQ(box->pieces()[0].dest, Rect(0, 35, 30, 35));

    box->setOpacity(90);
    EXPECT_EQ(box->opacity(), 90);
    box->setInsets(-5, 500, 10, 10);  // clamped to the image
    EXPECT_EQ(box->insetLeft(), 0);
    // 500 is cut to the image height of 180, which leaves nothing for the bottom inset, so its 10
    // becomes 0.
    EXPECT_EQ(box->insetTop(), 180);
    EXPECT_EQ(box->insetBottom(), 0);
    EXPECT_FALSE(NineSliceSprite::create("missing.png"));
}

TEST_F(SpriteTest, ImageItemsFromFilesSwapImagesAndDumpThem) {
    assets.png("shop/button_bt1_0.png", 120, 50);
    assets.png("shop/button_bt1_1.png", 120, 50);
    assets.png("shop/img_80mb.png", 40, 40);
    auto item = ImageItem::create("shop/button_bt1_0.png", "shop/button_bt1_1.png");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->contentSize(), Size(120, 50));
    EXPECT_EQ(item->disabledImage(), nullptr);
    // The item takes its size from the normal image, so this swap also changes the area it covers.
    EXPECT_TRUE(item->setNormalImageFile("shop/img_80mb.png"));
    EXPECT_EQ(item->contentSize(), Size(40, 40));
    EXPECT_FALSE(item->setPressedImageFile("shop/none.png"));
    // The failed swap above must leave the earlier pressed image in place.
    EXPECT_EQ(static_cast<Sprite*>(item->pressedImage())->imageName(), "shop/button_bt1_1.png");
    EXPECT_FALSE(ImageItem::create("shop/none.png", ""));

    auto root = makeRef<Node>();
    root->addChild(Menu::create({item}), 3, 9);
    // The dump nests each node's children in an array, so the menu is the root's first child and
    // the item is the menu's first.
    nlohmann::json dump = dumpTree(*root);
    const auto& menu = dump["children"][0];
    EXPECT_EQ(menu["kind"], "Menu");
    EXPECT_EQ(menu["tag"], 9);
    EXPECT_EQ(menu["children"][0]["kind"], "ImageItem");
    EXPECT_EQ(menu["children"][0]["normal"], "shop/img_80mb.png");
}

}  // namespace
}  // namespace engine
