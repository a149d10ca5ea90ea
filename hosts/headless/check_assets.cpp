#include "hosts/headless/check_assets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/armature/armature_data.h"
#include "engine/assets/file_system.h"
#include "engine/assets/image_info.h"
#include "engine/assets/particle_description.h"
#include "engine/assets/plist.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/layout/layout_description.h"
#include "engine/platform/log.h"
#include "engine/tilemap/tmx.h"
#include "game/data/items_configs.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The last log line said since `from`, as the reason a loader refused a file.
std::string reasonSince(size_t from) {
    auto lines = engine::capturedLogLines();
    return lines.size() > from ? lines.back() : std::string("refused");
}

class Checker {
  public:
    explicit Checker(AssetReport& report) : report_(report) {}

    void broken(const std::string& file, const std::string& why) { problem("broken: " + file + ": " + why); }
    void needs(const std::string& file, const std::string& name, const char* what) {
        if (name.empty() || engine::files().exists(name)) return;
        problem("missing: " + std::string(what) + " " + name + " (needed by " + file + ")");
    }
    // Each problem is reported once, however often a file names the same missing image.
    void problem(std::string line) {
        if (seen_.insert(line).second) report_.problems.push_back(std::move(line));
    }
    // An image must exist and have a readable PNG header.
    void needsImage(const std::string& file, const std::string& name) {
        if (name.empty()) return;
        if (!engine::files().exists(name)) {
            needs(file, name, "image");
            return;
        }
        const size_t mark = engine::capturedLogLines().size();
        if (!engine::imageSize(name)) broken(name, reasonSince(mark));
    }

    void layout(const std::string& name) {
        const size_t mark = engine::capturedLogLines().size();
        auto desc = engine::layout::loadLayout(name);
        if (!desc) return broken(name, reasonSince(mark));
        walkLayout(name, desc->root);
    }
    void walkLayout(const std::string& file, const engine::layout::NodeDesc& node) {
        needsImage(file, node.image);
        needsImage(file, node.pressed);
        needsImage(file, node.disabled);
        // A bitmap-font label is drawn with the outline font; its font file is only a name.
        for (const auto& child : node.children) walkLayout(file, child);
    }

    void armature(const std::string& name, bool mustBeArmature) {
        auto text = engine::files().readText(name);
        if (!text) return broken(name, "cannot read the file");
        if (!mustBeArmature) {
            // Other JSON files (if any) are not ours to judge.
            auto json = nlohmann::json::parse(*text, nullptr, false);
            if (json.is_discarded() || !json.is_object() || !json.contains("armatures")) return;
        }
        const size_t mark = engine::capturedLogLines().size();
        auto data = engine::parseArmatureFile(*text, name);
        if (!data) return broken(name, reasonSince(mark));
        for (const auto& sheet : data->sheets) {
            needs(name, sheet, "sheet");
            if (engine::files().exists(sheet)) plist(sheet);
        }
        for (const auto& image : data->images) needsImage(name, image);
    }

    void plist(const std::string& name) {
        if (!plistsDone_.insert(name).second) return;
        ++report_.checked;
        auto text = engine::files().readText(name);
        if (!text) return broken(name, "cannot read the file");
        const size_t mark = engine::capturedLogLines().size();
        auto root = engine::parsePlist(*text, name);
        if (!root) return broken(name, reasonSince(mark));
        if (root->find("frames")) {
            auto sheet = engine::parseSpriteSheet(*root, name);
            if (!sheet) return broken(name, reasonSince(mark));
            std::string texture = sheet->textureFileName;
            if (texture.empty()) texture = name.substr(0, name.size() - 6) + ".png";
            needsImage(name, engine::resolveSiblingAsset(name, texture));
        } else if (root->find("maxParticles")) {
            auto particles = engine::parseParticleDescription(*root, name);
            if (!particles) return broken(name, reasonSince(mark));
            if (!particles->textureFileName.empty())
                needsImage(name, engine::resolveSiblingAsset(name, particles->textureFileName));
        } else {
            broken(name,
                   "neither a sprite sheet (no \"frames\") nor a particle description (no \"maxParticles\")");
        }
    }

    void map(const std::string& name) {
        auto text = engine::files().readText(name);
        if (!text) return broken(name, "cannot read the file");
        // External tilesets and templates resolve relative to the map, through the search paths.
        engine::tmx::FileReader reader = [](const std::string& path) -> std::optional<std::string> {
            std::string full = engine::files().fullPath(path);
            if (full.empty()) return std::nullopt;
            return engine::files().readText(path);
        };
        const size_t mark = engine::capturedLogLines().size();
        auto parsed = engine::tmx::parseMap(*text, name, reader);
        if (!parsed) return broken(name, reasonSince(mark));
        // The reader resolves tileset images against the map (or .tsx) already: asset names.
        for (const auto& ts : parsed->tilesets) {
            needsImage(name, ts.image);
            for (const auto& tile : ts.tiles) needsImage(name, tile.image);
        }
    }

    void configs() {
        ItemsConfigs configs;
        for (int i = 0; i < kConfigTableCount; ++i) {
            const auto table = static_cast<ConfigTable>(i);
            const std::string file = std::string("config/") + ConfigFileName(table);
            ++report_.checked;
            if (!engine::files().exists(file)) {
                problem("missing: configuration " + file);
                continue;
            }
            const size_t mark = engine::capturedLogLines().size();
            if (configs.init(table) != 1) broken(file, reasonSince(mark));
        }
    }

    AssetReport& report() { return report_; }

  private:
    AssetReport& report_;
    std::set<std::string> plistsDone_;
    std::set<std::string> seen_;
};

}  // namespace

AssetReport checkAssets(const std::vector<std::string>& folders) {
    AssetReport report;
    engine::LogCapture capture(false);
    Checker check(report);
    // Every content file by asset name; a name found in several folders is checked where the
    // search paths find it.
    std::map<std::string, std::string> names;  // name -> extension
    for (const auto& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (auto it =
                 fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec)) continue;
            const std::string ext = lower(it->path().extension().string());
            if (ext != ".ccbi" && ext != ".exportjson" && ext != ".json" && ext != ".plist" && ext != ".tmx")
                continue;
            names.emplace(fs::relative(it->path(), folder, ec).generic_string(), ext);
        }
    }
    for (const auto& [name, ext] : names) {
        if (ext == ".plist") {
            check.plist(name);
            continue;
        }
        ++report.checked;
        if (ext == ".ccbi")
            check.layout(name);
        else if (ext == ".exportjson")
            check.armature(name, true);
        else if (ext == ".json")
            check.armature(name, false);
        else if (ext == ".tmx")
            check.map(name);
    }
    check.configs();
    return report;
}

void printAssetReport(const AssetReport& report, std::ostream& out) {
    for (const auto& line : report.problems) out << line << '\n';
    out << "checked " << report.checked << " files: ";
    if (report.ok())
        out << "all good\n";
    else
        out << report.problems.size() << (report.problems.size() == 1 ? " problem\n" : " problems\n");
}

}  // namespace hosts
