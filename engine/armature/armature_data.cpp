/*
 * Turns the JSON text of an armature file into ArmatureFileData, or into null and one log line
 * when a check fails. parseArmatureFile tests the size, parses the text and hands the root to a
 * Reader, which descends through document, armature, bone, movement, event and track. Each level
 * fills a local value and appends it to its parent only once it has passed, so later checks can
 * look up what is already stored. That makes order matter: bones are read before movements,
 * because events and tracks resolve bone names against them. The Reader carries one error string
 * through the whole descent.
 */
#include "engine/armature/armature_data.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"

namespace engine {

// Scans the list in order, so the cost grows with the number of bones. While a file is being read
// the list holds just the bones accepted so far, and the reader relies on that to find repeated
// names and to require parents first.
int ArmatureData::boneIndex(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

// Same scan over movements; during loading, -1 tells the reader that the name is still free.
int ArmatureData::movementIndex(std::string_view movementName) const {
    for (size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == movementName) return static_cast<int>(i);
    return -1;
}

namespace {

using nlohmann::json;

// Walks the parsed document with explicit type and range checks; the first failure is kept as
// the one message the loader logs. Nothing here can throw: every access checks the type first.
class Reader {
  public:
    // Returns false so that a check can record its message and leave in one statement. Callers
    // further up pass the false on without adding text, so the message comes from the spot where
    // the check failed.
    bool fail(std::string what) {
        if (error.empty()) error = std::move(what);
        return false;
    }

    // Optional member lookup: null when absent.
    static const json* member(const json& obj, const char* key) {
        // The returned pointer refers into the parsed document and is valid only while that
        // document lives. A member that is present with the value null is still found, and then
        // fails the caller's type check.
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }

    // An absent optional member leaves `out` untouched and succeeds, so the default the caller put
    // there stands; the other value readers below follow the same rule. The length limit counts
    // bytes, not characters. `allowEmpty` is for members where "" has a meaning, such as a bone
    // without a parent.
    bool text(const json& obj, const char* key, std::string& out, const std::string& where, bool required,
              bool allowEmpty = false) {
        const json* v = member(obj, key);
        if (!v) return required ? fail(where + ": missing \"" + key + "\"") : true;
        if (!v->is_string()) return fail(where + ": \"" + key + "\" is not a string");
        const auto& s = v->get_ref<const std::string&>();
        if (s.size() > ArmatureLimits::kMaxNameBytes) return fail(where + ": \"" + key + "\" is too long");
        if (s.empty() && !allowEmpty) return fail(where + ": \"" + key + "\" is empty");
        out = s;
        return true;
    }

    // Both bounds are inclusive. A number written as 5.0 is refused, since the JSON library stores
    // it as floating point.
    bool integer(const json& obj, const char* key, int& out, int lo, int hi, const std::string& where,
                 bool required) {
        const json* v = member(obj, key);
        if (!v) return required ? fail(where + ": missing \"" + key + "\"") : true;
        if (!v->is_number_integer()) return fail(where + ": \"" + key + "\" is not an integer");
        // Large unsigned values are capped at INT64_MAX before the cast. Otherwise
        // 18446744073709551615 would turn into -1 and pass as a legal display index; capped, it
        // fails the range check below.
        int64_t n = v->is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), INT64_MAX))
                        : v->get<int64_t>();
        if (n < lo || n > hi)
            return fail(where + ": \"" + key + "\" = " + std::to_string(n) + " is outside " +
                        std::to_string(lo) + ".." + std::to_string(hi));
        out = static_cast<int>(n);
        return true;
    }

    bool number(const json& obj, const char* key, float& out, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return true;
        return numberValue(*v, out, where + ": \"" + key + "\"");
    }

    bool numberValue(const json& v, float& out, const std::string& what) {
        if (!v.is_number()) return fail(what + " is not a number");
        // The range is tested on the double, before narrowing to float. NaN compares false with
        // any limit, so it takes the isfinite test to refuse it.
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > ArmatureLimits::kMaxCoordinate)
            return fail(what + " is out of range");
        out = static_cast<float>(d);
        return true;
    }

    bool boolean(const json& obj, const char* key, bool& out, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return true;
        if (!v->is_boolean()) return fail(where + ": \"" + key + "\" is not true or false");
        out = v->get<bool>();
        return true;
    }

    // A pair [a, b] of numbers.
    bool pair(const json& obj, const char* key, float& a, float& b, const std::string& where) {
        const json* v = member(obj, key);
        if (!v) return true;
        if (!v->is_array() || v->size() != 2)
            return fail(where + ": \"" + key + "\" is not a pair of numbers");
        // The first number is stored before the second is checked, so a failed pair can leave `a`
        // changed. This does no harm here because a failure discards the whole file.
        return numberValue((*v)[0], a, where + ": \"" + key + "\"") &&
               numberValue((*v)[1], b, where + ": \"" + key + "\"");
    }

    // An optional array member; absent counts as empty.
    const json* array(const json& obj, const char* key, size_t limit, const std::string& where,
                      bool required) {
        // A null result means that a failure was recorded. An absent optional list gives the
        // shared empty array instead, so callers test for null once and then loop without a
        // special case.
        const json* v = member(obj, key);
        if (!v) {
            if (required) fail(where + ": missing \"" + key + "\"");
            return required ? nullptr : &emptyArray;
        }
        // The comma operator records the message, drops fail's false and returns the null pointer.
        if (!v->is_array()) return fail(where + ": \"" + key + "\" is not a list"), nullptr;
        if (v->size() > limit)
            return fail(where + ": \"" + key + "\" has more than " + std::to_string(limit) + " entries"),
                   nullptr;
        return v;
    }

    bool names(const json& obj, const char* key, std::vector<std::string>& out, const std::string& where) {
        const json* list = array(obj, key, ArmatureLimits::kMaxFiles, where, false);
        if (!list) return false;
        for (const json& v : *list) {
            // The string test must come first: get_ref throws when the value has another type, and
            // || stops before reaching it.
            if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
                v.get_ref<const std::string&>().size() > ArmatureLimits::kMaxNameBytes)
                return fail(where + ": \"" + key + "\" holds a bad file name");
            out.push_back(v.get<std::string>());
        }
        return true;
    }

    // Serves both a bone's rest pose and a key's offset. Members left out keep the values BonePose
    // starts with.
    bool pose(const json& obj, BonePose& p, const std::string& where) {
        return number(obj, "x", p.position.x, where) && number(obj, "y", p.position.y, where) &&
               number(obj, "rotation", p.rotation, where) && number(obj, "scaleX", p.scaleX, where) &&
               number(obj, "scaleY", p.scaleY, where);
    }

    bool display(const json& v, DisplayData& d, const std::string& where) {
        if (!v.is_object()) return fail(where + " is not an object");
        bool hasFrame = member(v, "frame") != nullptr, hasImage = member(v, "image") != nullptr;
        // Equality catches both bad cases at once: neither member given, or both.
        if (hasFrame == hasImage) return fail(where + ": needs exactly one of \"frame\" and \"image\"");
        d.kind = hasFrame ? DisplayData::Kind::Frame : DisplayData::Kind::Image;
        return text(v, hasFrame ? "frame" : "image", d.name, where, true) &&
               pair(v, "anchor", d.anchor.x, d.anchor.y, where);
    }

    bool bone(const json& v, ArmatureData& arm, const std::string& where) {
        if (!v.is_object()) return fail(where + " is not an object");
        BoneData b;
        std::string parent;
        if (!text(v, "name", b.name, where, true) || !text(v, "parent", parent, where, false, true))
            return false;
        // The bone being read is not in the list yet, so this finds earlier bones only. For the
        // same reason a bone naming itself as parent is refused below, which keeps every parent
        // index smaller than the child's and rules out cycles.
        if (arm.boneIndex(b.name) >= 0) return fail(where + ": bone \"" + b.name + "\" appears twice");
        if (!parent.empty()) {
            b.parent = arm.boneIndex(parent);
            if (b.parent < 0) return fail(where + ": parent \"" + parent + "\" is not an earlier bone");
        }
        if (!pose(v, b.rest, where) || !integer(v, "z", b.z, -100000, 100000, where, false)) return false;
        const json* list = array(v, "displays", ArmatureLimits::kMaxDisplays, where, false);
        if (!list) return false;
        for (size_t i = 0; i < list->size(); ++i) {
            DisplayData d;
            if (!display((*list)[i], d, where + " display " + std::to_string(i))) return false;
            b.displays.push_back(std::move(d));
        }
        // Must follow the loop, since default and range depend on the number of displays. With
        // three displays the default is 0 and -1..2 is accepted; with none, only -1 is.
        b.display = b.displays.empty() ? -1 : 0;
        if (!integer(v, "display", b.display, -1, static_cast<int>(b.displays.size()) - 1, where, false))
            return false;
        arm.bones.push_back(std::move(b));
        return true;
    }

    bool event(const json& v, MovementData& m, const ArmatureData& arm, const std::string& where) {
        if (!v.is_object()) return fail(where + " is not an object");
        FrameEventData e;
        // The last frame is included: a 30-frame movement accepts events at 0 to 30. This needs
        // m.frames to be read already.
        if (!integer(v, "frame", e.frame, 0, m.frames, where, true) ||
            !text(v, "name", e.name, where, true) || !text(v, "bone", e.bone, where, false, true))
            return false;
        if (!e.bone.empty() && arm.boneIndex(e.bone) < 0) return fail(where + ": no bone \"" + e.bone + "\"");
        m.events.push_back(std::move(e));
        return true;
    }

    bool track(const json& v, MovementData& m, const ArmatureData& arm, size_t& keyBudget,
               const std::string& where) {
        if (!v.is_object()) return fail(where + " is not an object");
        std::string boneName;
        if (!text(v, "bone", boneName, where, true)) return false;
        BoneTrack t;
        t.bone = arm.boneIndex(boneName);
        if (t.bone < 0) return fail(where + ": no bone \"" + boneName + "\"");
        for (const BoneTrack& other : m.tracks)
            if (other.bone == t.bone) return fail(where + ": bone \"" + boneName + "\" has two tracks");
        const json* keys = array(v, "keys", ArmatureLimits::kMaxKeys, where, true);
        if (!keys) return false;
        if (keys->empty()) return fail(where + ": \"keys\" is empty");
        // The budget is shared by all tracks of all armatures in the file. Comparing before
        // subtracting keeps the unsigned counter from wrapping: with 10 keys left, a track of 10
        // leaves 0 and one of 11 is refused.
        if (keys->size() > keyBudget) return fail(where + ": too many keys in the file");
        keyBudget -= keys->size();
        const BoneData& bone = arm.bones[static_cast<size_t>(t.bone)];
        // Starting at -1 lets the first key sit on frame 0. Keys at 0, 10, 10 fail on the third,
        // because frames must strictly increase.
        int previous = -1;
        for (size_t i = 0; i < keys->size(); ++i) {
            const json& kv = (*keys)[i];
            std::string kw = where + " key " + std::to_string(i);
            if (!kv.is_object()) return fail(kw + " is not an object");
            BoneKey k;
            // The display range is that of the track's own bone, so a key cannot select a display
            // the bone lacks in the file.
            if (!integer(kv, "frame", k.frame, 0, m.frames, kw, true) || !pose(kv, k.offset, kw) ||
                !integer(kv, "display", k.display, -1, static_cast<int>(bone.displays.size()) - 1, kw, false))
                return false;
            if (k.frame <= previous) return fail(kw + ": frames must increase");
            previous = k.frame;
            t.keys.push_back(k);
        }
        m.tracks.push_back(std::move(t));
        return true;
    }

    bool movement(const json& v, ArmatureData& arm, size_t& keyBudget, const std::string& where) {
        if (!v.is_object()) return fail(where + " is not an object");
        MovementData m;
        if (!text(v, "name", m.name, where, true) ||
            !integer(v, "frames", m.frames, 1, ArmatureLimits::kMaxFrames, where, true) ||
            !boolean(v, "loop", m.loop, where) ||
            !integer(v, "transition", m.transition, 0, ArmatureLimits::kMaxFrames, where, false))
            return false;
        if (arm.movementIndex(m.name) >= 0)
            return fail(where + ": movement \"" + m.name + "\" appears twice");
        const json* events = array(v, "events", ArmatureLimits::kMaxEvents, where, false);
        if (!events) return false;
        for (size_t i = 0; i < events->size(); ++i)
            if (!event((*events)[i], m, arm, where + " event " + std::to_string(i))) return false;
        // Events may be listed in any order, unlike keys, and are sorted here so that playback can
        // step through them with one index. The stable sort keeps file order within a frame:
        // events at 12, 5, 5 become 5, 5, 12 with the two at 5 in their original order.
        std::stable_sort(m.events.begin(), m.events.end(),
                         [](const FrameEventData& a, const FrameEventData& b) { return a.frame < b.frame; });
        const json* tracks = array(v, "tracks", ArmatureLimits::kMaxBones, where, false);
        if (!tracks) return false;
        for (size_t i = 0; i < tracks->size(); ++i)
            if (!track((*tracks)[i], m, arm, keyBudget, where + " track " + std::to_string(i))) return false;
        arm.movements.push_back(std::move(m));
        return true;
    }

    bool armature(const json& v, ArmatureFileData& file, size_t index, size_t& keyBudget) {
        std::string where = "armature " + std::to_string(index);
        if (!v.is_object()) return fail(where + " is not an object");
        auto arm = std::make_shared<ArmatureData>();
        // Until the name is known, messages identify the armature by its position; afterwards by
        // name. Nested levels extend the prefix, giving for example: armature "hero" movement 2
        // track 0 key 5: frames must increase.
        if (!text(v, "name", arm->name, where, true)) return false;
        where = "armature \"" + arm->name + "\"";
        for (const auto& other : file.armatures)
            if (other->name == arm->name) return fail(where + " appears twice");
        if (!pair(v, "size", arm->size.width, arm->size.height, where) ||
            !pair(v, "anchor", arm->anchor.x, arm->anchor.y, where))
            return false;
        // Needed separately because pair limits only the magnitude of its numbers and lets
        // negative ones through.
        if (arm->size.width < 0 || arm->size.height < 0) return fail(where + ": negative size");
        const json* bones = array(v, "bones", ArmatureLimits::kMaxBones, where, false);
        if (!bones) return false;
        for (size_t i = 0; i < bones->size(); ++i)
            if (!bone((*bones)[i], *arm, where + " bone " + std::to_string(i))) return false;
        const json* movements = array(v, "movements", ArmatureLimits::kMaxMovements, where, true);
        if (!movements) return false;
        // An armature may have no bones, but it needs at least one movement.
        if (movements->empty()) return fail(where + ": has no movements");
        for (size_t i = 0; i < movements->size(); ++i)
            if (!movement((*movements)[i], *arm, keyBudget, where + " movement " + std::to_string(i)))
                return false;
        file.armatures.push_back(std::move(arm));
        return true;
    }

    bool document(const json& root, ArmatureFileData& file) {
        if (!root.is_object()) return fail("the top level is not an object");
        std::string format;
        int version = 0;
        if (!text(root, "format", format, "the file", true)) return false;
        if (format != "outbreak-armature") return fail("\"format\" is not \"outbreak-armature\"");
        // Equal bounds make 1 the only accepted version.
        if (!integer(root, "version", version, 1, 1, "the file", true)) return false;
        if (!names(root, "images", file.images, "the file") ||
            !names(root, "sheets", file.sheets, "the file"))
            return false;
        const json* list = array(root, "armatures", ArmatureLimits::kMaxArmatures, "the file", true);
        if (!list) return false;
        if (list->empty()) return fail("the file holds no armature");
        // Set once per file and passed down by reference, so that every track draws on the same
        // allowance.
        size_t keyBudget = ArmatureLimits::kMaxKeys;
        for (size_t i = 0; i < list->size(); ++i)
            if (!armature((*list)[i], file, i, keyBudget)) return false;
        return true;
    }

    std::string error;

  private:
    // A member rather than a local because array returns its address, which has to stay valid
    // while the caller loops over it.
    const json emptyArray = json::array();
};

}  // namespace

std::shared_ptr<const ArmatureFileData> parseArmatureFile(std::string_view text,
                                                          const std::string& fileName) {
    // Checked before parsing, so an oversized text costs no parsing work or memory.
    if (text.size() > ArmatureLimits::kMaxFileBytes) {
        logWarning("armature file %s: larger than %zu bytes", fileName.c_str(),
                   ArmatureLimits::kMaxFileBytes);
        return nullptr;
    }
    // Non-throwing parse: a syntax error yields a "discarded" value.
    json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) {
        logWarning("armature file %s: not valid JSON", fileName.c_str());
        return nullptr;
    }
    auto file = std::make_shared<ArmatureFileData>();
    Reader reader;
    // On failure the partly filled file is released on return, so callers get a complete result or
    // null. The Reader is new for each call and carries no message over from an earlier file.
    if (!reader.document(root, *file)) {
        logWarning("armature file %s: %s", fileName.c_str(), reader.error.c_str());
        return nullptr;
    }
    return file;
}

}  // namespace engine
