#pragma once
// Search paths and whole-file reads. Every asset name the game uses ("config/items.xml",
// "Tile/yindao_0.tmx", "tu4/img_zdxt.png" ...) is resolved through the search paths in order,
// so a real file in assets/ wins over a generated placeholder in a later path.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

/// Resolves asset names against an ordered list of folders and reads files whole.
class FileSystem {
  public:
    /// Replaces the search paths (folders, tried in order).
    void setSearchPaths(std::vector<std::string> paths);
    /// Adds one folder after the existing ones.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return paths_; }
    /// Changes whenever the search paths change (caches of resolved names compare it).
    uint64_t generation() const { return generation_; }

    /// The full path of an asset name: the first search path that holds it, or the name itself
    /// when it is absolute or found relative to the working folder; "" when it is found nowhere.
    std::string fullPath(const std::string& name) const;
    /// True when fullPath() finds the name.
    bool exists(const std::string& name) const { return !fullPath(name).empty(); }

    /// The whole file, resolved through fullPath(); nullopt (and one log line) when it cannot be read.
    std::optional<std::vector<uint8_t>> readAll(const std::string& name) const;
    /// readAll() as text.
    std::optional<std::string> readText(const std::string& name) const;

    /// Reads a file by its path as given, without the search paths; nullopt when it cannot be read.
    static std::optional<std::vector<uint8_t>> readFile(const std::string& path);

    /// Files larger than this are refused (a hostile or broken asset must not exhaust memory).
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;

  private:
    std::vector<std::string> paths_;
    uint64_t generation_ = 0;
};

/// The process-wide file system.
FileSystem& files();

}  // namespace engine
