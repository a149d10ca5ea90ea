#pragma once
// The process-wide registry of skeletal-animation data files. A file is registered under its own
// file name (one file may hold several armatures, and its name has nothing to do with theirs);
// armatures are then created by their own names (Armature::create).

#include <memory>
#include <string>
#include <vector>

#include "engine/armature/armature_data.h"

namespace engine {

/// Registered armature data, keyed by data file name.
class ArmatureDataManager {
  public:
    /// The process-wide registry.
    static ArmatureDataManager& instance();

    /// Registers a data file (".ExportJson" / ".json") read through the file system, together with
    /// the sprite sheets the file lists. Registering a file that is already registered does nothing
    /// and succeeds. A missing, broken or hostile file logs one line naming it, registers nothing
    /// and returns false.
    bool addFile(const std::string& dataFile);
    /// As addFile(dataFile), and also loads the sheet `sheet` (".plist") whose texture is `image`.
    /// Empty names are skipped.
    bool addFile(const std::string& image, const std::string& sheet, const std::string& dataFile);
    /// Registers already-read text under a file name (tests, tools); same rules as addFile.
    bool addText(const std::string& dataFile, std::string_view text);
    /// Unregisters a data file and unloads the sheets its registration loaded. Armatures already
    /// created keep playing (they share the data). Returns false when the file was not registered.
    bool removeFile(const std::string& dataFile);
    /// True when the data file is registered.
    bool hasFile(const std::string& dataFile) const;
    /// Registered data file names, in registration order.
    std::vector<std::string> files() const;
    /// The armature data with this name, or null. When several registered files define the name,
    /// the most recently registered one wins.
    std::shared_ptr<const ArmatureData> find(const std::string& armatureName) const;
    /// Unregisters everything (tests, the end of the program).
    void clear();

  private:
    struct Entry {
        std::string file;
        std::shared_ptr<const ArmatureFileData> data;
        std::vector<std::string> loadedSheets;  // sheets this registration loaded
    };
    bool add(const std::string& dataFile, std::shared_ptr<const ArmatureFileData> data,
             const std::string& image, const std::string& sheet);

    std::vector<Entry> entries_;
};

/// Shorthand for ArmatureDataManager::instance().
inline ArmatureDataManager& armatureData() {
    return ArmatureDataManager::instance();
}

}  // namespace engine
