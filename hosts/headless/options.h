#pragma once
// The `outbreak` command line, shared by the desktop window and the headless runner.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hosts {

/// Everything the command line can ask for.
struct HostOptions {
    bool headless = false;               ///< --headless: no window, no audio device, virtual clock
    bool demo = false;                   ///< --demo: the engine demo scene instead of the game
    bool checkAssets = false;            ///< --check-assets: load every content file and report
    bool dumpConfig = false;             ///< --dump-config: print the configuration tables as JSON
    bool help = false;                   ///< --help
    std::vector<std::string> assetDirs;  ///< --assets DIR (repeatable), searched before the built-in folders
    std::string profileDir;              ///< --profile DIR ("" = the default store location)
    unsigned seed = 0;                   ///< --seed N, mixed into every reseed from the clock (0: none)
    std::optional<int64_t> startTimeMs;  ///< --start-time (epoch ms); unset = now
    int frames = 600;                    ///< --frames N (headless)
    std::string inputScript;             ///< --input FILE (headless)
    std::vector<std::pair<int, std::string>> screenshots;  ///< --screenshot FRAME:FILE.png
    std::string dumpFile;           ///< --dump FILE.json (headless, written at the end)
    bool debugOverlay = false;      ///< --debug-overlay: screenshots show node boxes, names, map objects
    int level = -1000;              ///< --level L (-1000: none)
    int difficulty = 0;             ///< --difficulty D
    int width = 800, height = 480;  ///< --size WxH: framebuffer / window pixels
    bool verbose = false;           ///< --verbose: every log line on standard error
    bool autoplay = false;          ///< --autoplay: the bot plays the battle through the on-screen controls
    bool framesGiven = false;       ///< --frames was given (autoplay otherwise runs to the battle's end)
    bool seedGiven = false;         ///< --seed was given (a script's "#@ seed" otherwise applies)
    bool autoplayReport = false;    ///< --autoplay-report: the bot plays every battle, a table of how it went
    std::string reportFile;         ///< --report-file FILE: the table also goes into FILE between its marks
    std::string recordFile;         ///< --record FILE: the window writes what the person does as a script
    std::string tutorialWalk;       ///< --tutorial-walk DIR: the tutorial walked through, a picture a step
};

/// The levels --level accepts (the battles of the level map, in both difficulties).
constexpr int kFirstLevel = 0;
constexpr int kLastLevel = 29;
/// Frames an autoplay run is given at most when --frames is not (ten minutes of play).
constexpr int kAutoplayFrames = 36000;

/// The outcome of parsing: the options, or the message for a bad command line (exit code 2).
struct ParsedOptions {
    bool ok = false;
    std::string error;
    HostOptions options;
};

/// Parses the arguments after the program name. Folders given with --assets must exist.
ParsedOptions parseOptions(const std::vector<std::string>& args);
/// The --help text.
std::string usageText();
/// A start time: whole epoch milliseconds, or local time "YYYY-MM-DDTHH:MM[:SS]" (also with a
/// space for the T, or a date alone). nullopt when it is neither.
std::optional<int64_t> parseStartTime(const std::string& text);

}  // namespace hosts
