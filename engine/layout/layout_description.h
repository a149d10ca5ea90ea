#pragma once
// The plain description of a layout file (docs/formats/layout.md): a tree of node descriptions and
// the named timelines that animate them, parsed from our XML and fully validated, with no engine
// object created yet. LayoutReader turns a description into nodes; TimelinePlayer runs its
// timelines. Parsing never throws: bad input gives nullopt and exactly one log line naming the file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"
#include "engine/nodes/font_metrics.h"
#include "engine/nodes/scroll_view.h"

namespace engine::layout {

/// The node kinds a layout can hold (the XML element names are in kindName()).
enum class NodeKind {
    Node,             ///< <node>: a plain node
    Layer,            ///< <layer>
    ColorLayer,       ///< <colorlayer>: colour + opacity + size
    Sprite,           ///< <sprite>: one image
    NineSlice,        ///< <nineslice>: an image stretched by insets to its size
    Label,            ///< <label>: outline-font text
    BitmapFontLabel,  ///< <bmfontlabel>: bitmap-font text
    AtlasLabel,       ///< <atlaslabel>: digits from a glyph atlas
    Menu,             ///< <menu>: holds items
    MenuItem,         ///< <menuitem>: an image button
    Toggle,           ///< <toggle>: a two-or-more state item of <menuitem> states
    ScrollView,       ///< <scrollview>: a view onto its <container>
    Container,        ///< <container>: the content node of a scroll view
};

/// The XML element name of a kind ("node", "sprite" ...).
const char* kindName(NodeKind kind);

/// One node of the tree. Unset optionals leave the kind's own default (sprites are anchored at
/// their centre, layers at (0, 0) ...).
struct NodeDesc {
    NodeKind kind = NodeKind::Node;
    int line = 0;    ///< line in the file, for messages
    int index = 0;   ///< position in pre-order (the root is 0)
    std::string id;  ///< optional name a timeline track can address
    int tag = -1;    ///< -1 when none
    int z = 0;
    std::optional<Vec2> position;
    std::optional<Vec2> anchor;
    std::optional<Vec2> scale;  ///< x and y
    std::optional<float> rotation;
    std::optional<bool> visible;
    std::optional<int> opacity;  ///< 0..255
    std::optional<Color3B> color;
    std::optional<Size> size;  ///< content size (preferred size of a nine-slice, container size)

    std::string image;     ///< sprite / nine-slice / atlas image; normal image of an item
    std::string pressed;   ///< item image shown while pressed
    std::string disabled;  ///< item image shown while disabled
    bool flipX = false, flipY = false;
    std::optional<std::array<float, 4>> insets;  ///< left, top, right, bottom (pixels)

    std::string text;
    std::string font;                ///< font name (label) or font file (bitmap-font label)
    float fontSize = 12;             ///< points
    std::optional<Size> dimensions;  ///< text box of a label
    TextAlignH alignH = TextAlignH::Center;
    TextAlignV alignV = TextAlignV::Top;
    int glyphWidth = 0, glyphHeight = 0;  ///< atlas label cell size
    char firstChar = '0';                 ///< atlas label: character of cell 0

    std::string selector;         ///< item handler name resolved on the root; "" for none
    bool enabled = true;          ///< menus and items
    int selectedIndex = 0;        ///< toggle
    std::optional<int> priority;  ///< menu touch priority (default: the menu's own)

    Size viewSize;  ///< scroll view window
    ScrollDirection direction = ScrollDirection::Both;
    bool bounce = true;

    /// Children in file order. A scroll view has exactly one: its Container.
    std::vector<NodeDesc> children;
};

/// What a timeline track animates.
enum class Property { Position, Scale, Rotation, Opacity, Visible, Color };

/// The XML name of a property ("position" ...).
const char* propertyName(Property p);

/// How a value travels from one keyframe to the next.
enum class Easing {
    Linear,   ///< straight interpolation
    Instant,  ///< holds this keyframe's value until the next keyframe's time
};

/// One keyframe of a track. Values by property: position (x, y); scale (x, y); rotation (deg);
/// opacity (0..255); visible (0 or 1); colour (r, g, b).
struct Keyframe {
    Ticks time = 0;
    std::array<float, 3> value{};
    Easing easing = Easing::Linear;
};

/// The keyframes of one property of one node, sorted by time (equal times allowed: a jump).
struct Track {
    int target = 0;  ///< index of the node in pre-order (0 = the root); see LayoutDescription::nodeCount
    Property property = Property::Position;
    std::vector<Keyframe> keys;
};

/// A named call at a point of a timeline, resolved on the root.
struct CallbackKey {
    Ticks time = 0;
    std::string name;
};

/// A named timeline.
struct Timeline {
    std::string name;
    Ticks length = 0;  ///< the "length" attribute, or the last keyframe's time
    std::vector<Track> tracks;
    std::vector<CallbackKey> callbacks;  ///< sorted by time, file order within a time
};

/// A whole layout file.
struct LayoutDescription {
    std::string rootClass;  ///< loader class name of the root ("" for none)
    NodeDesc root;
    std::vector<Timeline> timelines;
    int autoplay = -1;  ///< index of the timeline started on load, -1 for none
    int nodeCount = 0;  ///< nodes in the tree (pre-order indices 0..nodeCount-1)
};

/// Limits on what a file may hold; larger files are refused as broken or hostile.
inline constexpr int kMaxDepth = 48;
inline constexpr int kMaxNodes = 20000;
inline constexpr int kMaxTimelines = 512;
inline constexpr int kMaxKeys = 200000;  ///< keyframes and callbacks in the whole file
inline constexpr size_t kMaxLayoutBytes = 8u * 1024u * 1024u;
inline constexpr float kMaxCoordinate = 100000;  ///< positions, sizes, insets (points)
inline constexpr float kMaxScale = 1000;
inline constexpr float kMaxSeconds = 3600;  ///< keyframe times and lengths

/// Parses and validates a layout held in memory; `name` names it in the log line. nullopt (one log
/// line) for anything that is not a valid layout.
std::optional<LayoutDescription> parseLayout(std::string_view text, const std::string& name);

/// Reads a layout file through the search paths and parses it; nullopt (one log line) on failure.
std::optional<LayoutDescription> loadLayout(const std::string& file);

}  // namespace engine::layout
