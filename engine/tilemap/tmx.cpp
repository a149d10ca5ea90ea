/*
 * Turns the text of a TMX map into a Map of plain data, or into null after one logged line. A
 * Reader walks the XML twice: first for the map's tilesets and properties, then for tile layers
 * and object groups, whose tile objects and templates look gids up in the sorted tilesets. A last
 * pass checks the collected gids. The first failure ends the walk, and its message is the one
 * logged. External tilesets and templates come through a FileReader, so the caller decides where
 * files are found. The property map and the lenient number parsing for its values stand beside the
 * reader.
 */
#include "engine/tilemap/tmx.h"

#include <tinyxml2.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/assets/base64.h"
#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// PropertyMap

namespace {
// valueForKey returns a reference, so a missing key needs a string that outlives the call.
const std::string kEmpty;

// A fixed ASCII set: unlike std::isspace it does not depend on the locale and accepts negative
// char values.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

// Replaces the value in place, so a key keeps the position of its first insertion. If add has
// stored the key twice, the first entry is the one changed, which is also the one find returns.
void PropertyMap::set(std::string_view key, std::string value) {
    for (auto& [k, v] : entries_) {
        if (k == key) {
            v = std::move(value);
            return;
        }
    }
    entries_.emplace_back(key, std::move(value));
}

// Skips the search for an existing key, so the caller must know that the key is new. A repeated
// key would leave the later entry hidden behind the first one in find.
void PropertyMap::add(std::string_view key, std::string value) {
    entries_.emplace_back(key, std::move(value));
}

// A linear scan; the first match wins. The pointer leads into the stored entries, so adding keys
// or reserving room may leave it dangling.
const std::string* PropertyMap::find(std::string_view key) const {
    for (const auto& [k, v] : entries_)
        if (k == key) return &v;
    return nullptr;
}

// A missing key and a key with an empty value look the same here; use find to tell them apart.
const std::string& PropertyMap::valueForKey(std::string_view key) const {
    const std::string* v = find(key);
    return v ? *v : kEmpty;
}

// Gives 0 for a missing key as well as for text that does not start with a number.
int PropertyMap::intForKey(std::string_view key) const {
    const std::string* v = find(key);
    return v ? parseLeadingInt(*v) : 0;
}

float PropertyMap::floatForKey(std::string_view key) const {
    const std::string* v = find(key);
    return v ? parseLeadingFloat(*v) : 0.0f;
}

// Reads like atoi: leading blanks, one sign, then digits up to the first other character. " -12px"
// gives -12, "3.7" gives 3 and "abc" gives 0; numbers out of range end at INT_MIN or INT_MAX.
int parseLeadingInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX so that INT_MIN can be reached: "-2147483648" stops at
        // 2147483648 and is then negated, while the same digits without a sign are clamped to
        // 2147483647 below. Capping at each digit also keeps a long run of digits from overflowing
        // the 64 bits.
        if (value > int64_t{INT_MAX} + 1) value = int64_t{INT_MAX} + 1;  // clamp, keep scanning
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// The sign is taken by hand because std::from_chars refuses a leading plus. from_chars ignores the
// locale, so the decimal separator is a point on every system. Text after the number is ignored:
// "12.5px" gives 12.5.
float parseLeadingFloat(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // A second sign ("--1", "+-1") is not a number, as with atof.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return 0.0f;
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan"; these become 0, like text that is no number or lies
    // outside the range of double.
    if (ec != std::errc() || !std::isfinite(value)) return 0.0f;
    float f = static_cast<float>(negative ? -value : value);
    // A value such as 1e39 is finite as a double but beyond the range of float, so finiteness is
    // tested again.
    return std::isfinite(f) ? f : 0.0f;
}

namespace tmx {

// ---------------------------------------------------------------------------------------------
// Plain data helpers

const Tileset::Tile* Tileset::tile(int id) const {
    // A binary search, which relies on readTileset having sorted the tiles by id. The sort is
    // stable, so with repeated ids the first in the file is found.
    auto it = std::lower_bound(tiles.begin(), tiles.end(), id, [](const Tile& t, int v) { return t.id < v; });
    return it != tiles.end() && it->id == id ? &*it : nullptr;
}

uint32_t TileLayer::gidAt(int x, int y) const {
    // Outside the layer gives 0, the same answer as an empty tile.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // Rows follow one another from the top: in a layer 10 wide, tile (3, 2) has index 2 * 10 + 3 =
    // 23. The casts come before the multiplication so that it is not done in int.
    return gids[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// The first layer wins when names repeat. The pointer leads into the map's own vector and is lost
// when the map goes or its layers are changed.
const TileLayer* Map::layerNamed(std::string_view name) const {
    for (const auto& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

const ObjectGroup* Map::objectGroupNamed(std::string_view name) const {
    for (const auto& g : objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

// Expects a gid with the flip flags already cleared and tilesets in ascending firstGid order. With
// tilesets starting at 1 and 101, gid 100 falls to the first and gid 101 to the second.
const Tileset* Map::tilesetForGid(uint32_t gid) const {
    if (gid == 0) return nullptr;
    // Tilesets are sorted by firstGid: the candidate is the last one starting at or before gid.
    auto it = std::upper_bound(tilesets.begin(), tilesets.end(), gid,
                               [](uint32_t v, const Tileset& t) { return v < t.firstGid; });
    // The gid lies before the first tileset, or there are no tilesets; stepping back from here
    // would leave the vector.
    if (it == tilesets.begin()) return nullptr;
    const Tileset& t = *(it - 1);
    // A gidCount of 0 means the size is unknown, so no upper bound is applied. Otherwise a tileset
    // at 1 with 64 gids covers 1 to 64, and 65 belongs to nothing even if the next tileset starts
    // at 101. The sum is made in 64 bits so it cannot wrap.
    if (t.gidCount != 0 && uint64_t{gid} >= uint64_t{t.firstGid} + t.gidCount) return nullptr;
    return &t;
}

FileReader diskReader() {
    return [](const std::string& path) -> std::optional<std::string> {
        auto bytes = FileSystem::readFile(path);
        if (!bytes) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    };
}

namespace {

namespace fs = std::filesystem;
using tinyxml2::XMLAttribute;
using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// A path named inside a file, resolved against that file's own path.
std::string resolvePath(const std::string& baseFile, const std::string& relative) {
    // Works on the text of the paths alone, without touching the disk: "../tiles/a.tsx" named in
    // "maps/one/level.tmx" becomes "maps/tiles/a.tsx". Since every result has the same normal
    // form, templateSpec can match tilesets by comparing strings.
    fs::path r(relative);
    if (r.is_absolute()) return r.lexically_normal().generic_string();
    return (fs::path(baseFile).parent_path() / r).lexically_normal().generic_string();
}

// Shortest text that reads back as the same float (the game reads coordinates as floats).
std::string formatNumber(double v) {
    char buf[32];
    float f = static_cast<float>(v);
    // Negative zero compares equal to zero, so this assignment replaces it with the positive one.
    if (f == 0.0f) f = 0.0f;  // no "-0"
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// tinyxml2 returns null for an element without text; callers get an empty string and need no
// check.
const char* textOf(const XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// ---------------------------------------------------------------------------------------------
// Layer data decoding

// Inflates zlib or gzip data (the header decides) into at most `limit` bytes.
bool inflateBounded(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out,
                    std::string& why) {
    z_stream zs{};
    // 15 is zlib's largest window, and the added 32 makes it detect a zlib or gzip header by
    // itself.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        why = "zlib cannot start";
        return false;
    }
    // Starts at four times the input, but at least 4096 bytes and at most limit + 1. The extra
    // byte tells a full layer from too much data: with a limit of 400 the buffer ends at 401
    // bytes, and filling all of them proves that the data is too long.
    out.assign(std::min(limit + 1, std::max<size_t>(in.size() * 4, 4096)), 0);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    size_t have = 0;
    bool ok = true;
    for (;;) {
        // Set anew in each round, because growing the buffer may have moved it.
        zs.next_out = out.data() + have;
        zs.avail_out = static_cast<uInt>(out.size() - have);
        int ret = inflate(&zs, Z_NO_FLUSH);
        have = out.size() - zs.avail_out;
        if (ret == Z_STREAM_END) break;
        // Z_BUF_ERROR says that no progress was possible, not that the data is damaged; the checks
        // below find out whether output room or input ran out.
        if (ret != Z_OK && ret != Z_BUF_ERROR) {
            why = std::string("compressed data is corrupt (") + (zs.msg ? zs.msg : "zlib error") + ")";
            ok = false;
            break;
        }
        // Tested before the end of the input, because zlib can have taken in all its input and
        // still hold output that needs more room.
        if (zs.avail_out == 0) {
            if (out.size() > limit) {
                why = "compressed data inflates to more than the layer's " + std::to_string(limit) + " bytes";
                ok = false;
                break;
            }
            // Doubling keeps the number of copies low, and the cap keeps the buffer from passing
            // limit + 1 bytes.
            out.resize(std::min(limit + 1, out.size() * 2));
            continue;
        }
        if (zs.avail_in == 0 || ret == Z_BUF_ERROR) {
            why = "compressed data ends early";
            ok = false;
            break;
        }
    }
    // Every way out of the loop is a break to this line, so zlib's state is released on failure
    // too.
    inflateEnd(&zs);
    if (!ok) return false;
    out.resize(have);
    return true;
}

// Follows the same growth scheme as inflateBounded, including the one byte beyond the limit. It
// goes on after the end of a frame while input is left, so several frames in a row are joined.
bool zstdBounded(const std::vector<uint8_t>& in, size_t limit, std::vector<uint8_t>& out, std::string& why) {
    ZSTD_DCtx* dctx = ZSTD_createDCtx();
    if (!dctx) {
        why = "zstd cannot start";
        return false;
    }
    // A frame states its own window size, and the decoder's memory follows it; a frame asking for
    // more than 2^24 bytes is reported as an error instead of being served.
    ZSTD_DCtx_setParameter(dctx, ZSTD_d_windowLogMax, 24);  // 16 MiB: the largest layer, no more
    out.assign(std::min(limit + 1, std::max<size_t>(in.size() * 4, 4096)), 0);
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    size_t have = 0;
    bool ok = true;
    if (in.empty()) {
        why = "compressed data is empty";
        ok = false;
    }
    while (ok) {
        // Built anew in each round with the position carried over in `have`, because a resize may
        // have moved the buffer.
        ZSTD_outBuffer output{out.data(), out.size(), have};
        size_t ret = ZSTD_decompressStream(dctx, &output, &input);
        have = output.pos;
        if (ZSTD_isError(ret)) {
            why = std::string("compressed data is corrupt (") + ZSTD_getErrorName(ret) + ")";
            ok = false;
            break;
        }
        // A return of 0 means that the current frame is fully decoded and written out; the data is
        // complete when no input follows it.
        if (ret == 0 && input.pos == input.size) break;
        // A full buffer is handled before exhausted input, as the decoder may still hold output
        // that it could not write.
        if (output.pos == output.size) {
            if (out.size() > limit) {
                why = "compressed data inflates to more than the layer's " + std::to_string(limit) + " bytes";
                ok = false;
                break;
            }
            out.resize(std::min(limit + 1, out.size() * 2));
            continue;
        }
        // The frame is unfinished, there is room left for output and no input remains, so the data
        // was cut short.
        if (input.pos == input.size) {
            why = "compressed data ends early";
            ok = false;
        }
    }
    ZSTD_freeDCtx(dctx);
    if (!ok) return false;
    out.resize(have);
    return true;
}

// Blanks may surround numbers and commas, but an empty field is an error: "1,2," gives two values
// and "1,,2" fails. Too few values are not an error here; readTileLayer compares the count
// afterwards.
bool parseCsv(std::string_view text, size_t expected, std::vector<uint32_t>& out, std::string& why) {
    out.clear();
    out.reserve(expected);
    size_t i = 0, n = text.size();
    auto skip = [&] {
        while (i < n && isSpace(text[i])) ++i;
    };
    skip();
    while (i < n) {
        if (text[i] < '0' || text[i] > '9') {
            why = "csv data holds something other than numbers";
            return false;
        }
        uint64_t v = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            v = v * 10 + static_cast<uint64_t>(text[i++] - '0');
            // Tested after each digit, so v cannot overflow however many digits follow. The full
            // 32 bits are allowed because the flip flags sit in the top bits of the written
            // number.
            if (v > UINT32_MAX) {
                why = "csv data holds a number above 4294967295";
                return false;
            }
        }
        // Refusing the first surplus value keeps the output within the size the layer declared.
        if (out.size() == expected) {
            why = "csv data holds more than " + std::to_string(expected) + " tiles";
            return false;
        }
        out.push_back(static_cast<uint32_t>(v));
        skip();
        if (i < n) {
            if (text[i] != ',') {
                why = "csv data holds something other than numbers";
                return false;
            }
            ++i;
            skip();  // a trailing comma at the very end is tolerated
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The reader

// One object as written (its own or its template's), before conversion.
struct ObjectSpec {
    // Kept as text, so that an instance can be laid over its template key by key before any number
    // is read.
    PropertyMap attributes;
    PropertyMap properties;
    std::string shape;   // "ellipse", "point", "polygon", "polyline", "text" or "" (rectangle)
    std::string points;  // polygon/polyline points as written
    std::string text;    // text objects
};

// Meant for one read: the error, the tile total, the template cache and the list of object gids
// belong to a single map. The file name and the file reader are held by reference and must outlive
// it. Methods that return false or null have recorded the reason through fail.
class Reader {
  public:
    Reader(const std::string& fileName, const FileReader& files) : fileName_(fileName), files_(files) {}

    // Ownership stays here until the whole map has been read, so a failure anywhere discards the
    // partly filled map and the caller sees either a complete one or null.
    std::unique_ptr<Map> read(std::string_view text) {
        auto map = std::make_unique<Map>();
        map->fileName = fileName_;
        map_ = map.get();
        bool ok = readAll(text);
        if (!ok) {
            logWarning("tile map %s: %s", fileName_.c_str(),
                       error_.empty() ? "cannot be read" : error_.c_str());
            return nullptr;
        }
        return map;
    }

  private:
    // Returns false so that a caller can report and leave in one statement. A later message does
    // not replace the first, which lies closest to the cause.
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    // --- attributes ---

    bool intAttribute(const XMLElement* e, const char* name, int& out, int fallback, int64_t lo, int64_t hi) {
        // The fallback is not checked against the range, so a value outside it can mark a missing
        // attribute: readMap passes 0 with a lower bound of 1.
        const char* v = e->Attribute(name);
        if (!v) {
            out = fallback;
            return true;
        }
        int64_t value = 0;
        const char* end = v + std::strlen(v);
        auto [p, ec] = std::from_chars(v, end, value);
        // The whole text must be the number: "32px", " 32" and "+32" are all refused, unlike in
        // parseLeadingInt.
        if (ec != std::errc() || p != end || value < lo || value > hi)
            return fail(std::string("<") + e->Name() + "> attribute " + name + "=\"" + v +
                        "\" is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        // The cast loses nothing, because the callers pass bounds that lie within int.
        out = static_cast<int>(value);
        return true;
    }

    // An object's coordinate; the message is only put together when the text is not a number.
    bool objectNumber(const std::string& group, const char* key, const std::string& v, double& out) {
        const char* s = v.c_str();
        const char* end = s + v.size();
        // from_chars does not accept a leading plus, so it is stepped over.
        if (s != end && *s == '+') ++s;
        auto [p, ec] = std::from_chars(s, end, out);
        // from_chars reads "inf" and "nan" as numbers, so they are turned away here, along with
        // values beyond a billion in either direction.
        if (ec != std::errc() || p != end || !std::isfinite(out) || std::fabs(out) > 1e9)
            return fail("object in group '" + group + "' " + key + "=\"" + v + "\" is not a number");
        return true;
    }

    bool readAll(std::string_view text) {
        // Owns the elements and strings that the methods below receive as pointers, so what goes
        // into the map must be copied before this function returns.
        XMLDocument doc;
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
            return fail(std::string("not well-formed XML (") + doc.ErrorName() + " at line " +
                        std::to_string(doc.ErrorLineNum()) + ")");
        const XMLElement* root = doc.RootElement();
        if (!root || std::strcmp(root->Name(), "map") != 0)
            return fail(std::string("not a TMX map (root element <") + (root ? root->Name() : "none") + ">)");
        return readMap(root);
    }

    // Tilesets are gathered in a pass of their own before the layers, so a tile object or a
    // template finds its tileset even when the file lists that tileset after the object group.
    bool readMap(const XMLElement* e) {
        Map& m = *map_;
        const char* orientation = e->Attribute("orientation");
        m.orientation = orientation ? orientation : "orthogonal";
        if (m.orientation != "orthogonal")
            return fail("orientation \"" + m.orientation + "\" is not supported (orthogonal maps only)");
        if (const char* inf = e->Attribute("infinite"); inf && std::strcmp(inf, "0") != 0)
            return fail("infinite maps (chunked layer data) are not supported");
        // At these limits a side measures at most 65536 * 4096 = 2^28 points, which still fits an
        // int.
        if (!intAttribute(e, "width", m.width, 0, 1, 65536) ||
            !intAttribute(e, "height", m.height, 0, 1, 65536) ||
            !intAttribute(e, "tilewidth", m.tileWidth, 0, 1, 4096) ||
            !intAttribute(e, "tileheight", m.tileHeight, 0, 1, 4096))
            return false;
        // A written value below 1 was refused above, so a 0 here can only be the fallback for a
        // missing attribute.
        if (m.width == 0 || m.height == 0 || m.tileWidth == 0 || m.tileHeight == 0)
            return fail("the map's width, height, tilewidth or tileheight is missing");
        if (const char* bg = e->Attribute("backgroundcolor")) m.backgroundColor = bg;

        for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "tileset") == 0) {
                if (!readMapTileset(c)) return false;
            } else if (std::strcmp(c->Name(), "properties") == 0) {
                if (!readProperties(c, m.properties)) return false;
            }
        }
        // tilesetForGid searches by halves and needs this order. It must be in place before
        // readLayers, which already makes such lookups; the sort is stable, so equal firstgids
        // stay in file order.
        std::stable_sort(m.tilesets.begin(), m.tilesets.end(),
                         [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
        if (!readLayers(e, 0)) return false;
        // Comes last because the list of object gids is filled while the object groups are read.
        return validateGids();
    }

    // Tile layers and object groups in file order, group layers flattened.
    bool readLayers(const XMLElement* parent, int depth) {
        // The file decides how deep groups nest, so the recursion needs a bound. The map itself is
        // depth 0: exactly kMaxGroupDepth nested groups are accepted and one more fails.
        if (depth > kMaxGroupDepth)
            return fail("group layers nested deeper than " + std::to_string(kMaxGroupDepth));
        for (const XMLElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* name = c->Name();
            if (std::strcmp(name, "layer") == 0) {
                if (!readTileLayer(c)) return false;
            } else if (std::strcmp(name, "objectgroup") == 0) {
                if (!readObjectGroup(c)) return false;
            } else if (std::strcmp(name, "group") == 0) {
                // Just the group's children are taken over; its own name, visibility, opacity and
                // properties are not passed on to them.
                if (!readLayers(c, depth + 1)) return false;
            }
            // image layers and unknown elements are ignored
        }
        return true;
    }

    // A repeated name keeps its first place but takes the last value. Values are stored as text
    // whatever type the file declares, and an empty value attribute counts as given, so the
    // element's text is not used in its place.
    bool readProperties(const XMLElement* e, PropertyMap& out) {
        for (const XMLElement* p = e->FirstChildElement("property"); p;
             p = p->NextSiblingElement("property")) {
            const char* name = nullptr;
            const char* value = nullptr;
            for (const XMLAttribute* a = p->FirstAttribute(); a; a = a->Next()) {
                const char* n = a->Name();
                if (std::strcmp(n, "name") == 0)
                    name = a->Value();
                else if (std::strcmp(n, "value") == 0)
                    value = a->Value();
            }
            if (!name) continue;  // a property without a name cannot be looked up
            // Multi-line strings are written as the element's text; class-typed values have neither.
            out.set(name, value ? value : textOf(p));
        }
        return true;
    }

    // --- tilesets ---

    bool readMapTileset(const XMLElement* e) {
        Tileset t;
        int firstGid = 0;
        // The upper bound is the largest number that fits in the 28 bits below the flip flags.
        if (!intAttribute(e, "firstgid", firstGid, 1, 1, 0x0FFFFFFF)) return false;
        t.firstGid = static_cast<uint32_t>(firstGid);
        // With an external tileset the map's element gives just the firstgid and the path; name,
        // sizes, images and tiles come from the other file.
        if (const char* source = e->Attribute("source")) {
            std::string path = resolvePath(fileName_, source);
            std::optional<std::string> text;
            // The file reader may be an empty function, in which case external tilesets are
            // reported as unreadable.
            if (files_) text = files_(path);
            if (!text) return fail("external tileset " + path + " cannot be read");
            XMLDocument doc;
            if (doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS)
                return fail("external tileset " + path + " is not well-formed XML (" + doc.ErrorName() + ")");
            const XMLElement* root = doc.RootElement();
            if (!root || std::strcmp(root->Name(), "tileset") != 0)
                return fail("external tileset " + path + " is not a tileset");
            // The resolved path is stored, not the written one, because templateSpec looks for the
            // map's tileset by this string.
            t.source = path;
            if (!readTileset(root, path, t)) return false;
        } else if (!readTileset(e, fileName_, t)) {
            return false;
        }
        map_->tilesets.push_back(std::move(t));
        return true;
    }

    // Serves embedded and external tilesets alike. baseFile is the file that holds the element, so
    // image paths inside a .tsx are resolved against the .tsx and not against the map.
    bool readTileset(const XMLElement* e, const std::string& baseFile, Tileset& t) {
        if (const char* name = e->Attribute("name")) t.name = name;
        // These sizes fall back to 0, which stands for "not declared" in the count below.
        if (!intAttribute(e, "tilewidth", t.tileWidth, 0, 0, 65536) ||
            !intAttribute(e, "tileheight", t.tileHeight, 0, 0, 65536) ||
            !intAttribute(e, "spacing", t.spacing, 0, 0, 65536) ||
            !intAttribute(e, "margin", t.margin, 0, 0, 65536) ||
            !intAttribute(e, "tilecount", t.tileCount, 0, 0, 0x0FFFFFFF) ||
            !intAttribute(e, "columns", t.columns, 0, 0, 0x0FFFFFFF))
            return false;
        if (const XMLElement* img = e->FirstChildElement("image")) {
            if (const char* src = img->Attribute("source")) t.image = resolvePath(baseFile, src);
            if (!intAttribute(img, "width", t.imageWidth, 0, 0, 1 << 20) ||
                !intAttribute(img, "height", t.imageHeight, 0, 0, 1 << 20))
                return false;
        }
        if (const XMLElement* props = e->FirstChildElement("properties"))
            if (!readProperties(props, t.properties)) return false;
        // Starting at -1 makes a tileset without tile elements add maxId + 1 = 0 to the count.
        int maxId = -1;
        for (const XMLElement* c = e->FirstChildElement("tile"); c; c = c->NextSiblingElement("tile")) {
            Tileset::Tile tile;
            if (!intAttribute(c, "id", tile.id, 0, 0, 0x0FFFFFFF)) return false;
            if (!intAttribute(c, "width", tile.width, 0, 0, 1 << 20) ||
                !intAttribute(c, "height", tile.height, 0, 0, 1 << 20))
                return false;
            if (const XMLElement* img = c->FirstChildElement("image")) {
                if (const char* src = img->Attribute("source")) tile.image = resolvePath(baseFile, src);
                int w = 0, h = 0;
                if (!intAttribute(img, "width", w, 0, 0, 1 << 20) ||
                    !intAttribute(img, "height", h, 0, 0, 1 << 20))
                    return false;
                // A sub-rectangle (tile width/height) wins over the whole image's size.
                if (tile.width == 0) tile.width = w;
                if (tile.height == 0) tile.height = h;
            }
            if (const XMLElement* props = c->FirstChildElement("properties"))
                if (!readProperties(props, tile.properties)) return false;
            maxId = std::max(maxId, tile.id);
            t.tiles.push_back(std::move(tile));
        }
        // Tileset::tile searches by id and needs ascending order, which the file need not have.
        std::stable_sort(t.tiles.begin(), t.tiles.end(),
                         [](const Tileset::Tile& a, const Tileset::Tile& b) { return a.id < b.id; });

        // How many gids the tileset covers. An image collection's ids may have gaps (removed
        // tiles), so its highest id counts; a sheet without a declared count is measured from
        // its image; without either the count stays unknown (bounded by the next tileset).
        bool collection = t.image.empty();
        int64_t count = t.tileCount;
        if (collection) {
            // An example: ids 0, 1 and 7 with a declared count of 3 give max(3, 7 + 1) = 8 gids,
            // so the gid of tile 7 still resolves.
            count = std::max<int64_t>(count, maxId + 1);
        } else if (count == 0 && t.imageWidth > 0 && t.imageHeight > 0 && t.tileWidth > 0 &&
                   t.tileHeight > 0) {
            // A row of n tiles is 2 * margin + n * tile + (n - 1) * spacing wide, so adding one
            // spacing makes it divide evenly. An image 265 wide with 32 wide tiles, margin 1 and
            // spacing 1 gives (265 - 2 + 1) / 33 = 8 columns.
            int64_t cols = (int64_t{t.imageWidth} - 2 * t.margin + t.spacing) / (t.tileWidth + t.spacing);
            int64_t rows = (int64_t{t.imageHeight} - 2 * t.margin + t.spacing) / (t.tileHeight + t.spacing);
            // Margins wider than the image can make both numbers negative, and their product would
            // be positive; each is therefore raised to 0 before multiplying.
            count = std::max<int64_t>(0, cols) * std::max<int64_t>(0, rows);
            if (t.tileCount == 0) t.tileCount = static_cast<int>(std::min<int64_t>(count, INT_MAX));
        }
        // The result stays within the 28 bits of a gid. A count of 0 is kept and means "unknown"
        // to tilesetForGid and validateGids.
        t.gidCount = static_cast<uint32_t>(std::min<int64_t>(count, 0x0FFFFFFF));
        return true;
    }

    // --- tile layers ---

    bool readTileLayer(const XMLElement* e) {
        TileLayer layer;
        if (const char* name = e->Attribute("name")) layer.name = name;
        // A layer that does not state its size takes the map's.
        if (!intAttribute(e, "id", layer.id, 0, 0, INT_MAX) ||
            !intAttribute(e, "width", layer.width, map_->width, 1, 65536) ||
            !intAttribute(e, "height", layer.height, map_->height, 1, 65536))
            return false;
        if (const char* v = e->Attribute("visible")) layer.visible = std::strcmp(v, "0") != 0;
        // Read leniently, unlike the whole numbers above: "1.5" becomes 1, and text that is no
        // number becomes 0 without an error.
        if (const char* o = e->Attribute("opacity"))
            layer.opacity = std::clamp(parseLeadingFloat(o), 0.0f, 1.0f);
        if (const XMLElement* props = e->FirstChildElement("properties"))
            if (!readProperties(props, layer.properties)) return false;

        // Multiplied in 64 bits, because 65536 * 65536 = 2^32 does not fit an int.
        int64_t tiles = int64_t{layer.width} * layer.height;
        if (tiles > kMaxLayerTiles)
            return fail("layer '" + layer.name + "' has " + std::to_string(tiles) + " tiles, more than " +
                        std::to_string(kMaxLayerTiles));
        // Both limits are tested before the data is decoded, so a declared size cannot make the
        // decoder reserve more than they allow.
        totalTiles_ += tiles;
        if (totalTiles_ > kMaxMapTiles)
            return fail("the map's layers hold more than " + std::to_string(kMaxMapTiles) + " tiles");

        const XMLElement* data = e->FirstChildElement("data");
        if (!data) return fail("layer '" + layer.name + "' has no <data>");
        std::string why;
        std::vector<uint32_t> raw;
        if (!decodeData(data, static_cast<size_t>(tiles), raw, why))
            return fail("layer '" + layer.name + "': " + why);
        // The csv and tile element forms can stop short without an error, so the count is compared
        // here; base64 data has already been measured in decodeData.
        if (raw.size() != static_cast<size_t>(tiles))
            return fail("layer '" + layer.name + "' holds " + std::to_string(raw.size()) +
                        " tiles, expected " + std::to_string(layer.width) + " x " +
                        std::to_string(layer.height) + " = " + std::to_string(tiles));
        layer.gids.resize(raw.size());
        layer.flags.resize(raw.size());
        // Splits each written number into the tile and its flip flags: 0x80000005 becomes gid 5
        // with flags 8. Later lookups need the gid without flags.
        for (size_t i = 0; i < raw.size(); ++i) {
            layer.gids[i] = raw[i] & ~kFlagMask;
            layer.flags[i] = static_cast<uint8_t>(raw[i] >> 28);
        }
        map_->layers.push_back(std::move(layer));
        return true;
    }

    // Expects `out` to be empty, as the tile element form appends to it and compares its size with
    // `tiles`. On failure it fills `why` instead of calling fail, so that readTileLayer can put
    // the layer's name in front.
    bool decodeData(const XMLElement* data, size_t tiles, std::vector<uint32_t>& out, std::string& why) {
        std::string encoding = data->Attribute("encoding") ? data->Attribute("encoding") : "";
        std::string compression = data->Attribute("compression") ? data->Attribute("compression") : "";
        if (data->FirstChildElement("chunk")) {
            why = "chunked data belongs to infinite maps";
            return false;
        }
        if (encoding.empty()) {
            if (!compression.empty()) {
                why = "compression \"" + compression + "\" without an encoding";
                return false;
            }
            // The oldest form: one <tile gid="..."/> element per cell.
            for (const XMLElement* t = data->FirstChildElement("tile"); t;
                 t = t->NextSiblingElement("tile")) {
                if (out.size() == tiles) {
                    why = "<data> holds more than " + std::to_string(tiles) + " <tile> elements";
                    return false;
                }
                // A tile element without a gid attribute stays 0, an empty cell.
                int64_t gid = 0;
                if (const char* g = t->Attribute("gid")) {
                    const char* end = g + std::strlen(g);
                    auto [p, ec] = std::from_chars(g, end, gid);
                    if (ec != std::errc() || p != end || gid < 0 || gid > int64_t{UINT32_MAX}) {
                        why = std::string("<tile> gid=\"") + g + "\" is not a gid";
                        return false;
                    }
                }
                out.push_back(static_cast<uint32_t>(gid));
            }
            return true;
        }
        if (encoding == "csv") {
            if (!compression.empty()) {
                why = "csv data cannot be compressed (compression \"" + compression + "\")";
                return false;
            }
            return parseCsv(textOf(data), tiles, out, why);
        }
        if (encoding != "base64") {
            why = "unknown encoding \"" + encoding + "\"";
            return false;
        }
        auto decoded = decodeBase64(textOf(data), &why);
        if (!decoded) return false;
        std::vector<uint8_t> bytes = std::move(*decoded);
        // A gid takes four bytes. The tile count has already been checked against the layer limit,
        // so this bounds what decompression may produce.
        size_t limit = tiles * 4;
        if (compression == "zlib" || compression == "gzip") {
            std::vector<uint8_t> inflated;
            if (!inflateBounded(bytes, limit, inflated, why)) return false;
            bytes.swap(inflated);
        } else if (compression == "zstd") {
            std::vector<uint8_t> inflated;
            if (!zstdBounded(bytes, limit, inflated, why)) return false;
            bytes.swap(inflated);
        } else if (!compression.empty()) {
            why = "unknown compression \"" + compression + "\"";
            return false;
        }
        // Also catches the single surplus byte that the bounded decoders can let through when the
        // data ends exactly at limit + 1.
        if (bytes.size() != limit) {
            why = "data holds " + std::to_string(bytes.size()) + " bytes, expected " + std::to_string(tiles) +
                  " tiles x 4 = " + std::to_string(limit);
            return false;
        }
        out.resize(tiles);
        // The lowest byte comes first. Putting the number together with shifts gives the same
        // result on any host: 05 00 00 80 becomes 0x80000005.
        for (size_t i = 0; i < tiles; ++i) {
            const uint8_t* b = &bytes[i * 4];
            out[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
        }
        return true;
    }

    // --- object groups ---

    bool readObjectGroup(const XMLElement* e) {
        ObjectGroup group;
        if (const char* name = e->Attribute("name")) group.name = name;
        if (!intAttribute(e, "id", group.id, 0, 0, INT_MAX)) return false;
        if (const char* v = e->Attribute("visible")) group.visible = std::strcmp(v, "0") != 0;
        if (const XMLElement* props = e->FirstChildElement("properties"))
            if (!readProperties(props, group.properties)) return false;
        for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            PropertyMap object;
            // One unreadable object fails the whole map, as the false is passed up to read.
            if (!readObject(o, group.name, object)) return false;
            group.objects.push_back(std::move(object));
        }
        map_->objectGroups.push_back(std::move(group));
        return true;
    }

    // Collects attributes, properties and shape as text for map objects and template objects
    // alike. Numbers are not judged here, because an instance may still replace them.
    bool readObjectSpec(const XMLElement* o, ObjectSpec& desc) {
        // One allocation per object: room for its attributes, its properties and the keys added later.
        size_t attributes = 0, properties = 0;
        for (const XMLAttribute* a = o->FirstAttribute(); a; a = a->Next()) ++attributes;
        if (const XMLElement* props = o->FirstChildElement("properties"))
            for (const XMLElement* p = props->FirstChildElement("property"); p;
                 p = p->NextSiblingElement("property"))
                ++properties;
        desc.attributes.reserve(attributes + properties + 6);
        desc.properties.reserve(properties);
        // Attribute names are unique within an element (the XML parser refuses repeats).
        for (const XMLAttribute* a = o->FirstAttribute(); a; a = a->Next())
            desc.attributes.add(a->Name(), a->Value());
        // If an object holds several shape elements, the last one decides the shape.
        for (const XMLElement* c = o->FirstChildElement(); c; c = c->NextSiblingElement()) {
            const char* n = c->Name();
            if (std::strcmp(n, "properties") == 0) {
                if (!readProperties(c, desc.properties)) return false;
            } else if (std::strcmp(n, "ellipse") == 0 || std::strcmp(n, "point") == 0) {
                desc.shape = n;
            } else if (std::strcmp(n, "polygon") == 0 || std::strcmp(n, "polyline") == 0) {
                desc.shape = n;
                desc.points = c->Attribute("points") ? c->Attribute("points") : "";
            } else if (std::strcmp(n, "text") == 0) {
                desc.shape = n;
                desc.text = textOf(c);
            }
        }
        return true;
    }

    // The object of a template file, its gid mapped onto the map's tilesets. Cached per path.
    const ObjectSpec* templateSpec(const std::string& path) {
        // A template shared by many objects is read and converted once. The returned pointer stays
        // good while further templates are added, because std::map does not move its entries.
        if (auto it = templates_.find(path); it != templates_.end()) return &it->second;
        std::optional<std::string> text;
        if (files_) text = files_(path);
        if (!text) {
            fail("template " + path + " cannot be read");
            return nullptr;
        }
        XMLDocument doc;
        if (doc.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
            fail("template " + path + " is not well-formed XML (" + doc.ErrorName() + ")");
            return nullptr;
        }
        const XMLElement* root = doc.RootElement();
        const XMLElement* object = root ? root->FirstChildElement("object") : nullptr;
        if (!root || std::strcmp(root->Name(), "template") != 0 || !object) {
            fail("template " + path + " holds no <template> with an <object>");
            return nullptr;
        }
        ObjectSpec desc;
        if (!readObjectSpec(object, desc)) return nullptr;
        // A template's gid counts in the template's own tileset reference; the map uses the same
        // .tsx under its own firstgid.
        if (const std::string* gidText = desc.attributes.find("gid")) {
            // Without a tileset reference the gid cannot be placed in the map's numbering, so a
            // tile object needs one. Templates of plain shapes skip this whole block.
            const XMLElement* ts = root->FirstChildElement("tileset");
            const char* source = ts ? ts->Attribute("source") : nullptr;
            if (!source) {
                fail("template " + path + " has a tile object but no external tileset");
                return nullptr;
            }
            int firstGid = 1;
            if (!intAttribute(ts, "firstgid", firstGid, 1, 1, 0x0FFFFFFF)) return nullptr;
            std::string tsxPath = resolvePath(path, source);
            const Tileset* mapTileset = nullptr;
            // Matches by resolved path, so only external tilesets can be found. If the map lists
            // the same file twice, the later entry, with the higher or equal firstgid, is used.
            for (const auto& t : map_->tilesets)
                if (t.source == tsxPath) mapTileset = &t;
            if (!mapTileset) {
                fail("template " + path + " uses tileset " + tsxPath + ", which the map does not");
                return nullptr;
            }
            int64_t gid = 0;
            const char* g = gidText->c_str();
            auto [p, ec] = std::from_chars(g, g + gidText->size(), gid);
            if (ec != std::errc() || p != g + gidText->size() || gid < 0 || gid > int64_t{UINT32_MAX}) {
                fail("template " + path + " has gid=\"" + *gidText + "\", which is not a gid");
                return nullptr;
            }
            // The flags are set aside first, as they would spoil the subtraction of the firstgid.
            uint32_t flags = static_cast<uint32_t>(gid) & kFlagMask;
            int64_t local = (gid & ~int64_t{kFlagMask}) - firstGid;
            if (local < 0) {
                fail("template " + path + " has a gid below its tileset's firstgid");
                return nullptr;
            }
            // For example, gid 5 in a template with firstgid 1 is local tile 4; if the map has
            // that tileset at firstgid 101, the result is 105. The flip flags are put back on top.
            uint32_t mapped = static_cast<uint32_t>((local + mapTileset->firstGid) & ~kFlagMask) | flags;
            desc.attributes.set("gid", std::to_string(mapped));
        }
        return &templates_.emplace(path, std::move(desc)).first->second;
    }

    // Merges an object with its template, converts its position and builds the flat property map
    // that the game reads. The later a key is written, the higher it ranks.
    bool readObject(const XMLElement* o, const std::string& groupName, PropertyMap& object) {
        ObjectSpec own;
        if (!readObjectSpec(o, own)) return false;
        ObjectSpec desc;
        if (const std::string* tmpl = own.attributes.find("template")) {
            const ObjectSpec* base = templateSpec(resolvePath(fileName_, *tmpl));
            if (!base) return false;
            // A copy, because the cached template serves other instances too. An instance's own
            // gid is already in the map's numbering and replaces the remapped one as it stands.
            desc = *base;
            // The instance's own attributes and properties win over the template's.
            for (const auto& [k, v] : own.attributes.entries()) desc.attributes.set(k, v);
            for (const auto& [k, v] : own.properties.entries()) desc.properties.set(k, v);
            // Shape, points and text are replaced together, so that a new shape does not keep the
            // template's points.
            if (!own.shape.empty()) {
                desc.shape = own.shape;
                desc.points = own.points;
                desc.text = own.text;
            }
        } else {
            desc = std::move(own);
        }

        // Coordinates and sizes that are not given stay 0.
        double x = 0, y = 0, width = 0, height = 0;
        const std::string* v;
        if ((v = desc.attributes.find("x")) && !objectNumber(groupName, "x", *v, x)) return false;
        if ((v = desc.attributes.find("y")) && !objectNumber(groupName, "y", *v, y)) return false;
        // These pointers are kept because a missing size and a written 0 are treated differently
        // for tile objects further down.
        const std::string* w = desc.attributes.find("width");
        const std::string* h = desc.attributes.find("height");
        if (w && !objectNumber(groupName, "width", *w, width)) return false;
        if (h && !objectNumber(groupName, "height", *h, height)) return false;

        bool tileObject = false;
        uint32_t gid = 0, flags = 0;
        if ((v = desc.attributes.find("gid"))) {
            int64_t g = 0;
            auto [p, ec] = std::from_chars(v->c_str(), v->c_str() + v->size(), g);
            if (ec != std::errc() || p != v->c_str() + v->size() || g < 0 || g > int64_t{UINT32_MAX})
                return fail("object in group '" + groupName + "' gid=\"" + *v + "\" is not a gid");
            gid = static_cast<uint32_t>(g) & ~kFlagMask;
            flags = static_cast<uint32_t>(g) >> 28;
            // A gid of 0 names no tile, so such an object is placed like a rectangle.
            tileObject = gid != 0;
            if (tileObject) {
                // A gid without a tileset is not reported here; it is noted for validateGids, and
                // the size lookup below is skipped.
                objectGids_.emplace_back(gid, groupName);
                // A tile object without a size takes its tile's size, as the editor shows it.
                if (const Tileset* t = map_->tilesetForGid(gid); t && (!w || !h)) {
                    const Tileset::Tile* tile = t->tile(static_cast<int>(gid - t->firstGid));
                    // The tile's own size comes first, as tiles of an image collection can differ;
                    // the tileset's common size is the fallback.
                    int tw = tile && tile->width ? tile->width : t->tileWidth;
                    int th = tile && tile->height ? tile->height : t->tileHeight;
                    if (!w) width = tw;
                    if (!h) height = th;
                }
            }
        }

        // Tiled's y runs down from the top; a rectangle's y is its top edge, a tile object's
        // its bottom edge. The game wants the bottom-left corner with y up.
        double mapHeight = map_->pixelHeight();
        // On a map 320 points high, a rectangle with y 64 and height 32 gets 320 - 64 - 32 = 224.
        // A tile object with the same y gets 320 - 64 = 256, since its y already marks the bottom
        // edge.
        double yUp = tileObject ? mapHeight - y : mapHeight - y - height;

        // The remaining attributes, such as name and id, stay as written; the keys set below
        // overwrite the raw ones.
        object = std::move(desc.attributes);
        object.reserve(object.size() + desc.properties.size() + 4);
        object.set("x", formatNumber(x));
        object.set("y", formatNumber(yUp));
        object.set("width", formatNumber(width));
        object.set("height", formatNumber(height));
        // The gid is rewritten without its flags. The flags go into "gidflags", which is set only
        // when at least one of them is on.
        if (object.has("gid")) object.set("gid", std::to_string(gid));
        if (flags) object.set("gidflags", std::to_string(flags));
        // A reader may rely on "type" even when the file wrote "class"; a written type is left
        // alone. The text is copied for the call before set can grow the list that cls points
        // into.
        if (const std::string* cls = object.find("class"); cls && !object.has("type"))
            object.set("type", *cls);
        if (!desc.shape.empty()) object.set("shape", desc.shape);
        // Passed on as text in the file's own form; these points are not turned to y up as the
        // object's position is.
        if (!desc.points.empty()) object.set("points", desc.points);
        if (!desc.text.empty()) object.set("text", desc.text);
        // Custom properties last: they win over attributes of the same name ("id", "type").
        for (const auto& [k, val] : desc.properties.entries()) object.set(k, val);
        return true;
    }

    // --- validation ---

    bool validateGids() {
        for (const auto& layer : map_->layers) {
            // Runs of gids from one tileset are common: remember the last tileset's gid range.
            uint64_t lo = 1, hi = 0;
            // The starting range from 1 to 0 is empty, so the first gid of a layer goes through
            // the lookup.
            for (size_t i = 0; i < layer.gids.size(); ++i) {
                uint32_t gid = layer.gids[i];
                if (gid == 0 || (gid >= lo && gid < hi)) continue;
                const Tileset* t = map_->tilesetForGid(gid);
                if (t) {
                    // The gids that resolve to the same tileset: up to its count and the next tileset.
                    lo = t->firstGid;
                    // A tileset of unknown size is taken to reach the end of the 32 bits; the next
                    // line cuts it back to the start of the following tileset. With tilesets at 1,
                    // of unknown size, and at 101, the range is 1 to 100.
                    hi = t->gidCount ? uint64_t{t->firstGid} + t->gidCount : uint64_t{UINT32_MAX} + 1;
                    // t points into the vector, so t + 1 is the following tileset; the test leaves
                    // out the last one, which has none.
                    if (&*(map_->tilesets.end() - 1) != t) hi = std::min<uint64_t>(hi, (t + 1)->firstGid);
                    continue;
                }
                return fail("layer '" + layer.name + "': gid " + std::to_string(gid) + " at tile (" +
                            std::to_string(i % static_cast<size_t>(layer.width)) + ", " +
                            std::to_string(i / static_cast<size_t>(layer.width)) + ") belongs to no tileset");
            }
        }
        // These gids were noted while the objects were read, with the group's name kept for the
        // message.
        for (const auto& [gid, group] : objectGids_)
            if (!map_->tilesetForGid(gid))
                return fail("object in group '" + group + "': gid " + std::to_string(gid) +
                            " belongs to no tileset");
        return true;
    }

    const std::string& fileName_;
    const FileReader& files_;
    // Borrowed from read, which owns the map while it is being filled.
    Map* map_ = nullptr;
    std::string error_;
    // Summed over the tile layers of the whole map, including those inside groups.
    int64_t totalTiles_ = 0;
    // Keyed by the resolved path, so different spellings of one relative path share an entry.
    std::map<std::string, ObjectSpec> templates_;
    // Flag-free gids of the tile objects, with the name of the group that holds each.
    std::vector<std::pair<uint32_t, std::string>> objectGids_;
};

}  // namespace

// The file name is not opened here: it appears in messages and is the base for relative paths. The
// Reader refers to both arguments only during this call.
std::unique_ptr<Map> parseMap(std::string_view text, const std::string& fileName, const FileReader& reader) {
    Reader r(fileName, reader);
    return r.read(text);
}

// The log line here covers a file that cannot be read; later failures are logged by the Reader, so
// a failed load gives one line either way.
std::unique_ptr<Map> loadMap(const std::string& path) {
    auto bytes = FileSystem::readFile(path);
    if (!bytes) {
        logWarning("tile map %s: cannot read the file", path.c_str());
        return nullptr;
    }
    // The view does not copy the bytes, which stay alive until parseMap returns; the finished map
    // holds its own strings.
    return parseMap(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path,
                    diskReader());
}

}  // namespace tmx
}  // namespace engine
