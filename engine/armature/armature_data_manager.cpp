#include "engine/armature/armature_data_manager.h"

#include <algorithm>

#include "engine/armature/sheet_loader.h"
#include "engine/assets/file_system.h"

namespace engine {

ArmatureDataManager& ArmatureDataManager::instance() {
    static ArmatureDataManager manager;
    return manager;
}

bool ArmatureDataManager::addFile(const std::string& dataFile) {
    return addFile("", "", dataFile);
}

bool ArmatureDataManager::addFile(const std::string& image, const std::string& sheet,
                                  const std::string& dataFile) {
    if (hasFile(dataFile)) return true;
    // A missing or unreadable file is logged (once, naming it) by the file system.
    auto text = engine::files().readText(dataFile);
    if (!text) return false;
    auto data = parseArmatureFile(*text, dataFile);
    if (!data) return false;
    return add(dataFile, std::move(data), image, sheet);
}

bool ArmatureDataManager::addText(const std::string& dataFile, std::string_view text) {
    if (hasFile(dataFile)) return true;
    auto data = parseArmatureFile(text, dataFile);
    if (!data) return false;
    return add(dataFile, std::move(data), "", "");
}

bool ArmatureDataManager::add(const std::string& dataFile, std::shared_ptr<const ArmatureFileData> data,
                              const std::string& image, const std::string& sheet) {
    Entry entry{dataFile, std::move(data), {}};
    // Sheets are a convenience: a sheet that fails to load is logged by the sheet loader and the
    // data stay registered (bones without their pictures still animate and are drawn as boxes).
    auto loadSheet = [&](const std::string& plist, const std::string& texture) {
        if (plist.empty()) return;
        if (std::find(entry.loadedSheets.begin(), entry.loadedSheets.end(), plist) !=
            entry.loadedSheets.end())
            return;
        // A sheet loaded by someone else stays theirs: unregistering must not take it away.
        if (sheetLoader().isLoaded(plist)) return;
        if (sheetLoader().load(plist, texture)) entry.loadedSheets.push_back(plist);
    };
    loadSheet(sheet, image);
    for (const auto& s : entry.data->sheets) loadSheet(s, "");
    entries_.push_back(std::move(entry));
    return true;
}

bool ArmatureDataManager::removeFile(const std::string& dataFile) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == dataFile; });
    if (it == entries_.end()) return false;
    std::vector<std::string> sheets = std::move(it->loadedSheets);
    entries_.erase(it);
    for (const auto& s : sheets) sheetLoader().unload(s);
    return true;
}

bool ArmatureDataManager::hasFile(const std::string& dataFile) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.file == dataFile; });
}

std::vector<std::string> ArmatureDataManager::files() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.push_back(e.file);
    return out;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::find(const std::string& armatureName) const {
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e)
        for (const auto& a : e->data->armatures)
            if (a->name == armatureName) return a;
    return nullptr;
}

void ArmatureDataManager::clear() {
    std::vector<Entry> old = std::move(entries_);
    entries_.clear();
    for (const auto& e : old)
        for (const auto& s : e.loadedSheets) sheetLoader().unload(s);
}

}  // namespace engine
