#pragma once
// The bridge to the application that hosts the game: outgoing calls of static host methods (the
// command channel and vibration), and incoming text messages that the host may post from any
// thread and that the game handles on its own thread between frames.

#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Static methods of the host, named by class ("com/zr/vemlo/ruvo"), method and JNI signature.
/// Nothing is cached: the game looks a method up again for every call.
class HostBridge {
  public:
    virtual ~HostBridge() = default;
    /// True when the host has the static method cls.method with the given signature.
    virtual bool hasStaticMethod(const std::string& cls, const std::string& method,
                                 const std::string& signature) = 0;
    /// Looks the static void method up and calls it with arg (a UTF-8 text for
    /// "(Ljava/lang/String;)V", null for "()V"). Returns false when the method is absent.
    virtual bool callStaticVoid(const std::string& cls, const std::string& method,
                                const std::string& signature, const std::string* arg) = 0;
};

/// A host with no methods at all: every lookup fails. The default service.
class NullHostBridge : public HostBridge {
  public:
    bool hasStaticMethod(const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    bool callStaticVoid(const std::string&, const std::string&, const std::string&,
                        const std::string*) override {
        return false;
    }
};

/// A host that has every method unless told otherwise, and records every call that reached it.
class RecordingHostBridge : public HostBridge {
  public:
    /// One call that reached the host.
    struct Call {
        std::string cls;                 ///< the class, e.g. "com/zr/vemlo/BusinessOperation"
        std::string method;              ///< the method, e.g. "CommandBusinessFromCocos"
        std::string signature;           ///< the JNI signature, e.g. "(Ljava/lang/String;)V"
        std::optional<std::string> arg;  ///< the text argument; empty for "()V"
    };

    bool hasStaticMethod(const std::string& cls, const std::string& method,
                         const std::string& signature) override;
    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& signature,
                        const std::string* arg) override;

    /// Makes cls.method absent (any signature) or present again, to exercise the "not found" paths.
    void setAbsent(const std::string& cls, const std::string& method, bool absent = true);
    /// Makes every method absent (a host without the bridge) or present again.
    void setAllAbsent(bool absent) { allAbsent_ = absent; }
    /// Every call that reached the host, oldest first.
    const std::vector<Call>& calls() const { return calls_; }
    /// The text arguments of the calls of cls.method, oldest first (e.g. the "CommandID=" texts).
    std::vector<std::string> argsOf(const std::string& cls, const std::string& method) const;
    /// How many lookups were made (hasStaticMethod and callStaticVoid each count one).
    int lookupCount() const { return lookups_; }
    /// Forgets the recorded calls and the lookup count; absences stay.
    void clear();
    /// The calls as JSON: {"calls":[{"class","method","signature","arg"(string or null)}],"lookups":n}.
    nlohmann::json toJson() const;

  private:
    bool present(const std::string& cls, const std::string& method) const;

    std::vector<Call> calls_;
    std::set<std::pair<std::string, std::string>> absent_;
    bool allAbsent_ = false;
    int lookups_ = 0;
};

/// The process-wide host bridge (a NullHostBridge until one is installed).
HostBridge& hostBridge();
/// Installs the process-wide host bridge; null goes back to the null one. The caller keeps ownership.
void setHostBridge(HostBridge* bridge);

/// Incoming host messages: posted from any thread, delivered in posting order on the game thread.
/// The queue is bounded: a host that posts faster than the game takes messages loses the excess
/// (logged once per burst), instead of growing the queue without end.
class HostMessageQueue {
  public:
    /// Messages that may wait at once; far more than a host sends between two frames.
    static constexpr size_t kDefaultCapacity = 256;

    /// A queue holding at most `capacity` waiting messages.
    explicit HostMessageQueue(size_t capacity = kDefaultCapacity) : capacity_(capacity) {}
    /// Queues one message; safe from any thread. A message that finds the queue full is dropped;
    /// the first drop of a burst is logged at once, and the next delivery logs how many went.
    void post(std::string message);
    /// Hands every message queued so far to handler, oldest first, on the calling thread; messages
    /// posted meanwhile (even by the handler) wait for the next delivery. Returns how many it handed.
    int deliverPending(const std::function<void(const std::string&)>& handler);
    /// How many messages wait for delivery.
    size_t pendingCount() const;
    /// Drops every waiting message.
    void clear();
    /// Messages dropped because the queue was full, since the queue was made.
    size_t droppedCount() const;

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> pending_;
    size_t capacity_;
    size_t droppedSinceDelivery_ = 0;
    size_t droppedTotal_ = 0;
};

/// The process-wide queue of incoming host messages (the director delivers it between frames).
HostMessageQueue& hostMessages();

}  // namespace engine
