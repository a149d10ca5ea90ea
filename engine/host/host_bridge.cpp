/*
 * Carries traffic both ways between the game and its host application. Outgoing calls go through
 * hostBridge(), which hands out the installed bridge or a shared fallback on which lookups fail.
 * The recording bridge plays a host: it answers from its absence settings and keeps the calls it
 * accepted. Incoming texts wait in a bounded queue and leave it as one batch per delivery. The
 * mutex covers the queue alone, not the installed bridge or the recorder.
 */
#include "engine/host/host_bridge.h"

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"

namespace engine {

namespace {
// Null means that no bridge is installed. An installed bridge must outlive its use here, since
// hostBridge() hands out a reference to it.
HostBridge* g_bridge = nullptr;
}

bool RecordingHostBridge::present(const std::string& cls, const std::string& method) const {
    return !allAbsent_ && absent_.count({cls, method}) == 0;
}

bool RecordingHostBridge::hasStaticMethod(const std::string& cls, const std::string& method,
                                          const std::string& signature) {
    ++lookups_;
    return present(cls, method);
}

bool RecordingHostBridge::callStaticVoid(const std::string& cls, const std::string& method,
                                         const std::string& signature, const std::string* arg) {
    ++lookups_;
    // A call of an absent method has already counted as a lookup but leaves no record.
    if (!present(cls, method)) return false;
    calls_.push_back({cls, method, signature, arg ? std::optional<std::string>(*arg) : std::nullopt});
    return true;
}

void RecordingHostBridge::setAbsent(const std::string& cls, const std::string& method, bool absent) {
    if (absent)
        absent_.insert({cls, method});
    else
        absent_.erase({cls, method});
}

std::vector<std::string> RecordingHostBridge::argsOf(const std::string& cls,
                                                     const std::string& method) const {
    std::vector<std::string> args;
    for (const auto& call : calls_)
        if (call.cls == cls && call.method == method && call.arg) args.push_back(*call.arg);
    return args;
}

void RecordingHostBridge::clear() {
    calls_.clear();
    lookups_ = 0;
}

nlohmann::json RecordingHostBridge::toJson() const {
    nlohmann::json calls = nlohmann::json::array();
    for (const auto& call : calls_) {
        calls.push_back({{"class", call.cls},
                         {"method", call.method},
                         {"signature", call.signature},
                         {"arg", call.arg ? nlohmann::json(*call.arg) : nlohmann::json(nullptr)}});
    }
    return {{"calls", calls}, {"lookups", lookups_}};
}

HostBridge& hostBridge() {
    static NullHostBridge none;
    return g_bridge ? *g_bridge : none;
}

void setHostBridge(HostBridge* bridge) {
    g_bridge = bridge;
}

void HostMessageQueue::post(std::string message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.size() < capacity_) {
        pending_.push_back(std::move(message));
        return;
    }
    ++droppedTotal_;
    // The old value is tested, so only the first drop since the last delivery logs: with a
    // capacity of 256, the 257th waiting message logs and the 258th is just counted.
    if (droppedSinceDelivery_++ == 0)
        log("host messages: the queue is full (%zu waiting); messages are dropped until the next frame",
            pending_.size());
}

int HostMessageQueue::deliverPending(const std::function<void(const std::string&)>& handler) {
    std::vector<std::string> batch;
    size_t dropped = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Messages and drop count are taken under one lock, so a concurrent post falls wholly into
        // this batch or wholly into the next.
        batch.swap(pending_);
        dropped = droppedSinceDelivery_;
        droppedSinceDelivery_ = 0;
    }
    if (dropped) log("host messages: %zu dropped while the queue was full", dropped);
    // The handler runs without the lock, so it may post (or another thread may) without deadlock;
    // those messages land in the next batch.
    if (handler)
        for (const auto& message : batch) handler(message);
    return static_cast<int>(batch.size());
}

size_t HostMessageQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void HostMessageQueue::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.clear();
    // This ends the current burst, so the next delivery does not report its drops; droppedTotal_
    // keeps them.
    droppedSinceDelivery_ = 0;
}

size_t HostMessageQueue::droppedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return droppedTotal_;
}

HostMessageQueue& hostMessages() {
    static HostMessageQueue queue;
    return queue;
}

}  // namespace engine
