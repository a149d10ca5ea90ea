// outbreak: the game in a window, or headless (--headless) for scripted runs, screenshots and
// state dumps; also the content check (--check-assets) and the configuration dump (--dump-config).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "hosts/desktop/desktop_host.h"
#include "hosts/headless/autoplay_report.h"
#include "hosts/headless/headless_runner.h"
#include "hosts/headless/options.h"
#if OUTBREAK_HAVE_GAME_APP
#include "game/app/game_starter.h"
#include "hosts/app/asset_references.h"
#include "hosts/app/report_profile.h"
#endif

int main(int argc, char** argv) {
#if OUTBREAK_HAVE_GAME_APP
    // The shell registers itself from a static initializer too; naming the starter here also
    // makes sure the linker keeps it.
    engine::setGameStarter(StartOutbreak);
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    const hosts::ParsedOptions parsed = hosts::parseOptions(args);
    if (!parsed.ok) {
        std::fprintf(stderr, "outbreak: %s\n(outbreak --help lists the options)\n", parsed.error.c_str());
        return 2;
    }
    const hosts::HostOptions& options = parsed.options;
    if (options.help) {
        std::fputs(hosts::usageText().c_str(), stdout);
        return 0;
    }
    // The window is quiet (warnings and errors); the tools and the headless runner say what
    // they do; --verbose shows everything. The headless dump keeps every line whatever is shown.
    const bool window = !options.headless && !options.dumpConfig && !options.checkAssets;
    engine::setLogSettings({.echo = true,
                            .capture = false,
                            .echoLevel = options.verbose ? engine::LogLevel::Debug
                                         : window        ? engine::LogLevel::Warning
                                                         : engine::LogLevel::Info});
    if (options.dumpConfig) return hosts::dumpConfig(options);
#if OUTBREAK_HAVE_GAME_APP
    if (options.checkAssets) return hosts::runAssetCheck(options, hosts::GameAssetReferences());
#else
    if (options.checkAssets) return hosts::runAssetCheck(options, {});
#endif
#if OUTBREAK_HAVE_GAME_APP
    if (options.autoplayReport) return hosts::runAutoplayReport(options, hosts::PrepareReportProfile);
#else
    if (options.autoplayReport) return hosts::runAutoplayReport(options, nullptr);
#endif
    if (options.headless) return hosts::runHeadless(options);
    return hosts::runDesktop(options);
}
