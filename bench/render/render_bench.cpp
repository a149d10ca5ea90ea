// The software renderer: one frame of many sprites, at the design size and at twice it.
#include <benchmark/benchmark.h>

#include "engine/assets/texture_cache.h"
#include "engine/core/layer.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/testing/harness.h"
#include "hosts/render/software_renderer.h"

namespace {

using engine::makeRef;

// Builds a square, fully opaque RGBA image in memory, so the benchmark needs no image file.
engine::RefPtr<engine::Texture> texture(int size, bool smooth) {
    std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
    // Red, blue and alpha are constant and green is the byte offset cut to 8 bits, so it wraps
    // every 64 pixels. At size 32, row 0 runs from 0 to 124, row 1 from 128 to 252, and row 2
    // starts at 0 again.
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = 200, px[i + 1] = static_cast<uint8_t>(i), px[i + 2] = 80, px[i + 3] = 255;
    auto t = makeRef<engine::Texture>("bench.png", engine::ImageSize{size, size}, std::move(px));
    t->setSmooth(smooth);
    return t;
}

// 2000 sprites of 32 × 32 spread over the screen, a quarter of them turned, a quarter mirrored.
engine::RefPtr<engine::Scene> spriteScene(int count, bool smooth, bool turned = true) {
    auto scene = engine::Scene::create();
    scene->addChild(engine::ColorLayer::create(20, 20, 20, 255, 800, 480));
    // All the sprites share this one texture.
    auto tex = texture(32, smooth);
    for (int i = 0; i < count; ++i) {
        auto s = engine::Sprite::createWithTexture(tex);
        // 37 shares no factor with 800, nor 53 with 480, so the pairs repeat only after 2400
        // sprites and 2000 of them all stand on different points. Sprite 22 is at x 814 % 800 = 14
        // and y 1166 % 480 = 206.
        s->setPosition(static_cast<float>((i * 37) % 800), static_cast<float>((i * 53) % 480));
        // These indices are 1, 5, 9 and so on, and 360 is a multiple of 4, so the angles stay 1, 5
        // up to 357: none is 0 or a right angle.
        if (turned && i % 4 == 1) s->setRotation(static_cast<float>(i % 360));
        if (i % 4 == 2) s->setScale(-1, 1);
        // Runs from 128 to 255, so only one sprite in 128 is fully opaque and the rest have to be
        // blended.
        s->setOpacity(static_cast<uint8_t>(128 + i % 128));
        scene->addChild(s);
    }
    return scene;
}

void BM_DrawSprites(benchmark::State& state) {
    // Declared first so that it outlives the scene and the renderer made below.
    engine::Harness harness;
    const bool smooth = state.range(1) != 0;
    auto scene = spriteScene(static_cast<int>(state.range(0)), smooth);
    const int scale = static_cast<int>(state.range(2));
    // The scene keeps its 800 by 480 layout while the target grows: scale 2 gives 1600 by 960,
    // four times the pixels.
    hosts::SoftwareRenderer renderer(800 * scale, 480 * scale);
    for (auto _ : state) {
        renderer.draw(*scene);
        // Makes the pixels count as used, so the compiler cannot drop the drawing.
        benchmark::DoNotOptimize(renderer.framebuffer().rgba.data());
    }
    // One item is one sprite, so the reported rate is sprites per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// count, smooth sampling, framebuffer scale
BENCHMARK(BM_DrawSprites)
    ->Args({2000, 0, 1})
    ->Args({2000, 1, 1})
    ->Args({2000, 1, 2})
    ->Unit(benchmark::kMillisecond);

void BM_DrawLabels(benchmark::State& state) {
    engine::Harness harness;
    auto scene = engine::Scene::create();
    for (int i = 0; i < 40; ++i) {
        auto l = engine::TextLabel::create("Score 12345 / wave " + std::to_string(i), "Arial", 20);
        // Four columns and ten rows: the last label, 39, lands at x 100 + 3 * 200 = 700 and y 20 +
        // 9 * 45 = 425, still on the screen.
        l->setPosition(static_cast<float>(100 + (i % 4) * 200), static_cast<float>(20 + (i / 4) * 45));
        scene->addChild(l);
    }
    hosts::SoftwareRenderer renderer(800, 480);
    renderer.draw(*scene);  // the text images are made once and reused while the text stays
    for (auto _ : state) {
        renderer.draw(*scene);
        benchmark::DoNotOptimize(renderer.framebuffer().rgba.data());
    }
}
// The same sprites, none turned: every quad takes the unrotated path.
void BM_DrawUprightSprites(benchmark::State& state) {
    engine::Harness harness;
    // The last argument leaves out the rotation only; a quarter of the sprites are still mirrored.
    auto scene = spriteScene(static_cast<int>(state.range(0)), state.range(1) != 0, false);
    hosts::SoftwareRenderer renderer(800, 480);
    for (auto _ : state) {
        renderer.draw(*scene);
        benchmark::DoNotOptimize(renderer.framebuffer().rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawUprightSprites)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

BENCHMARK(BM_DrawLabels)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Full-screen layers: the cost of a pixel on the simplest path.
void BM_FullScreenLayers(benchmark::State& state) {
    engine::Harness harness;
    auto scene = engine::Scene::create();
    // The bottom layer is opaque and the three above it have alpha 128, so every pixel is covered
    // once and then blended three times.
    for (int i = 0; i < 4; ++i)
        scene->addChild(engine::ColorLayer::create(20, 20, 20, i == 0 ? 255 : 128, 800, 480));
    hosts::SoftwareRenderer renderer(800, 480);
    for (auto _ : state) {
        renderer.draw(*scene);
        benchmark::DoNotOptimize(renderer.framebuffer().rgba.data());
    }
    // One item is one pixel of one layer, 4 * 800 * 480 = 1,536,000 a frame.
    state.SetItemsProcessed(state.iterations() * 4 * 800 * 480);
}
BENCHMARK(BM_FullScreenLayers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
