#include "engine/layout/timeline_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/director.h"
#include "engine/platform/log.h"

namespace engine {

using layout::Easing;
using layout::Keyframe;
using layout::Property;
using layout::Timeline;

// The player's hook into the frame loop: a self-advancing node that belongs to no tree. It counts
// as running from birth; whether the timeline may advance is the root's business (see advance).
class TimelinePlayer::Clock : public Node {
  public:
    explicit Clock(TimelinePlayer* owner) : owner_(owner) { Node::onEnter(); }
    const char* kind() const override { return "TimelineClock"; }
    void advance(float, Ticks ticks) override {
        if (owner_) owner_->advance(ticks);
    }
    TimelinePlayer* owner_;
};

TimelinePlayer::TimelinePlayer(std::string file, std::vector<Timeline> timelines, Node* root,
                               std::vector<RefPtr<Node>> targets)
    : file_(std::move(file)), timelines_(std::move(timelines)), root_(root), targets_(std::move(targets)) {
    if (!targets_.empty()) targets_[0] = nullptr;
    clock_ = makeRef<Clock>(this);
}

TimelinePlayer::~TimelinePlayer() {
    static_cast<Clock*>(clock_.get())->owner_ = nullptr;
    clock_->setSelfAdvancing(false);
}

int TimelinePlayer::index(const std::string& name) const {
    for (size_t i = 0; i < timelines_.size(); ++i)
        if (timelines_[i].name == name) return int(i);
    return -1;
}

const std::string& TimelinePlayer::runningName() const {
    static const std::string none;
    return current_ >= 0 ? timelines_[size_t(current_)].name : none;
}

std::vector<std::string> TimelinePlayer::timelineNames() const {
    std::vector<std::string> names;
    for (const auto& t : timelines_) names.push_back(t.name);
    return names;
}

float TimelinePlayer::duration(const std::string& name) const {
    int i = index(name);
    return i < 0 ? -1 : ticksToSeconds(timelines_[size_t(i)].length);
}

std::vector<std::string> TimelinePlayer::callbackNames() const {
    std::vector<std::string> names;
    for (const auto& t : timelines_)
        for (const auto& cb : t.callbacks)
            if (std::find(names.begin(), names.end(), cb.name) == names.end()) names.push_back(cb.name);
    return names;
}

void TimelinePlayer::setCallback(const std::string& name, std::function<void()> fn) {
    if (fn)
        callbacks_[name] = std::move(fn);
    else
        callbacks_.erase(name);
}

bool TimelinePlayer::hasCallback(const std::string& name) const {
    return callbacks_.count(name) != 0;
}

bool TimelinePlayer::run(const std::string& name) {
    int i = index(name);
    if (i < 0) {
        logWarning("layout %s: no timeline named '%s'", file_.c_str(), name.c_str());
        return false;
    }
    ++generation_;  // a callback of the replaced timeline that is firing now fires no further ones
    current_ = i;
    lastName_ = name;
    elapsed_ = 0;
    nextCallback_ = 0;
    startedInFrame_ = director().currentFrame();
    // Registered again on every start: a director reset forgets every self-advancing node.
    clock_->setSelfAdvancing(false);
    clock_->setSelfAdvancing(true);
    apply(timelines_[size_t(i)], 0);
    return true;
}

void TimelinePlayer::stop() {
    if (current_ < 0) return;
    ++generation_;
    finish();
}

void TimelinePlayer::finish() {
    current_ = -1;
    clock_->setSelfAdvancing(false);
}

void TimelinePlayer::detachRoot() {
    stop();
    root_ = nullptr;
    targets_.clear();
    callbacks_.clear();
}

void TimelinePlayer::advance(Ticks ticks) {
    if (current_ < 0 || !root_ || !root_->isTicking()) return;
    // Like an action, a timeline started during a frame first moves in the next one.
    if (startedInFrame_ >= 0 && director().currentFrame() == startedInFrame_) return;
    RefPtr<TimelinePlayer> keep(this);  // a callback may destroy the root, and with it this player
    const Timeline& t = timelines_[size_t(current_)];
    elapsed_ = std::min(t.length, elapsed_ + std::max<Ticks>(ticks, 0));
    apply(t, elapsed_);
    const uint64_t generation = generation_;
    while (nextCallback_ < t.callbacks.size() && t.callbacks[nextCallback_].time <= elapsed_) {
        const std::string& name = t.callbacks[nextCallback_++].name;
        auto it = callbacks_.find(name);
        if (it == callbacks_.end()) continue;  // unresolved: logged when the file was read
        auto fn = it->second;                  // the callback may rebind itself
        fn();
        if (generation != generation_ || !root_) return;  // replaced, stopped or its root is gone
    }
    if (elapsed_ >= t.length) finish();
}

namespace {

float lerp(float a, float b, double f) {
    return static_cast<float>(a + (b - a) * f);
}

uint8_t channel(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

void TimelinePlayer::apply(const Timeline& t, Ticks at) {
    for (const auto& track : t.tracks) {
        Node* node = track.target == 0                     ? root_
                     : track.target < int(targets_.size()) ? targets_[size_t(track.target)].get()
                                                           : nullptr;
        if (!node) continue;
        const auto& keys = track.keys;
        if (at < keys.front().time) continue;  // a track leaves its node alone until its first key
        // The last key at or before `at` (the later one of keys sharing a time).
        auto next = std::upper_bound(keys.begin(), keys.end(), at,
                                     [](Ticks time, const Keyframe& k) { return time < k.time; });
        const Keyframe& k0 = *(next - 1);
        std::array<float, 3> v = k0.value;
        if (next != keys.end() && k0.easing == Easing::Linear) {
            const double f = double(at - k0.time) / double(next->time - k0.time);
            for (size_t c = 0; c < 3; ++c) v[c] = lerp(k0.value[c], next->value[c], f);
        }
        switch (track.property) {
            case Property::Position:
                node->setPosition(v[0], v[1]);
                break;
            case Property::Scale:
                node->setScale(v[0], v[1]);
                break;
            case Property::Rotation:
                node->setRotation(v[0]);
                break;
            case Property::Opacity:
                node->setOpacity(channel(v[0]));
                break;
            case Property::Visible:
                node->setVisible(v[0] >= 0.5f);
                break;
            case Property::Color:
                node->setColor(Color3B(channel(v[0]), channel(v[1]), channel(v[2])));
                break;
        }
    }
}

}  // namespace engine
