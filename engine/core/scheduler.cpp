#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/ref.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() {
    clear();
}

size_t Scheduler::KeyHash::operator()(const Key& k) const noexcept {
    const size_t h = std::hash<std::string_view>{}(k.key);
    return h ^ (std::hash<const void*>{}(k.target) * 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
}

namespace {
// From this many callbacks on one target, its keys are found through the index.
constexpr size_t kKeyIndexFrom = 8;
}  // namespace

Timer* Scheduler::find(const Node* target, std::string_view key) const {
    if (target ? target->timersIndexed_ : unownedIndexed_) {
        auto it = live_.find(Key{target, key});
        return it == live_.end() ? nullptr : it->second;
    }
    for (Timer* t : target ? target->timers_ : unowned_)
        if (t->alive && t->key == key) return t;
    return nullptr;
}

Timer* Scheduler::add(Node* target, const std::string& key, bool perFrame) {
    // Replacing a callback under the same key removes the old one; the new one goes last in order.
    if (Timer* old = find(target, key)) kill(old);
    auto timer = std::make_unique<Timer>();
    Timer* t = timer.get();
    t->target = target;
    t->key = key;
    t->perFrame = perFrame;
    t->addedInFrame = frameStamp_;
    (perFrame ? perFrame_ : timers_).push_back(std::move(timer));
    auto& list = target ? target->timers_ : unowned_;
    bool& indexed = target ? target->timersIndexed_ : unownedIndexed_;
    t->slot = list.size();
    list.push_back(t);
    if (indexed) {
        live_.emplace(Key{target, t->key}, t);
    } else if (list.size() >= kKeyIndexFrom) {
        indexed = true;
        for (Timer* each : list) live_.emplace(Key{target, each->key}, each);
    }
    return t;
}

void Scheduler::scheduleUpdate(Node* target, const std::string& key, std::function<void(float)> fn) {
    Timer* t = add(target, key, true);
    t->fn = std::move(fn);
}

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                         int repeat, float delay) {
    Timer* t = add(target, key, false);
    t->fn = std::move(fn);
    t->interval = secondsToTicks(interval);
    t->delay = secondsToTicks(delay);
    t->repeat = repeat < 0 ? -1 : repeat;
    t->nextAt = t->delay + t->interval;
}

void Scheduler::scheduleOnce(Node* target, const std::string& key, std::function<void(float)> fn,
                             float delay) {
    schedule(target, key, std::move(fn), 0, 0, delay);
}

void Scheduler::kill(Timer* t) {
    if (!t->alive) return;
    t->alive = false;
    dirty_ = true;
    // A running callback must not be destroyed while it runs; otherwise let its captures go now.
    if (!updating_) t->fn = nullptr;
    auto& list = t->target ? t->target->timers_ : unowned_;
    bool& indexed = t->target ? t->target->timersIndexed_ : unownedIndexed_;
    if (indexed) live_.erase(Key{t->target, t->key});
    // The list is unordered: the last entry takes the dead one's place.
    if (t->slot < list.size() && list[t->slot] == t) {
        list[t->slot] = list.back();
        list[t->slot]->slot = t->slot;
        list.pop_back();
    }
    if (list.empty()) indexed = false;
    t->target = nullptr;
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    if (Timer* t = find(target, key)) kill(t);
}

void Scheduler::unscheduleAll(Node* target) {
    if (!target) {
        auto copy = unowned_;
        for (Timer* t : copy) kill(t);
        return;
    }
    auto copy = target->timers_;
    for (Timer* t : copy) kill(t);
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    return find(target, key) != nullptr;
}

void Scheduler::clear() {
    for (auto* list : {&perFrame_, &timers_})
        for (auto& t : *list)
            if (t->alive && t->target) {
                t->target->timers_.clear();
                t->target->timersIndexed_ = false;
            }
    unowned_.clear();
    unownedIndexed_ = false;
    live_.clear();
    if (updating_) {
        for (auto* list : {&perFrame_, &timers_})
            for (auto& t : *list) t->alive = false, t->target = nullptr;
        dirty_ = true;
        return;
    }
    perFrame_.clear();
    timers_.clear();
    dirty_ = false;
}

void Scheduler::setTimeScale(float scale) {
    timeScale_ = scale < 0 ? 0 : scale;
    frameTicks_ = static_cast<Ticks>(std::llround(static_cast<double>(timeScale_) * kTicksPerFrame));
}

size_t Scheduler::size() const {
    size_t n = 0;
    for (auto* list : {&perFrame_, &timers_})
        for (auto& t : *list) n += t->alive ? 1 : 0;
    return n;
}

void Scheduler::compact() {
    if (!dirty_) return;
    for (auto* list : {&perFrame_, &timers_})
        std::erase_if(*list, [](const std::unique_ptr<Timer>& t) { return !t->alive; });
    dirty_ = false;
}

namespace {
bool ticking(const Timer& t) {
    return t.alive && (!t.target || t.target->isTicking());
}
}  // namespace

void Scheduler::update() {
    compact();
    updating_ = true;
    const Ticks ticks = frameTicks_;
    const float seconds = ticksToSeconds(ticks);

    // Per-frame callbacks: once per frame whatever the time scale.
    for (size_t i = 0, n = perFrame_.size(); i < n; ++i) {
        Timer* t = perFrame_[i].get();
        if (!ticking(*t) || t->addedInFrame == frameStamp_) continue;
        RefPtr<Node> keep(t->target);  // the callback may remove its own node
        t->fn(seconds);
    }

    // Interval and one-shot timers: at most one firing per frame; an interval shorter than the
    // frame does not pile up a backlog.
    for (size_t i = 0, n = timers_.size(); i < n; ++i) {
        Timer* t = timers_[i].get();
        if (!ticking(*t) || t->addedInFrame == frameStamp_) continue;
        t->elapsed += ticks;
        if (t->elapsed < t->nextAt) continue;
        const float since = ticksToSeconds(t->elapsed - t->lastFiredAt);
        t->lastFiredAt = t->elapsed;
        ++t->fired;
        const bool last = t->repeat >= 0 && t->fired > t->repeat;
        t->nextAt += t->interval;
        if (t->nextAt <= t->elapsed) t->nextAt = t->elapsed + 1;
        RefPtr<Node> keep(t->target);
        if (last) {
            // Keep the function alive for the call, then retire the timer.
            auto fn = std::move(t->fn);
            kill(t);
            fn(since);
        } else {
            t->fn(since);
        }
    }

    updating_ = false;
    // Functions of timers killed during the pass can go now.
    for (auto* list : {&perFrame_, &timers_})
        for (auto& t : *list)
            if (!t->alive) t->fn = nullptr;
    compact();
}

}  // namespace engine
