#pragma once
// The balance report (`outbreak --headless --autoplay-report`): the autoplay bot plays every battle
// (the tutorial, the 30 levels in normal, then in hell) one after the other on one profile, as a
// player would: the gold each battle pays stays in the profile, and before each battle the
// profile spends it as the shopping rule says (docs/levels.md). Each battle runs in a process of
// its own (this program with --headless --autoplay), so no battle sees what another left in memory.

#include <functional>
#include <string>
#include <vector>

#include "hosts/headless/autoplay.h"
#include "hosts/headless/options.h"

namespace hosts {

/// One battle of the report.
struct ReportRow {
    int level = -2;  ///< -2 the tutorial
    int difficulty = 0;
    BotOutcome outcome;
    bool summary = false;  ///< the battle printed its summary (false: it crashed or was not run)
    std::string shopping;  ///< what the profile bought before it
};

/// Spends a profile's gold before battle (level, difficulty) and says what it bought; the game
/// supplies it (the shop's rules live there). `won` lists the battles won so far, as (level,
/// difficulty).
using PrepareProfile = std::function<std::string(const std::string& profileDir, int level, int difficulty,
                                                 const std::vector<std::pair<int, int>>& won)>;

/// Parses a summary line of AutoplaySummary; false when the line is not one.
bool ParseAutoplaySummary(const std::string& line, BotOutcome& outcome);
/// The Markdown table of the rows.
std::string ReportTable(const std::vector<ReportRow>& rows);
/// Replaces the text between "<!-- autoplay-report -->" and "<!-- /autoplay-report -->" in the
/// file by `table`; a file that does not exist yet is written with the marks and the table alone.
/// False (with `error`) when the file cannot be read or its marks are missing.
bool WriteReportInto(const std::string& path, const std::string& table, std::string& error);

/// Runs the report; the exit code (0 when every battle printed a summary, whatever it was).
int runAutoplayReport(const HostOptions& options, const PrepareProfile& prepare);

}  // namespace hosts
