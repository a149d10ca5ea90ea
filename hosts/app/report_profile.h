#pragma once
// The shopping rule of the balance report (docs/levels.md): before each battle the profile spends
// the gold it has won, as a careful player would.

#include <string>
#include <utility>
#include <vector>

namespace hosts {

/// Opens the profile in `profileDir`, applies the unlocks of the battles in `won` (level,
/// difficulty), spends the gold before battle (level, difficulty) and saves it; what was bought.
std::string PrepareReportProfile(const std::string& profileDir, int level, int difficulty,
                                 const std::vector<std::pair<int, int>>& won);

}  // namespace hosts
