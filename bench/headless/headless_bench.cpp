// A headless run of the demo scene with a long input script: the runner hands each frame its own
// events, so a script of 20,000 events (a recorded replay) costs about what its events do, not
// the length of the script every frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/headless/headless_runner.h"
#include "hosts/headless/input_script.h"

namespace {

namespace fs = std::filesystem;

// 600 frames of the demo under a script of N events: a finger held and dragged, one move a frame
// for N frames, so the first 600 are delivered and the rest wait past the end of the run.
void BM_HeadlessRun(benchmark::State& state) {
    const fs::path dir =
        fs::temp_directory_path() / ("outbreak-bench-headless-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const int events = static_cast<int>(state.range(0));
    const fs::path script = dir / "drag.script";
    {
        std::ofstream out(script);
        if (events > 0) out << "0 down 5 100 100\n";
        for (int i = 1; i < events; ++i) out << i << " move 5 " << 100 + i % 300 << " 100\n";
    }
    hosts::HostOptions o;
    o.headless = true;
    o.demo = true;
    o.frames = 600;
    o.seed = 1;
    o.startTimeMs = 1798020000000;
    o.inputScript = script.string();
    o.profileDir = (dir / "profile").string();
    // The runner echoes the engine log; keep it off the benchmark's output.
    std::fflush(stderr);
    const int saved = ::dup(2);
    if (std::FILE* null = std::fopen("/dev/null", "w")) {
        ::dup2(::fileno(null), 2);
        std::fclose(null);
    }
    for (auto _ : state) benchmark::DoNotOptimize(hosts::runHeadless(o));
    std::fflush(stderr);
    if (saved >= 0) {
        ::dup2(saved, 2);
        ::close(saved);
    }
    fs::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_HeadlessRun)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

// The same script parsed alone: read once per run, before the first frame.
void BM_ParseScript(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    std::string text = "0 down 5 100 100\n";
    for (int i = 1; i < events; ++i)
        text += std::to_string(i) + " move 5 " + std::to_string(100 + i % 300) + " 100\n";
    for (auto _ : state) benchmark::DoNotOptimize(hosts::parseInputScript(text, "drag.script").events.size());
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_ParseScript)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
