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

    // A broken file the code refers to also says who does.
    void broken(const std::string& file, const std::string& why) {
        auto it = referrers_.find(file);
        problem("broken: " + file + ": " + why +
                (it == referrers_.end() ? "" : " (needed by " + who(it->second) + ")"));
    }
    void setReferrers(std::map<std::string, std::vector<std::string>> referrers) {
        referrers_ = std::move(referrers);
    }
    void needs(const std::string& file, const std::string& name, const char* what) {
        if (name.empty()) return;
        if (engine::files().exists(name)) {
            looked(name);
            return;
        }
        problem("missing: " + std::string(what) + " " + name + " (needed by " + file + ")");
    }
    // Counts a distinct file looked at.
    void looked(const std::string& name) {
        if (looked_.insert(name).second) ++report_.checked;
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
        looked(name);
        if (!imagesDone_.insert(name).second) return;
        const size_t mark = engine::capturedLogLines().size();
        if (!engine::imageSize(name)) broken(name, reasonSince(mark));
    }
    // A picture by name: a frame of one of the content's sprite sheets, or an image file.
    void needsFrameOrImage(const std::string& file, const std::string& name) {
        if (name.empty() || frames_.count(name)) return;
        needsImage(file, name);
    }

    void layout(const std::string& name) {
        if (!layoutsDone_.insert(name).second) return;
        looked(name);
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
        if (!armaturesDone_.insert(name).second) return;
        looked(name);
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
        // What the bones show: frames of the loaded sheets, or image files.
        for (const auto& armature : data->armatures)
            for (const auto& bone : armature->bones)
                for (const auto& display : bone.displays) {
                    if (display.kind == engine::DisplayData::Kind::Image)
                        needsImage(name, display.name);
                    else if (!display.name.empty() && !frames_.count(display.name))
                        problem("missing: frame " + display.name + " (needed by " + name + ", bone " +
                                bone.name + "; no sprite sheet of the content has it)");
                }
    }

    void plist(const std::string& name) {
        if (!plistsDone_.insert(name).second) return;
        looked(name);
        auto text = engine::files().readText(name);
        if (!text) return broken(name, "cannot read the file");
        const size_t mark = engine::capturedLogLines().size();
        auto root = engine::parsePlist(*text, name);
        if (!root) return broken(name, reasonSince(mark));
        if (root->find("frames")) {
            auto sheet = engine::parseSpriteSheet(*root, name);
            if (!sheet) return broken(name, reasonSince(mark));
            for (const auto& frame : sheet->frames) {
                frames_.insert(frame.name);
                for (const auto& alias : frame.aliases) frames_.insert(alias);
            }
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
        if (!mapsDone_.insert(name).second) return;
        looked(name);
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
            looked(file);
            if (!engine::files().exists(file)) {
                problem("missing: configuration " + file);
                continue;
            }
            const size_t mark = engine::capturedLogLines().size();
            if (configs.init(table) != 1) broken(file, reasonSince(mark));
        }
    }

    // One name the code refers to, with everyone who refers to it.
    void reference(const std::string& name, const std::vector<std::string>& referrers) {
        const std::string ext = lower(fs::path(name).extension().string());
        const Kind kind = kindOf(ext);
        // A font is a system file (an absolute path) or a content file.
        const bool exists = kind == Kind::Font && fs::path(name).is_absolute() ? fs::exists(name)
                                                                               : engine::files().exists(name);
        if (!exists && !(kind == Kind::Image && frames_.count(name))) {
            problem("missing: " + std::string(kindName(kind)) + " " + name + " (needed by " + who(referrers) +
                    ")");
            return;
        }
        switch (kind) {
            case Kind::Layout:
                return layout(name);
            case Kind::Image:
                if (!frames_.count(name)) needsImage(who(referrers), name);
                return;
            case Kind::Plist:
                return plist(name);
            case Kind::Armature:
                return armature(name, true);
            case Kind::Map:
                return map(name);
            default:
                return looked(name);  // audio, fonts, texts: being there is all the check can say
        }
    }

    AssetReport& report() { return report_; }

  private:
    enum class Kind { Layout, Image, Plist, Armature, Map, Audio, Font, Text, Other };
    static Kind kindOf(const std::string& ext) {
        if (ext == ".ccbi") return Kind::Layout;
        if (ext == ".png") return Kind::Image;
        if (ext == ".plist") return Kind::Plist;
        if (ext == ".json" || ext == ".exportjson") return Kind::Armature;
        if (ext == ".tmx") return Kind::Map;
        if (ext == ".mp3" || ext == ".ogg" || ext == ".wav") return Kind::Audio;
        if (ext == ".ttf" || ext == ".fnt") return Kind::Font;
        if (ext == ".txt" || ext == ".xml") return Kind::Text;
        return Kind::Other;
    }
    static const char* kindName(Kind kind) {
        switch (kind) {
            case Kind::Layout:
                return "layout";
            case Kind::Image:
                return "image";
            case Kind::Plist:
                return "sheet";
            case Kind::Armature:
                return "armature";
            case Kind::Map:
                return "map";
            case Kind::Audio:
                return "audio";
            case Kind::Font:
                return "font";
            case Kind::Text:
                return "text";
            default:
                return "file";
        }
    }
    // "a, b, c and 4 more": enough to find the code, short enough to read.
    static std::string who(const std::vector<std::string>& referrers) {
        std::string out;
        const size_t shown = std::min<size_t>(referrers.size(), 3);
        for (size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + referrers[i];
        if (referrers.size() > shown) out += " and " + std::to_string(referrers.size() - shown) + " more";
        return out;
    }

    AssetReport& report_;
    std::set<std::string> plistsDone_, layoutsDone_, armaturesDone_, mapsDone_, imagesDone_;
    std::set<std::string> looked_;
    std::set<std::string> frames_;  // every frame name of the content's sprite sheets
    std::set<std::string> seen_;
    std::map<std::string, std::vector<std::string>> referrers_;  // name -> who refers to it
};

}  // namespace

AssetReport checkAssets(const std::vector<std::string>& folders,
                        const std::vector<AssetReference>& references) {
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
    // Who refers to each name the code names, for the report.
    std::map<std::string, std::vector<std::string>> referred;
    for (const auto& ref : references)
        if (!ref.name.empty()) referred[ref.name].push_back(ref.referrer);
    report.referenced = static_cast<int>(referred.size());
    check.setReferrers(referred);
    // Sheets first: armatures and the code name their frames.
    for (const auto& [name, ext] : names)
        if (ext == ".plist") check.plist(name);
    for (const auto& [name, ext] : names) {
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
    // The names the code refers to, each once with all who refer to it, in name order.
    for (const auto& [name, referrers] : referred) check.reference(name, referrers);
    return report;
}

void printAssetReport(const AssetReport& report, std::ostream& out) {
    for (const auto& line : report.problems) out << line << '\n';
    out << "checked " << report.checked << " files";
    if (report.referenced > 0) out << " (" << report.referenced << " names the code refers to)";
    out << ": ";
    if (report.ok())
        out << "all good\n";
    else
        out << report.problems.size() << (report.problems.size() == 1 ? " problem\n" : " problems\n");
}

}  // namespace hosts
