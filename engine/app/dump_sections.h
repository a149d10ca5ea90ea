#pragma once
// Extra sections of the headless state dump. The game registers a section by name ("profile",
// "battle" ...) with a function that returns its JSON; the runner calls every registered function
// when it writes a dump. The names "frame", "directorFrames", "scene", "audio", "host" and "log"
// belong to the runner and cannot be registered.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// Produces one section of the dump. It must not depend on pointers or wall time, so that the
/// same run always gives the same dump.
using DumpSection = std::function<nlohmann::json()>;

/// Registers (or replaces) the section `name`; false (logged) for a name the runner owns or an
/// empty function.
bool registerDumpSection(const std::string& name, DumpSection section);
/// Registers (or replaces) the view `name`: a section that is evaluated only when it is asked for by
/// name (evaluateDumpSection) and is never part of the whole dump. A narrower, cheaper read of
/// what another section holds, for a reader that looks every frame (the autoplay bot).
bool registerDumpView(const std::string& name, DumpSection section);
/// Removes the section or view `name` (nothing when absent).
void unregisterDumpSection(const std::string& name);
/// Every registered section (views aside), evaluated now, by name.
nlohmann::json evaluateDumpSections();
/// One registered section or view, evaluated now; null when none has that name (a bot reads the
/// battle this way without building the whole dump).
nlohmann::json evaluateDumpSection(const std::string& name);
/// Removes every section (tests).
void clearDumpSections();

}  // namespace engine
