#pragma once
// Sprite sheets: the ".plist" frame dictionaries written by common texture packers (formats 0-3,
// rotated and trimmed frames) with their ".png", and the process-wide cache of their frames by
// name. The sheet reader is separate from the cache so that it can be tested and fuzzed on text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/plist.h"
#include "engine/assets/sprite_frame.h"
#include "engine/core/ref.h"

namespace engine {

/// One frame as a sheet describes it (before its texture is attached).
struct SheetFrameInfo {
    std::string name;                  ///< frame name ("gun_0.png")
    PixelRect rect;                    ///< position in the texture and displayed (trimmed) size
    bool rotated = false;              ///< stored turned 90° clockwise
    PixelPoint offset;                 ///< trimmed image offset from the untrimmed centre
    PixelSize originalSize;            ///< untrimmed size
    std::vector<std::string> aliases;  ///< further names of the same frame (format 3)
};

/// What a sheet file holds.
struct SheetInfo {
    int format = 0;                        ///< packer format 0..3 (0 when there is no metadata)
    std::string textureFileName;           ///< metadata texture name ("" when not given)
    std::optional<PixelSize> textureSize;  ///< metadata texture size when given
    std::vector<SheetFrameInfo> frames;    ///< valid frames in file order
};

/// Reads a sheet from plist text. Malformed frames are logged and skipped; nullopt (logged) when
/// the text is not a plist, has no "frames" dict, or names an unknown format.
std::optional<SheetInfo> parseSpriteSheet(std::string_view xml, const std::string& what);
/// Reads a sheet from a parsed plist (see parseSpriteSheet).
std::optional<SheetInfo> parseSpriteSheet(const PlistValue& root, const std::string& what);
/// Parses a packer value "{{x,y},{w,h}}", "{x,y}" or "{w,h}" (spaces allowed) into numbers;
/// nullopt when the text does not hold exactly `count` finite numbers in that shape.
std::optional<std::vector<float>> parseBraceNumbers(std::string_view text, size_t count);

/// The process-wide cache of sprite frames by name, filled sheet by sheet.
class SpriteFrameCache {
  public:
    /// Loads a ".plist" sheet and its texture (metadata textureFileName, next to the plist first,
    /// else the plist name with ".png"). True when loaded or already loaded; false (logged) when
    /// the sheet or its texture cannot be read. Frames outside the texture are logged and skipped.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Loads a sheet with a given texture image name.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureName);
    /// Adds the frames of sheet text under a sheet name, with a given texture.
    bool addSpriteFrames(const std::string& sheetName, std::string_view xml, const RefPtr<Texture>& texture);
    /// Adds one frame under a name (replacing another frame of that name); not part of any sheet.
    void addSpriteFrame(const std::string& name, RefPtr<SpriteFrame> frame);

    /// The frame of a name, or null (not logged: callers probe for optional frames).
    RefPtr<SpriteFrame> spriteFrameByName(const std::string& name) const;
    /// True when a sheet of this name is loaded.
    bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }
    /// Number of frames by name (aliases count).
    size_t frameCount() const { return frames_.size(); }
    /// Bumped by every change to the frames, so a user holding a resolved frame knows to look again.
    uint64_t generation() const { return generation_; }

    /// Removes the frames a sheet added (frames of the same name added later by another sheet stay).
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Removes one frame by name.
    void removeSpriteFrameByName(const std::string& name);
    /// Removes every frame and forgets every sheet (live users keep their frames).
    void removeSpriteFrames();

  private:
    void addSheet(const std::string& sheetName, const SheetInfo& sheet, const RefPtr<Texture>& texture);

    struct Entry {
        RefPtr<SpriteFrame> frame;
        std::string sheet;
    };
    std::map<std::string, Entry> frames_;
    std::map<std::string, std::vector<std::string>> sheets_;
    uint64_t generation_ = 1;
};

/// The process-wide sprite-frame cache.
SpriteFrameCache& spriteFrames();

/// The asset name of a file a plist refers to: `file` next to the plist when that exists, else `file` itself.
std::string resolveSiblingAsset(const std::string& plist, const std::string& file);

}  // namespace engine
