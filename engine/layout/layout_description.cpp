/*
 * Turns the XML text of a layout into a tree of node descriptions plus timelines, or into nothing
 * when a rule is broken. One Parser handles one text: parse() checks the raw bytes and the
 * document element, node() walks the elements recursively and numbers them, and timeline(),
 * track() and key() read the animations that refer to those numbers. The tree must come before the
 * timelines, because their targets are looked up in it by id or tag path. The first error is
 * stored, stops the remaining steps through ok(), and is logged once at the end.
 */
#include "engine/layout/layout_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <tinyxml2.h>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine::layout {

// The spellings are the element names that kindOf() accepts, so error messages show a kind as it
// is written in the file. Keep the two lists in step when a kind is added.
const char* kindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::Node:
            return "node";
        case NodeKind::Layer:
            return "layer";
        case NodeKind::ColorLayer:
            return "colorlayer";
        case NodeKind::Sprite:
            return "sprite";
        case NodeKind::NineSlice:
            return "nineslice";
        case NodeKind::Label:
            return "label";
        case NodeKind::BitmapFontLabel:
            return "bmfontlabel";
        case NodeKind::AtlasLabel:
            return "atlaslabel";
        case NodeKind::Menu:
            return "menu";
        case NodeKind::MenuItem:
            return "menuitem";
        case NodeKind::Toggle:
            return "toggle";
        case NodeKind::ScrollView:
            return "scrollview";
        case NodeKind::Container:
            return "container";
    }
    // Reached only by a value outside the listed kinds; the switch has no default.
    return "?";
}

// The spellings match the property table in Parser::track(); a new property has to be added to
// both, and to the switch in Parser::key().
const char* propertyName(Property p) {
    switch (p) {
        case Property::Position:
            return "position";
        case Property::Scale:
            return "scale";
        case Property::Rotation:
            return "rotation";
        case Property::Opacity:
            return "opacity";
        case Property::Visible:
            return "visible";
        case Property::Color:
            return "color";
    }
    return "?";
}

namespace {

using tinyxml2::XMLAttribute;
using tinyxml2::XMLElement;

constexpr const char* kCommon[] = {"tag",      "z",       "id",      "position", "anchor", "scale",
                                   "rotation", "visible", "opacity", "color",    "size"};

// The attributes each element may carry besides the common ones; anything else is a typo and refused.
const std::map<NodeKind, std::set<std::string>>& extraAttributes() {
    // Every kind needs a row, even an empty one, because Parser::attributes() looks it up with
    // at(), which throws on a missing key. The table is built once, on the first call.
    static const std::map<NodeKind, std::set<std::string>> table = {
        {NodeKind::Node, {}},
        {NodeKind::Layer, {}},
        {NodeKind::ColorLayer, {}},
        {NodeKind::Sprite, {"image", "flipX", "flipY"}},
        {NodeKind::NineSlice, {"image", "insets"}},
        {NodeKind::Label, {"text", "font", "fontSize", "dimensions", "alignH", "alignV"}},
        {NodeKind::BitmapFontLabel, {"text", "font", "fontSize"}},
        {NodeKind::AtlasLabel, {"text", "image", "glyphSize", "firstChar"}},
        {NodeKind::Menu, {"enabled", "priority"}},
        {NodeKind::MenuItem, {"normal", "pressed", "disabled", "selector", "enabled"}},
        {NodeKind::Toggle, {"selector", "enabled", "selectedIndex"}},
        {NodeKind::ScrollView, {"viewSize", "direction", "bounce"}},
        {NodeKind::Container, {}},
    };
    return table;
}

std::optional<NodeKind> kindOf(const char* name) {
    static const std::map<std::string, NodeKind> table = {
        {"node", NodeKind::Node},
        {"layer", NodeKind::Layer},
        {"colorlayer", NodeKind::ColorLayer},
        {"sprite", NodeKind::Sprite},
        {"nineslice", NodeKind::NineSlice},
        {"label", NodeKind::Label},
        {"bmfontlabel", NodeKind::BitmapFontLabel},
        {"atlaslabel", NodeKind::AtlasLabel},
        {"menu", NodeKind::Menu},
        {"menuitem", NodeKind::MenuItem},
        {"toggle", NodeKind::Toggle},
        {"scrollview", NodeKind::ScrollView},
        {"container", NodeKind::Container},
    };
    // The match is exact and case-sensitive: "sprite" is found, "Sprite" is not and gives nullopt,
    // which the callers report as an unknown element.
    auto it = table.find(name);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// Returns a view into the same characters, so the result is valid only as long as the input. Text
// made up of blanks alone comes back empty, which the number readers then refuse.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Collects the first error; every parse step checks ok() and gives up after one.
class Parser {
  public:
    // The name is held by reference, so the string passed in must outlive the parser.
    explicit Parser(const std::string& name) : name_(name) {}

    // An empty message stands for success, so every text given to fail() must have at least one
    // character.
    bool ok() const { return error_.empty(); }
    void fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4))) {
        // Later failures are often consequences of the first one, so the first message and its
        // line are kept.
        if (!error_.empty()) return;
        char buffer[512];
        va_list args;
        va_start(args, format);
        // A message longer than the buffer is cut to 511 characters; vsnprintf still ends it with
        // a NUL.
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        error_ = buffer;
        line_ = line;
    }
    void report() const {
        if (line_ > 0)
            logWarning("layout %s: line %d: %s", name_.c_str(), line_, error_.c_str());
        else
            logWarning("layout %s: %s", name_.c_str(), error_.c_str());
    }

    std::optional<LayoutDescription> parse(std::string_view text);

  private:
    // Reads one finite number whose magnitude is at most `limit`, so the accepted range is
    // symmetric around zero and callers refuse negatives themselves. `out` is written only on
    // success.
    bool number(const XMLElement* e, const char* attr, std::string_view s, float limit, float& out) {
        s = trim(s);
        float v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // from_chars stops at the first character it cannot use, so the end must be compared too:
        // "12px" stops at 'p' and is refused. It also accepts "inf" and "nan", which the isfinite
        // test turns away, while a value too large for a float, such as "1e99", is caught through
        // ec.
        if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) {
            fail(e->GetLineNum(), "%s: '%s' is not a number", attr, std::string(s).c_str());
            return false;
        }
        if (std::fabs(v) > limit) {
            fail(e->GetLineNum(), "%s: %s is out of range (at most %g)", attr, std::string(s).c_str(), limit);
            return false;
        }
        out = v;
        return true;
    }
    // A list of exactly `count` numbers separated by commas (or 1..count when minCount is lower).
    bool numbers(const XMLElement* e, const char* attr, std::string_view s, float limit, size_t minCount,
                 size_t count, std::vector<float>& out) {
        out.clear();
        while (true) {
            size_t comma = s.find(',');
            // With no comma left, `comma` is npos and substr takes the whole remainder.
            std::string_view part = s.substr(0, comma);
            float v = 0;
            // Tested before the part is read, so a surplus value is reported as one too many even
            // when it is not a number: "1,2," with a count of 2 fails here, on the empty third
            // part.
            if (out.size() == count) {
                fail(e->GetLineNum(), "%s: more than %zu values", attr, count);
                return false;
            }
            // An empty part fails inside number(), so "1,,2" is refused rather than read as two
            // values.
            if (!number(e, attr, part, limit, v)) return false;
            out.push_back(v);
            if (comma == std::string_view::npos) break;
            s.remove_prefix(comma + 1);
        }
        // Reached when the text ran out early: "5" for a position leaves one value where two are
        // needed.
        if (out.size() < minCount) {
            fail(e->GetLineNum(), "%s: expected %zu values, found %zu", attr, count, out.size());
            return false;
        }
        return true;
    }
    // The bounds are inclusive. Callers must pass bounds that fit an int, since the checked value
    // is narrowed to one at the end.
    bool integer(const XMLElement* e, const char* attr, std::string_view s, int64_t lo, int64_t hi,
                 int& out) {
        s = trim(s);
        // Read as 64 bits so that a value just beyond int, such as 3000000000, is reported as out
        // of range and not as malformed.
        int64_t v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
            fail(e->GetLineNum(), "%s: '%s' is not a whole number", attr, std::string(s).c_str());
            return false;
        }
        if (v < lo || v > hi) {
            fail(e->GetLineNum(), "%s: %s is out of range (%lld..%lld)", attr, std::string(s).c_str(),
                 static_cast<long long>(lo), static_cast<long long>(hi));
            return false;
        }
        out = static_cast<int>(v);
        return true;
    }
    bool boolean(const XMLElement* e, const char* attr, std::string_view s, bool& out) {
        s = trim(s);
        // The comma operator stores the value and then returns true for "parsed"; returning the
        // assignment itself would make a valid "false" look like a failure.
        if (s == "true" || s == "1") return out = true, true;
        if (s == "false" || s == "0") return out = false, true;
        fail(e->GetLineNum(), "%s: '%s' is not true or false", attr, std::string(s).c_str());
        return false;
    }
    bool vec2(const XMLElement* e, const char* attr, std::string_view s, float limit, Vec2& out) {
        std::vector<float> v;
        if (!numbers(e, attr, s, limit, 2, 2, v)) return false;
        out = {v[0], v[1]};
        return true;
    }
    // The limit for coordinates applies to both sides; zero is allowed. Fractions are kept, as
    // nothing here rounds.
    bool size(const XMLElement* e, const char* attr, std::string_view s, Size& out) {
        Vec2 v;
        if (!vec2(e, attr, s, kMaxCoordinate, v)) return false;
        if (v.x < 0 || v.y < 0) {
            fail(e->GetLineNum(), "%s: a size cannot be negative", attr);
            return false;
        }
        out = {v.x, v.y};
        return true;
    }
    bool color(const XMLElement* e, const char* attr, std::string_view s, Color3B& out) {
        std::vector<float> v;
        // The limit of 255 catches values that are too large, such as 300; the loop below catches
        // negative and fractional ones, such as -1 and 12.5. After both, the casts to uint8_t lose
        // nothing.
        if (!numbers(e, attr, s, 255, 3, 3, v)) return false;
        for (float c : v)
            if (c < 0 || c != std::floor(c)) {
                fail(e->GetLineNum(), "%s: colour channels are whole numbers 0..255", attr);
                return false;
            }
        out = Color3B(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]));
        return true;
    }
    bool seconds(const XMLElement* e, const char* attr, std::string_view s, Ticks& out) {
        float v = 0;
        if (!number(e, attr, s, kMaxSeconds, v)) return false;
        // Has to be refused here, because secondsToTicks() turns a negative time into 0 without
        // complaint.
        if (v < 0) {
            fail(e->GetLineNum(), "%s: a time cannot be negative", attr);
            return false;
        }
        // The rest of the parser compares whole ticks, not floats: "0.5" becomes 30 000.
        out = secondsToTicks(v);
        return true;
    }

    bool node(const XMLElement* e, NodeKind kind, const NodeDesc* parent, int depth, NodeDesc& out);
    bool attributes(const XMLElement* e, NodeDesc& out);
    bool timeline(const XMLElement* e, LayoutDescription& layout);
    bool track(const XMLElement* e, Timeline& timeline);
    bool key(const XMLElement* e, Property property, Track& track);
    std::optional<int> resolvePath(const XMLElement* e, std::string_view path, const NodeDesc& root);

    // Used only in the log text, to say which layout failed.
    const std::string& name_;
    // Doubles as the failure flag read by ok().
    std::string error_;
    int line_ = 0;
    // Nodes met so far in the whole layout; it enforces kMaxNodes and supplies the next node
    // index.
    int nodes_ = 0;
    // Keys and callbacks of all timelines together, so kMaxKeys limits the layout and not a single
    // track.
    int keys_ = 0;
    // Maps a node id to its index. node() fills it while the tree is read, and track() looks
    // targets up in it.
    std::map<std::string, int> ids_;
};

// The results of the value readers are mostly ignored here: a failed reader has called fail(), so
// ok() ends the loop and the caller drops the half-filled node.
bool Parser::attributes(const XMLElement* e, NodeDesc& d) {
    const auto& extra = extraAttributes().at(d.kind);
    for (const XMLAttribute* a = e->FirstAttribute(); a && ok(); a = a->Next()) {
        const std::string attr = a->Name();
        const std::string_view v = a->Value();
        const char* n = a->Name();
        if (attr == "tag") {
            integer(e, n, v, INT32_MIN, INT32_MAX, d.tag);
        } else if (attr == "z") {
            integer(e, n, v, -1000000, 1000000, d.z);
        } else if (attr == "id") {
            if (v.empty() || v.size() > 256) fail(e->GetLineNum(), "id: must be 1..256 characters");
            d.id = std::string(v);
        } else if (attr == "position") {
            // The optional is filled only when the attribute is present, so an unset position
            // stays distinguishable from "0,0".
            d.position.emplace();
            vec2(e, n, v, kMaxCoordinate, *d.position);
        } else if (attr == "anchor") {
            d.anchor.emplace();
            vec2(e, n, v, kMaxScale, *d.anchor);
        } else if (attr == "scale") {
            std::vector<float> s;
            // One number scales both axes: "2" gives (2, 2), while "2,3" gives (2, 3).
            if (numbers(e, n, v, kMaxScale, 1, 2, s)) d.scale = Vec2{s[0], s.size() == 2 ? s[1] : s[0]};
        } else if (attr == "rotation") {
            float r = 0;
            if (number(e, n, v, kMaxCoordinate, r)) d.rotation = r;
        } else if (attr == "visible") {
            bool b = true;
            if (boolean(e, n, v, b)) d.visible = b;
        } else if (attr == "opacity") {
            int o = 0;
            if (integer(e, n, v, 0, 255, o)) d.opacity = o;
        } else if (attr == "color") {
            d.color.emplace();
            color(e, n, v, *d.color);
        } else if (attr == "size") {
            d.size.emplace();
            size(e, n, v, *d.size);
        } else if (!extra.count(attr)) {
            fail(e->GetLineNum(), "<%s> has no attribute '%s'", kindName(d.kind), n);
        } else if (attr == "image" || attr == "normal") {
            d.image = std::string(v);
        } else if (attr == "pressed") {
            d.pressed = std::string(v);
        } else if (attr == "disabled") {
            d.disabled = std::string(v);
        } else if (attr == "flipX") {
            boolean(e, n, v, d.flipX);
        } else if (attr == "flipY") {
            boolean(e, n, v, d.flipY);
        } else if (attr == "insets") {
            std::vector<float> s;
            if (numbers(e, n, v, kMaxCoordinate, 4, 4, s)) {
                // number() limits just the magnitude, so negative insets need their own test. The
                // four values are stored in the order written.
                if (*std::min_element(s.begin(), s.end()) < 0)
                    fail(e->GetLineNum(), "insets: cannot be negative");
                d.insets = std::array<float, 4>{s[0], s[1], s[2], s[3]};
            }
        } else if (attr == "text") {
            d.text = std::string(v);
        } else if (attr == "font") {
            d.font = std::string(v);
        } else if (attr == "fontSize") {
            // The value is in d.fontSize before it is tested, which does no harm because a failure
            // discards the whole layout. Zero is refused as well as negatives.
            if (number(e, n, v, 1000, d.fontSize) && d.fontSize <= 0)
                fail(e->GetLineNum(), "fontSize: must be above 0");
        } else if (attr == "dimensions") {
            d.dimensions.emplace();
            size(e, n, v, *d.dimensions);
        } else if (attr == "alignH") {
            if (v == "left")
                d.alignH = TextAlignH::Left;
            else if (v == "center")
                d.alignH = TextAlignH::Center;
            else if (v == "right")
                d.alignH = TextAlignH::Right;
            else
                fail(e->GetLineNum(), "alignH: '%s' is not left, center or right", a->Value());
        } else if (attr == "alignV") {
            if (v == "top")
                d.alignV = TextAlignV::Top;
            else if (v == "center")
                d.alignV = TextAlignV::Center;
            else if (v == "bottom")
                d.alignV = TextAlignV::Bottom;
            else
                fail(e->GetLineNum(), "alignV: '%s' is not top, center or bottom", a->Value());
        } else if (attr == "glyphSize") {
            Vec2 g;
            if (vec2(e, n, v, 4096, g)) {
                // Whole numbers are required because the sizes are stored as int; "16.5,20" is
                // refused instead of being cut to 16.
                if (g.x < 1 || g.y < 1 || g.x != std::floor(g.x) || g.y != std::floor(g.y))
                    fail(e->GetLineNum(), "glyphSize: whole numbers of at least 1");
                d.glyphWidth = int(g.x), d.glyphHeight = int(g.y);
            }
        } else if (attr == "firstChar") {
            // The length test must come first, since v[0] needs a character to read. The cast
            // matters where char is signed, as bytes from 0x80 up would be negative there. The
            // value is not trimmed, so a single space (0x20) is a valid first character.
            if (v.size() != 1 || uint8_t(v[0]) < 0x20 || uint8_t(v[0]) > 0x7e)
                fail(e->GetLineNum(), "firstChar: one printable ASCII character");
            else
                d.firstChar = v[0];
        } else if (attr == "selector") {
            if (v.empty() || v.size() > 256) fail(e->GetLineNum(), "selector: must be 1..256 characters");
            d.selector = std::string(v);
        } else if (attr == "enabled") {
            boolean(e, n, v, d.enabled);
        } else if (attr == "selectedIndex") {
            integer(e, n, v, 0, 1000, d.selectedIndex);
        } else if (attr == "priority") {
            int p = 0;
            if (integer(e, n, v, -1000000, 1000000, p)) d.priority = p;
        } else if (attr == "viewSize") {
            size(e, n, v, d.viewSize);
        } else if (attr == "direction") {
            // Keywords are compared as written, without the trimming that numbers and booleans
            // get, so "both " with a trailing blank is refused.
            if (v == "horizontal")
                d.direction = ScrollDirection::Horizontal;
            else if (v == "vertical")
                d.direction = ScrollDirection::Vertical;
            else if (v == "both")
                d.direction = ScrollDirection::Both;
            else
                fail(e->GetLineNum(), "direction: '%s' is not horizontal, vertical or both", a->Value());
        } else if (attr == "bounce") {
            boolean(e, n, v, d.bounce);
        }
    }
    return ok();
}

// Reads one element and, by recursion, its subtree into `d`. `parent` is null for the root. The
// nesting rules are checked before the attributes, and the rules that depend on the children after
// them.
bool Parser::node(const XMLElement* e, NodeKind kind, const NodeDesc* parent, int depth, NodeDesc& d) {
    // The root has depth 1, so kMaxDepth levels are allowed. The limit also bounds this recursion
    // and with it the stack.
    if (depth > kMaxDepth) {
        fail(e->GetLineNum(), "nodes nested deeper than %d", kMaxDepth);
        return false;
    }
    if (++nodes_ > kMaxNodes) {
        fail(e->GetLineNum(), "more than %d nodes", kMaxNodes);
        return false;
    }
    d.kind = kind;
    d.line = e->GetLineNum();
    // Nodes are numbered in document order, parents before their children: a root with children A
    // and C, where A holds B, gives root 0, A 1, B 2, C 3. Track targets use these numbers.
    d.index = nodes_ - 1;
    // The root is treated as if it sat in a plain node, so the kinds that need a special parent
    // fail the checks below without a null test each.
    const NodeKind parentKind = parent ? parent->kind : NodeKind::Node;
    if (kind == NodeKind::MenuItem && parentKind != NodeKind::Menu && parentKind != NodeKind::Toggle) {
        fail(d.line, "<menuitem> must be inside a <menu> or a <toggle>");
        return false;
    }
    if (kind == NodeKind::Toggle && parentKind != NodeKind::Menu) {
        fail(d.line, "<toggle> must be inside a <menu>");
        return false;
    }
    // Compares two conditions that must agree: being a container and sitting in a scroll view. It
    // refuses both a container elsewhere and any other kind directly in a scroll view. Two
    // containers pass here and are caught by the count after the children are read.
    if ((kind == NodeKind::Container) != (parent && parentKind == NodeKind::ScrollView)) {
        fail(d.line, "a <scrollview> holds exactly one <container> and a <container> only sits in one");
        return false;
    }
    if (parentKind == NodeKind::Toggle && kind != NodeKind::MenuItem) {
        fail(d.line, "a <toggle> holds only <menuitem> states");
        return false;
    }
    if (!attributes(e, d)) return false;
    // emplace() leaves an existing entry alone and reports false, which is how a repeated id is
    // noticed. Ids are unique over the whole layout, not just among siblings; nodes without an id
    // are skipped.
    if (!d.id.empty() && !ids_.emplace(d.id, d.index).second) {
        fail(d.line, "id '%s' is used twice", d.id.c_str());
        return false;
    }
    // Has to follow attributes(), which is what reads the selector.
    if (parentKind == NodeKind::Toggle && !d.selector.empty()) {
        fail(d.line, "the states of a <toggle> take no selector (the toggle has it)");
        return false;
    }
    for (const XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        auto childKind = kindOf(c->Name());
        if (!childKind) {
            fail(c->GetLineNum(), "unknown node kind <%s>", c->Name());
            return false;
        }
        // The child is built in place. The reference passed down stays valid because the recursion
        // adds only to the child's own list, not to this one.
        d.children.emplace_back();
        if (!node(c, *childKind, &d, depth + 1, d.children.back())) return false;
    }
    if (kind == NodeKind::ScrollView && d.children.size() != 1) {
        fail(d.line, "a <scrollview> holds exactly one <container>");
        return false;
    }
    if (kind == NodeKind::Toggle && d.children.empty()) {
        fail(d.line, "a <toggle> needs at least one <menuitem> state");
        return false;
    }
    // Can be checked only now that the states are counted: with 3 states, 0 to 2 are valid and 3
    // is refused.
    if (kind == NodeKind::Toggle && d.selectedIndex >= int(d.children.size())) {
        fail(d.line, "selectedIndex %d: the toggle has %zu states", d.selectedIndex, d.children.size());
        return false;
    }
    // The glyphSize attribute accepts nothing below 1, so a width of 0 means that it was not
    // given.
    if (kind == NodeKind::AtlasLabel && (d.glyphWidth == 0 || d.image.empty())) {
        fail(d.line, "an <atlaslabel> needs an image and a glyphSize");
        return false;
    }
    if (kind == NodeKind::MenuItem && d.image.empty()) {
        fail(d.line, "a <menuitem> needs a normal image");
        return false;
    }
    return true;
}

// A tag path ("3/100/7"; "" or "." is the root) through first matches, as getChildByTag walks; at a
// scroll view the step also looks through its container.
std::optional<int> Parser::resolvePath(const XMLElement* e, std::string_view path, const NodeDesc& root) {
    path = trim(path);
    const NodeDesc* at = &root;
    // The root is numbered first, so its index is 0.
    if (path.empty() || path == ".") return 0;
    while (ok()) {
        size_t slash = path.find('/');
        int tag = 0;
        // One step of the path is cut off and read per round: "3/100" looks for tag 3, then for
        // tag 100 below it. An empty step, as in "3//7" or "3/", fails as not a whole number.
        if (!integer(e, "node", path.substr(0, slash), INT32_MIN, INT32_MAX, tag)) return std::nullopt;
        const NodeDesc* next = nullptr;
        // Tags need not be unique among siblings; the first child in document order wins.
        for (const auto& c : at->children)
            if (c.tag == tag) {
                next = &c;
                break;
            }
        // Direct children come first, so the container's own tag takes precedence over a node
        // inside it. children[0] exists because node() refuses a scroll view without exactly one
        // child.
        if (!next && at->kind == NodeKind::ScrollView)
            for (const auto& c : at->children[0].children)
                if (c.tag == tag) {
                    next = &c;
                    break;
                }
        if (!next) {
            fail(e->GetLineNum(), "node path '%s': no child with tag %d", e->Attribute("node"), tag);
            return std::nullopt;
        }
        at = next;
        // The last step names the target; its index is what the track stores.
        if (slash == std::string_view::npos) return at->index;
        path.remove_prefix(slash + 1);
    }
    return std::nullopt;
}

bool Parser::key(const XMLElement* e, Property property, Track& track) {
    // Counted before reading, so exactly kMaxKeys keys pass and the next one fails.
    if (++keys_ > kMaxKeys) {
        fail(e->GetLineNum(), "more than %d keyframes", kMaxKeys);
        return false;
    }
    Keyframe k;
    // Visibility has no values between on and off, so its keys step. The easing branch below also
    // refuses "linear" for it.
    k.easing = property == Property::Visible ? Easing::Instant : Easing::Linear;
    bool hasTime = false, hasValue = false;
    for (const XMLAttribute* a = e->FirstAttribute(); a && ok(); a = a->Next()) {
        const std::string attr = a->Name();
        const std::string_view v = a->Value();
        if (attr == "time") {
            // Set from the result, but a malformed time has also called fail(), so the ok() test
            // after the loop reports that error and not a missing time.
            hasTime = seconds(e, "time", v, k.time);
        } else if (attr == "easing") {
            if (v == "linear" && property != Property::Visible)
                k.easing = Easing::Linear;
            else if (v == "instant")
                k.easing = Easing::Instant;
            else
                fail(e->GetLineNum(), "easing: '%s' is not linear or instant", a->Value());
        } else if (attr == "value") {
            hasValue = true;
            std::vector<float> n;
            switch (property) {
                case Property::Position:
                    // Whatever the property, a value is stored as three numbers, with the unused
                    // ones zero: a position "10,20" becomes {10, 20, 0}, and a colour fills all
                    // three.
                    if (numbers(e, "value", v, kMaxCoordinate, 2, 2, n)) k.value = {n[0], n[1], 0};
                    break;
                case Property::Scale:
                    if (numbers(e, "value", v, kMaxScale, 1, 2, n))
                        k.value = {n[0], n.size() == 2 ? n[1] : n[0], 0};
                    break;
                case Property::Rotation:
                    if (numbers(e, "value", v, kMaxCoordinate, 1, 1, n)) k.value = {n[0], 0, 0};
                    break;
                case Property::Opacity: {
                    int o = 0;
                    if (integer(e, "value", v, 0, 255, o)) k.value = {float(o), 0, 0};
                    break;
                }
                case Property::Visible: {
                    bool b = false;
                    // Visibility is stored as 1 or 0 so that it fits the same number triple.
                    if (boolean(e, "value", v, b)) k.value = {b ? 1.0f : 0.0f, 0, 0};
                    break;
                }
                case Property::Color: {
                    Color3B c;
                    if (color(e, "value", v, c)) k.value = {float(c.r), float(c.g), float(c.b)};
                    break;
                }
            }
        } else {
            fail(e->GetLineNum(), "<key> has no attribute '%s'", a->Name());
        }
    }
    if (!ok()) return false;
    if (!hasTime || !hasValue) {
        fail(e->GetLineNum(), "a <key> needs a time and a value");
        return false;
    }
    // Equal times are allowed and keep their written order; only a step back is refused. The last
    // key therefore holds the latest time, which timeline() relies on.
    if (!track.keys.empty() && k.time < track.keys.back().time) {
        fail(e->GetLineNum(), "keyframes must be in time order");
        return false;
    }
    track.keys.push_back(k);
    return true;
}

bool Parser::track(const XMLElement* e, Timeline& timeline) {
    static const std::map<std::string, Property> properties = {
        {"position", Property::Position}, {"scale", Property::Scale},     {"rotation", Property::Rotation},
        {"opacity", Property::Opacity},   {"visible", Property::Visible}, {"color", Property::Color},
    };
    // Unknown attributes are refused first, so that a misspelt name is reported as such and not as
    // a missing property.
    for (const XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        std::string attr = a->Name();
        if (attr != "node" && attr != "id" && attr != "property") {
            fail(e->GetLineNum(), "<track> has no attribute '%s'", a->Name());
            return false;
        }
    }
    const char* path = e->Attribute("node");
    const char* id = e->Attribute("id");
    const char* prop = e->Attribute("property");
    // True when both are given or both are missing, so exactly one of them has to be present.
    if ((path != nullptr) == (id != nullptr)) {
        fail(e->GetLineNum(), "a <track> names its node by either node (a tag path) or id");
        return false;
    }
    // A missing property goes straight to end(), because a std::string key cannot be made from a
    // null pointer.
    auto p = prop ? properties.find(prop) : properties.end();
    if (p == properties.end()) {
        fail(e->GetLineNum(),
             "a <track> needs a property (position, scale, rotation, opacity, visible, color)");
        return false;
    }
    Track t;
    t.property = p->second;
    if (id) {
        // The map is complete at this point, since parse() accepts timelines only after the root
        // node has been read.
        auto it = ids_.find(id);
        if (it == ids_.end()) {
            fail(e->GetLineNum(), "no node has the id '%s'", id);
            return false;
        }
        t.target = it->second;
    }
    // Paths are resolved by the caller once the tree is known (timelines follow the tree).
    for (const XMLElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
        if (std::strcmp(k->Name(), "key") != 0) {
            fail(k->GetLineNum(), "a <track> holds only <key> elements, not <%s>", k->Name());
            return false;
        }
        if (!key(k, t.property, t)) return false;
    }
    // Rules out empty tracks, so timeline() can read the last key of any track without a test.
    if (t.keys.empty()) {
        fail(e->GetLineNum(), "a <track> needs at least one <key>");
        return false;
    }
    timeline.tracks.push_back(std::move(t));
    return true;
}

bool Parser::timeline(const XMLElement* e, LayoutDescription& layout) {
    if (layout.timelines.size() >= size_t(kMaxTimelines)) {
        fail(e->GetLineNum(), "more than %d timelines", kMaxTimelines);
        return false;
    }
    Timeline t;
    // Stays empty unless the attribute is given, which separates an explicit length of 0 from none
    // at all.
    std::optional<Ticks> length;
    bool autoplay = false;
    for (const XMLAttribute* a = e->FirstAttribute(); a && ok(); a = a->Next()) {
        const std::string attr = a->Name();
        if (attr == "name") {
            t.name = a->Value();
            if (t.name.empty() || t.name.size() > 256)
                fail(e->GetLineNum(), "name: must be 1..256 characters");
        } else if (attr == "length") {
            length.emplace();
            seconds(e, "length", a->Value(), *length);
        } else if (attr == "autoplay") {
            boolean(e, "autoplay", a->Value(), autoplay);
        } else {
            fail(e->GetLineNum(), "<timeline> has no attribute '%s'", a->Name());
        }
    }
    if (!ok()) return false;
    if (t.name.empty()) {
        fail(e->GetLineNum(), "a <timeline> needs a name");
        return false;
    }
    // Names must be unique within the layout. The comparison runs over the finished timelines, to
    // which this one is added only at the end.
    for (const auto& other : layout.timelines)
        if (other.name == t.name) {
            fail(e->GetLineNum(), "two timelines are named '%s'", t.name.c_str());
            return false;
        }
    for (const XMLElement* c = e->FirstChildElement(); c && ok(); c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "track") == 0) {
            if (!track(c, t)) return false;
            if (const char* path = c->Attribute("node")) {
                auto target = resolvePath(c, path, layout.root);
                if (!target) return false;
                // track() has just appended the track, so back() is the one that belongs to this
                // element.
                t.tracks.back().target = *target;
            }
        } else if (std::strcmp(c->Name(), "callback") == 0) {
            // Callbacks draw on the same allowance as keyframes.
            if (++keys_ > kMaxKeys) {
                fail(c->GetLineNum(), "more than %d keyframes", kMaxKeys);
                return false;
            }
            CallbackKey k;
            bool hasTime = false;
            for (const XMLAttribute* a = c->FirstAttribute(); a && ok(); a = a->Next()) {
                const std::string attr = a->Name();
                if (attr == "time")
                    hasTime = seconds(c, "time", a->Value(), k.time);
                else if (attr == "name")
                    k.name = a->Value();
                else
                    fail(c->GetLineNum(), "<callback> has no attribute '%s'", a->Name());
            }
            if (!ok()) return false;
            if (!hasTime || k.name.empty() || k.name.size() > 256) {
                fail(c->GetLineNum(), "a <callback> needs a time and a name of 1..256 characters");
                return false;
            }
            t.callbacks.push_back(std::move(k));
        } else {
            fail(c->GetLineNum(), "a <timeline> holds <track> and <callback> elements, not <%s>", c->Name());
            return false;
        }
    }
    if (!ok()) return false;
    // Callbacks, unlike the keys of a track, may be written in any order. The stable sort keeps
    // the written order of those that share a time.
    std::stable_sort(t.callbacks.begin(), t.callbacks.end(),
                     [](const CallbackKey& a, const CallbackKey& b) { return a.time < b.time; });
    Ticks last = 0;
    for (const auto& track : t.tracks) last = std::max(last, track.keys.back().time);
    for (const auto& cb : t.callbacks) last = std::max(last, cb.time);
    // An explicit length may exceed the last key but not fall short of it: a length of 2 s (120
    // 000 ticks) with a key at 2.5 s (150 000) is refused. Without a length, the timeline ends at
    // its last key or callback.
    if (length && *length < last) {
        fail(e->GetLineNum(), "timeline '%s': a keyframe lies past its length", t.name.c_str());
        return false;
    }
    t.length = length ? *length : last;
    if (autoplay) {
        // A value of 0 or more means that an earlier timeline has taken the mark.
        if (layout.autoplay >= 0) {
            fail(e->GetLineNum(), "only one timeline can be marked autoplay");
            return false;
        }
        // Taken before the push below, so the current size is the index this timeline is about to
        // get: 0 for the first.
        layout.autoplay = int(layout.timelines.size());
    }
    layout.timelines.push_back(std::move(t));
    return true;
}

std::optional<LayoutDescription> Parser::parse(std::string_view text) {
    // Both raw checks come before the XML parser, so an oversized text is turned away without
    // building a document from it.
    if (text.size() > kMaxLayoutBytes) {
        fail(0, "the file is larger than %zu bytes", kMaxLayoutBytes);
        return std::nullopt;
    }
    // tinyxml2 works on NUL-terminated text, so a NUL in the middle would end the document early.
    if (text.find('\0') != std::string_view::npos) {
        fail(0, "the file holds a NUL byte: not a layout");
        return std::nullopt;
    }
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        fail(doc.ErrorLineNum(), "not well-formed XML (%s)", doc.ErrorName());
        return std::nullopt;
    }
    const XMLElement* top = doc.RootElement();
    if (!top || std::strcmp(top->Name(), "layout") != 0) {
        fail(top ? top->GetLineNum() : 0, "the document element must be <layout>");
        return std::nullopt;
    }
    LayoutDescription layout;
    for (const XMLAttribute* a = top->FirstAttribute(); a; a = a->Next()) {
        const std::string attr = a->Name();
        if (attr == "class") {
            layout.rootClass = a->Value();
        } else if (attr == "version") {
            // The attribute may be left out; when present it must be exactly "1".
            if (std::strcmp(a->Value(), "1") != 0) {
                fail(top->GetLineNum(), "version %s is not supported (1 is)", a->Value());
                return std::nullopt;
            }
        } else {
            fail(top->GetLineNum(), "<layout> has no attribute '%s'", a->Name());
            return std::nullopt;
        }
    }
    bool haveRoot = false;
    for (const XMLElement* c = top->FirstChildElement(); c && ok(); c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "timeline") == 0) {
            // Tracks resolve their targets against the finished tree, so a timeline ahead of the
            // root has nothing to refer to.
            if (!haveRoot)
                fail(c->GetLineNum(), "timelines follow the root node");
            else
                timeline(c, layout);
            continue;
        }
        auto kind = kindOf(c->Name());
        if (!kind) {
            fail(c->GetLineNum(), "unknown element <%s>", c->Name());
        } else if (haveRoot) {
            fail(c->GetLineNum(), "a layout has one root node");
        } else if (*kind == NodeKind::MenuItem || *kind == NodeKind::Toggle || *kind == NodeKind::Container) {
            // These kinds need a particular parent. node() would refuse them too, but this message
            // names the actual mistake.
            fail(c->GetLineNum(), "<%s> cannot be the root", c->Name());
        } else {
            haveRoot = true;
            // The result is not needed here, as a failure shows in ok() and ends the loop.
            node(c, *kind, nullptr, 1, layout.root);
        }
    }
    if (ok() && !haveRoot) fail(top->GetLineNum(), "the layout has no root node");
    // It is all or nothing: one error anywhere discards the nodes and timelines already read.
    if (!ok()) return std::nullopt;
    // Node indexes run from 0 to nodeCount - 1.
    layout.nodeCount = nodes_;
    return layout;
}

}  // namespace

// Each call uses a fresh parser, so counters, ids and the error do not carry over between layouts.
// `name` serves only to identify the layout in the log.
std::optional<LayoutDescription> parseLayout(std::string_view text, const std::string& name) {
    Parser parser(name);
    auto layout = parser.parse(text);
    if (!layout) parser.report();
    return layout;
}

// An unreadable file and an invalid layout both come back as nullopt; the log tells them apart.
std::optional<LayoutDescription> loadLayout(const std::string& file) {
    auto text = files().readText(file);
    if (!text) return std::nullopt;  // readText logged the missing file
    return parseLayout(*text, file);
}

}  // namespace engine::layout
