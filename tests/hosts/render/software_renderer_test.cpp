// The software renderer drawing small scenes headless: pixels are checked where the engine's
// geometry says things are.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine/armature/armature.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/layer.h"
#include "engine/core/scene.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/testing/harness.h"
#include "engine/tilemap/tile_map.h"
#include "hosts/render/software_renderer.h"

namespace {

using engine::Color4B;
using engine::makeRef;
using engine::Vec2;

constexpr Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

// A texture whose left half is red and right half blue, `w` × `h` pixels.
engine::RefPtr<engine::Texture> halves(const std::string& name, int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            const Color4B c = x < w / 2 ? kRed : kBlue;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    auto tex = makeRef<engine::Texture>(name, engine::ImageSize{w, h}, std::move(px));
    tex->setSmooth(false);
    return tex;
}

// The framebuffer pixel showing a design point.
Color4B at(const hosts::SoftwareRenderer& r, Vec2 design) {
    Vec2 p = r.designToPixel(design);
    return r.framebuffer().at(static_cast<int>(p.x), static_cast<int>(p.y));
}

class RendererTest : public ::testing::Test {
  protected:
    engine::Harness harness;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
};

TEST_F(RendererTest, ColourLayerFillsItsRectangleWithExactFitStretch) {
    // 400 × 300 pixels for 800 × 480 points: x halves, y shrinks by 0.625.
    hosts::SoftwareRenderer r(400, 300);
    auto layer = engine::ColorLayer::create(10, 200, 30, 255, 400, 480);  // the left half of the screen
    scene->addChild(layer);
    r.draw(*scene);
    EXPECT_EQ(r.framebuffer().at(100, 150), (Color4B{10, 200, 30, 255}));
    EXPECT_EQ(r.framebuffer().at(199, 299), (Color4B{10, 200, 30, 255}));
    EXPECT_EQ(r.framebuffer().at(201, 150), kBlack);
    // Half opacity blends over the black clear colour.
    layer->setOpacity(128);
    r.draw(*scene);
    EXPECT_NEAR(r.framebuffer().at(100, 150).g, 100, 2);
}

TEST_F(RendererTest, SpriteHonoursRotationNegativeScaleAndFlip) {
    // The sprite is 20 × 10 at (100, 100): its left half red, right half blue.
    struct Case {
        const char* what;
        float rotation, scaleX, scaleY;
        bool flipX;
        Vec2 red, blue, outside;
    };
    const Case cases[] = {
        {"plain", 0, 1, 1, false, {95, 100}, {105, 100}, {112, 100}},
        {"mirrored by scale", 0, -1, 1, false, {105, 100}, {95, 100}, {88, 100}},
        {"flip x", 0, 1, 1, true, {105, 100}, {95, 100}, {112, 100}},
        {"turned 90 clockwise", 90, 1, 1, false, {100, 105}, {100, 95}, {107, 100}},
        {"scaled twice", 0, 2, 2, false, {85, 100}, {115, 100}, {122, 100}},
    };
    hosts::SoftwareRenderer r(800, 480);
    auto sprite = engine::Sprite::createWithTexture(halves("test/halves.png", 20, 10));
    ASSERT_TRUE(sprite);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    for (const Case& c : cases) {
        sprite->setRotation(c.rotation);
        sprite->setScale(c.scaleX, c.scaleY);
        sprite->setFlipX(c.flipX);
        r.draw(*scene);
        EXPECT_EQ(at(r, c.red), kRed) << c.what;
        EXPECT_EQ(at(r, c.blue), kBlue) << c.what;
        EXPECT_EQ(at(r, c.outside), kBlack) << c.what;
    }
}

TEST_F(RendererTest, RotatedSheetFrameShowsUpright) {
    // A packer stored a 20 × 10 image turned 90° clockwise, as 10 × 20: the image's left half is the
    // stored top half.
    std::vector<uint8_t> px(10 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * 10 + x) * 4)];
            const Color4B c = y < 10 ? kRed : kBlue;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    auto tex = makeRef<engine::Texture>("test/rotated.png", engine::ImageSize{10, 20}, std::move(px));
    tex->setSmooth(false);
    auto frame = makeRef<engine::SpriteFrame>("f.png", tex, engine::PixelRect{0, 0, 20, 10}, true);
    auto sprite = engine::Sprite::createWithFrame(frame);
    ASSERT_TRUE(sprite);
    sprite->setPosition(200, 200);
    scene->addChild(sprite);
    hosts::SoftwareRenderer r(800, 480);
    r.draw(*scene);
    EXPECT_EQ(at(r, {195, 200}), kRed);
    EXPECT_EQ(at(r, {205, 200}), kBlue);
    EXPECT_EQ(at(r, {200, 207}), kBlack);
}

// Every pixel that is not the clear colour, as a box in framebuffer pixels.
struct InkBox {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
InkBox inkOf(const hosts::Image& image) {
    InkBox b;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != kBlack) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

TEST_F(RendererTest, LabelInkStaysInsideItsBoundingBox) {
    struct Case {
        int w, h;
        float size, rotation;
        std::string text;
    };
    const Case cases[] = {
        {800, 480, 24, 0, "Hello, Outbreak!"},
        {1600, 960, 24, 0, "jQy|gp"},  // descenders and ascenders, twice the density
        {400, 240, 30, 0, "W.W.W"},
    };
    for (const Case& c : cases) {
        auto label = engine::TextLabel::create(c.text, "Arial", c.size);
        label->setPosition(400, 240);
        scene->removeAllChildren();
        scene->addChild(label);
        hosts::SoftwareRenderer r(c.w, c.h);
        r.draw(*scene);
        const InkBox ink = inkOf(r.framebuffer());
        ASSERT_TRUE(ink.any()) << c.text;
        const engine::Rect box = label->worldBoundingBox();
        const Vec2 tl = r.designToPixel({box.minX(), box.maxY()}),
                   br = r.designToPixel({box.maxX(), box.minY()});
        EXPECT_GE(ink.x0, static_cast<int>(std::floor(tl.x))) << c.text;
        EXPECT_GE(ink.y0, static_cast<int>(std::floor(tl.y))) << c.text;
        EXPECT_LE(ink.x1, static_cast<int>(std::ceil(br.x))) << c.text;
        EXPECT_LE(ink.y1, static_cast<int>(std::ceil(br.y))) << c.text;
        // And it is not a speck: the text spans most of the measured width.
        EXPECT_GT(ink.x1 - ink.x0, static_cast<int>((br.x - tl.x) * 0.8f)) << c.text;
    }
}

TEST_F(RendererTest, InvertedClippingNodeShowsContentOnlyOutsideTheStencil) {
    auto stencil = engine::ColorLayer::create(255, 255, 255, 255, 100, 100);
    stencil->setPosition(350, 190);
    auto clip = engine::ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->addChild(engine::ColorLayer::create(255, 0, 0, 255, 800, 480));
    scene->addChild(clip);
    hosts::SoftwareRenderer r(800, 480);
    r.draw(*scene);
    EXPECT_EQ(at(r, {400, 240}), kBlack);  // the hole
    EXPECT_EQ(at(r, {10, 10}), kRed);
    EXPECT_EQ(at(r, {340, 240}), kRed);
    // Not inverted: only the inside shows.
    clip->setInverted(false);
    r.draw(*scene);
    EXPECT_EQ(at(r, {400, 240}), kRed);
    EXPECT_EQ(at(r, {10, 10}), kBlack);
}

TEST_F(RendererTest, ProgressBarsShowTheirPercentage) {
    auto tex = halves("test/bar.png", 100, 20);
    auto bar = engine::ProgressBar::create(engine::Sprite::createWithTexture(tex));
    bar->setType(engine::ProgressType::Bar);
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(25);
    bar->setPosition(400, 240);  // spans x 350..450
    scene->addChild(bar);
    hosts::SoftwareRenderer r(800, 480);
    r.draw(*scene);
    EXPECT_EQ(at(r, {360, 240}), kRed);
    EXPECT_EQ(at(r, {380, 240}), kBlack);  // past 25 %
    // Radial at 25 %: the quarter from twelve to three o'clock.
    bar->setType(engine::ProgressType::Radial);
    bar->setMidpoint({0.5f, 0.5f});
    r.draw(*scene);
    EXPECT_EQ(at(r, {420, 245}), kBlue);   // up and right of the centre
    EXPECT_EQ(at(r, {420, 235}), kBlack);  // down and right
    EXPECT_EQ(at(r, {380, 245}), kBlack);  // up and left
}

TEST_F(RendererTest, FadeTransitionDarkensThroughBlack) {
    auto out = engine::Scene::create();
    out->addChild(engine::ColorLayer::create(200, 200, 200, 255, 800, 480));
    auto in = engine::Scene::create();
    in->addChild(engine::ColorLayer::create(0, 200, 0, 255, 800, 480));
    hosts::SoftwareRenderer r(80, 48);
    r.drawTransition({out.get(), in.get(), 4, 0.25f});
    EXPECT_NEAR(r.framebuffer().at(40, 24).r, 100, 1);
    r.drawTransition({out.get(), in.get(), 4, 0.75f});
    EXPECT_EQ(r.framebuffer().at(40, 24).r, 0);
    EXPECT_NEAR(r.framebuffer().at(40, 24).g, 100, 1);
    // A horizontal wipe shows the incoming scene on its left part.
    r.drawTransition({out.get(), in.get(), 0, 0.5f});
    EXPECT_EQ(r.framebuffer().at(10, 24), (Color4B{0, 200, 0, 255}));
    EXPECT_EQ(r.framebuffer().at(70, 24), (Color4B{200, 200, 200, 255}));
}

TEST_F(RendererTest, ScreenshotRoundTripsThroughPng) {
    scene->addChild(engine::ColorLayer::create(1, 2, 3, 255, 400, 240));
    auto sprite = engine::Sprite::createWithTexture(halves("test/png.png", 30, 30));
    sprite->setPosition(600, 300);
    scene->addChild(sprite);
    hosts::SoftwareRenderer r(160, 96);
    r.draw(*scene);
    const std::string path =
        (std::filesystem::temp_directory_path() / "outbreak-render-test/shot.png").string();
    ASSERT_TRUE(r.savePng(path));
    hosts::Image back;
    ASSERT_TRUE(hosts::readPng(path, back));
    EXPECT_EQ(back.width, 160);
    EXPECT_EQ(back.height, 96);
    EXPECT_EQ(back.rgba, r.framebuffer().rgba);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

}  // namespace

namespace {

TEST_F(RendererTest, TileLayerDrawsSheetTilesWithTheirFlips) {
    engine::textures().addTexture("test/tile.png", halves("test/tile.png", 10, 10));
    engine::tmx::Map map;
    map.orientation = "orthogonal";
    map.width = 2, map.height = 2, map.tileWidth = 10, map.tileHeight = 10;
    engine::tmx::Tileset ts;
    ts.firstGid = 1, ts.name = "t", ts.tileWidth = 10, ts.tileHeight = 10, ts.columns = 1, ts.tileCount = 1;
    ts.image = "test/tile.png", ts.imageWidth = 10, ts.imageHeight = 10;
    map.tilesets.push_back(ts);
    engine::tmx::TileLayer layer;
    layer.name = "ground", layer.width = 2, layer.height = 2;
    layer.gids = {0, 0, 1, 1};     // the bottom row holds two tiles
    layer.flags = {0, 0, 0, 0x8};  // the second one flipped left-right
    map.layers.push_back(layer);
    auto node = engine::TileMap::createWithMap(map);
    ASSERT_TRUE(node);
    scene->addChild(node);
    hosts::SoftwareRenderer r(800, 480);
    r.draw(*scene);
    EXPECT_EQ(at(r, {2, 5}), kRed);
    EXPECT_EQ(at(r, {8, 5}), kBlue);
    EXPECT_EQ(at(r, {12, 5}), kBlue);  // mirrored
    EXPECT_EQ(at(r, {18, 5}), kRed);
    EXPECT_EQ(at(r, {5, 15}), kBlack);  // the empty top row
}

}  // namespace

namespace {

// A texture with every kind of texel: opaque, transparent, and part-transparent of varied colour.
engine::RefPtr<engine::Texture> pattern(const std::string& name, int w, int h, bool smooth) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = static_cast<uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
            p[3] = x < 3 ? 0 : (y < 4 ? 255 : static_cast<uint8_t>(40 + (x * 31 + y * 17) % 216));
        }
    auto tex = makeRef<engine::Texture>(name, engine::ImageSize{w, h}, std::move(px));
    tex->setSmooth(smooth);
    return tex;
}

TEST_F(RendererTest, UnrotatedFastPathPaintsWhatTheGeneralPathPaints) {
    struct Case {
        const char* what;
        Vec2 position;
        float scaleX, scaleY;
        bool flipX, flipY;
        uint8_t opacity;
        engine::Color3B tint;
    };
    const Case cases[] = {
        {"plain", {100, 100}, 1, 1, false, false, 255, {255, 255, 255}},
        {"flipped both ways", {200, 100}, 1, 1, true, true, 255, {255, 255, 255}},
        {"negative scale", {300, 100}, -1, 1, false, false, 255, {255, 255, 255}},
        {"negative both, enlarged", {420, 120}, -1.5f, -2.25f, false, false, 255, {255, 255, 255}},
        {"half opacity", {100, 300}, 1, 1, false, false, 128, {255, 255, 255}},
        {"tinted and faded", {200, 300}, 1.3f, 0.7f, true, false, 200, {255, 120, 30}},
        {"off the left and bottom edges", {5, 4}, 2, 2, false, false, 230, {90, 255, 255}},
        {"off the right and top edges", {797, 476}, 1.7f, 1.7f, false, true, 255, {255, 255, 255}},
        {"shrunk", {600, 300}, 0.4f, 0.55f, false, false, 255, {255, 255, 255}},
        {"unscaled on whole pixels", {650.5f, 150.5f}, 1, 1, false, false, 180, {255, 255, 255}},
    };
    for (bool smooth : {false, true}) {
        auto tex = pattern(smooth ? "test/pattern-smooth.png" : "test/pattern.png", 23, 17, smooth);
        auto fresh = engine::Scene::create();
        fresh->addChild(engine::ColorLayer::create(40, 80, 120, 255, 800, 480));
        fresh->addChild(engine::ColorLayer::create(200, 10, 90, 100, 500, 300));  // a blended solid
        for (const Case& c : cases) {
            auto sprite = engine::Sprite::createWithTexture(tex);
            sprite->setPosition(c.position);
            sprite->setScale(c.scaleX, c.scaleY);
            sprite->setFlipX(c.flipX);
            sprite->setFlipY(c.flipY);
            sprite->setOpacity(c.opacity);
            sprite->setColor(c.tint);
            fresh->addChild(sprite);
        }
        for (auto [w, h] : {std::pair{800, 480}, std::pair{517, 311}}) {  // and an odd stretch
            hosts::SoftwareRenderer fast(w, h), general(w, h);
            general.setFastPaths(false);
            fast.draw(*fresh);
            general.draw(*fresh);
            const hosts::Image &a = fast.framebuffer(), &b = general.framebuffer();
            int differing = 0, worst = 0;
            for (size_t i = 0; i < a.rgba.size(); ++i) {
                const int diff = std::abs(a.rgba[i] - b.rgba[i]);
                differing += diff != 0;
                worst = std::max(worst, diff);
            }
            EXPECT_EQ(differing, 0) << "smooth " << smooth << " at " << w << " x " << h << ", worst "
                                    << worst;
            // And the sprites were drawn at all: each case's centre is not the background.
            for (const Case& c : cases) {
                if (c.position.x > 790 || c.position.x < 10) continue;
                const Vec2 p = fast.designToPixel(c.position + Vec2{0, 4});  // below the transparent top-left
                EXPECT_NE(a.at(static_cast<int>(p.x), static_cast<int>(p.y)), (Color4B{40, 80, 120, 255}))
                    << c.what;
            }
        }
    }
}

}  // namespace

// --- armatures ---------------------------------------------------------------------------------

// A solid texture `w` × `h` registered as a sheet frame of that name.
void solidFrame(const std::string& name, int w, int h, Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = 255;
    auto tex = makeRef<engine::Texture>("test/" + name, engine::ImageSize{w, h}, std::move(px));
    tex->setSmooth(false);
    engine::spriteFrames().addSpriteFrame(name, engine::SpriteFrame::fromTexture(tex));
}

// A 40 × 40 armature (anchor at its feet): a torso bone 20 up showing a 20 × 10 frame around its
// origin, and an arm bone 8 to the right of it, turned 90° clockwise, showing a 10 × 4 frame that
// starts at its origin, so the arm hangs down over the torso's right part and below it.
engine::RefPtr<engine::Armature> twoBones(int armZ) {
    auto data = std::make_shared<engine::ArmatureData>();
    data->name = "pair";
    data->size = {40, 40};
    engine::BoneData torso;
    torso.name = "torso";
    torso.rest.position = {0, 20};
    torso.displays = {{engine::DisplayData::Kind::Frame, "render_torso.png", {0.5f, 0.5f}}};
    torso.display = 0;
    engine::BoneData arm;
    arm.name = "arm";
    arm.parent = 0;
    arm.rest.position = {8, 0};
    arm.rest.rotation = 90;
    arm.z = armZ;
    arm.displays = {{engine::DisplayData::Kind::Frame, "render_arm.png", {0.0f, 0.5f}}};
    arm.display = 0;
    data->bones = {torso, arm};
    data->movements = {engine::MovementData{}};
    return engine::Armature::create(data);
}

TEST_F(RendererTest, ArmatureDrawsEachBonesFrameAtTheBonesTransformInZOrder) {
    solidFrame("render_torso.png", 20, 10, kRed);
    solidFrame("render_arm.png", 10, 4, kBlue);
    hosts::SoftwareRenderer r(800, 480);
    struct Case {
        const char* what;
        int armZ;
        float scaleX;
        Color4B overlap;     // where the arm crosses the torso, (±8, 118)
        float armX, otherX;  // the arm's side, and the mirror side where nothing hangs
    };
    const Case cases[] = {
        {"arm above the torso", 1, 1, kBlue, 208, 192},
        {"arm below the torso", -1, 1, kRed, 208, 192},
        {"mirrored", 1, -1, kBlue, 192, 208},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = twoBones(c.armZ);
        ASSERT_TRUE(a);
        a->setPosition(200, 100);
        a->setScaleX(c.scaleX);
        auto stage = engine::Scene::create();
        stage->addChild(a);
        r.draw(*stage);
        EXPECT_EQ(at(r, {200, 120}), kRed);                            // the torso's centre
        EXPECT_EQ(at(r, {200 + (c.otherX - 200) / 2, 122}), kRed);     // the torso's far side
        EXPECT_EQ(at(r, {c.armX, 118}), c.overlap);                    // the arm over or under the torso
        EXPECT_EQ(at(r, {c.armX, 112}), kBlue);                        // the arm below the torso
        EXPECT_EQ(at(r, {c.otherX, 112}), kBlack);                     // nothing on the other side
        EXPECT_EQ(at(r, {c.armX + (c.armX - 200) / 2, 112}), kBlack);  // the arm is 4 wide
    }
}

TEST_F(RendererTest, ArmatureTintOpacityAndDisplayChangesReachItsBones) {
    solidFrame("render_torso.png", 20, 10, kRed);
    engine::spriteFrames().removeSpriteFrameByName("render_arm.png");
    hosts::SoftwareRenderer r(800, 480);
    auto a = twoBones(1);
    a->setPosition(200, 100);
    scene->addChild(a);
    r.draw(*scene);
    EXPECT_EQ(at(r, {208, 112}), kBlack);  // the arm's frame is not loaded: nothing, no box
    // A sheet loaded later is found (the resolved picture does not go stale).
    solidFrame("render_arm.png", 10, 4, kBlue);
    r.draw(*scene);
    EXPECT_EQ(at(r, {208, 112}), kBlue);
    // Colour and opacity set on the armature tint every bone.
    a->setColor({255, 255, 0});
    a->setOpacity(128);
    r.draw(*scene);
    EXPECT_NEAR(at(r, {200, 120}).r, 128, 2);
    EXPECT_EQ(at(r, {208, 112}), kBlack);  // blue tinted yellow is black
    // Showing no display hides the bone; the others stay.
    a->setColor({255, 255, 255});
    a->setOpacity(255);
    a->bone("arm")->changeDisplay(-1);
    r.draw(*scene);
    EXPECT_EQ(at(r, {208, 112}), kBlack);
    EXPECT_EQ(at(r, {200, 120}), kRed);
}

TEST_F(RendererTest, DebugOverlayAddsNamesAndMapObjectsOnlyWhenOn) {
    solidFrame("render_torso.png", 20, 10, kRed);
    solidFrame("render_arm.png", 10, 4, kBlue);
    hosts::SoftwareRenderer r(800, 480);
    auto a = twoBones(1);
    a->setPosition(400, 200);
    scene->addChild(a);
    r.draw(*scene);
    const InkBox plain = inkOf(r.framebuffer());
    r.setDebugOverlay(true);
    r.draw(*scene);
    const InkBox debug = inkOf(r.framebuffer());
    // Off: only the bones' pictures. On: the armature's 40 × 40 box and its name above it too.
    EXPECT_GE(plain.x0, 389);
    EXPECT_LE(debug.x0, 381);
    EXPECT_LE(debug.y0, 480 - 245);
    r.setDebugOverlay(false);
    r.draw(*scene);
    EXPECT_EQ(inkOf(r.framebuffer()).x0, plain.x0);
}
