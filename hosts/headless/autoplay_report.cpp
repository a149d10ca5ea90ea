/*
 * Plays a series of battles one after another, each in a child process of this same program, and
 * turns their one-line summaries into a Markdown table. runAutoplayReport clears one profile
 * directory and hands it to every battle in turn, so the order of play matters: what one battle
 * leaves there, the next one finds. PlayBattle returns the child's summary line,
 * ParseAutoplaySummary reads it back into a BotOutcome, and the rows collected this way go to
 * ReportTable. The table is printed, and WriteReportInto can also put it between two marks in an
 * existing document.
 */
#include "hosts/headless/autoplay_report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace hosts {
namespace {

// A word for the shell: single quotes, with the quotes inside closed and reopened.
std::string Quoted(const std::string& text) {
    // The shell allows no escape inside single quotes, so a quote ends the word, adds an escaped
    // quote and starts again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The link names the running binary, so the children are the same build as the parent. If it can't
// be read, the bare name is left for the shell to look up in its PATH.
std::string SelfPath() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("outbreak") : self.string();
}

// Runs one battle in a process of its own; its summary line.
std::string PlayBattle(const std::string& self, const HostOptions& options, const std::string& profile,
                       int level, int difficulty) {
    // Every battle of a report runs on the same seed and start time, so a report can be repeated.
    const unsigned seed = options.seedGiven ? options.seed : 1;
    // The fallback is a constant and not the clock, as a start time that moved would make two
    // reports differ.
    const int64_t start =
        options.startTimeMs ? *options.startTimeMs : parseStartTime("2026-12-23T10:00").value_or(0);
    std::string command = Quoted(self) + " --headless --autoplay --profile " + Quoted(profile) + " --seed " +
                          std::to_string(seed) + " --start-time " + std::to_string(start);
    for (const std::string& dir : options.assetDirs) command += " --assets " + Quoted(dir);
    // A negative level adds no arguments, so the child picks the battle itself; the tutorial row
    // relies on the fresh profile for that.
    if (level >= 0)
        command += " --level " + std::to_string(level) + " --difficulty " + std::to_string(difficulty);
    // The child's stderr is dropped, so the pipe carries its stdout alone and the progress lines
    // of the report stay readable.
    command += " 2>/dev/null";
    std::string summary;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            // The summary is found by its prefix among whatever else the child prints, and the
            // last match wins. It stays empty when the child could not be started or printed none,
            // which the caller sees as a failed parse.
            if (l.rfind("autoplay: ", 0) == 0) summary = l;
        }
        ::pclose(p);
    }
    return summary;
}

}  // namespace

// Understands three forms: the tutorial's end, a level's end, and a battle that ran out of frames.
// The last returns true with finished still false, and its level stays 0, so the caller has to
// know which battle it asked for. On false the outcome may already hold a level and difficulty.
bool ParseAutoplaySummary(const std::string& line, BotOutcome& o) {
    o = BotOutcome{};
    int frames = 0, minutes = 0, seconds = 0, health = 0, kills = 0, gold = 0;
    char result[8] = {}, grade[4] = {};
    int n = 0;
    const char* rest = nullptr;
    if (line.rfind("autoplay: the tutorial ", 0) == 0) {
        o.level = -2;
        rest = line.c_str() + std::string("autoplay: the tutorial ").size();
    } else {
        char mode[8] = {};
        // %n stores how many characters were read but is not counted in the return value, hence 2.
        // For "autoplay: level 0 normal won in 6523 frames" it leaves rest at "won in", where the
        // tutorial's line also continues.
        if (std::sscanf(line.c_str(), "autoplay: level %d %7s %n", &o.level, mode, &n) == 2) {
            o.difficulty = std::string(mode) == "hell" ? 1 : 0;
            rest = line.c_str() + n;
        } else if (std::sscanf(line.c_str(),
                               "autoplay: the battle did not end in %d frames (health %d, kills %d)", &frames,
                               &health, &kills) == 3) {
            o.frames = frames;
            o.health = health;
            o.kills = kills;
            return true;
        } else {
            return false;
        }
    }
    // All eight fields must match. The minutes and seconds are read only to get past them, since
    // the table works out the time from the frames.
    if (std::sscanf(rest, "%7s in %d frames (%d:%d), health %d, kills %d, gold %d, grade %3s", result,
                    &frames, &minutes, &seconds, &health, &kills, &gold, grade) != 8)
        return false;
    o.finished = true;
    o.won = std::string(result) == "won";
    o.frames = frames;
    o.health = health;
    o.kills = kills;
    o.gold = gold;
    // A dash stands for no grade in the line, while BotOutcome uses the empty string.
    o.grade = std::string(grade) == "-" ? "" : grade;
    return true;
}

std::string ReportTable(const std::vector<ReportRow>& rows) {
    std::ostringstream out;
    out << "| level | mode | result | time | health | kills | gold | grade | bought before |\n"
        << "|---|---|---|---|---|---|---|---|---|\n";
    for (const ReportRow& r : rows) {
        const BotOutcome& o = r.outcome;
        // Counts 60 frames to the second: 6523 frames give 108 seconds, shown as 1:48.
        const int s = o.frames / 60;
        char time[16];
        std::snprintf(time, sizeof time, "%d:%02d", s / 60, s % 60);
        const std::string result = !r.summary    ? "no summary"
                                   : !o.finished ? "not ended"
                                   : o.won       ? "won"
                                                 : "lost";
        // A battle that did not end keeps its health and kills here but gets a dash for time and
        // gold.
        out << "| " << (r.level < 0 ? std::string("tutorial") : std::to_string(r.level)) << " | "
            << (r.level < 0    ? "-"
                : r.difficulty ? "hell"
                               : "normal")
            << " | " << result << " | " << (o.finished ? time : "-") << " | " << o.health << " | " << o.kills
            << " | " << (o.finished ? std::to_string(o.gold) : "-") << " | "
            << (o.grade.empty() ? "-" : o.grade) << " | " << (r.shopping.empty() ? "-" : r.shopping)
            << " |\n";
    }
    int won = 0, normal = 0, hell = 0;
    for (const ReportRow& r : rows)
        if (r.outcome.won) {
            ++won;
            // The tutorial has a negative level, so it counts in the total but in neither mode.
            // The 30 below is fixed text and has to follow any change to the range of levels.
            if (r.level >= 0) ++(r.difficulty ? hell : normal);
        }
    out << "\nWon " << won << " of " << rows.size() << " battles (normal " << normal << " of 30, hell "
        << hell << " of 30).\n";
    return out.str();
}

bool WriteReportInto(const std::string& path, const std::string& table, std::string& error) {
    const std::string open = "<!-- autoplay-report -->", close = "<!-- /autoplay-report -->";
    std::string s;
    std::error_code exists;
    // Only a file known to be absent is started anew. If the check itself fails, the read below is
    // tried, so an existing file isn't taken for a missing one.
    if (!std::filesystem::exists(path, exists) && !exists) {
        s = open + "\n" + close + "\n";  // a new file holds the table alone
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = path + ": cannot read the file";
            return false;
        }
        std::stringstream text;
        text << in.rdbuf();
        s = text.str();
    }
    const size_t a = s.find(open), b = s.find(close);
    if (a == std::string::npos || b == std::string::npos || b < a) {
        error = path + ": the marks " + open + " and " + close + " are missing";
        return false;
    }
    // Both marks are kept, so the next report finds them and replaces the table again; the text
    // outside them is unchanged.
    s = s.substr(0, a + open.size()) + "\n" + table + s.substr(b);
    // The text goes to a neighbouring file first and is renamed over the target, so a failed write
    // leaves the old document whole. The inner block closes the stream before the rename.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << s;
        if (!out.flush()) {
            error = temp + ": cannot write the file";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    return true;
}

int runAutoplayReport(const HostOptions& options, const PrepareProfile& prepare) {
    const std::string self = SelfPath();
    std::error_code ec;
    const std::filesystem::path profile =
        !options.profileDir.empty()
            ? std::filesystem::path(options.profileDir)
            : std::filesystem::temp_directory_path() / ("outbreak-report-" + std::to_string(::getpid()));
    // A directory given with --profile is emptied too, since the series has to begin without
    // earlier progress.
    std::filesystem::remove_all(profile, ec);
    std::filesystem::create_directories(profile, ec);
    std::vector<ReportRow> rows;
    std::vector<std::pair<int, int>> won;
    int code = 0;
    auto play = [&](int level, int difficulty) {
        ReportRow row;
        row.level = level;
        row.difficulty = difficulty;
        // Runs before the profile is copied and played, so both include what was bought. It is
        // passed the battles won so far, as pairs of level and difficulty.
        if (level >= 0 && prepare) row.shopping = prepare(profile.string(), level, difficulty, won);
        if (!options.profileDir.empty()) {
            // With --profile, the profile as each battle found it is kept, to play that battle again
            // (outbreak --headless --autoplay --profile DIR/before/normal-7 --level 7 ...).
            const std::filesystem::path keep =
                profile / "before" /
                (level < 0 ? std::string("tutorial")
                           : std::string(difficulty ? "hell-" : "normal-") + std::to_string(level));
            std::filesystem::create_directories(keep, ec);
            std::filesystem::copy_file(profile / "profile.db", keep / "profile.db",
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
        const std::string line = PlayBattle(self, options, profile.string(), level, difficulty);
        row.summary = ParseAutoplaySummary(line, row.outcome);
        // Only a missing or unreadable summary makes the exit code 1 here; a lost or unended
        // battle is an ordinary result.
        if (!row.summary) code = 1;
        if (row.outcome.won && level >= 0) won.emplace_back(level, difficulty);
        std::fprintf(stderr, "%s%s\n", line.empty() ? "no summary from the battle" : line.c_str(),
                     row.shopping.empty() ? "" : ("  [bought: " + row.shopping + "]").c_str());
        rows.push_back(row);
    };
    play(-2, 0);  // the tutorial, on the fresh profile
    for (int difficulty = 0; difficulty <= 1; ++difficulty)
        for (int level = kFirstLevel; level <= kLastLevel; ++level) play(level, difficulty);
    const std::string table = ReportTable(rows);
    // The table alone goes to stdout, with progress on stderr, and it is printed before the file
    // is tried so that a failed write doesn't lose it.
    std::fputs(table.c_str(), stdout);
    std::fflush(stdout);
    if (!options.reportFile.empty()) {
        std::string error;
        if (!WriteReportInto(options.reportFile, table, error)) {
            std::fprintf(stderr, "outbreak: %s\n", error.c_str());
            code = 1;
        }
    }
    // Only the temporary profile is removed; one named by the user stays, with its copies under
    // "before".
    if (options.profileDir.empty()) std::filesystem::remove_all(profile, ec);
    return code;
}

}  // namespace hosts
