/*
 * Plays keyframed movements on a tree of bones. The animation turns elapsed ticks into a position
 * in the movement, mixes each track's keys into a pose and writes it into the armature's bones,
 * which hold the poses that the transforms are computed from. Each frame advance() calls update(),
 * which fires the events that are due and then calls applyPose(). Callbacks may start another
 * movement in the middle of a step, so a generation counter tells the running step to end. Bones
 * are found by name through a hash table built on demand.
 */
#include "engine/armature/armature.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <nlohmann/json.hpp>

#include "engine/armature/armature_data_manager.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

// Local transform of a pose: T(position) · R(clockwise) · S, the same convention as Node.
AffineTransform poseTransform(const BonePose& p, float extraRotation) {
    // The extra rotation is the bone's own rotation_, in degrees, added on top of the pose so that
    // keys never overwrite it. At 90 degrees and scale 1 the matrix is a 0, b -1, c 1, d 0.
    double rad = static_cast<double>(p.rotation + extraRotation) * std::numbers::pi / 180.0;
    float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
    AffineTransform t;
    t.a = c * p.scaleX;
    t.b = -s * p.scaleX;
    t.c = s * p.scaleY;
    t.d = c * p.scaleY;
    t.tx = p.position.x;
    t.ty = p.position.y;
    return t;
}

// w 0 gives a and w 1 gives b. Angles are mixed as plain numbers with no search for the shorter
// way, so 350 to 10 turns back through 180.
BonePose lerp(const BonePose& a, const BonePose& b, float w) {
    BonePose r;
    r.position = a.position + (b.position - a.position) * w;
    r.rotation = a.rotation + (b.rotation - a.rotation) * w;
    r.scaleX = a.scaleX + (b.scaleX - a.scaleX) * w;
    r.scaleY = a.scaleY + (b.scaleY - a.scaleY) * w;
    return r;
}

// Rest pose combined with a key's offset: position and rotation add, scales multiply.
BonePose withOffset(const BonePose& rest, const BonePose& offset) {
    BonePose r;
    r.position = rest.position + offset.position;
    r.rotation = rest.rotation + offset.rotation;
    r.scaleX = rest.scaleX * offset.scaleX;
    r.scaleY = rest.scaleY * offset.scaleY;
    return r;
}

// Hash of a bone name: 8 bytes at a time (the last, partial chunk read as the string's last 8
// bytes), so short names cost a few multiplications rather than a byte loop.
size_t nameHash(std::string_view name) {
    const char* p = name.data();
    const size_t n = name.size();
    // The length is part of the seed, so a short name padded with zero bytes differs from a longer
    // one that really ends in them.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    auto mix = [&h](uint64_t chunk) { h = (((h << 5) | (h >> 59)) ^ chunk) * 0x9E3779B97F4A7C15ull; };
    if (n < 8) {
        uint64_t chunk = 0;
        if (n > 0) std::memcpy(&chunk, p, n);
        mix(chunk);
    } else {
        uint64_t chunk;
        // The bound is strict because the last 8 bytes are mixed after the loop. A 10-byte name
        // mixes bytes 0 to 7 and then 2 to 9; an 8-byte name skips the loop and is mixed once.
        for (size_t at = 0; at + 8 < n; at += 8) {
            // memcpy reads the 8 bytes at any address, aligned or not.
            std::memcpy(&chunk, p + at, 8);
            mix(chunk);
        }
        std::memcpy(&chunk, p + n - 8, 8);
        mix(chunk);
    }
    // Every bit of the chunks reaches the low bits the table is indexed with.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(h ^ (h >> 33));
}

// A play call never stretches a movement beyond this many frames (about 4.6 hours).
constexpr int kMaxDurationFrames = 1000000;
// A single step reports at most this many passes of a looping movement (a huge step on a tiny
// movement must not spin); the playhead still lands where the arithmetic says.
constexpr int kMaxPassesPerStep = 64;

}  // namespace

// --- Bone --------------------------------------------------------------------------------------

Bone::Bone(Armature& armature, const BoneData& data, int index, Bone* parent)
    : armature_(&armature),
      name_(data.name),
      index_(index),
      parent_(parent),
      z_(data.z),
      rest_(data.rest),
      pose_(data.rest),
      displays_(data.displays),
      displayIndex_(data.display) {}

// Starts in the bone's own space and applies each ancestor in turn up to the root, so moving a
// parent carries its children along. The poses are read at the time of the call and nothing is
// cached.
AffineTransform Bone::boneToNodeTransform() const {
    AffineTransform t = poseTransform(pose_, rotation_);
    for (const Bone* p = parent_; p; p = p->parent_) t = poseTransform(p->pose_, p->rotation_).after(t);
    // Bones are placed relative to the armature's anchor point.
    const Armature& arm = *armature_;
    AffineTransform origin;
    // With anchor (0.5, 0.5) and a size of 100 by 80, the bones' origin is at (50, 40) in the
    // armature.
    origin.tx = arm.anchorPoint().x * arm.contentSize().width;
    origin.ty = arm.anchorPoint().y * arm.contentSize().height;
    return origin.after(t);
}

// An index equal to the count appends and a smaller one replaces, so the list never gets a gap.
bool Bone::addDisplay(int index, DisplayData display) {
    if (index < 0 || index > displayCount() || displays_.size() >= ArmatureLimits::kMaxDisplays) {
        log("armature %s: bone \"%s\" cannot take a display at index %d (it has %d)",
            armature_->name().c_str(), name_.c_str(), index, displayCount());
        return false;
    }
    if (index == displayCount())
        displays_.push_back(std::move(display));
    else
        displays_[static_cast<size_t>(index)] = std::move(display);
    // Tells drawnFrame() that its cached frame may be stale even though the shown index is the
    // same.
    ++displaysVersion_;
    return true;
}

bool Bone::addFrameDisplay(int index, const std::string& frameName, Vec2 anchor) {
    return addDisplay(index, DisplayData{DisplayData::Kind::Frame, frameName, anchor});
}

// -1 hides the bone and counts as success. Any other index out of range hides it too but returns
// false: with three displays, 3 leaves nothing shown.
bool Bone::changeDisplay(int index) {
    if (index < -1 || index >= displayCount()) {
        displayIndex_ = -1;
        return index == -1;
    }
    displayIndex_ = index;
    return true;
}

const DisplayData* Bone::display(int index) const {
    if (index < 0 || index >= displayCount()) return nullptr;
    return &displays_[static_cast<size_t>(index)];
}

RefPtr<SpriteFrame> Bone::shownFrame() const {
    const DisplayData* d = shownDisplay();
    if (!d || d->kind != DisplayData::Kind::Frame) return nullptr;
    return spriteFrames().spriteFrameByName(d->name);
}

// The frame is looked up again only when the shown index, the display list or the frame cache's
// generation has changed. A null result is kept in the same way, so a missing image is not
// searched for on every draw.
SpriteFrame* Bone::drawnFrame() const {
    const uint64_t generation = spriteFrames().generation();
    if (drawnFor_ == displayIndex_ && drawnVersion_ == displaysVersion_ && drawnGeneration_ == generation)
        return drawnFrame_.get();
    drawnFor_ = displayIndex_;
    drawnVersion_ = displaysVersion_;
    drawnGeneration_ = generation;
    // Cleared before the look-up, so a failed one leaves null and not the previous display's
    // frame.
    drawnFrame_ = nullptr;
    const DisplayData* d = shownDisplay();
    if (!d) return nullptr;
    if (d->kind == DisplayData::Kind::Frame) {
        drawnFrame_ = spriteFrames().spriteFrameByName(d->name);
    } else if (RefPtr<Texture> tex = textures().addImage(d->name)) {
        drawnFrame_ = SpriteFrame::fromTexture(tex);
    }
    return drawnFrame_.get();
}

// --- ArmatureAnimation -------------------------------------------------------------------------

ArmatureAnimation::ArmatureAnimation(Armature& armature) : armature_(armature) {}

const std::string& ArmatureAnimation::movementName() const {
    // The result is a reference, so having no movement needs a string that outlives the call.
    static const std::string none;
    return movement_ < 0 ? none : armature_.data().movements[static_cast<size_t>(movement_)].name;
}

int ArmatureAnimation::movementCount() const {
    return static_cast<int>(armature_.data().movements.size());
}

bool ArmatureAnimation::play(const std::string& movement, int transitionFrames, int durationFrames,
                             int loop) {
    int index = armature_.data().movementIndex(movement);
    if (index < 0) {
        log("armature %s: no movement \"%s\"", armature_.name().c_str(), movement.c_str());
        return false;
    }
    return playByIndex(index, transitionFrames, durationFrames, loop);
}

// Restarts everything that belongs to a play: blend, playhead, event cursor, pass count and flags.
// A negative transition or loop, or a duration of 0 or less, takes the movement's own value.
// Playing the current movement again also starts it from the beginning.
bool ArmatureAnimation::playByIndex(int index, int transitionFrames, int durationFrames, int loop) {
    const auto& movements = armature_.data().movements;
    if (index < 0 || index >= static_cast<int>(movements.size())) {
        log("armature %s: no movement %d (it has %zu)", armature_.name().c_str(), index, movements.size());
        return false;
    }
    const MovementData& m = movements[static_cast<size_t>(index)];
    // The blend starts from the pose shown now.
    const auto& bones = armature_.bones();
    // Copied before applyPose() writes new poses below. If an earlier blend is still running, the
    // copy is the half-blended pose, so the change does not jump.
    from_.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) from_[i] = bones[i]->pose_;

    movement_ = index;
    // The duration stretches the movement: 20 authored frames played over 40 run at half speed. It
    // divides later on, so a movement used with its own length needs more than 0 frames.
    durationFrames_ = durationFrames > 0 ? std::min(durationFrames, kMaxDurationFrames) : m.frames;
    loop_ = loop < 0 ? m.loop : loop > 0;
    int blend = transitionFrames < 0 ? m.transition : std::min(transitionFrames, kMaxDurationFrames);
    transitionTicks_ = static_cast<Ticks>(blend) * kTicksPerFrame;
    transitionElapsed_ = 0;
    elapsed_ = 0;
    nextEvent_ = 0;
    passes_ = 0;
    complete_ = false;
    stopped_ = false;
    // An update() that is still running, and whose callback led here, sees the changed number and
    // ends its step.
    ++generation_;
    // -1 matches no key, so the applyPose() below enters a key on every track and sets its
    // display.
    lastKey_.assign(m.tracks.size(), -1);
    armature_.startedInFrame_ = director().currentFrame();
    // With a transition the blend weight is still 0 and the bones keep their poses, but the
    // displays change to the new movement at once.
    applyPose();

    if (onMovementEvent_) {
        // The callback may drop the last outside reference, and m.name belongs to data the
        // armature holds, so the armature is kept alive during the call if it is reference
        // counted.
        RefPtr<Armature> keep(armature_.refCount() > 0 ? &armature_ : nullptr);
        auto fn = onMovementEvent_;  // the callback may replace itself
        fn(armature_, MovementEvent::Start, m.name);
    }
    return true;
}

// Freezes the bones in their present pose. The movement stays selected, so its name and frame can
// still be read, and the new generation ends a step that is in progress.
void ArmatureAnimation::stop() {
    stopped_ = true;
    ++generation_;
}

// Turns elapsed ticks into authored frames, with fractions: for 20 frames played over 40, 10
// frames' worth of ticks gives 5.0. The position is held at the end once the total is reached.
double ArmatureAnimation::authoredPosition() const {
    if (movement_ < 0) return 0;
    const MovementData& m = armature_.data().movements[static_cast<size_t>(movement_)];
    Ticks total = static_cast<Ticks>(durationFrames_) * kTicksPerFrame;
    Ticks at = std::min(elapsed_, total);
    return static_cast<double>(at) * m.frames / static_cast<double>(total);
}

int ArmatureAnimation::currentFrame() const {
    if (movement_ < 0) return 0;
    const MovementData& m = armature_.data().movements[static_cast<size_t>(movement_)];
    Ticks total = static_cast<Ticks>(durationFrames_) * kTicksPerFrame;
    // Integer arithmetic, so a frame boundary is met exactly: floor(elapsed · frames / total).
    return static_cast<int>(std::min(elapsed_, total) * m.frames / total);
}

float ArmatureAnimation::transitionProgress() const {
    // No transition counts as finished, which also keeps the division below away from zero.
    if (transitionTicks_ <= 0 || transitionElapsed_ >= transitionTicks_) return 1;
    return static_cast<float>(transitionElapsed_) / static_cast<float>(transitionTicks_);
}

void ArmatureAnimation::update(Ticks ticks) {
    if (movement_ < 0 || complete_ || stopped_ || paused_ || ticks <= 0) return;
    const ArmatureData& data = armature_.data();
    const MovementData& m = data.movements[static_cast<size_t>(movement_)];
    // Remembered so that interrupted() can tell a new play or a stop, either of which changes the
    // number.
    const uint64_t generation = generation_;
    const bool wasRunning = armature_.isRunning();
    // A callback may play another movement, stop, or take the armature out of the scene; any of
    // these ends this step.
    auto interrupted = [&] { return generation_ != generation || (wasRunning && !armature_.isRunning()); };

    // The blend uses the same ticks as the movement and so runs alongside it, without delaying its
    // start.
    transitionElapsed_ = std::min(transitionTicks_, transitionElapsed_ + ticks);
    const Ticks total = static_cast<Ticks>(durationFrames_) * kTicksPerFrame;
    const Ticks frames = m.frames;
    elapsed_ += ticks;
    for (int pass = 0;; ++pass) {
        const Ticks at = std::min(elapsed_, total);
        // An event keyed at frame f is due once the playhead reaches it: f · total ≤ at · frames.
        while (nextEvent_ < m.events.size() && m.events[nextEvent_].frame * total <= at * frames) {
            // The cursor moves on before the callback runs, so an event is not fired twice if the
            // step ends there.
            const FrameEventData& e = m.events[nextEvent_++];
            if (onFrameEvent_) {
                auto fn = onFrameEvent_;
                // Passes both the event's own frame and the one the playhead has reached: a long
                // step may report an event of frame 5 while the playhead is at 12.
                fn(armature_, e.bone, e.name, e.frame, static_cast<int>(at * frames / total));
                if (interrupted()) return;
            }
        }
        if (elapsed_ < total) break;
        if (!loop_) {
            elapsed_ = total;
            // The flag and the last pose are set before the callback, so it sees the finished
            // state and may start another movement. The return right after it leaves that new
            // movement untouched.
            complete_ = true;
            applyPose();
            if (onMovementEvent_) {
                auto fn = onMovementEvent_;
                fn(armature_, MovementEvent::Complete, m.name);
            }
            return;
        }
        // The surplus carries over into the next pass. With a total of 10 frames and 23 elapsed,
        // two passes are reported and the playhead ends at 3, with no time lost.
        elapsed_ -= total;
        // Events keyed at the very end have already fired above, where the position was held at
        // the total, so the next pass can start from the first event.
        nextEvent_ = 0;
        ++passes_;
        if (onMovementEvent_) {
            auto fn = onMovementEvent_;
            fn(armature_, MovementEvent::LoopComplete, m.name);
            if (interrupted()) return;
        }
        if (pass + 1 >= kMaxPassesPerStep) {
            // The remaining whole passes are dropped without events and are not counted in
            // passes_; the playhead keeps its place within the pass.
            elapsed_ %= total;
            break;
        }
    }
    applyPose();
}

void ArmatureAnimation::applyPose() {
    if (movement_ < 0) return;
    const ArmatureData& data = armature_.data();
    const MovementData& m = data.movements[static_cast<size_t>(movement_)];
    const auto& bones = armature_.bones();
    const double at = authoredPosition();
    const float w = transitionProgress();

    // Target pose: the rest pose, with the track's interpolated offset where a bone has one.
    thread_local std::vector<BonePose> target;
    // The buffer is reused between calls, so every element is set again from the rest pose. No
    // callback runs in this function, so nothing else can overwrite it midway.
    target.resize(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) target[i] = bones[i]->rest_;
    for (size_t t = 0; t < m.tracks.size(); ++t) {
        const BoneTrack& track = m.tracks[t];
        const auto& keys = track.keys;
        // Last key at or before the playhead (the first key when the playhead is before it).
        auto after = std::upper_bound(keys.begin(), keys.end(), at,
                                      [](double pos, const BoneKey& k) { return pos < k.frame; });
        // Needs keys sorted by frame and at least one per track. With keys at 0, 10 and 20 and the
        // playhead at 12.5, upper_bound finds 20, so k is 1 and the weight below is 2.5 / 10 =
        // 0.25.
        size_t k = after == keys.begin() ? 0 : static_cast<size_t>(after - keys.begin()) - 1;
        BonePose offset = keys[k].offset;
        // Before the first key and after the last one the nearest key's offset holds. Inside, the
        // next key lies beyond the playhead, so the span is above zero.
        if (k + 1 < keys.size() && at > keys[k].frame) {
            double span = keys[k + 1].frame - keys[k].frame;
            offset =
                lerp(keys[k].offset, keys[k + 1].offset, static_cast<float>((at - keys[k].frame) / span));
        }
        Bone& bone = *bones[static_cast<size_t>(track.bone)];
        target[static_cast<size_t>(track.bone)] = withOffset(bone.rest_, offset);
        // Display keys switch the display when the playhead enters them, so a display chosen by
        // the game (changeDisplay) stays until the next display key.
        if (static_cast<int>(k) != lastKey_[t]) {
            lastKey_[t] = static_cast<int>(k);
            if (keys[k].display != kKeepDisplay) bone.changeDisplay(keys[k].display);
        }
    }
    // A bone added after the movement began has no starting pose in from_, so it takes its target
    // directly instead of blending.
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i]->pose_ = w >= 1 || i >= from_.size() ? target[i] : lerp(from_[i], target[i], w);
}

// --- Armature ----------------------------------------------------------------------------------

RefPtr<Armature> Armature::create(const std::string& name) {
    auto data = armatureData().find(name);
    if (!data) {
        log("armature %s: no registered data file defines it", name.c_str());
        return nullptr;
    }
    return create(std::move(data));
}

RefPtr<Armature> Armature::create(std::shared_ptr<const ArmatureData> data) {
    if (!data) return nullptr;
    return makeRef<Armature>(std::move(data));
}

Armature::Armature(std::shared_ptr<const ArmatureData> data) : data_(std::move(data)), animation_(*this) {
    setContentSize(data_->size);
    setAnchorPoint(data_->anchor);
    bones_.reserve(data_->bones.size());
    for (size_t i = 0; i < data_->bones.size(); ++i) {
        const BoneData& b = data_->bones[i];
        // The parent must already be built, so the data has to list every parent before its
        // children; a negative index makes a root bone.
        Bone* parent = b.parent >= 0 ? bones_[static_cast<size_t>(b.parent)].get() : nullptr;
        // Bones are allocated one by one, so the raw pointers held as parents and in drawOrder_
        // stay valid when bones_ grows.
        bones_.push_back(std::make_unique<Bone>(*this, b, static_cast<int>(i), parent));
    }
    drawOrder_.reserve(bones_.size());
    for (auto& b : bones_) drawOrder_.push_back(b.get());
    // Stable, so bones of equal z are drawn in the order of the data.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [](const Bone* a, const Bone* b) { return a->drawZ() < b->drawZ(); });
}

// The slot count is a power of two, so a mask can replace the remainder, and at least twice the
// number of bones: 4 bones get 8 slots and 5 get 16.
void Armature::indexBoneNames() const {
    size_t slots = 8;
    while (slots < 2 * bones_.size()) slots *= 2;
    boneNames_.assign(slots, NameSlot{});
    for (size_t i = 0; i < bones_.size(); ++i) indexBoneName(static_cast<int>(i));
}

void Armature::indexBoneName(int index) const {
    // Keeps at least half of the slots empty, which guarantees that the probing loops here and in
    // boneIndex() meet an empty slot and end. With 8 slots, the fifth bone needs 10 and doubles
    // the table to 16.
    if (2 * (static_cast<size_t>(index) + 1) > boneNames_.size()) {
        // Grow and put every name in again.
        std::vector<NameSlot> old(boneNames_.size() * 2);
        // Swaps in the larger, empty table; the names before this one then fit without growing it
        // again.
        old.swap(boneNames_);
        for (int i = 0; i < index; ++i) indexBoneName(i);
    }
    const std::string& name = bones_[static_cast<size_t>(index)]->name_;
    const size_t hash = nameHash(name);
    const size_t mask = boneNames_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        NameSlot& slot = boneNames_[at];
        if (slot.bone == 0) {
            // The index is stored plus one, because 0 marks an empty slot.
            slot = {hash, index + 1};
            return;
        }
        // A second bone of the same name (only in data made by hand): the first one keeps it.
        if (slot.hash == hash && bones_[static_cast<size_t>(slot.bone - 1)]->name_ == name) return;
    }
}

// Returns -1 for an unknown name. Although const, the first call may write the table.
int Armature::boneIndex(std::string_view boneName) const {
    // The index is built by the first look-up, so armatures nobody asks by name never pay for it.
    if (boneNames_.empty()) {
        if (bones_.empty()) return -1;
        indexBoneNames();
    }
    const size_t hash = nameHash(boneName);
    const size_t mask = boneNames_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const NameSlot& slot = boneNames_[at];
        // Insertion follows the same path from the same start, so an empty slot proves that the
        // name is absent.
        if (slot.bone == 0) return -1;
        // Comparing the stored hash first avoids most string comparisons; the string still
        // decides, since different names can share a hash.
        if (slot.hash == hash && bones_[static_cast<size_t>(slot.bone - 1)]->name_ == boneName)
            return slot.bone - 1;
    }
}

// Adds a bone while the armature is in use, or logs the reason and returns null without changing
// anything. The armature keeps ownership of the returned bone.
Bone* Armature::addBone(const std::string& name, std::string_view parentName) {
    if (name.empty() || name.size() > ArmatureLimits::kMaxNameBytes || boneIndex(name) >= 0) {
        log("armature %s: cannot add a bone named \"%s\" (empty, too long or taken)", data_->name.c_str(),
            name.c_str());
        return nullptr;
    }
    if (bones_.size() >= ArmatureLimits::kMaxBones) {
        log("armature %s: cannot add bone \"%s\": it has %zu bones already", data_->name.c_str(),
            name.c_str(), bones_.size());
        return nullptr;
    }
    Bone* parent = nullptr;
    // An empty parent name makes a root bone, while a name that is not found is an error.
    if (!parentName.empty() && !(parent = bone(parentName))) {
        log("armature %s: cannot add bone \"%s\": no parent bone \"%.*s\"", data_->name.c_str(), name.c_str(),
            static_cast<int>(parentName.size()), parentName.data());
        return nullptr;
    }
    BoneData data;
    data.name = name;
    const int index = static_cast<int>(bones_.size());
    bones_.push_back(std::make_unique<Bone>(*this, data, index, parent));
    Bone* added = bones_.back().get();
    // setColor() and setOpacity() reach only the bones that exist when they are called, so a later
    // bone copies the current values.
    added->color_ = color();
    added->opacity_ = opacity();
    // An empty table means it has not been built yet; the next look-up will then include this
    // bone.
    if (!boneNames_.empty()) indexBoneName(index);
    // Goes after the bones of equal z, which keeps the order that the stable sort set up.
    auto at = std::upper_bound(drawOrder_.begin(), drawOrder_.end(), added,
                               [](const Bone* a, const Bone* b) { return a->drawZ() < b->drawZ(); });
    drawOrder_.insert(at, added);
    return added;
}

Armature::~Armature() = default;

void Armature::onEnter() {
    Node::onEnter();
    // Switched on with entering and off again in onExit(), so movements stand still while the
    // armature is out of a running scene.
    setSelfAdvancing(true);
}

void Armature::onExit() {
    setSelfAdvancing(false);
    Node::onExit();
}

void Armature::setColor(Color3B c) {
    Node::setColor(c);
    for (auto& b : bones_) b->color_ = c;
}

void Armature::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    for (auto& b : bones_) b->opacity_ = o;
}

void Armature::advance(float, Ticks scaledTicks) {
    // A movement started during this frame shows its first frame until the next one, as an action
    // started during a frame does.
    if (startedInFrame_ >= 0 && startedInFrame_ == director().currentFrame()) return;
    // Time is passed as whole ticks and not as the float, which keeps the frame boundaries in
    // update() exact.
    animation_.update(scaledTicks);
}

void Armature::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["armature"] = data_->name;
    out["movement"] = animation_.movementName();
    out["movementIndex"] = animation_.movementIndex();
    out["frame"] = animation_.currentFrame();
    out["playing"] = animation_.isPlaying();
    out["color"] = {color().r, color().g, color().b};
}

}  // namespace engine
