#pragma once
// The data model of skeletal-animation files (docs/formats/armature.md) and their parser.
// Parsed data are immutable and shared: an armature node keeps its ArmatureData alive, so a data
// file may be unregistered while armatures made from it still play.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

namespace engine {

/// What a bone can show: a frame of a loaded sprite sheet, or an image file.
struct DisplayData {
    /// Where the picture comes from.
    enum class Kind { Frame, Image };
    Kind kind = Kind::Frame;
    std::string name;         ///< the sheet frame name ("gun_0.png") or the image file name
    Vec2 anchor{0.5f, 0.5f};  ///< the picture's pivot, normalised to its size
};

/// The rest pose of a bone, relative to its parent bone (or to the armature's origin).
struct BonePose {
    Vec2 position;                 ///< offset in points, y up
    float rotation = 0;            ///< degrees, clockwise
    float scaleX = 1, scaleY = 1;  ///< scale factors
};

/// One bone of an armature as the file describes it.
struct BoneData {
    std::string name;                   ///< unique within the armature; may hold spaces ("sdhuo 1")
    int parent = -1;                    ///< index of the parent bone (always an earlier bone), -1 none
    BonePose rest;                      ///< the pose without animation
    int z = 0;                          ///< drawing order among the bones
    std::vector<DisplayData> displays;  ///< the bone's displays, by index
    int display = -1;                   ///< index of the display shown at creation, -1 none
};

/// Keyframe display value meaning "leave the shown display as it is".
inline constexpr int kKeepDisplay = -2;

/// A pose key of one bone inside a movement. The values are offsets from the rest pose:
/// position and rotation are added, the scales multiply.
struct BoneKey {
    int frame = 0;               ///< authored frame, 0..movement frames
    BonePose offset;             ///< offset from the rest pose
    int display = kKeepDisplay;  ///< the display shown from this key on, -1 none, kKeepDisplay unchanged
};

/// The keys of one bone inside a movement, frames strictly increasing.
struct BoneTrack {
    int bone = -1;              ///< index into ArmatureData::bones
    std::vector<BoneKey> keys;  ///< at least one key
};

/// A named frame of a movement; the player reports it each time the playhead passes it.
struct FrameEventData {
    int frame = 0;     ///< authored frame, 0..movement frames
    std::string name;  ///< the event name ("111")
    std::string bone;  ///< the bone that carries the event, "" when none
};

/// One movement (an animation clip) of an armature.
struct MovementData {
    std::string name;                    ///< unique within the armature
    int frames = 1;                      ///< authored length in frames (60 to the scaled second), ≥ 1
    bool loop = false;                   ///< the file's loop flag (used when a play asks for it)
    int transition = 0;                  ///< default blend frames from the previous movement
    std::vector<FrameEventData> events;  ///< sorted by frame; equal frames keep file order
    std::vector<BoneTrack> tracks;       ///< animated bones (bones without a track keep their rest pose)
};

/// One armature: its size, bones and movements in index order.
struct ArmatureData {
    std::string name;                     ///< the creation name ("zhujiao")
    Size size;                            ///< content size of the armature node
    Vec2 anchor{0.5f, 0.0f};              ///< anchor of the armature node
    std::vector<BoneData> bones;          ///< parents come before their children
    std::vector<MovementData> movements;  ///< in index order

    /// Index of the bone with this name, or -1.
    int boneIndex(std::string_view boneName) const;
    /// Index of the movement with this name, or -1.
    int movementIndex(std::string_view movementName) const;
};

/// Everything one data file holds.
struct ArmatureFileData {
    std::vector<std::string> images;  ///< image files the file says it needs (informational)
    std::vector<std::string> sheets;  ///< sprite sheets (".plist") to load with the data
    std::vector<std::shared_ptr<const ArmatureData>> armatures;  ///< at least one, unique names
};

/// Limits every parser check uses; a file beyond them is refused as hostile or broken.
struct ArmatureLimits {
    static constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;
    static constexpr size_t kMaxArmatures = 256;
    static constexpr size_t kMaxBones = 512;
    static constexpr size_t kMaxDisplays = 256;
    static constexpr size_t kMaxMovements = 512;
    static constexpr int kMaxFrames = 1000000;
    static constexpr size_t kMaxEvents = 4096;
    static constexpr size_t kMaxKeys = 100000;
    static constexpr size_t kMaxNameBytes = 1024;
    static constexpr size_t kMaxFiles = 256;
    static constexpr float kMaxCoordinate = 1e6f;
};

/// Parses the text of a data file. On any error logs one line naming `fileName` and returns null.
std::shared_ptr<const ArmatureFileData> parseArmatureFile(std::string_view text, const std::string& fileName);

}  // namespace engine
