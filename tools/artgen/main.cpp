// artgen: writes the placeholder art of a manifest (loose PNGs, sprite sheets as .png + .plist,
// particle descriptions) into an output folder, skipping every name a real file in the assets
// folder already provides. Runs at build time; parallel and lightly compressed to stay fast.
//
//   artgen --manifest assets/art/manifest.txt --out build/generated-assets
//          [--assets assets] [--font DejaVuSans.ttf] [--stamp file] [--threads N]
//   artgen --manifest assets/art/manifest.txt --explain      (what each entry is drawn as)

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/artgen/manifest.h"
#include "tools/artgen/raster.h"
#include "tools/artgen/shapes.h"

namespace fs = std::filesystem;
using namespace artgen;

namespace {

struct Options {
    std::string manifest, out, assets, font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", stamp;
    unsigned threads = 0;
    bool explain = false;  // --explain: list what each entry is drawn as, write nothing
};

// Strips folder and extension: Monster/js1dz.plist gives js1dz. Without a slash find_last_of
// returns npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string shortName(const std::string& name) {
    std::string base = name.substr(name.find_last_of('/') + 1);
    size_t dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

/// Draws one placeholder image: a soft dot, or the shape its style rules choose. An image the
/// manifest gives a translucent colour, or a colour and nothing to show, stays a plain fill.
Canvas draw(const ImageEntry& e, const std::string& sheet, const std::vector<StyleRule>& rules,
            TextPen& pen) {
    if (e.style == Style::Dot) {
        Canvas canvas(e.width, e.height);
        float cx = e.width / 2.0f, cy = e.height / 2.0f, r = std::min(cx, cy);
        Colour c = e.colour.value_or(Colour{255, 255, 255, 255});
        for (int y = 0; y < e.height; ++y)
            for (int x = 0; x < e.width; ++x) {
                // Adding 0.5 measures from the pixel's centre, and d is the distance as a share of
                // the radius. The strength falls with the square of 1 - d: halfway out it is 255 *
                // 0.25, cut to 63, and from the rim outwards nothing is drawn.
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
                if (d < 1) canvas.blend(x, y, c, int(255 * (1 - d) * (1 - d)));
            }
        return canvas;
    }
    const std::string key = styleKey(e, sheet);
    std::optional<Colour> ruleColour;
    const std::string shape = shapeFor(e, key, rules, &ruleColour);
    const bool chosen = !e.shape.empty() || shape != "plate";
    // A colour with alpha 0 fills the image whatever the shape; another colour does so only when
    // no shape was chosen. Glyph images are left out, so a coloured digit atlas still gets its
    // digits.
    if (e.colour && e.style != Style::Glyphs && (e.colour->a == 0 || !chosen)) {
        Canvas canvas(e.width, e.height);
        canvas.fill(0, 0, e.width, e.height, *e.colour);
        return canvas;
    }
    // Works on a copy because the manifest entries are shared by the worker threads. The entry's
    // own colour wins over the one from the matching rule.
    ImageEntry styled = e;
    if (!styled.colour) styled.colour = ruleColour;
    return drawShaped(styled, key, shape, pen);
}

// Writes to a temporary name in the target's own folder and renames it into place once the writer
// succeeds, so a run that is cut short does not leave half a file under the final name. The result
// of creating folders is not checked here: if that failed, the writer fails too.
bool writeAtomically(const fs::path& path, const std::function<bool(const std::string&)>& writer) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    // The thread id keeps the temporary names of parallel workers apart.
    tmp += ".tmp-" + std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
    if (!writer(tmp.string())) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    return !ec;
}

bool writeText(const fs::path& path, const std::string& text) {
    return writeAtomically(path, [&](const std::string& p) {
        std::ofstream out(p, std::ios::binary);
        out << text;
        // Flushing here brings a full disk or other write error to light while it can still be
        // returned; the stream closes when the lambda ends, before the rename.
        return bool(out.flush());
    });
}

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

/// Packs a sheet's frames in rows and returns the canvas and the plist text.
std::pair<Canvas, std::string> packSheet(const SheetEntry& s, const std::vector<StyleRule>& rules,
                                         TextPen& pen) {
    // A copy, because a sheet declared without frames gets one 32 x 32 frame named after it:
    // a/b.plist receives b.png. Without it the canvas would be 0 pixels wide.
    std::vector<ImageEntry> frames = s.frames;
    if (frames.empty()) {
        ImageEntry only;
        only.name = shortName(s.plist) + ".png";
        only.width = only.height = 32;
        frames.push_back(only);
    }
    constexpr int kPad = 2;
    int rowLimit = 1024;
    // Widening the limit to the widest frame plus both margins means a frame at the start of a row
    // fits, so the wrap below is not taken on an empty row.
    for (auto& f : frames) rowLimit = std::max(rowLimit, f.width + 2 * kPad);
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = kPad, y = kPad, rowHeight = 0, width = 0;
    for (auto& f : frames) {
        // Wraps to a new row below the tallest frame of the current one. For 600 x 40 followed by
        // 500 x 30, x is 604 and 604 + 500 + 2 exceeds 1024, so the second frame goes to 2,44; the
        // canvas becomes 604 x 76.
        if (x + f.width + kPad > rowLimit) {
            x = kPad;
            y += rowHeight + kPad;
            rowHeight = 0;
        }
        places.push_back({x, y});
        x += f.width + kPad;
        rowHeight = std::max(rowHeight, f.height);
        width = std::max(width, x);
    }
    int height = y + rowHeight + kPad;
    Canvas canvas(width, height);
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    // Drawing waits for this second pass because the canvas size is known only after all frames
    // are placed. places and frames share indices.
    for (size_t i = 0; i < frames.size(); ++i) {
        const ImageEntry& f = frames[i];
        const std::string& label = f.name;
        Canvas one = draw(f, s.plist, rules, pen);
        canvas.blit(one, places[i].x, places[i].y);
        std::string rect = "{{" + std::to_string(places[i].x) + "," + std::to_string(places[i].y) + "},{" +
                           std::to_string(f.width) + "," + std::to_string(f.height) + "}}";
        std::string size = "{" + std::to_string(f.width) + "," + std::to_string(f.height) + "}";
        // The label goes into the XML unescaped; parseManifest turns away frame names with angle
        // brackets, ampersands or double quotes. Frames are stored whole, so offset is zero and
        // the source size equals the frame size.
        plist +=
            "    <key>" + label + "</key>\n    <dict>\n      <key>frame</key><string>" + rect +
            "</string>\n      <key>offset</key><string>{0,0}</string>\n      <key>rotated</key><false/>\n"
            "      <key>sourceColorRect</key><string>{{0,0}," +
            size +
            "}</string>\n"
            "      <key>sourceSize</key><string>" +
            size + "</string>\n    </dict>\n";
    }
    std::string png = shortName(s.plist) + ".png";
    plist +=
        "  </dict>\n  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>2</integer>\n"
        "    <key>size</key><string>{" +
        std::to_string(width) + "," + std::to_string(height) +
        "}</string>\n"
        "    <key>textureFileName</key><string>" +
        png + "</string>\n  </dict>\n</dict>\n</plist>\n";
    return {std::move(canvas), plist};
}

/// A particle description from a preset, tinted by the entry's colour.
std::string particlePlist(const ParticleEntry& p) {
    // These values are the base that a preset overrides in part. The burst preset has no branch
    // below and so uses them as they are. A new preset must also be added to the set in
    // parseManifest, which rejects unknown names.
    std::map<std::string, float> v = {{"maxParticles", 60},
                                      {"duration", 0.3f},
                                      {"particleLifespan", 0.8f},
                                      {"particleLifespanVariance", 0.3f},
                                      {"angle", 90},
                                      {"angleVariance", 180},
                                      {"speed", 120},
                                      {"speedVariance", 40},
                                      {"gravityx", 0},
                                      {"gravityy", -200},
                                      {"startParticleSize", 12},
                                      {"startParticleSizeVariance", 4},
                                      {"finishParticleSize", 4},
                                      {"finishParticleSizeVariance", 0},
                                      {"emitterType", 0},
                                      {"sourcePositionVariancex", 10},
                                      {"sourcePositionVariancey", 10},
                                      {"blendFuncSource", 770},
                                      {"blendFuncDestination", 771},
                                      {"startColorAlpha", 1},
                                      {"finishColorAlpha", 0}};
    if (p.preset == "rain") {
        v.insert_or_assign("maxParticles", 300), v.insert_or_assign("duration", -1);
        v.insert_or_assign("particleLifespan", 1.5f), v.insert_or_assign("angle", 260);
        v.insert_or_assign("angleVariance", 5), v.insert_or_assign("speed", 500);
        v.insert_or_assign("gravityy", 0), v.insert_or_assign("startParticleSize", 6);
        v.insert_or_assign("finishParticleSize", 6), v.insert_or_assign("sourcePositionx", 400);
        v.insert_or_assign("sourcePositiony", 500), v.insert_or_assign("sourcePositionVariancex", 500);
        v.insert_or_assign("sourcePositionVariancey", 0);
    } else if (p.preset == "rise") {
        v.insert_or_assign("duration", -1), v.insert_or_assign("maxParticles", 40);
        v.insert_or_assign("gravityy", 60), v.insert_or_assign("angleVariance", 20);
        v.insert_or_assign("speed", 40);
    } else if (p.preset == "ash") {
        v.insert_or_assign("duration", -1), v.insert_or_assign("maxParticles", 120);
        v.insert_or_assign("particleLifespan", 4), v.insert_or_assign("angle", 80);
        v.insert_or_assign("speed", 30), v.insert_or_assign("gravityy", 10);
        v.insert_or_assign("sourcePositionx", 400), v.insert_or_assign("sourcePositionVariancex", 400);
    } else if (p.preset == "sparkle") {
        v.insert_or_assign("duration", -1), v.insert_or_assign("maxParticles", 30);
        v.insert_or_assign("gravityy", 0), v.insert_or_assign("speed", 30);
        v.insert_or_assign("startParticleSize", 16), v.insert_or_assign("finishParticleSize", 2);
    } else if (p.preset == "ring") {
        v.insert_or_assign("emitterType", 1), v.insert_or_assign("duration", -1);
        v.insert_or_assign("maxRadius", 80), v.insert_or_assign("minRadius", 10);
        v.insert_or_assign("rotatePerSecond", 180);
    }
    Colour c = p.colour.value_or(Colour{255, 200, 80, 255});
    // Bytes become fractions of 1, and the finish colour is the start at 60 percent: the default
    // green 200 starts at 0.784 and ends at 0.471.
    v["startColorRed"] = c.r / 255.0f, v["startColorGreen"] = c.g / 255.0f,
    v["startColorBlue"] = c.b / 255.0f;
    v["finishColorRed"] = c.r / 255.0f * 0.6f, v["finishColorGreen"] = c.g / 255.0f * 0.6f;
    v["finishColorBlue"] = c.b / 255.0f * 0.6f;
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    for (auto& [key, value] : v) out += "  <key>" + key + "</key><real>" + fmt(value) + "</real>\n";
    out += "  <key>textureFileName</key><string>particle_dot.png</string>\n</dict>\n</plist>\n";
    return out;
}

bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Consumes the following word by moving i. A missing value comes back empty, so a trailing
        // --manifest fails the final check, and a --threads value such as abc reads as 0 and is
        // raised to 1.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest")
            o.manifest = next();
        else if (a == "--out")
            o.out = next();
        else if (a == "--assets")
            o.assets = next();
        else if (a == "--font")
            o.font = next();
        else if (a == "--stamp")
            o.stamp = next();
        else if (a == "--threads")
            o.threads = unsigned(std::max(1, std::atoi(next().c_str())));
        else if (a == "--explain")
            o.explain = true;
        else
            return false;
    }
    return !o.manifest.empty() && (o.explain || !o.out.empty());
}

}  // namespace

// Returns 2 for bad arguments, 1 when the manifest, a job or the stamp fails, and 0 otherwise. The
// manifest is fully checked before the output folder is touched.
int main(int argc, char** argv) {
    Options o;
    if (!parseArgs(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: artgen --manifest FILE --out DIR [--assets DIR] [--font TTF] [--stamp FILE] "
                     "[--threads N]\n"
                     "       artgen --manifest FILE --explain   (each entry's line, style name and shape)\n");
        return 2;
    }
    std::ifstream in(o.manifest, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", o.manifest.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    Manifest m = parseManifest(text.str(), errors);
    for (auto& e : errors) std::fprintf(stderr, "artgen: %s: %s\n", o.manifest.c_str(), e.c_str());
    if (!errors.empty()) return 1;
    if (o.explain) {
        // What each image will show, so a new entry's author sees whether a rule caught it.
        int plain = 0, plates = 0;
        auto explain = [&](const ImageEntry& e, const std::string& sheet) {
            const std::string key = styleKey(e, sheet);
            const std::string shape = shapeFor(e, key, m.styles);
            // Repeats the plain-fill condition of draw, with dots ruled out because draw handles
            // them earlier. The two must change together or the listing would no longer match the
            // images.
            const bool fill = e.colour && e.style != Style::Glyphs && e.style != Style::Dot &&
                              (e.colour->a == 0 || (e.shape.empty() && shape == "plate"));
            plain += fill;
            plates += !fill && shape == "plate";
            std::printf("%d\t%s\t%s\n", e.line, key.c_str(),
                        e.style == Style::Dot ? "dot"
                        : fill                ? "plain fill"
                                              : shape.c_str());
        };
        for (const auto& e : m.images) explain(e, "");
        for (const auto& s : m.sheets)
            for (const auto& f : s.frames) explain(f, s.plist);
        std::printf("# %d plain fills, %d drawn as the default plate\n", plain, plates);
        return 0;
    }
    if (!fs::exists(o.font))
        std::fprintf(stderr, "artgen: font %s not found; images get no text\n", o.font.c_str());

    const fs::path out(o.out);
    // Tells whether the assets folder has a file of this name. Without --assets the answer is
    // always false and everything is drawn.
    auto real = [&](const std::string& name) {
        std::error_code ec;
        if (o.assets.empty() || !fs::exists(fs::path(o.assets) / name, ec)) return false;
        fs::remove(out / name, ec);  // a stale placeholder must not linger next to the real file
        return true;
    };

    // Jobs hold references to entries of m and to out, so neither may change or go away until the
    // pool is joined. parseManifest rejects duplicate output names, so no two jobs write the same
    // file.
    std::vector<std::function<bool(TextPen&)>> jobs;
    int skipped = 0;
    for (const auto& e : m.images) {
        if (real(e.name)) {
            ++skipped;
            continue;
        }
        jobs.push_back([&e, &out, &m](TextPen& pen) {
            return writeAtomically(
                out / e.name, [&](const std::string& p) { return writePng(p, draw(e, "", m.styles, pen)); });
        });
    }
    for (const auto& s : m.sheets) {
        // Cuts the six characters of .plist, an ending parseManifest demands of sheet names.
        std::string png = s.plist.substr(0, s.plist.size() - 6) + ".png";
        if (real(s.plist)) {
            ++skipped;
            continue;
        }
        jobs.push_back([&s, png, &out, &m](TextPen& pen) {
            // A named pair, not a structured binding: clang 14 lets no lambda capture a binding.
            std::pair<Canvas, std::string> sheet = packSheet(s, m.styles, pen);
            // The texture goes first, and && holds the plist back if that write fails, so a new
            // plist does not appear without its texture.
            return writeAtomically(out / png,
                                   [&](const std::string& p) { return writePng(p, sheet.first); }) &&
                   writeText(out / s.plist, sheet.second);
        });
    }
    for (const auto& p : m.particles) {
        if (real(p.name)) {
            ++skipped;
            continue;
        }
        jobs.push_back([&p, &out](TextPen&) { return writeText(out / p.name, particlePlist(p)); });
    }

    // hardware_concurrency may return 0 when it cannot tell, which the clamp raises to 1. A count
    // given with --threads is not capped at 16.
    unsigned threads = o.threads ? o.threads : std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    std::atomic<size_t> nextJob{0};
    std::atomic<int> failed{0};
    std::mutex errorLock;
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            TextPen pen(o.font);
            // The atomic increment hands each index to one worker, and a worker stops when its
            // index is past the end. The job list itself is not changed after the threads start,
            // so it needs no lock.
            for (size_t i; (i = nextJob++) < jobs.size();)
                if (!jobs[i](pen)) {
                    std::lock_guard<std::mutex> lock(errorLock);
                    std::fprintf(stderr, "artgen: job %zu failed to write\n", i);
                    ++failed;
                }
        });
    // Joining comes before failed is read, so the verdict covers all jobs; a failing job does not
    // stop the others.
    for (auto& t : pool) t.join();
    if (failed) return 1;
    // Written last and only after full success, so a build can take the stamp as a sign that the
    // output is complete.
    if (!o.stamp.empty() &&
        !writeText(o.stamp, std::to_string(jobs.size()) + " written, " + std::to_string(skipped) + " real\n"))
        return 1;
    std::printf("artgen: %zu files written, %d provided by real assets\n", jobs.size(), skipped);
    return 0;
}
