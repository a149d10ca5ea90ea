/*
 * Finds files by name along an ordered list of search paths and reads them whole into memory.
 * readText builds on readAll, which resolves the name with fullPath and passes the result to
 * readFile. A failed lookup is an empty string inside this chain and becomes nullopt for the
 * caller.
 */
#include "engine/assets/file_system.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace fs = std::filesystem;

void FileSystem::setSearchPaths(std::vector<std::string> paths) {
    paths_ = std::move(paths);
    ++generation_;
}

void FileSystem::addSearchPath(const std::string& path) {
    paths_.push_back(path);
    ++generation_;
}

std::string FileSystem::fullPath(const std::string& name) const {
    if (name.empty()) return "";
    std::error_code ec;
    fs::path p(name);
    // Absolute names bypass the search paths. The error_code overload reports trouble without
    // throwing, so an inaccessible file counts as not found.
    if (p.is_absolute()) return fs::is_regular_file(p, ec) ? name : "";
    // The first match wins: a file in an earlier directory hides one of the same name in a later
    // directory.
    for (const auto& dir : paths_) {
        fs::path candidate = fs::path(dir) / p;
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    // Last resort: the name relative to the working directory.
    if (fs::is_regular_file(p, ec)) return name;
    return "";
}

std::optional<std::vector<uint8_t>> FileSystem::readFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before appending, so the vector never outgrows the limit; a file of exactly
        // kMaxFileBytes still passes.
        if (bytes.size() + n > kMaxFileBytes) {
            std::fclose(f);
            logWarning("file %s: larger than %zu bytes, refused", path.c_str(), kMaxFileBytes);
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // fread returns 0 at end of file and on error alike; ferror tells them apart and must run
    // before fclose.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> FileSystem::readAll(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) {
        logWarning("file %s: not found in the search paths", name.c_str());
        return std::nullopt;
    }
    auto bytes = readFile(path);
    if (!bytes) logWarning("file %s: cannot read %s", name.c_str(), path.c_str());
    return bytes;
}

std::optional<std::string> FileSystem::readText(const std::string& name) const {
    auto bytes = readAll(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

FileSystem& files() {
    static FileSystem instance;
    return instance;
}

}  // namespace engine
