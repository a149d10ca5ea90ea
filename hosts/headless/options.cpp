/*
 * Turns the argument list into a HostOptions, or into a message for the first thing found wrong.
 * The work has two stages: a loop reads the arguments one at a time and checks the form of each
 * value, then a series of tests after the loop judges which options may go together, so the order
 * on the command line does not matter to them. Numbers pass through one strict integer reader with
 * a range, and start times through a parser of their own that ends in epoch milliseconds. Apart
 * from testing that an asset folder exists, nothing here touches the files and folders named.
 */
#include "hosts/headless/options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace hosts {
namespace {

// A whole number in [lo, hi]; nullopt for anything else (trailing junk, overflow).
std::optional<long long> parseInteger(const std::string& text, long long lo, long long hi) {
    if (text.empty()) return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an error left by an earlier call
    // would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The tests catch, in order, overflow, no digits at all, leftover text and a value out of
    // range. For "12x" the end pointer stops at the x, so the whole text is refused instead of
    // being read as 12.
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi) return std::nullopt;
    return v;
}

}  // namespace

// Each scan below reports through %n how many characters it used, and the next one starts there.
// "2026-12-23T10:00" uses 10 characters for the date and 6 for "T10:00", which reaches the end, so
// the seconds stay 0.
std::optional<int64_t> parseStartTime(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Digits alone always mean milliseconds: "2026" is about two seconds after the epoch, not a
    // year.
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        auto v = parseInteger(text, 0, 253402300799999LL);  // up to the year 9999
        if (!v) return std::nullopt;
        return *v;
    }
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
    char sep = 0;
    // %n does not count towards the result, so 3 means a full date was read and `used` was set.
    // The widths are upper limits, so "2026-1-5" is read too.
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used);
    if (n != 3) return std::nullopt;
    const char* rest = text.c_str() + used;
    if (*rest) {
        int used2 = 0;
        // %c does not skip white space, which is what lets a space arrive in `sep` as the
        // separator.
        n = std::sscanf(rest, "%c%2d:%2d%n", &sep, &h, &mi, &used2);
        if (n != 3 || (sep != 'T' && sep != ' ')) return std::nullopt;
        rest += used2;
        if (*rest) {
            int used3 = 0;
            if (std::sscanf(rest, ":%2d%n", &s, &used3) != 1) return std::nullopt;
            rest += used3;
        }
        // Text after the seconds, such as a zone letter or a fraction, is refused here and not
        // silently dropped.
        if (*rest) return std::nullopt;
    }
    // The lower bounds matter because %2d accepts a sign: "T-5:30" scans as hour -5. Days up to 31
    // pass for every month here; the shorter months are dealt with after mktime.
    if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 ||
        s < 0)
        return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;  // local time, whatever the season
    // mktime normalises its argument in place, so the day asked for has to be kept in a copy. 31
    // February 2026 comes back as 3 March, and 3 against 31 gives it away.
    std::tm check = tm;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != check.tm_mday) return std::nullopt;  // 31 February
    // Widening before the multiplication keeps the milliseconds from overflowing where time_t is
    // narrower than 64 bits.
    return static_cast<int64_t>(t) * 1000;
}

// The limits and defaults in this text are written out by hand. A change to the level range, the
// default frame count or the size limits in the parser or the header has to be repeated here.
std::string usageText() {
    return "usage: outbreak [options]\n"
           "  (no option)            play in a window (800 x 480, resizable); needs a display\n"
           "  --headless             run without a window: virtual clock, recorded audio\n"
           "  --demo                 the engine demo scene instead of the game\n"
           "  --assets DIR           search DIR (an existing folder) for content before the built-in\n"
           "                         folders (repeatable)\n"
           "  --profile DIR          keep the player profile in DIR (default: $XDG_DATA_HOME/outbreak,\n"
           "                         else ~/.local/share/outbreak); F12 screenshots go to DIR/screenshots\n"
           "  --seed N               0 to 4294967295, mixed into every reseed of the game's random\n"
           "                         numbers from the clock (default 0: the clock alone)\n"
           "  --start-time T         clock start: epoch ms or local 2026-12-23T10:00:00 (default: now)\n"
           "                         (headless or --record; the window otherwise runs on the real clock)\n"
           "  --level L              start straight in level L, 0 to 29 ...\n"
           "  --difficulty D         ... at difficulty D: 0 normal (default), 1 hell\n"
           "  --size WxH             window / framebuffer pixels, 16 to 8192 a side (default 800x480)\n"
           "  --verbose              every log line (the window shows warnings and errors only)\n"
           "  --record FILE          (window) write what is done as an input script with the seed and\n"
           "                         start time in its header; the window's clock then counts frames,\n"
           "                         so `outbreak --headless --input FILE` replays it to the same end\n"
           "  --autoplay             the bot plays: the battle of --level (else, on a fresh profile, the\n"
           "                         tutorial) through the on-screen controls; headless it stops at the\n"
           "                         battle's end and prints a summary (exit code 3 when it did not win)\n"
           "  --frames N             frames to run, 0 to 100000000 (headless default 600; the window\n"
           "                         closes after N frames, default: when it is closed)\n"
           "  --dump FILE            write the state as JSON at the end (the window: when it closes)\n"
           " headless only:\n"
           "  --autoplay-report      the bot plays every battle (tutorial, 0-29 normal, 0-29 hell) in\n"
           "                         order on one profile that spends its gold before each battle, and\n"
           "                         prints a table (docs/levels.md has the rule); with --seed and\n"
           "                         --start-time (default 1 and 2026-12-23T10:00) for every battle\n"
           "  --tutorial-walk DIR    with the bot in the battles, follow the tutorial's overlays through\n"
           "                         the menus to its end, saving DIR/step-NN.png as each step shows\n"
           "  --report-file FILE     also write the table into FILE between its autoplay-report marks\n"
           "  --input FILE           input script (docs/formats/input-script.md)\n"
           "  --screenshot F:FILE    write a PNG after frame F (repeatable)\n"
           "  --debug-overlay        screenshots show every node's box and name and the map's objects\n"
           "                         (F9 toggles the same overlay in the window)\n"
           " tools:\n"
           "  --check-assets         check every file the code and the content name; lists what is\n"
           "                         missing or broken and who needs it (exit code 1 when anything is)\n"
           "  --dump-config          print the configuration tables as JSON\n"
           "  --help                 this text\n"
           "exit codes: 0 done, 1 a failure while running, 2 a bad command line or input script,\n"
           "            3 the autoplay bot lost or the battle did not end\n";
}

// `ok` starts out false and is set only at the two successful returns. When an option with a
// single value is repeated, the last one wins; --assets and --screenshot add to their lists in the
// order given.
ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions out;
    HostOptions& o = out.options;
    // These tell an option that was given from one left at its default: "--difficulty 0" equals
    // the default but still requires a level.
    bool framesGiven = false, difficultyGiven = false;
    // Returns a copy of `out`, so a caller can write `return fail(...)` to stop parsing. The
    // options read before the error stay in the result.
    auto fail = [&](std::string message) {
        out.ok = false;
        out.error = std::move(message);
        return out;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i], value;
        bool hasInline = false;
        if (arg.rfind("--", 0) == 0) {
            // Only the first '=' splits, so "--dump=a=b.json" gives the value "a=b.json".
            // Arguments with a single dash are not split.
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                hasInline = true;
            }
        }
        // An inline value is used first; otherwise the next argument is consumed by moving the
        // loop's index. It is taken whatever it looks like, so "--level -1" ends in a range error,
        // not an unknown option. "--dump=" succeeds with an empty value, which is why callers that
        // need a name also test for empty.
        auto takeValue = [&](const char* what) -> bool {
            if (hasInline) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            (void)what;
            return true;
        };
        // Refusing an inline value keeps "--headless=no" from switching the option on.
        auto flag = [&](bool& field) -> bool {
            if (hasInline) return false;
            field = true;
            return true;
        };
        if (arg == "--headless") {
            if (!flag(o.headless)) return fail("--headless takes no value");
        } else if (arg == "--demo") {
            if (!flag(o.demo)) return fail("--demo takes no value");
        } else if (arg == "--check-assets") {
            if (!flag(o.checkAssets)) return fail("--check-assets takes no value");
        } else if (arg == "--dump-config") {
            if (!flag(o.dumpConfig)) return fail("--dump-config takes no value");
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--verbose" || arg == "-v") {
            if (!flag(o.verbose)) return fail("--verbose takes no value");
        } else if (arg == "--autoplay") {
            if (!flag(o.autoplay)) return fail("--autoplay takes no value");
        } else if (arg == "--assets") {
            if (!takeValue("DIR") || value.empty()) return fail("--assets needs a folder");
            // The error_code overloads report trouble through `ec` instead of throwing, so an
            // unreadable path becomes an ordinary message.
            std::error_code ec;
            if (!std::filesystem::is_directory(value, ec))
                return fail("--assets: '" + value + "' is not a folder" +
                            (std::filesystem::exists(value, ec) ? "" : " (it does not exist)"));
            o.assetDirs.push_back(value);
        } else if (arg == "--profile") {
            if (!takeValue("DIR") || value.empty()) return fail("--profile needs a folder");
            o.profileDir = value;
        } else if (arg == "--seed") {
            if (!takeValue("N")) return fail("--seed needs a number");
            auto v = parseInteger(value, 0, UINT_MAX);
            if (!v)
                return fail("--seed: '" + value + "' is not a number from 0 to " + std::to_string(UINT_MAX));
            o.seed = static_cast<unsigned>(*v);
            // Keeps an explicit "--seed 0" distinct from no seed at all.
            o.seedGiven = true;
        } else if (arg == "--start-time") {
            if (!takeValue("T")) return fail("--start-time needs a time");
            o.startTimeMs = parseStartTime(value);
            if (!o.startTimeMs)
                return fail("--start-time: '" + value +
                            "' is neither epoch milliseconds nor a local time like 2026-12-23T10:00:00");
        } else if (arg == "--frames") {
            if (!takeValue("N")) return fail("--frames needs a number");
            auto v = parseInteger(value, 0, 100000000);
            if (!v) return fail("--frames: '" + value + "' is not a number from 0 to 100000000");
            o.frames = static_cast<int>(*v);
            framesGiven = true;
        } else if (arg == "--tutorial-walk") {
            if (!takeValue("DIR") || value.empty()) return fail("--tutorial-walk needs a folder");
            o.tutorialWalk = value;
            // The walk implies autoplay, so the autoplay rules after the loop apply to it as well:
            // no --demo, and the longer default frame count.
            o.autoplay = true;
        } else if (arg == "--autoplay-report") {
            if (!flag(o.autoplayReport)) return fail("--autoplay-report takes no value");
        } else if (arg == "--report-file") {
            if (!takeValue("FILE") || value.empty()) return fail("--report-file needs a file");
            o.reportFile = value;
        } else if (arg == "--record") {
            if (!takeValue("FILE") || value.empty()) return fail("--record needs a file");
            o.recordFile = value;
        } else if (arg == "--input") {
            if (!takeValue("FILE") || value.empty()) return fail("--input needs a file");
            o.inputScript = value;
        } else if (arg == "--screenshot") {
            if (!takeValue("FRAME:FILE")) return fail("--screenshot needs FRAME:FILE.png");
            // The first colon splits, so the file name may hold others: "120:a:b.png" is frame 120
            // and file "a:b.png".
            const size_t colon = value.find(':');
            auto frame = colon == std::string::npos ? std::nullopt
                                                    : parseInteger(value.substr(0, colon), 0, 100000000);
            // The frame test has to come first: without a colon, `colon + 1` wraps round to 0 and
            // the length test would prove nothing. "120:" fails on length, as 4 >= 4.
            if (!frame || colon + 1 >= value.size())
                return fail("--screenshot: '" + value + "' is not FRAME:FILE.png (FRAME a frame number)");
            o.screenshots.emplace_back(static_cast<int>(*frame), value.substr(colon + 1));
        } else if (arg == "--debug-overlay") {
            o.debugOverlay = true;
        } else if (arg == "--dump") {
            if (!takeValue("FILE") || value.empty()) return fail("--dump needs a file");
            o.dumpFile = value;
        } else if (arg == "--level") {
            if (!takeValue("L")) return fail("--level needs a number");
            auto v = parseInteger(value, kFirstLevel, kLastLevel);
            if (!v)
                return fail("--level: '" + value + "' is not a level from " + std::to_string(kFirstLevel) +
                            " to " + std::to_string(kLastLevel));
            o.level = static_cast<int>(*v);
        } else if (arg == "--difficulty") {
            if (!takeValue("D")) return fail("--difficulty needs a number");
            auto v = parseInteger(value, 0, 1);
            if (!v) return fail("--difficulty: '" + value + "' is not 0 (normal) or 1 (hell)");
            o.difficulty = static_cast<int>(*v);
            difficultyGiven = true;
        } else if (arg == "--size") {
            if (!takeValue("WxH")) return fail("--size needs WxH");
            // "1280x720" splits at index 4 into 1280 and 720. In "800x480x2" the second part is
            // "480x2", which the integer reader refuses.
            const size_t x = value.find('x');
            auto w = x == std::string::npos ? std::nullopt : parseInteger(value.substr(0, x), 16, 8192);
            auto h = x == std::string::npos ? std::nullopt : parseInteger(value.substr(x + 1), 16, 8192);
            if (!w || !h) return fail("--size: '" + value + "' is not WxH with sides from 16 to 8192");
            o.width = static_cast<int>(*w);
            o.height = static_cast<int>(*h);
        } else {
            // Shows the argument as typed, since `arg` may have lost its "=value" part.
            return fail("unknown option '" + args[i] + "'");
        }
    }
    o.framesGiven = framesGiven;
    if (!o.tutorialWalk.empty() && !o.headless) return fail("--tutorial-walk needs --headless");
    if (o.autoplay && o.demo) return fail("--autoplay plays the game, not the --demo");
    // Done after the loop so that --frames counts wherever it stands. An explicit "--frames 0" is
    // kept.
    if (o.autoplay && !framesGiven) o.frames = kAutoplayFrames;
    // Help skips the combination checks below, but a malformed argument anywhere has already
    // failed in the loop.
    if (o.help) {
        out.ok = true;
        return out;
    }
    // -1000 marks "no level"; it lies outside the accepted 0 to 29, so no given level can be
    // mistaken for it.
    if (difficultyGiven && o.level == -1000) return fail("--difficulty needs --level");
    if (o.autoplayReport && !o.headless) return fail("--autoplay-report needs --headless");
    if (!o.reportFile.empty() && !o.autoplayReport) return fail("--report-file needs --autoplay-report");
    // A difficulty without a level was refused above, so testing the level alone keeps both out of
    // a report.
    if (o.autoplayReport && o.level != -1000) return fail("--autoplay-report plays every level (no --level)");
    if (o.headless && !o.recordFile.empty())
        return fail("--record records the window (a headless run is scripted already)");
    // These limits concern window runs only; the two tools named here are let through. A start
    // time is allowed with --record because the window's clock then counts frames.
    if (!o.headless && !o.checkAssets && !o.dumpConfig) {
        if (!o.inputScript.empty()) return fail("--input needs --headless");
        if (!o.screenshots.empty())
            return fail("--screenshot needs --headless (in the window, F12 saves one)");
        if (o.startTimeMs && o.recordFile.empty())
            return fail("--start-time needs --headless or --record (the window runs on the real clock)");
    }
    if (o.checkAssets && o.dumpConfig) return fail("--check-assets and --dump-config cannot be combined");
    out.ok = true;
    return out;
}

}  // namespace hosts
