#include "engine/app/dump_sections.h"

#include <map>
#include <set>

#include "engine/platform/log.h"

namespace engine {
namespace {

std::map<std::string, DumpSection>& sections() {
    static std::map<std::string, DumpSection> s;
    return s;
}

const std::set<std::string>& reservedNames() {
    static const std::set<std::string> names{"frame", "directorFrames", "scene", "audio", "host", "log"};
    return names;
}

}  // namespace

bool registerDumpSection(const std::string& name, DumpSection section) {
    if (name.empty() || reservedNames().count(name) || !section) {
        engine::log("dump section '%s': the name is taken by the runner or the section is empty",
                    name.c_str());
        return false;
    }
    sections()[name] = std::move(section);
    return true;
}

void unregisterDumpSection(const std::string& name) {
    sections().erase(name);
}

nlohmann::json evaluateDumpSections() {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, fn] : sections()) out[name] = fn();
    return out;
}

nlohmann::json evaluateDumpSection(const std::string& name) {
    auto it = sections().find(name);
    return it == sections().end() ? nlohmann::json() : it->second();
}

void clearDumpSections() {
    sections().clear();
}

}  // namespace engine
