#pragma once
// A small reader for Apple XML property lists, shared by the sprite-sheet and particle readers.
// It understands dict, array, string, integer, real, true, false, date and data (base64); every
// malformed element makes the whole file fail with one log line naming the file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/assets/base64.h"

namespace engine {

/// One value of a property list.
class PlistValue {
  public:
    /// The kinds of value a property list holds.
    enum class Type { String, Integer, Real, Boolean, Date, Data, Array, Dict };

    /// An empty string value.
    PlistValue() = default;
    /// A string value (also used for dates, with Type::Date).
    static PlistValue makeString(std::string text, Type type = Type::String);
    /// An integer value.
    static PlistValue makeInteger(int64_t value);
    /// A real value.
    static PlistValue makeReal(double value);
    /// A boolean value.
    static PlistValue makeBoolean(bool value);
    /// A data value (already decoded from base64).
    static PlistValue makeData(std::vector<uint8_t> bytes);
    /// An empty array.
    static PlistValue makeArray();
    /// An empty dict.
    static PlistValue makeDict();

    /// The kind of this value.
    Type type() const { return type_; }
    /// True for a dict.
    bool isDict() const { return type_ == Type::Dict; }
    /// True for an array.
    bool isArray() const { return type_ == Type::Array; }
    /// True for a string.
    bool isString() const { return type_ == Type::String; }

    /// The text of a string or date ("" for other kinds).
    const std::string& text() const { return text_; }
    /// The bytes of a data value (empty for other kinds).
    const std::vector<uint8_t>& data() const { return data_; }
    /// The elements of an array (empty for other kinds).
    const std::vector<PlistValue>& items() const { return items_; }
    /// The key/value pairs of a dict in file order (empty for other kinds).
    const std::vector<std::pair<std::string, PlistValue>>& entries() const { return entries_; }

    /// A dict's value for a key (the last one when a key repeats); null when absent or not a dict.
    const PlistValue* find(std::string_view key) const;
    /// Appends to an array.
    void append(PlistValue value) { items_.push_back(std::move(value)); }
    /// Adds a key/value pair to a dict.
    void insert(std::string key, PlistValue value) {
        entries_.emplace_back(std::move(key), std::move(value));
    }

    /// A number from an integer, real, or a string holding one number; nullopt otherwise.
    std::optional<double> asNumber() const;
    /// An integer from an integer, an integral real, or a string holding one; nullopt otherwise.
    std::optional<int64_t> asInteger() const;
    /// A flag from true/false, an integer (non-zero = true) or the strings "true"/"false"/"1"/"0".
    std::optional<bool> asBool() const;
    /// The text of a string value; nullopt for other kinds.
    std::optional<std::string> asString() const;

  private:
    Type type_ = Type::String;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0;
    bool boolean_ = false;
    std::vector<uint8_t> data_;
    std::vector<PlistValue> items_;
    std::vector<std::pair<std::string, PlistValue>> entries_;
};

/// Nesting deeper than this is refused (a hostile file must not exhaust the stack).
inline constexpr int kMaxPlistDepth = 64;

/// Parses an XML property list; the top value (the single child of <plist>, or a bare top-level
/// dict/array). nullopt with one log line naming `what` when the text is not a valid plist.
std::optional<PlistValue> parsePlist(std::string_view xml, const std::string& what);

}  // namespace engine
