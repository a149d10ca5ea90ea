/*
 * Parses XML property lists into a tree of PlistValue and converts single values to the types
 * callers ask for. parsePlist lets tinyxml2 build the document, picks the top element and hands it
 * to Reader, which descends through dicts and arrays and builds the values on the way back. The
 * first error ends the descent: nullopt passes up through each level and parsePlist logs the
 * stored message. The values own copies of their text and bytes, so the result outlives the XML
 * document.
 */
#include "engine/assets/plist.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/platform/log.h"

namespace engine {

// Only Date is honoured as another type; anything else gives a String, so the type always fits a
// value that holds text.
PlistValue PlistValue::makeString(std::string text, Type type) {
    PlistValue v;
    v.type_ = type == Type::Date ? Type::Date : Type::String;
    v.text_ = std::move(text);
    return v;
}
PlistValue PlistValue::makeInteger(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}
PlistValue PlistValue::makeReal(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}
PlistValue PlistValue::makeBoolean(bool value) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = value;
    return v;
}
PlistValue PlistValue::makeData(std::vector<uint8_t> bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.data_ = std::move(bytes);
    return v;
}
PlistValue PlistValue::makeArray() {
    PlistValue v;
    v.type_ = Type::Array;
    return v;
}
PlistValue PlistValue::makeDict() {
    PlistValue v;
    v.type_ = Type::Dict;
    return v;
}

// Searched from the back, so the last of several equal keys wins: with a=1 followed by a=2 the
// result is 2. The pointer leads into entries_ and is invalid after the next insert.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->first == key) return &it->second;
    return nullptr;
}

namespace {

// Returns a view into the caller's text, which must stay alive while the view is used.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::strchr(" \t\r\n", s.front())) s.remove_prefix(1);
    while (!s.empty() && std::strchr(" \t\r\n", s.back())) s.remove_suffix(1);
    return s;
}

// Accepts a whole decimal number with blanks around it: " 42 " gives 42, while "12px" and "0x10"
// fail because strtoll stops before the end. The copy supplies the terminating zero that strtoll
// needs and a view may lack. Values outside the 64-bit range set errno and fail.
std::optional<int64_t> parseInteger(std::string_view text) {
    std::string s(trim(text));
    // Without this check empty text would pass as 0, since strtoll stops at the end of an empty
    // string at once.
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end != s.c_str() + s.size()) return std::nullopt;
    return int64_t(v);
}

std::optional<double> parseReal(std::string_view text) {
    std::string s(trim(text));
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The finite test refuses both the words "inf" and "nan", which strtod accepts, and numbers
    // too large for a double.
    if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// GetText gives null for an element without text. With "" instead, an empty <string> is valid,
// while an empty <integer> or <real> fails in its parser.
const char* textOf(const tinyxml2::XMLElement* e) {
    const char* t = e->GetText();
    return t ? t : "";
}

// Walks the element tree for one file. `error` is set through fail() where the problem is found;
// outer levels just return nullopt, so the message describes the innermost cause.
struct Reader {
    const std::string& what;
    std::string error;

    std::optional<PlistValue> value(const tinyxml2::XMLElement* e, int depth) {
        // The top value has depth 1, so 64 levels pass and the 65th fails before anything below it
        // is visited.
        if (depth > kMaxPlistDepth) return fail("nesting deeper than " + std::to_string(kMaxPlistDepth));
        std::string_view tag = e->Name();
        if (tag == "dict") {
            PlistValue dict = PlistValue::makeDict();
            // Children are taken in pairs: c is the key and v the value after it. Setting c to v
            // at the end lets the loop's own step move on to the next key.
            for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                if (std::string_view(c->Name()) != "key")
                    return fail(std::string("<") + c->Name() + "> where a <key> belongs in a dict");
                std::string key = textOf(c);
                auto* v = c->NextSiblingElement();
                if (!v) return fail("key '" + key + "' has no value");
                // Two keys in a row mean the first has no value. Caught here, the message names
                // that key instead of calling <key> an unknown element.
                if (std::string_view(v->Name()) == "key") return fail("key '" + key + "' has no value");
                auto parsed = value(v, depth + 1);
                if (!parsed) return std::nullopt;
                dict.insert(std::move(key), std::move(*parsed));
                c = v;
            }
            return dict;
        }
        if (tag == "array") {
            PlistValue array = PlistValue::makeArray();
            for (auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
                auto parsed = value(c, depth + 1);
                if (!parsed) return std::nullopt;
                array.append(std::move(*parsed));
            }
            return array;
        }
        // Strings keep their blanks; dates are trimmed but their format is not checked.
        if (tag == "string") return PlistValue::makeString(textOf(e));
        if (tag == "date")
            return PlistValue::makeString(std::string(trim(textOf(e))), PlistValue::Type::Date);
        if (tag == "integer") {
            auto v = parseInteger(textOf(e));
            if (!v) return fail(std::string("bad integer '") + textOf(e) + "'");
            return PlistValue::makeInteger(*v);
        }
        if (tag == "real") {
            auto v = parseReal(textOf(e));
            if (!v) return fail(std::string("bad real '") + textOf(e) + "'");
            return PlistValue::makeReal(*v);
        }
        if (tag == "true") return PlistValue::makeBoolean(true);
        if (tag == "false") return PlistValue::makeBoolean(false);
        if (tag == "data") {
            std::string why;
            auto bytes = decodeBase64(textOf(e), &why);
            if (!bytes) return fail("bad base64 in <data>: " + why);
            return PlistValue::makeData(std::move(*bytes));
        }
        return fail("unknown element <" + std::string(tag) + ">");
    }

    // Returns nullopt so that callers can write `return fail(...)`. Only the first message is
    // kept.
    std::nullopt_t fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return std::nullopt;
    }
};

}  // namespace

std::optional<double> PlistValue::asNumber() const {
    switch (type_) {
        case Type::Integer:
            return double(integer_);
        case Type::Real:
            return real_;
        case Type::String:
            return parseReal(text_);
        default:
            return std::nullopt;
    }
}

std::optional<int64_t> PlistValue::asInteger() const {
    switch (type_) {
        case Type::Integer:
            return integer_;
        case Type::Real:
            // Only whole reals convert: 3.0 gives 3 and 3.5 gives nullopt. The bound lies below
            // 2^63, about 9.22e18, so the cast stays in range.
            if (real_ == std::floor(real_) && std::fabs(real_) < 9.0e18) return int64_t(real_);
            return std::nullopt;
        case Type::String: {
            // Tried as an integer first, because a double cannot hold every integer above 2^53
            // exactly. Text such as "1e3" fails there and becomes 1000 through the Real branch.
            if (auto i = parseInteger(text_)) return i;
            if (auto r = parseReal(text_)) return makeReal(*r).asInteger();
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// The words are matched by exact case, so "yes" gives nullopt. Reals give nullopt too, whatever
// their value.
std::optional<bool> PlistValue::asBool() const {
    switch (type_) {
        case Type::Boolean:
            return boolean_;
        case Type::Integer:
            return integer_ != 0;
        case Type::String: {
            std::string_view t = trim(text_);
            if (t == "true" || t == "1" || t == "YES") return true;
            if (t == "false" || t == "0" || t == "NO") return false;
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Dates also keep text, but are left out here; text() returns it for both.
std::optional<std::string> PlistValue::asString() const {
    if (type_ == Type::String) return text_;
    return std::nullopt;
}

std::optional<PlistValue> parsePlist(std::string_view xml, const std::string& what) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        logWarning("plist %s: not valid XML (%s)", what.c_str(), doc.ErrorName());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        logWarning("plist %s: no root element", what.c_str());
        return std::nullopt;
    }
    const tinyxml2::XMLElement* top = root;
    if (std::string_view(root->Name()) == "plist") {
        top = root->FirstChildElement();
        // Both an empty <plist> and one with a second value are refused, so no content is dropped
        // silently.
        if (!top || top->NextSiblingElement()) {
            logWarning("plist %s: <plist> must hold exactly one value", what.c_str());
            return std::nullopt;
        }
    } else if (std::string_view(root->Name()) != "dict" && std::string_view(root->Name()) != "array") {
        // Without the <plist> wrapper only a dict or array is accepted, which keeps unrelated XML
        // from being read as a list.
        logWarning("plist %s: root element <%s> is not a property list", what.c_str(), root->Name());
        return std::nullopt;
    }
    Reader reader{what, {}};
    auto value = reader.value(top, 1);
    if (!value) logWarning("plist %s: %s", what.c_str(), reader.error.c_str());
    return value;
}

}  // namespace engine
