#pragma once
// The armature node: a skeleton of bones playing the movements of its ArmatureData.
//
// Time: the director calls advance() once per frame, after the actions, while the armature is in
// the running scene and not paused (Node's self-advancing hook). Movements count frames at 60 per
// *scaled* second, in whole ticks, so at time scale 0.5 a 30-frame movement lasts 60 frames and at
// 0.9 one frame of the movement is 0.9 of a display frame. Pausing the node
// (pauseSchedulerAndActions) freezes playback; ArmatureAnimation::pause freezes it independently.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/armature/armature_data.h"
#include "engine/assets/sprite_frame.h"
#include "engine/core/node.h"

namespace engine {

class Armature;

/// One bone of a live armature: the animated pose, a rotation added on top of it, and displays.
/// Owned by its armature; pointers to it are valid while the armature lives.
class Bone {
  public:
    Bone(Armature& armature, const BoneData& data, int index, Bone* parent);

    /// The bone's name ("shou1", "sdhuo 1").
    const std::string& name() const { return name_; }
    /// Index in the armature's bone list.
    int index() const { return index_; }
    /// The parent bone, or null for a root bone.
    Bone* parentBone() const { return parent_; }
    /// The armature the bone belongs to.
    Armature& armature() const { return *armature_; }
    /// Drawing order among the bones (from the file; 0 for a bone added by code).
    int zOrder() const { return z_; }

    /// Sets the rotation in degrees (clockwise) that is added to the animated pose every frame.
    void setRotation(float degrees) { rotation_ = degrees; }
    /// The added rotation (not the animated one).
    float rotation() const { return rotation_; }
    /// The animated local pose (rest pose plus the movement's keys, blended during a transition).
    const BonePose& pose() const { return pose_; }
    /// The local rotation drawn: animated rotation plus the added rotation.
    float displayedRotation() const { return pose_.rotation + rotation_; }
    /// The transform from the bone's space to the armature node's space (origin at its content's
    /// bottom-left, like every node space), through the parent bones.
    AffineTransform boneToNodeTransform() const;

    /// Puts a display at an index: an index below the count replaces that display, the count
    /// appends. Other indices are refused (logged). The shown display index does not change.
    bool addDisplay(int index, DisplayData display);
    /// addDisplay with a skin made from a sheet frame ("gun_0.png") and its anchor.
    bool addFrameDisplay(int index, const std::string& frameName, Vec2 anchor = {0.5f, 0.5f});
    /// Shows display `index`; -1 shows none. An index outside the displays shows none and
    /// returns false.
    bool changeDisplay(int index);
    /// The shown display index, -1 for none.
    int displayIndex() const { return displayIndex_; }
    /// Number of displays.
    int displayCount() const { return static_cast<int>(displays_.size()); }
    /// Display `index`, or null.
    const DisplayData* display(int index) const;
    /// The shown display, or null.
    const DisplayData* shownDisplay() const { return display(displayIndex_); }
    /// The sheet frame of the shown display, looked up in the sprite-frame cache now (displays keep
    /// frame names, so a sheet loaded after the display was added is found); null when none is
    /// shown, the display is an image file, or the frame is not loaded.
    RefPtr<SpriteFrame> shownFrame() const;
    /// The picture of the shown display for drawing: a sheet frame, or an image file wrapped as a
    /// frame. Resolved once and kept until the display changes or the sprite-frame cache changes,
    /// so drawing a bone every frame looks nothing up by name. Null when nothing can be shown.
    SpriteFrame* drawnFrame() const;
    /// The z the bone is drawn at (from the data; bones of equal z keep their list order).
    int drawZ() const { return z_; }

    /// The colour every display of the bone is drawn with (the armature's colour).
    Color3B color() const { return color_; }
    /// The opacity every display of the bone is drawn with (the armature's opacity).
    uint8_t opacity() const { return opacity_; }

  private:
    friend class Armature;
    friend class ArmatureAnimation;

    Armature* armature_;
    std::string name_;
    int index_;
    Bone* parent_;
    int z_ = 0;
    BonePose rest_;
    BonePose pose_;
    float rotation_ = 0;
    std::vector<DisplayData> displays_;
    int displayIndex_ = -1;
    Color3B color_;
    uint8_t opacity_ = 255;
    // Drawing: the resolved picture of the shown display (see drawnFrame).
    mutable RefPtr<SpriteFrame> drawnFrame_;
    mutable int drawnFor_ = -2;             // display index drawnFrame_ belongs to, -2: none resolved
    mutable uint64_t drawnGeneration_ = 0;  // sprite-frame cache generation it was resolved in
    uint64_t displaysVersion_ = 0;          // bumped whenever a display is replaced or added
    mutable uint64_t drawnVersion_ = 0;
};

/// Loop setting of a play call.
enum ArmatureLoop : int {
    kLoopFromFile = -1,  ///< the movement's loop flag in the file decides
    kLoopOnce = 0,       ///< play once and stop on the last frame
    kLoopForever = 1,    ///< repeat until another movement plays (any value above 0 means this)
};

/// Movement events (reported to the optional movement callback).
enum class MovementEvent {
    Start,         ///< a play call started the movement
    Complete,      ///< a movement played once reached its end
    LoopComplete,  ///< a looping movement finished one pass
};

/// The animation player of one armature: plays movements by index or name, counts their frames,
/// reports frame events. Owned by its armature.
class ArmatureAnimation {
  public:
    /// Called as each keyed frame event passes: the armature, the event's bone ("" when none), the
    /// event name, the keyed frame and the frame the playhead is on when it is reported.
    using FrameEventCallback =
        std::function<void(Armature& armature, const std::string& bone, const std::string& event,
                           int originalFrame, int currentFrame)>;
    /// Called on movement start, completion and loop completion with the movement's name.
    using MovementEventCallback =
        std::function<void(Armature& armature, MovementEvent type, const std::string& movement)>;

    explicit ArmatureAnimation(Armature& armature);

    /// Plays movement `index`. `transitionFrames`: frames over which the pose blends from the
    /// current one (-1: the movement's default from the file, 0: none); the movement's own frames
    /// start counting at once. `durationFrames`: stretches the movement to this many frames
    /// (≤ 0: its authored length). `loop`: see ArmatureLoop. An index outside the movements is
    /// logged and changes nothing (returns false).
    bool playByIndex(int index, int transitionFrames = -1, int durationFrames = -1, int loop = kLoopFromFile);
    /// Plays the movement with this name; an unknown name is logged and changes nothing.
    bool play(const std::string& movement, int transitionFrames = -1, int durationFrames = -1,
              int loop = kLoopFromFile);
    /// Stops playback: the pose stays, isPlaying becomes false, nothing more is reported.
    void stop();
    /// Freezes playback (independently of the node's pause).
    void pause() { paused_ = true; }
    /// Lets playback go on after pause().
    void resume() { paused_ = false; }
    /// True after pause() until resume().
    bool isPaused() const { return paused_; }
    /// True while a movement plays: started, not complete, not stopped and not paused.
    bool isPlaying() const { return movement_ >= 0 && !complete_ && !stopped_ && !paused_; }
    /// True once a movement played once has reached its end.
    bool isComplete() const { return complete_; }

    /// Index of the current movement, -1 before the first play.
    int movementIndex() const { return movement_; }
    /// Name of the current movement, "" before the first play.
    const std::string& movementName() const;
    /// Number of movements of the armature.
    int movementCount() const;
    /// The playhead in the movement's authored frames (0 .. its length), rounded down.
    int currentFrame() const;
    /// The length the movement plays over, in frames of scaled time.
    int durationFrames() const { return durationFrames_; }
    /// True when the current movement loops.
    bool loops() const { return loop_; }
    /// Passes of a looping movement completed so far.
    int loopsCompleted() const { return passes_; }
    /// Blend progress of the running transition, 0..1 (1 when none runs).
    float transitionProgress() const;

    /// Sets (or clears, with an empty function) the frame-event callback.
    void setFrameEventCallback(FrameEventCallback fn) { onFrameEvent_ = std::move(fn); }
    /// Sets (or clears) the movement-event callback.
    void setMovementEventCallback(MovementEventCallback fn) { onMovementEvent_ = std::move(fn); }

    /// Advances playback by scaled ticks (Armature::advance calls it).
    void update(Ticks ticks);

  private:
    void applyPose();
    double authoredPosition() const;

    Armature& armature_;
    int movement_ = -1;
    int durationFrames_ = 0;
    bool loop_ = false;
    bool complete_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    Ticks elapsed_ = 0;  // scaled ticks into the current pass
    Ticks transitionTicks_ = 0;
    Ticks transitionElapsed_ = 0;
    size_t nextEvent_ = 0;  // first event of this pass not yet reported
    int passes_ = 0;
    uint64_t generation_ = 0;     // bumped by every play/stop; a callback that changes it ends the step
    std::vector<BonePose> from_;  // poses the transition blends from
    std::vector<int> lastKey_;    // per track: the key last applied (display keys are edge-triggered)
    FrameEventCallback onFrameEvent_;
    MovementEventCallback onMovementEvent_;
};

/// A skeletal-animation node created from registered data (ArmatureDataManager).
class Armature : public Node {
  public:
    /// Creates the armature registered under `name`; null and one log line when no registered
    /// file defines it.
    static RefPtr<Armature> create(const std::string& name);
    /// Creates an armature from data directly.
    static RefPtr<Armature> create(std::shared_ptr<const ArmatureData> data);

    explicit Armature(std::shared_ptr<const ArmatureData> data);
    ~Armature() override;

    const char* kind() const override { return "Armature"; }
    /// Adds the armature name, movement name and index, current frame and colour.
    void describe(nlohmann::json& out) const override;

    /// The armature's name.
    const std::string& name() const { return data_->name; }
    /// The data it plays (shared with the registry).
    const ArmatureData& data() const { return *data_; }
    /// The animation player.
    ArmatureAnimation& animation() { return animation_; }
    const ArmatureAnimation& animation() const { return animation_; }

    /// The data it plays, shared (a holder keeps the data alive; its address names the skeleton).
    const std::shared_ptr<const ArmatureData>& sharedData() const { return data_; }

    /// The bone with this name, or null. Hashed: constant time on average, whatever the number of
    /// bones; per-frame code still resolves its bones once (boneIndex) and keeps the index.
    Bone* bone(std::string_view boneName) const { return boneAt(boneIndex(boneName)); }
    /// Index of the bone with this name in bones(), or -1. The bones of the data keep the data's
    /// indices, so an index found once holds for every armature made from the same data.
    int boneIndex(std::string_view boneName) const;
    /// The bone at an index, or null outside 0 .. bones().size() - 1.
    Bone* boneAt(int index) const {
        return index >= 0 && static_cast<size_t>(index) < bones_.size()
                   ? bones_[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    /// Every bone, parents before children (the data's bones first, then those added by code).
    const std::vector<std::unique_ptr<Bone>>& bones() const { return bones_; }
    /// Adds a bone at the parent's origin (rest pose, no displays) under `parentName` ("" for a
    /// root bone), to hang a display on the skeleton from code. Refused (null, logged) when the
    /// name is empty or taken, the parent is unknown, or the armature has kMaxBones bones.
    Bone* addBone(const std::string& name, std::string_view parentName = {});
    /// Every bone in drawing order: ascending z, equal z in list order (computed once).
    const std::vector<Bone*>& bonesInDrawOrder() const { return drawOrder_; }

    /// Sets the node colour and passes it to every bone's displays (tint actions go through here).
    void setColor(Color3B c) override;
    /// Sets the node opacity and passes it to every bone's displays.
    void setOpacity(uint8_t o) override;

    /// The self-advancing hook: advances playback by the frame's scaled ticks.
    void advance(float scaledSeconds, Ticks scaledTicks) override;
    /// Joins the director's self-advancing nodes while in the running scene.
    void onEnter() override;
    /// Leaves them.
    void onExit() override;

  private:
    friend class ArmatureAnimation;

    // Bone names, hashed (open addressing, linear probing): the hash and index + 1 of a bone,
    // {0, 0} when free. At most half full.
    struct NameSlot {
        size_t hash = 0;
        int bone = 0;
    };
    void indexBoneNames() const;
    void indexBoneName(int index) const;

    int64_t startedInFrame_ = -1;  // director frame of the last play call (-1: between frames)
    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    mutable std::vector<NameSlot> boneNames_;  // empty until the first look-up by name
    std::vector<Bone*> drawOrder_;             // bones sorted by z for drawing
    ArmatureAnimation animation_;
};

}  // namespace engine
