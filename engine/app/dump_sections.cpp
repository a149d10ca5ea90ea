/*
 * Keeps a process-wide table of named functions that return JSON and calls them on request.
 * Sections and views share the table and its names, so registering one replaces the other under
 * the same name; a flag decides whether the full dump includes an entry. Nothing is cached: each
 * evaluation calls the function again.
 */
#include "engine/app/dump_sections.h"

#include <map>
#include <set>

#include "engine/platform/log.h"

namespace engine {
namespace {

const std::set<std::string>& reservedNames() {
    static const std::set<std::string> names{"frame", "directorFrames", "scene", "audio", "host", "log"};
    return names;
}

struct Entry {
    DumpSection fn;
    bool inDump = true;  ///< false: a view, evaluated only by name
};

// Built on first use, so code that registers during static initialization finds it ready.
std::map<std::string, Entry>& sections() {
    static std::map<std::string, Entry> s;
    return s;
}

bool add(const std::string& name, DumpSection section, bool inDump) {
    if (name.empty() || reservedNames().count(name) || !section) {
        engine::log("dump section '%s': the name is taken by the runner or the section is empty",
                    name.c_str());
        return false;
    }
    sections()[name] = Entry{std::move(section), inDump};
    return true;
}

}  // namespace

bool registerDumpSection(const std::string& name, DumpSection section) {
    return add(name, std::move(section), true);
}

bool registerDumpView(const std::string& name, DumpSection section) {
    return add(name, std::move(section), false);
}

void unregisterDumpSection(const std::string& name) {
    sections().erase(name);
}

nlohmann::json evaluateDumpSections() {
    nlohmann::json out = nlohmann::json::object();
    // The map is sorted, so sections are evaluated in name order, whatever order they were
    // registered in.
    for (const auto& [name, entry] : sections())
        if (entry.inDump) out[name] = entry.fn();
    return out;
}

nlohmann::json evaluateDumpSection(const std::string& name) {
    auto it = sections().find(name);
    return it == sections().end() ? nlohmann::json() : it->second.fn();
}

void clearDumpSections() {
    sections().clear();
}

}  // namespace engine
