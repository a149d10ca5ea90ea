/*
 * Turns the manifest text into lists of images, sheets, style rules and particles, and collects
 * messages about bad lines instead of stopping at the first. parseManifest splits a line into
 * words, picks the entry kind from the first word, and checks names, sizes and options before it
 * stores anything, so a rejected line leaves no entry behind. Frames are gathered into their sheet
 * across lines, and clashes between sheets and other entries are looked for after the last line.
 * The returned manifest still holds the good lines when others failed, so a caller must look at
 * the errors list first.
 */
#include "tools/artgen/manifest.h"

#include "tools/artgen/shapes.h"

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace artgen {

namespace {

// Bounds both sides, so an RGBA image of the largest size needs 16384 * 16384 * 4 = 2^30 bytes,
// which an int still holds.
constexpr int kMaxSide = 16384;

// Splits at the first x: 10x12 gives 10 and 12, while 10x12x3 fails because strtol stops before
// the end of the second part. A number too large for long comes back as LONG_MAX and fails the
// range check. w and h change on success alone.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    std::string a = text.substr(0, x), b = text.substr(x + 1);
    if (a.empty() || b.empty()) return false;
    long lw = std::strtol(a.c_str(), &end, 10);
    if (*end) return false;
    long lh = std::strtol(b.c_str(), &end, 10);
    if (*end) return false;
    if (lw < 1 || lh < 1 || lw > kMaxSide || lh > kMaxSide) return false;
    w = int(lw);
    h = int(lh);
    return true;
}

// Accepts relative paths with forward slashes and no empty, . or .. part, because main joins the
// name to the output folder and the file must land inside it.
bool safeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/// Applies the optional words of an image or frame line; false with `why` on a bad one.
bool options(const std::vector<std::string>& words, size_t from, ImageEntry& e, std::string& why) {
    // Callers parse the size first, because the glyphs check reads e.width. The failing returns
    // use the comma operator: they set why, then yield false.
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w[0] == '#') {
            e.colour = parseColour(w);
            if (!e.colour) return why = "bad colour '" + w + "'", false;
        } else if (w.rfind("glyphs=", 0) == 0) {
            e.glyphs = w.substr(7);
            e.style = Style::Glyphs;
            // 30 pixels for 012 gives three cells of 10; 31 would be refused. Testing for empty
            // first avoids a division by zero.
            if (e.glyphs.empty() || e.width % int(e.glyphs.size()) != 0)
                return why = "width is not a whole number of glyph cells", false;
        } else if (w.rfind("nine=", 0) == 0) {
            int v[4];
            if (std::sscanf(w.c_str() + 5, "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4)
                return why = "bad insets '" + w + "'", false;
            for (int k = 0; k < 4; ++k) {
                if (v[k] < 0) return why = "negative inset", false;
                e.nine[k] = v[k];
            }
            e.nineSlice = true;
        } else if (w == "style=dot") {
            e.style = Style::Dot;
        } else if (w.rfind("text=", 0) == 0) {
            e.text = w.substr(5);
            // Words are split at blanks, so a text spells its spaces as underscores: GAME_OVER
            // becomes GAME OVER.
            for (char& ch : e.text)
                if (ch == '_') ch = ' ';
            if (e.text.empty() || e.text.find_first_of("<>&\"") != std::string::npos)
                return why = "bad text '" + w + "'", false;
        } else if (w.rfind("shape=", 0) == 0) {
            e.shape = w.substr(6);
            if (!knownShape(e.shape)) return why = "unknown shape '" + e.shape + "'", false;
        } else {
            return why = "unknown option '" + w + "'", false;
        }
    }
    return true;
}

}  // namespace

std::optional<Colour> parseColour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // strtoul would stop silently at a bad digit, so all are checked beforehand. #80a060 becomes
    // 128, 160, 96 with alpha 255; nine characters carry their own alpha in the last pair.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    auto byte = [&](size_t at) { return uint8_t(std::strtoul(text.substr(at, 2).c_str(), nullptr, 16)); };
    Colour c{byte(1), byte(3), byte(5), 255};
    if (text.size() == 9) c.a = byte(7);
    return c;
}

Manifest parseManifest(const std::string& text, std::vector<std::string>& errors) {
    Manifest m;
    // Maps a plist name to its index in m.sheets; an index stays valid when the vector grows, a
    // pointer would not.
    std::map<std::string, size_t> sheetIndex;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto error = [&](const std::string& why) {
        errors.push_back("line " + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw);
        std::vector<std::string> w;
        // A colour such as #ff0000 survives because it is not the lone # that ends the line; a
        // note needs a space after its #, unless it opens the line.
        for (std::string word; words >> word && word != "#";) w.push_back(word);  // "# ..." ends the line
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& kind = w[0];
        if (kind == "image") {
            ImageEntry e;
            e.line = lineNo;
            std::string why;
            if (w.size() < 3) {
                error("image needs a name and a size");
                continue;
            }
            e.name = w[1];
            if (!safeName(e.name) || !endsWith(e.name, ".png")) {
                error("bad image name '" + e.name + "'");
                continue;
            }
            if (!parseSize(w[2], e.width, e.height)) {
                error("bad size '" + w[2] + "'");
                continue;
            }
            if (!options(w, 3, e, why)) {
                error(why);
                continue;
            }
            // Claimed last, so a line refused for another reason does not block its name for a
            // later one.
            if (!names.insert(e.name).second) {
                error("duplicate '" + e.name + "'");
                continue;
            }
            m.images.push_back(std::move(e));
        } else if (kind == "frame") {
            ImageEntry e;
            e.line = lineNo;
            std::string why;
            if (w.size() < 4) {
                error("frame needs a sheet, a frame name and a size");
                continue;
            }
            const std::string& plist = w[1];
            if (!safeName(plist) || !endsWith(plist, ".plist")) {
                error("bad sheet name '" + plist + "'");
                continue;
            }
            e.name = w[2];
            if (e.name.find_first_of("<>&\"") != std::string::npos) {
                error("bad frame name");
                continue;
            }
            if (!parseSize(w[3], e.width, e.height)) {
                error("bad size '" + w[3] + "'");
                continue;
            }
            if (!options(w, 4, e, why)) {
                error(why);
                continue;
            }
            // emplace adds only a new name, with the size as the index the pushed sheet is about
            // to get. For a known sheet it returns the old index, so frames of one sheet may be
            // spread over the manifest.
            auto [it, added] = sheetIndex.emplace(plist, m.sheets.size());
            if (added) m.sheets.push_back(SheetEntry{plist, {}, lineNo});
            auto& frames = m.sheets[it->second].frames;
            bool dup = false;
            for (auto& f : frames) dup = dup || f.name == e.name;
            if (dup) {
                error("duplicate frame '" + e.name + "'");
                continue;
            }
            frames.push_back(std::move(e));
        } else if (kind == "sheet") {
            if (w.size() != 2 || !safeName(w[1]) || !endsWith(w[1], ".plist")) {
                error("sheet needs one .plist name");
                continue;
            }
            // Repeating a sheet line, or giving one after its frames, changes nothing and is no
            // error.
            auto [it, added] = sheetIndex.emplace(w[1], m.sheets.size());
            if (added) m.sheets.push_back(SheetEntry{w[1], {}, lineNo});
        } else if (kind == "style") {
            StyleRule r;
            r.line = lineNo;
            if (w.size() < 3 || w.size() > 4) {
                error("style needs a name pattern, a shape and maybe a colour");
                continue;
            }
            r.pattern = w[1];
            r.shape = w[2];
            if (!knownShape(r.shape)) {
                error("unknown shape '" + r.shape + "'");
                continue;
            }
            if (w.size() == 4 && !(r.colour = parseColour(w[3]))) {
                error("bad colour '" + w[3] + "'");
                continue;
            }
            m.styles.push_back(std::move(r));
        } else if (kind == "particle") {
            ParticleEntry p;
            p.line = lineNo;
            if (w.size() < 2 || !safeName(w[1]) || !endsWith(w[1], ".plist")) {
                error("particle needs a .plist name");
                continue;
            }
            p.name = w[1];
            bool ok = true;
            for (size_t i = 2; i < w.size() && ok; ++i) {
                if (w[i][0] == '#')
                    ok = bool(p.colour = parseColour(w[i]));
                else if (w[i].rfind("preset=", 0) == 0)
                    p.preset = w[i].substr(7);
                else
                    ok = false;
            }
            static const std::set<std::string> presets = {"rain", "burst", "rise", "ash", "sparkle", "ring"};
            if (!ok || !presets.count(p.preset)) {
                error("bad particle options");
                continue;
            }
            if (!names.insert(p.name).second) {
                error("duplicate '" + p.name + "'");
                continue;
            }
            m.particles.push_back(std::move(p));
        } else {
            error("unknown entry kind '" + kind + "'");
        }
    }
    // Sheets are checked after the loop because several lines may name the same one. Each claims
    // two outputs: a/b.plist also takes a/b.png, so an image of that name is an error.
    for (auto& s : m.sheets) {
        if (!names.insert(s.plist).second) errors.push_back("sheet '" + s.plist + "' is also another entry");
        std::string png = s.plist.substr(0, s.plist.size() - 6) + ".png";
        if (!names.insert(png).second) errors.push_back("sheet texture '" + png + "' is also an image entry");
    }
    return m;
}

}  // namespace artgen
