/*
 * Paints a set of small test pictures in memory, puts them in the texture cache under "demo/"
 * names, and builds one 800 × 480 scene whose nodes refer to those names. The pictures therefore
 * have to exist before the first sprite is created. All visible nodes hang below a single root
 * layer and carry tags, so later code finds them by tag. That layer is the scene's first child,
 * and the input pump relies on this to show host messages in the label at the bottom.
 */
#include "hosts/demo/demo_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/audio/audio_engine.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/host/host_bridge.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/clipping_node.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/motion_streak.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"

namespace hosts {

using engine::makeRef;
using engine::RefPtr;

namespace {

// --- images made in memory -------------------------------------------------------------------------

struct Canvas {
    int w, h;
    // Rows from the top down, four bytes per pixel in the order r, g, b, a.
    std::vector<uint8_t> px;
    // Every byte starts at 0, so pixels that are never painted stay fully transparent: 64 × 64
    // gives 16384 zero bytes.
    Canvas(int width, int height) : w(width), h(height), px(static_cast<size_t>(width * height * 4), 0) {}
    void set(int x, int y, engine::Color4B c) {
        // Points outside the canvas are dropped, so a shape may overhang the edge without writing
        // past the buffer.
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
    // x1 and y1 are exclusive: rect(0, 0, 64, 64) fills a 64 × 64 canvas exactly, and an empty or
    // reversed range paints nothing. Pixels are replaced, not blended, so later shapes cover
    // earlier ones.
    void rect(int x0, int y0, int x1, int y1, engine::Color4B c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) set(x, y, c);
    }
    // Has to be the last call on a canvas: the pixels are moved into the texture while w and h
    // keep their values, so a later set() would pass its range check and write into an emptied
    // vector.
    void publish(const std::string& name) {
        auto tex = makeRef<engine::Texture>(name, engine::ImageSize{w, h}, std::move(px));
        engine::textures().addTexture(name, tex);
    }
};

// Seven-segment digits "0".."9" in cells of 16 × 24, for the atlas label.
void makeDigits() {
    // The lit segments of each digit, indexed by the digit: a is the top bar, b and c the upper
    // and lower right, d the bottom, e and f the lower and upper left, g the middle. Entry 1 is
    // "bc", just the two right-hand strokes.
    static const char* segments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                       "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
    Canvas c(160, 24);
    const engine::Color4B ink{255, 230, 120, 255};
    for (int d = 0; d < 10; ++d) {
        // Left edge of the digit's cell: digit 3 starts at x = 48. The strokes reach from x + 2 to
        // x + 13, which leaves a gap between neighbours.
        const int x = d * 16;
        for (const char* s = segments[d]; *s; ++s) {
            switch (*s) {
                case 'a':
                    c.rect(x + 3, 1, x + 13, 4, ink);
                    break;
                case 'b':
                    c.rect(x + 11, 2, x + 14, 12, ink);
                    break;
                case 'c':
                    c.rect(x + 11, 12, x + 14, 22, ink);
                    break;
                case 'd':
                    c.rect(x + 3, 20, x + 13, 23, ink);
                    break;
                case 'e':
                    c.rect(x + 2, 12, x + 5, 22, ink);
                    break;
                case 'f':
                    c.rect(x + 2, 2, x + 5, 12, ink);
                    break;
                case 'g':
                    c.rect(x + 3, 10, x + 13, 14, ink);
                    break;
            }
        }
    }
    c.publish("demo/digits.png");
}

void makeImages() {
    // The box is published first and stands for the whole set, so a second demo scene reuses the
    // cached pictures.
    if (engine::textures().contains("demo/box.png")) return;
    {  // a box with a border and a mark in its top-left corner (shows turning and mirroring)
        Canvas c(64, 64);
        c.rect(0, 0, 64, 64, {240, 120, 40, 255});
        c.rect(6, 6, 58, 58, {250, 190, 90, 255});
        c.rect(8, 8, 24, 24, {60, 30, 10, 255});
        c.publish("demo/box.png");
    }
    {  // a ball (transparent corners)
        Canvas c(40, 40);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const float dx = static_cast<float>(x) - 19.5f, dy = static_cast<float>(y) - 19.5f;
                // Radius 20 around the centre 19.5: the middle of an edge gives 380.5 and is
                // painted, a corner gives 760.5 and stays transparent.
                if (dx * dx + dy * dy <= 400) c.set(x, y, {90, 200, 255, 255});
            }
        c.publish("demo/ball.png");
    }
    {  // an arrow pointing right
        Canvas c(60, 30);
        c.rect(0, 11, 40, 19, {120, 230, 120, 255});
        for (int x = 40; x < 60; ++x) {
            // Half the head's height, shrinking towards the tip: 15 at x = 40 (all 30 rows), 7 at
            // x = 50 (rows 8 to 21), and 0 at x = 59, where the column is empty.
            const int half = (60 - x) * 15 / 20;
            c.rect(x, 15 - half, x + 1, 15 + half, {120, 230, 120, 255});
        }
        c.publish("demo/arrow.png");
    }
    {  // the bar's fill, and the dial's
        Canvas bar(300, 20);
        // Red climbs from 60 at the left to 254 at x = 299 (60 + 194), so it never overflows its
        // byte.
        for (int x = 0; x < 300; ++x)
            bar.rect(x, 0, x + 1, 20, {static_cast<uint8_t>(60 + x * 195 / 300), 200, 80, 255});
        bar.publish("demo/bar.png");
        Canvas dial(64, 64);
        dial.rect(0, 0, 64, 64, {200, 80, 200, 255});
        dial.publish("demo/dial.png");
    }
    {  // the button: normal and pressed
        Canvas up(140, 56), down(140, 56);
        up.rect(0, 0, 140, 56, {40, 40, 40, 255});
        up.rect(3, 3, 137, 53, {70, 160, 90, 255});
        down.rect(0, 0, 140, 56, {40, 40, 40, 255});
        down.rect(3, 3, 137, 53, {40, 110, 60, 255});
        up.publish("demo/button.png");
        down.publish("demo/button_down.png");
    }
    {  // the hole of the clipping node
        Canvas c(70, 70);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x) {
                const float dx = static_cast<float>(x) - 34.5f, dy = static_cast<float>(y) - 34.5f;
                // Radius 34 around 34.5 leaves the outermost pixels transparent: x = 0 gives at
                // least 1190, above the limit of 1156.
                if (dx * dx + dy * dy <= 34 * 34) c.set(x, y, {255, 255, 255, 255});
            }
        c.publish("demo/hole.png");
    }
    makeDigits();
}

engine::ParticleDescription sparks() {
    engine::ParticleDescription d;
    // Room for the longest-lived case: 30 sparks a second living at most 2 seconds make 60.
    d.maxParticles = 60;
    d.duration = -1;
    d.emissionRate = 30;
    d.lifespan = 1.5f, d.lifespanVariance = 0.5f;
    d.angle = 90, d.angleVariance = 30;
    d.speed = 80, d.speedVariance = 30;
    // Pulls against the upward speed: a spark leaving straight up at 80 turns after about 1.3
    // seconds and then falls.
    d.gravityY = -60;
    d.startColor = {1, 0.8f, 0.3f, 1};
    // Alpha ends at 0, so a spark fades away instead of vanishing at the end of its life.
    d.finishColor = {1, 0.2f, 0.1f, 0};
    d.startSize = 10, d.startSizeVariance = 4, d.finishSize = 2;
    d.blendDestination = 1;  // additive
    return d;
}

// The demo's root layer: counts taps, reports the back key and host messages.
class DemoLayer : public engine::Layer {
  public:
    void onBackKey() override {
        engine::log("[demo] back key");
        show("back key");
    }
    void show(const std::string& text) {
        // The label is looked up on each call; if it is not there or is no TextLabel, the text is
        // silently dropped.
        if (auto* label = dynamic_cast<engine::TextLabel*>(getChildByTag(kDemoMessages)))
            label->setText(text);
    }
};

}  // namespace

RefPtr<engine::Scene> createDemoScene() {
    makeImages();
    auto scene = engine::Scene::create();
    auto root = makeRef<DemoLayer>();
    root->setBackKeyEnabled(true);
    // runDemo takes the scene's first child to be this layer, so nothing may be placed before it.
    scene->addChild(root);

    root->addChild(engine::ColorLayer::create(24, 32, 56, 255, 800, 480), -1, kDemoBackdrop);

    auto title = engine::TextLabel::create("Outbreak engine demo", "Arial", 32);
    title->setPosition(400, 440);
    root->addChild(title, 1, kDemoTitle);

    auto box = engine::Sprite::create("demo/box.png");
    box->setPosition(120, 300);
    box->runAction(engine::repeatForever(engine::rotateBy(4, 360)));
    root->addChild(box, 1, kDemoBox);

    // The ball bounces left and right; the streak follows the same path behind it.
    auto path = [] {
        // Each call builds a new action, so streak and ball do not share one. The two moves cancel
        // out (x from 220 to 580 and back), so repeating them does not drift.
        return engine::repeatForever(
            engine::sequence(engine::moveBy(2, {360, 0}), engine::moveBy(2, {-360, 0})));
    };
    auto streak = engine::MotionStreak::create(0.5f, 2, 12, {90, 200, 255}, "");
    streak->setPosition(220, 360);
    streak->runAction(path());
    root->addChild(streak, 1, kDemoStreak);
    auto ball = engine::Sprite::create("demo/ball.png");
    ball->setPosition(220, 360);
    ball->runAction(path());
    root->addChild(ball, 2, kDemoBall);

    // The arrow turns round by its scale going through -1 (a mirror), and fades a little.
    auto arrow = engine::Sprite::create("demo/arrow.png");
    arrow->setPosition(680, 300);
    // One round takes 3 seconds and ends at scale 1 and opacity 255, where it began, so the loop
    // has no jump.
    arrow->runAction(
        engine::repeatForever(engine::sequence(engine::scaleTo(1, -1, 1), engine::scaleTo(1, 1, 1),
                                               engine::fadeTo(0.5f, 120), engine::fadeTo(0.5f, 255))));
    root->addChild(arrow, 1, kDemoArrow);

    // Cell size and first character must match the strip makeDigits paints. It holds digits only,
    // so the text has to be a plain non-negative number.
    auto counter = engine::AtlasLabel::create("0", "demo/digits.png", 16, 24, '0');
    if (counter) {
        counter->setPosition(700, 440);
        root->addChild(counter, 1, kDemoCounter);
        // A plain pointer, because a RefPtr held by the label's own callback would keep the label
        // alive forever.
        engine::Node* raw = counter.get();
        counter->scheduleUpdate([raw](float) {
            static_cast<engine::AtlasLabel*>(raw)->setText(std::to_string(engine::director().frameCount()));
        });
    }

    auto bar = engine::ProgressBar::create(engine::Sprite::create("demo/bar.png"));
    bar->setType(engine::ProgressType::Bar);
    // Midpoint at the left edge and change in x only: the bar grows from left to right at full
    // height.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPosition(400, 230);
    bar->runAction(engine::repeatForever(engine::progressFromTo(5, 0, 100)));
    root->addChild(bar, 1, kDemoBar);

    auto dial = engine::ProgressBar::create(engine::Sprite::create("demo/dial.png"));
    dial->setPosition(120, 150);
    dial->runAction(engine::repeatForever(engine::progressFromTo(3, 0, 100)));
    root->addChild(dial, 1, kDemoDial);

    auto tapLabel = engine::TextLabel::create("taps: 0", "Arial", 20);
    tapLabel->setPosition(kDemoButtonX, 90);
    root->addChild(tapLabel, 1, kDemoTapLabel);
    engine::Node* tapRaw = tapLabel.get();
    // The count outlives this function because the button's callback shares ownership of it.
    auto taps = std::make_shared<int>(0);
    auto button = engine::ImageItem::create(
        "demo/button.png", "demo/button_down.png", "", [tapRaw, taps](engine::Ref*) {
            ++*taps;
            static_cast<engine::TextLabel*>(tapRaw)->setText("taps: " + std::to_string(*taps));
            engine::audio().playEffect("demo/tap.wav");
            engine::log("[demo] button tapped (%d)", *taps);
        });
    auto caption = engine::TextLabel::create("TAP", "Arial", 24);
    // In the button's own coordinates: the centre of its 140 × 56 picture.
    caption->setPosition(70, 28);
    button->addChild(caption, 5);
    button->setPosition(kDemoButtonX, kDemoButtonY);
    auto menu = engine::Menu::create({button});
    // With the menu at the origin, the button's position is also its position in the root layer.
    menu->setPosition(0, 0);
    button->setTag(1);
    root->addChild(menu, 3, kDemoMenu);

    auto emitter = engine::ParticleSystem::createWithDescription(sparks(), "demo-sparks");
    emitter->setPosition(680, 120);
    root->addChild(emitter, 2, kDemoSparks);

    // A dark panel with a hole that wanders: the panel shows only outside the hole.
    auto hole = engine::Sprite::create("demo/hole.png");
    // In the clip's coordinates. The centre moves between x = 50 and 150, so the hole of radius 34
    // stays within the 200 × 120 panel.
    hole->setPosition(50, 60);
    hole->runAction(engine::repeatForever(
        engine::sequence(engine::moveBy(1.5f, {100, 0}), engine::moveBy(1.5f, {-100, 0}))));
    auto clip = engine::ClippingNode::create(hole);
    clip->setInverted(true);
    // Only pixels with some alpha count as the hole; its transparent corners do not, which makes
    // it round instead of square.
    clip->setAlphaThreshold(0);
    clip->addChild(engine::ColorLayer::create(0, 0, 0, 190, 200, 120));
    clip->setPosition(520, 40);
    clip->setContentSize({200, 120});
    root->addChild(clip, 1, kDemoClip);

    auto messages = engine::TextLabel::create("", "Arial", 16);
    messages->setPosition(400, 30);
    root->addChild(messages, 1, kDemoMessages);

    engine::audio().playMusic("demo/music.ogg", true);
    return scene;
}

// The pump is registered before the scene starts, and it looks up the running scene for each
// message instead of holding on to one.
void runDemo(const engine::GameOptions& options) {
    // Host messages reach the demo between frames, like they reach the game. (A fresh director
    // drops its pumps, and the demo runs once per director.)
    engine::director().addInputPump([] {
        engine::hostMessages().deliverPending([](const std::string& message) {
            engine::log("[demo] host message: %s", message.c_str());
            engine::Scene* scene = engine::director().runningScene();
            // With no scene or an empty one the message is only logged.
            if (!scene || scene->children().empty()) return;
            if (auto* layer = dynamic_cast<DemoLayer*>(scene->children().front().get()))
                layer->show("host: " + message);
        });
    });
    if (options.hasLevel()) engine::log("[demo] no game is linked in: --level %d is ignored", options.level);
    engine::director().runWithScene(createDemoScene());
}

}  // namespace hosts
