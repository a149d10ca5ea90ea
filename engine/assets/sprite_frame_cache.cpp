/*
 * Turns packer sheets into named sprite frames in two stages. Plist text becomes a SheetInfo
 * first, where a bad frame is dropped on its own but a bad format refuses the sheet; addSheet then
 * checks the frames against the texture and registers them. The frame map and the per-sheet name
 * lists are kept side by side: each entry records the sheet it came from, so unloading a sheet
 * leaves names that another sheet has since taken over. Changes to the frame map raise the
 * generation counter.
 */
#include "engine/assets/sprite_frame_cache.h"

#include <cmath>
#include <cstdlib>

#include "engine/assets/file_system.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

/// More frames than this in one sheet are refused past the limit (logged).
constexpr size_t kMaxFramesPerSheet = 65536;

// Each value is bounded on its own, so x + width may still pass the limit; addSheet later compares
// the sum with the real texture.
bool validRect(const PixelRect& r) {
    for (float v : {r.x, r.y, r.width, r.height})
        if (!std::isfinite(v) || v < 0 || v > float(kMaxImageSide)) return false;
    return true;
}

// Unlike a rectangle, an offset may be negative, since it is measured from the centre of the
// untrimmed box.
bool validOffset(const PixelPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) <= kMaxImageSide &&
           std::fabs(p.y) <= kMaxImageSide;
}

bool validSize(const PixelSize& s) {
    return std::isfinite(s.width) && std::isfinite(s.height) && s.width >= 0 && s.height >= 0 &&
           s.width <= kMaxImageSide && s.height <= kMaxImageSide;
}

/// Reads a key as a number: nullopt when absent; a present but unusable value sets `malformed`.
std::optional<float> number(const PlistValue& dict, const char* key, bool& malformed) {
    const PlistValue* v = dict.find(key);
    if (!v) return std::nullopt;
    auto n = v->asNumber();
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e9) {
        malformed = true;
        return std::nullopt;
    }
    return float(*n);
}

// An absent key gives nullopt with `malformed` untouched, so callers can tell an optional value
// left out from one that is broken.
std::optional<std::vector<float>> braces(const PlistValue& dict, const char* key, size_t count,
                                         bool& malformed) {
    const PlistValue* v = dict.find(key);
    if (!v) return std::nullopt;
    auto nums = v->isString() ? parseBraceNumbers(v->text(), count) : std::nullopt;
    if (!nums) malformed = true;
    return nums;
}

// A broken value also reads as false, so the caller has to look at `malformed` before relying on
// the result.
bool flag(const PlistValue& dict, const char* key, bool& malformed) {
    const PlistValue* v = dict.find(key);
    if (!v) return false;
    auto b = v->asBool();
    if (!b) malformed = true;
    return b.value_or(false);
}

/// One frame dictionary of the given format; nullopt with `why` set when it is unusable.
std::optional<SheetFrameInfo> readFrame(const std::string& name, const PlistValue& d, int format,
                                        std::string& why) {
    SheetFrameInfo f;
    f.name = name;
    bool bad = false;
    // Format 0 keeps each number under its own key; the later formats pack them into brace
    // strings.
    if (format == 0) {
        auto x = number(d, "x", bad), y = number(d, "y", bad);
        auto w = number(d, "width", bad), h = number(d, "height", bad);
        if (bad || !x || !y || !w || !h) {
            why = bad ? "malformed value" : "missing x/y/width/height";
            return std::nullopt;
        }
        f.rect = {*x, *y, *w, *h};
        // The default of 0 hides a broken value here, but `bad` remembers it and the check after
        // the format branches rejects the frame.
        f.offset = {number(d, "offsetX", bad).value_or(0), number(d, "offsetY", bad).value_or(0)};
        // A negative original size is accepted by its magnitude: -64 is read as 64.
        f.originalSize = {std::fabs(number(d, "originalWidth", bad).value_or(0)),
                          std::fabs(number(d, "originalHeight", bad).value_or(0))};
    } else if (format == 1 || format == 2) {
        auto frame = braces(d, "frame", 4, bad);
        if (!frame) {
            why = bad ? "malformed 'frame'" : "missing 'frame'";
            return std::nullopt;
        }
        f.rect = {(*frame)[0], (*frame)[1], (*frame)[2], (*frame)[3]};
        if (auto o = braces(d, "offset", 2, bad)) f.offset = {(*o)[0], (*o)[1]};
        if (auto s = braces(d, "sourceSize", 2, bad)) f.originalSize = {(*s)[0], (*s)[1]};
        // Only format 2 reads this key; a format 1 frame stays unrotated even if it has one.
        if (format == 2) f.rotated = flag(d, "rotated", bad);
    } else {
        auto rect = braces(d, "textureRect", 4, bad);
        if (!rect) {
            why = bad ? "malformed 'textureRect'" : "missing 'textureRect'";
            return std::nullopt;
        }
        f.rect = {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]};
        // spriteSize overrides the size but not the position: textureRect {{10,20},{50,30}} with
        // spriteSize {48,30} gives 10, 20, 48, 30.
        if (auto s = braces(d, "spriteSize", 2, bad)) {
            f.rect.width = (*s)[0];
            f.rect.height = (*s)[1];
        }
        if (auto o = braces(d, "spriteOffset", 2, bad)) f.offset = {(*o)[0], (*o)[1]};
        if (auto s = braces(d, "spriteSourceSize", 2, bad)) f.originalSize = {(*s)[0], (*s)[1]};
        f.rotated = flag(d, "textureRotated", bad);
        if (const PlistValue* aliases = d.find("aliases")) {
            if (!aliases->isArray()) bad = true;
            for (const auto& a : aliases->items()) {
                if (a.isString() && !a.text().empty())
                    f.aliases.push_back(a.text());
                else
                    bad = true;
            }
        }
    }
    // Catches faults in the optional values, which the branches above read without stopping.
    if (bad) {
        why = "malformed value";
        return std::nullopt;
    }
    if (!validRect(f.rect) || !validOffset(f.offset) || !validSize(f.originalSize)) {
        why = "values out of range";
        return std::nullopt;
    }
    // Both sides must be zero to count as not given; the trimmed size then stands in, as for an
    // untrimmed image.
    if (f.originalSize.width == 0 && f.originalSize.height == 0)
        f.originalSize = {f.rect.width, f.rect.height};
    return f;
}

// A dot counts only after the last slash: "ui/hero.plist" gives "ui/hero", while "v1.2/hero" is
// returned unchanged.
std::string withoutExtension(const std::string& name) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
    return name.substr(0, dot);
}

}  // namespace

// Walks a template of the expected shape beside the text, where 'n' stands for a number and any
// other character must match exactly. "{3,-4}" against "{n,n}" yields 3 and -4.
std::optional<std::vector<float>> parseBraceNumbers(std::string_view text, size_t count) {
    if (count != 2 && count != 4) return std::nullopt;
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
    const std::string shape = count == 2 ? "{n,n}" : "{{n,n},{n,n}}";
    std::vector<float> out;
    size_t i = 0;
    for (char expected : shape) {
        if (expected != 'n') {
            if (i >= s.size() || s[i] != expected) return std::nullopt;
            ++i;
            continue;
        }
        // The number ends just before the next ',' or '}'. That delimiter is not consumed, because
        // the template's next character has to match it. An empty number, as in "{,2}", fails.
        size_t end = s.find_first_of(",}", i);
        if (end == std::string::npos || end == i) return std::nullopt;
        std::string token = s.substr(i, end - i);
        char* stop = nullptr;
        double v = std::strtod(token.c_str(), &stop);
        // strtod stops at the first character it cannot use, so a token such as "3px" is caught by
        // comparing the stop position with the token's end.
        if (stop != token.c_str() + token.size() || !std::isfinite(v) || std::fabs(v) > 1e9)
            return std::nullopt;
        out.push_back(float(v));
        i = end;
    }
    // Text left over after the template is used up, as in "{1,2}x", is refused too.
    if (i != s.size()) return std::nullopt;
    return out;
}

std::optional<SheetInfo> parseSpriteSheet(std::string_view xml, const std::string& what) {
    auto root = parsePlist(xml, what);
    if (!root) return std::nullopt;
    return parseSpriteSheet(*root, what);
}

std::optional<SheetInfo> parseSpriteSheet(const PlistValue& root, const std::string& what) {
    const PlistValue* frames = root.find("frames");
    if (!frames || !frames->isDict()) {
        logWarning("sprite sheet %s: no 'frames' dictionary", what.c_str());
        return std::nullopt;
    }
    SheetInfo sheet;
    if (const PlistValue* meta = root.find("metadata"); meta && meta->isDict()) {
        if (const PlistValue* f = meta->find("format")) {
            auto n = f->asInteger();
            // The frame keys depend on the format, so an unknown one refuses the whole sheet.
            // Without the key the format stays 0.
            if (!n || *n < 0 || *n > 3) {
                logWarning("sprite sheet %s: unknown format", what.c_str());
                return std::nullopt;
            }
            sheet.format = int(*n);
        }
        // realTextureFileName is consulted only when textureFileName is absent or not a string.
        if (const PlistValue* t = meta->find("textureFileName"); t && t->isString())
            sheet.textureFileName = t->text();
        else if (const PlistValue* r = meta->find("realTextureFileName"); r && r->isString())
            sheet.textureFileName = r->text();
        if (const PlistValue* s = meta->find("size"); s && s->isString()) {
            // A malformed size is ignored rather than failing the sheet, and textureSize stays
            // unset.
            if (auto n = parseBraceNumbers(s->text(), 2); n && validSize({(*n)[0], (*n)[1]}))
                sheet.textureSize = PixelSize{(*n)[0], (*n)[1]};
        }
    }
    for (const auto& [name, dict] : frames->entries()) {
        // The limit counts accepted frames, so skipped entries do not use it up.
        if (sheet.frames.size() >= kMaxFramesPerSheet) {
            logWarning("sprite sheet %s: more than %zu frames, the rest skipped", what.c_str(),
                       kMaxFramesPerSheet);
            break;
        }
        if (name.empty() || !dict.isDict()) {
            logWarning("sprite sheet %s: frame '%s' is not a dictionary, skipped", what.c_str(),
                       name.c_str());
            continue;
        }
        std::string why;
        auto frame = readFrame(name, dict, sheet.format, why);
        if (!frame) {
            logWarning("sprite sheet %s: frame '%s' skipped (%s)", what.c_str(), name.c_str(), why.c_str());
            continue;
        }
        sheet.frames.push_back(std::move(*frame));
    }
    return sheet;
}

// For "ui/hero.plist" and "hero.png" this tries "ui/hero.png" and falls back to "hero.png". Empty
// names and names starting with '/' are returned as they are.
std::string resolveSiblingAsset(const std::string& plist, const std::string& file) {
    if (file.empty() || file.front() == '/') return file;
    size_t slash = plist.find_last_of('/');
    if (slash != std::string::npos) {
        std::string sibling = plist.substr(0, slash + 1) + file;
        if (files().exists(sibling)) return sibling;
    }
    return file;
}

// The sheet is parsed before the texture is loaded, because its metadata may name the image.
// addSheet comes last, after every step that can fail, so a failed load adds no frames.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    if (isSheetLoaded(plist)) return true;
    auto text = files().readText(plist);
    if (!text) return false;  // the file system has said why
    auto sheet = parseSpriteSheet(*text, plist);
    if (!sheet) return false;
    std::string textureName = sheet->textureFileName.empty()
                                  ? withoutExtension(plist) + ".png"
                                  : resolveSiblingAsset(plist, sheet->textureFileName);
    auto texture = textures().addImage(textureName);
    if (!texture) {
        logWarning("sprite sheet %s: texture %s cannot be loaded", plist.c_str(), textureName.c_str());
        return false;
    }
    addSheet(plist, *sheet, texture);
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureName) {
    // A sheet that is already loaded keeps its current texture, even if `textureName` differs.
    if (isSheetLoaded(plist)) return true;
    auto texture = textures().addImage(textureName);
    if (!texture) {
        logWarning("sprite sheet %s: texture %s cannot be loaded", plist.c_str(), textureName.c_str());
        return false;
    }
    auto text = files().readText(plist);
    if (!text) return false;  // the file system has said why
    return addSpriteFrames(plist, *text, texture);
}

// Does not ask whether the sheet is loaded: a second call under the same name replaces its frames.
// Parsing comes first, so unusable text leaves the old frames in place.
bool SpriteFrameCache::addSpriteFrames(const std::string& sheetName, std::string_view xml,
                                       const RefPtr<Texture>& texture) {
    if (!texture) {
        logWarning("sprite sheet %s: no texture", sheetName.c_str());
        return false;
    }
    auto sheet = parseSpriteSheet(xml, sheetName);
    if (!sheet) return false;
    addSheet(sheetName, *sheet, texture);
    return true;
}

void SpriteFrameCache::addSheet(const std::string& sheetName, const SheetInfo& sheet,
                                const RefPtr<Texture>& texture) {
    // Drops the sheet's old frames so that names missing from the new version do not linger. It
    // has to run before `names` is taken, because it erases the list that reference would point
    // to.
    removeSpriteFramesFromFile(sheetName);
    // Creates the list even if no frame is accepted, so isSheetLoaded then reports the sheet as
    // loaded.
    auto& names = sheets_[sheetName];
    for (const auto& f : sheet.frames) {
        // A throwaway frame without a texture lends its textureArea for the bounds check. A
        // rotated 50x20 frame at x = 100 ends at x = 120 and fits a 128-pixel-wide texture; the
        // unswapped width would reach 150.
        SpriteFrame probe(f.name, nullptr, f.rect, f.rotated);
        PixelRect area = probe.textureArea();
        if (area.x + area.width > texture->width() || area.y + area.height > texture->height()) {
            logWarning("sprite sheet %s: frame '%s' lies outside the %dx%d texture, skipped",
                       sheetName.c_str(), f.name.c_str(), texture->width(), texture->height());
            continue;
        }
        auto frame = makeRef<SpriteFrame>(f.name, texture, f.rect, f.rotated, f.offset, f.originalSize);
        ++generation_;
        // Takes the name over from any sheet that had it; removing this sheet later does not bring
        // the earlier frame back.
        frames_[f.name] = Entry{frame, sheetName};
        names.push_back(f.name);
        // Aliases share the one frame object, so name() on a frame found by alias returns the main
        // name.
        for (const auto& alias : f.aliases) {
            frames_[alias] = Entry{frame, sheetName};
            names.push_back(alias);
        }
    }
}

// A null frame is ignored, and whatever is stored under the name stays.
void SpriteFrameCache::addSpriteFrame(const std::string& name, RefPtr<SpriteFrame> frame) {
    if (!frame) return;
    ++generation_;
    frames_[name] = Entry{std::move(frame), ""};
}

RefPtr<SpriteFrame> SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = sheets_.find(plist);
    if (sheet == sheets_.end()) return;
    ++generation_;
    for (const auto& name : sheet->second) {
        auto it = frames_.find(name);
        // The name may be gone already, through removal by name or a duplicate in the list, or may
        // belong to a later sheet. If sheets A and B both define "x.png" and B came second,
        // removing A keeps B's frame.
        if (it != frames_.end() && it->second.sheet == plist) frames_.erase(it);
    }
    sheets_.erase(sheet);
}

// The sheet still counts as loaded, so addSpriteFramesWithFile will not restore the frame until
// the sheet itself is removed. The generation moves only if something was erased.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (frames_.erase(name)) ++generation_;
}

void SpriteFrameCache::removeSpriteFrames() {
    ++generation_;
    frames_.clear();
    sheets_.clear();
}

SpriteFrameCache& spriteFrames() {
    static SpriteFrameCache instance;
    return instance;
}

}  // namespace engine
