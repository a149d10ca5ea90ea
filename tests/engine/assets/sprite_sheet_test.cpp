// Sprite sheets: the packer plist variants, and the frame cache (lookup, unload by sheet, live users).
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/platform/log.h"
#include "tests/engine/assets/asset_test_support.h"

using namespace engine;
using assets_test::ScratchAssets;

namespace {

/// A sheet with one frame dict named "f.png" and metadata of the given format (none when < 0).
std::string sheet(int format, const std::string& frameBody, const std::string& extraMeta = "") {
    // A negative format leaves the whole metadata dict out, so extraMeta is dropped as well in
    // that case.
    std::string meta = format < 0 ? ""
                                  : "<key>metadata</key><dict><key>format</key><integer>" +
                                        std::to_string(format) + "</integer>" + extraMeta + "</dict>";
    // The frame dict and the frames dict close back to back. The test for skipped frames searches
    // for that pair of closing tags to splice in a second frame, so keep them adjacent.
    return "<?xml version=\"1.0\"?><plist "
           "version=\"1.0\"><dict><key>frames</key><dict><key>f.png</key><dict>" +
           frameBody + "</dict></dict>" + meta + "</dict></plist>";
}

// Formats 1 to 3 write geometry as brace-delimited strings, which these tests build with this
// helper.
std::string s(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><string>" + value + "</string>";
}
// Format 0 spells each coordinate as its own number, which this helper writes as a real.
std::string n(const char* key, const char* value) {
    return std::string("<key>") + key + "</key><real>" + value + "</real>";
}

}  // namespace

TEST(SpriteSheet, ReadsEveryPackerFormat) {
    struct Case {
        const char* name;
        std::string xml;
        // For a rotated frame this holds the width and height as the file writes them, not
        // swapped. In format 3 the origin comes from textureRect but the size from spriteSize:
        // {6,7} with {8,5} gives {6,7,8,5}, and the 9 x 9 of textureRect is ignored.
        PixelRect rect;
        bool rotated;
        // An empty initializer here means zero, the expected result when the sheet gives no
        // offset.
        PixelPoint offset;
        // When the file names no original size the frame's own size is used, as in the 8 x 9 and 2
        // x 2 cases. Format 0 may write it negative, and the sign is dropped: -34 becomes 34.
        PixelSize original;
    };
    const std::vector<Case> cases = {
        {"format 0",
         sheet(0, n("x", "1") + n("y", "2") + n("width", "30") + n("height", "40") + n("offsetX", "1.5") +
                      n("offsetY", "-2") + n("originalWidth", "-34") + n("originalHeight", "44")),
         {1, 2, 30, 40},
         false,
         {1.5f, -2},
         {34, 44}},
        {"no metadata is format 0",
         sheet(-1, n("x", "0") + n("y", "0") + n("width", "8") + n("height", "9")),
         {0, 0, 8, 9},
         false,
         {},
         {8, 9}},
        {"format 1",
         sheet(1, s("frame", "{{10,20},{30,40}}") + s("offset", "{2,3}") + s("sourceSize", "{36,46}")),
         {10, 20, 30, 40},
         false,
         {2, 3},
         {36, 46}},
        {"format 2 rotated",
         sheet(2, s("frame", "{{4,5},{30,40}}") + "<key>rotated</key><true/>" +
                      s("sourceColorRect", "{{0,0},{30,40}}") + s("sourceSize", "{30,40}")),
         {4, 5, 30, 40},
         true,
         {},
         {30, 40}},
        {"format 2 trimmed",
         sheet(2, s("frame", "{{0,0},{20,10}}") + s("offset", "{-3,4}") + "<key>rotated</key><false/>" +
                      s("sourceSize", "{32,24}")),
         {0, 0, 20, 10},
         false,
         {-3, 4},
         {32, 24}},
        {"spaces inside braces",
         sheet(2, s("frame", " { { 1 , 2 } , { 3 , 4 } } ") + s("offset", "{ 0.5, -0.5 }") +
                      s("sourceSize", "{ 5 ,6 }")),
         {1, 2, 3, 4},
         false,
         {0.5f, -0.5f},
         {5, 6}},
        {"unknown keys ignored",
         sheet(2, s("frame", "{{0,0},{2,2}}") + s("pivot", "{0.5,0.5}") +
                      "<key>triangles</key><array><integer>1</integer></array>"),
         {0, 0, 2, 2},
         false,
         {},
         {2, 2}},
        {"format 3",
         sheet(3, s("textureRect", "{{6,7},{9,9}}") + s("spriteSize", "{8,5}") + s("spriteOffset", "{1,1}") +
                      s("spriteSourceSize", "{10,7}") + "<key>textureRotated</key><true/>"),
         {6, 7, 8, 5},
         true,
         {1, 1},
         {10, 7}},
    };
    for (const auto& c : cases) {
        // The capture has to exist before the parse so that the final check can prove that a good
        // sheet, even one with unknown keys, logs nothing.
        LogCapture capture;
        auto info = parseSpriteSheet(c.xml, "sheet.plist");
        // Both assertions guard what follows: the result is dereferenced next, and then its first
        // frame is indexed.
        ASSERT_TRUE(info) << c.name;
        ASSERT_EQ(info->frames.size(), 1u) << c.name;
        const auto& f = info->frames[0];
        EXPECT_EQ(f.name, "f.png") << c.name;
        EXPECT_EQ(f.rect, c.rect) << c.name;
        EXPECT_EQ(f.rotated, c.rotated) << c.name;
        EXPECT_EQ(f.offset, c.offset) << c.name;
        EXPECT_EQ(f.originalSize, c.original) << c.name;
        // The text after the check is evaluated only when it fails, and then there is at least one
        // line, so indexing the first is valid.
        EXPECT_TRUE(capture.lines().empty()) << c.name << ": " << capture.lines()[0];
    }
}

TEST(SpriteSheet, BadFramesAreLoggedAndSkippedGoodOnesKept) {
    struct Case {
        const char* name;
        int format;
        std::string body;
    };
    // Each body spoils the single frame f.png in one way. Wrong geometry is not the only cause: a
    // flag that reads as neither true nor false, or an alias that is not a string, also costs the
    // frame.
    const std::vector<Case> cases = {
        {"format 0 missing height", 0, n("x", "0") + n("y", "0") + n("width", "8")},
        {"format 0 text number", 0, n("x", "0") + n("y", "0") + n("width", "8") + s("height", "tall")},
        {"format 1 missing frame", 1, s("offset", "{0,0}")},
        {"format 2 frame not a rect", 2, s("frame", "{1,2}")},
        {"format 2 letters", 2, s("frame", "{{a,0},{1,1}}")},
        {"format 2 trailing junk", 2, s("frame", "{{0,0},{1,1}}x")},
        {"format 2 negative size", 2, s("frame", "{{0,0},{-1,1}}")},
        {"format 2 huge", 2, s("frame", "{{0,0},{1e30,1}}")},
        {"format 2 bad offset", 2, s("frame", "{{0,0},{1,1}}") + s("offset", "{nan,0}")},
        {"format 2 rotated not a flag", 2, s("frame", "{{0,0},{1,1}}") + s("rotated", "sideways")},
        {"format 3 missing rect", 3, s("spriteSize", "{1,1}")},
        {"format 3 aliases not strings", 3,
         s("textureRect", "{{0,0},{1,1}}") + "<key>aliases</key><array><integer>3</integer></array>"},
    };
    for (const auto& c : cases) {
        std::string xml = sheet(c.format, c.body);
        // A good frame after the bad one survives.
        size_t at = xml.find("</dict></dict>");
        // The closing tag is 7 characters long, so at + 7 falls between the end of f.png and the
        // end of the frames dict, making good.png a sibling of f.png. The search takes the first
        // match, so a case body must not contain two adjacent closing dict tags itself. The new
        // frame uses the keys of the case's own format, otherwise it would be skipped too.
        xml.insert(at + 7, "<key>good.png</key><dict>" +
                               (c.format == 0 ? n("x", "0") + n("y", "0") + n("width", "1") + n("height", "1")
                                : c.format == 3 ? s("textureRect", "{{0,0},{1,1}}")
                                                : s("frame", "{{0,0},{1,1}}")) +
                               "</dict>");
        LogCapture capture;
        auto info = parseSpriteSheet(xml, "sheet.plist");
        ASSERT_TRUE(info) << c.name;
        // One frame left out of two shows that an error is confined to its own frame and does not
        // end the loop over the rest.
        ASSERT_EQ(info->frames.size(), 1u) << c.name;
        EXPECT_EQ(info->frames[0].name, "good.png") << c.name;
        EXPECT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_TRUE(capture.contains("'f.png' skipped")) << c.name;
    }
}

TEST(SpriteSheet, WholeSheetRefusals) {
    // These faults concern the sheet as a whole, so nothing can be kept. The format 7 sheet has a
    // frame that would be valid under format 2, so it is the unknown format number that causes the
    // refusal.
    for (const std::string& xml : {std::string("<plist><array/></plist>"),
                                   std::string("<plist><dict><key>frames</key><array/></dict></plist>"),
                                   sheet(7, s("frame", "{{0,0},{1,1}}")), std::string("not xml")}) {
        LogCapture capture;
        EXPECT_FALSE(parseSpriteSheet(xml, "sheet.plist")) << xml;
        EXPECT_EQ(capture.lines().size(), 1u) << xml;
    }
}

TEST(SpriteSheet, MetadataNamesTheTexture) {
    auto info = parseSpriteSheet(
        sheet(2, s("frame", "{{0,0},{1,1}}"), s("textureFileName", "gun.png") + s("size", "{64,32}")),
        "gun.plist");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 2);
    EXPECT_EQ(info->textureFileName, "gun.png");
    // The texture size is optional metadata, so it must be checked before it is dereferenced.
    ASSERT_TRUE(info->textureSize);
    EXPECT_EQ(*info->textureSize, (PixelSize{64, 32}));
}

TEST(SpriteFrameCache, LoadsSheetsWithTheirTextureAndLooksFramesUp) {
    ScratchAssets scratch;
    // Texture named by metadata, next to the plist.
    ASSERT_TRUE(assets_test::writePng(scratch.path("guide/sheet_tex.png"), 64, 32));
    // The texture is 64 x 32. effects_2.png ends exactly at 32 + 32 = 64 and fits, while
    // outside.png ends at 40 + 32 = 72 and does not. rotated_outside.png would be 40 high against
    // 32 if it were not rotated.
    assets_test::writeText(scratch.path("guide/effects.plist"),
                           "<plist><dict><key>frames</key><dict>"
                           "<key>effects_1.png</key><dict>" +
                               s("frame", "{{0,0},{32,32}}") +
                               "</dict>"
                               "<key>effects_2.png</key><dict>" +
                               s("frame", "{{32,0},{32,32}}") +
                               "</dict>"
                               "<key>outside.png</key><dict>" +
                               s("frame", "{{40,0},{32,32}}") +
                               "</dict>"
                               "<key>rotated_outside.png</key><dict>" +
                               s("frame", "{{0,0},{20,40}}") +
                               "<key>rotated</key><true/></dict>"
                               "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>" +
                               s("textureFileName", "sheet_tex.png") + "</dict></dict></plist>");
    // Texture found by the plist's own name.
    ASSERT_TRUE(assets_test::writePng(scratch.path("gun.png"), 64, 24));
    // This sheet names no texture, so gun.png is derived from gun.plist; its one frame covers the
    // full 64 x 24 image.
    assets_test::writeText(scratch.path("gun.plist"), sheet(2, s("frame", "{{0,0},{64,24}}")));

    LogCapture capture;
    // The load still reports success although one of the four frames is dropped for lying outside
    // the texture.
    ASSERT_TRUE(spriteFrames().addSpriteFramesWithFile("guide/effects.plist"));
    ASSERT_TRUE(spriteFrames().addSpriteFramesWithFile("gun.plist"));
    EXPECT_TRUE(capture.contains("'outside.png' lies outside"));
    // Rotated frames occupy height x width in the texture: 40 x 20 fits, 20 x 40 would not.
    EXPECT_FALSE(capture.contains("rotated_outside.png"));
    auto e1 = spriteFrames().spriteFrameByName("effects_1.png");
    ASSERT_TRUE(e1);
    // The metadata gives a bare file name, which is resolved against the folder of the plist.
    EXPECT_EQ(e1->texture()->name(), "guide/sheet_tex.png");
    EXPECT_EQ(spriteFrames().spriteFrameByName("effects_2.png")->rect(), (PixelRect{32, 0, 32, 32}));
    // textureArea() gives the space taken in the texture, so the 20 x 40 of the rotated frame
    // comes back swapped.
    EXPECT_EQ(spriteFrames().spriteFrameByName("rotated_outside.png")->textureArea(),
              (PixelRect{0, 0, 40, 20}));
    // A frame that was dropped at load and a name that no sheet has both look up as null.
    EXPECT_FALSE(spriteFrames().spriteFrameByName("outside.png"));
    EXPECT_FALSE(spriteFrames().spriteFrameByName("effects_6.png"));
    EXPECT_EQ(spriteFrames().spriteFrameByName("f.png")->texture()->name(), "gun.png");
    EXPECT_TRUE(spriteFrames().addSpriteFramesWithFile("gun.plist"));  // already loaded

    // Unloading one sheet keeps the other; a live user keeps its frame and texture.
    RefPtr<SpriteFrame> user = e1;
    // Removal goes by sheet file, so f.png from the other sheet must remain.
    spriteFrames().removeSpriteFramesFromFile("guide/effects.plist");
    EXPECT_FALSE(spriteFrames().spriteFrameByName("effects_1.png"));
    EXPECT_TRUE(spriteFrames().spriteFrameByName("f.png"));
    EXPECT_FALSE(spriteFrames().isSheetLoaded("guide/effects.plist"));
    // The frame is read after its sheet has left the cache: the frame keeps its texture alive, and
    // the held reference keeps the frame.
    EXPECT_EQ(user->texture()->width(), 64);
    // The cache's frames hold their textures, so purging keeps textures of loaded sheets.
    textures().removeUnusedTextures();
    // The test keeps no reference to this texture, so only the cached frame f.png saves it from
    // the purge.
    EXPECT_TRUE(textures().contains("gun.png"));
}

TEST(SpriteFrameCache, LaterSheetWinsAFrameNameAndKeepsItWhenTheFirstIsUnloaded) {
    ScratchAssets scratch;
    // Both sheets define f.png, and the load order matters: b comes second and takes the name
    // over.
    for (const char* name : {"a", "b"}) {
        ASSERT_TRUE(assets_test::writePng(scratch.path(std::string(name) + ".png"), 8, 8));
        assets_test::writeText(scratch.path(std::string(name) + ".plist"),
                               sheet(2, s("frame", "{{0,0},{4,4}}")));
        ASSERT_TRUE(spriteFrames().addSpriteFramesWithFile(std::string(name) + ".plist"));
    }
    EXPECT_EQ(spriteFrames().spriteFrameByName("f.png")->texture()->name(), "b.png");
    // The name f.png now belongs to b.plist, so unloading a.plist must not delete it merely
    // because a.plist listed it too.
    spriteFrames().removeSpriteFramesFromFile("a.plist");
    ASSERT_TRUE(spriteFrames().spriteFrameByName("f.png"));
    EXPECT_EQ(spriteFrames().spriteFrameByName("f.png")->texture()->name(), "b.png");
    spriteFrames().removeSpriteFrames();
    EXPECT_EQ(spriteFrames().frameCount(), 0u);
}

TEST(SpriteFrameCache, MissingSheetOrTextureIsLoggedAndFalse) {
    ScratchAssets scratch;
    // The plist is valid but no lonely.png is written, so the failure comes from the texture step
    // and not from parsing.
    assets_test::writeText(scratch.path("lonely.plist"), sheet(2, s("frame", "{{0,0},{4,4}}")));
    LogCapture capture;
    EXPECT_FALSE(spriteFrames().addSpriteFramesWithFile("none.plist"));
    EXPECT_FALSE(spriteFrames().addSpriteFramesWithFile("lonely.plist"));
    EXPECT_TRUE(capture.contains("lonely.png"));
    // A count of zero shows that the parsed frame was not left behind by the failed load. It also
    // relies on the shared cache holding no frames when the test begins.
    EXPECT_EQ(spriteFrames().frameCount(), 0u);
    // A failed sheet must not be marked as loaded, because adding a loaded sheet again succeeds at
    // once.
    EXPECT_FALSE(spriteFrames().isSheetLoaded("lonely.plist"));
}

TEST(SpriteFrameCache, Format3AliasesNameTheSameFrame) {
    // The buffer has 16 * 16 * 4 = 1024 bytes, four for each pixel, to match the stated size. With
    // a texture in memory and a local cache, this test needs no files and leaves the shared cache
    // alone.
    auto texture = makeRef<Texture>("mem.png", ImageSize{16, 16}, std::vector<uint8_t>(16 * 16 * 4));
    SpriteFrameCache cache;
    ASSERT_TRUE(
        cache.addSpriteFrames("mem.plist",
                              sheet(3, s("textureRect", "{{0,0},{4,4}}") +
                                           "<key>aliases</key><array><string>alias.png</string></array>"),
                              texture));
    // The references themselves are compared, so the alias must lead to the same frame object and
    // not to an equal copy.
    EXPECT_EQ(cache.spriteFrameByName("alias.png"), cache.spriteFrameByName("f.png"));
    cache.removeSpriteFramesFromFile("mem.plist");
    // Unloading the sheet has to drop the alias entry along with the main name.
    EXPECT_EQ(cache.frameCount(), 0u);
}
