/*
 * Checks both directions of the link between the engine and its host: static-method calls going
 * out through a bridge, and text messages coming in through a queue. The recording bridge is used
 * first on its own and then installed behind hostBridge(), which takes a plain pointer and must be
 * reset before the bridge goes out of scope. Messages may be posted from other threads but reach a
 * handler only when deliverPending() is called, on the thread that calls it. The queue tests cover
 * order, posting from inside a handler, and a full queue.
 */
#include "engine/host/host_bridge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/platform/log.h"

namespace engine {
namespace {

const std::string kBusiness = "com/zr/vemlo/BusinessOperation";
const std::string kRuvo = "com/zr/vemlo/ruvo";
// JVM descriptor of a method that takes one String and returns void. The "()V" used below takes no
// argument, which is why those calls pass nullptr.
const std::string kStringSig = "(Ljava/lang/String;)V";

TEST(RecordingHostBridge, RecordsCallsInOrderAndRefusesAbsentMethods) {
    RecordingHostBridge bridge;
    std::string quit = "CommandID=99;";
    std::string start = "CommandID=101;";
    EXPECT_TRUE(bridge.hasStaticMethod(kBusiness, "CommandBusinessFromCocos", kStringSig));
    EXPECT_TRUE(bridge.callStaticVoid(kBusiness, "CommandBusinessFromCocos", kStringSig, &start));
    EXPECT_TRUE(bridge.callStaticVoid(kRuvo, "ShakeMobile", "()V", nullptr));
    EXPECT_TRUE(bridge.callStaticVoid(kBusiness, "CommandBusinessFromCocos", kStringSig, &quit));

    // Absence applies to one class and method pair, so the business method is still found
    // afterwards. The refused call is not recorded, which leaves three of the four calls made so
    // far.
    bridge.setAbsent(kRuvo, "ShakeMobile");
    EXPECT_FALSE(bridge.hasStaticMethod(kRuvo, "ShakeMobile", "()V"));
    EXPECT_FALSE(bridge.callStaticVoid(kRuvo, "ShakeMobile", "()V", nullptr));
    EXPECT_TRUE(bridge.hasStaticMethod(kBusiness, "CommandBusinessFromCocos", kStringSig));

    ASSERT_EQ(bridge.calls().size(), 3u);
    EXPECT_EQ(bridge.calls()[1].cls, kRuvo);
    EXPECT_EQ(bridge.calls()[1].method, "ShakeMobile");
    // A null argument is recorded as no value, and toJson() writes it as null.
    EXPECT_FALSE(bridge.calls()[1].arg.has_value());
    EXPECT_EQ(bridge.argsOf(kBusiness, "CommandBusinessFromCocos"), (std::vector<std::string>{start, quit}));
    // The lookups so far are three hasStaticMethod() calls and four callStaticVoid() calls, the
    // refused one included: 3 + 4 = 7.
    EXPECT_EQ(bridge.lookupCount(), 7);  // nothing is cached: every call looks the method up

    nlohmann::json j = bridge.toJson();
    EXPECT_EQ(j["calls"][0]["arg"], start);
    EXPECT_TRUE(j["calls"][1]["arg"].is_null());
    EXPECT_EQ(j["calls"][2]["signature"], kStringSig);

    // Passing false brings the method back, so this call becomes the fourth record. The next call
    // is refused by setAllAbsent() and adds nothing.
    bridge.setAbsent(kRuvo, "ShakeMobile", false);
    EXPECT_TRUE(bridge.callStaticVoid(kRuvo, "ShakeMobile", "()V", nullptr));
    bridge.setAllAbsent(true);
    EXPECT_FALSE(bridge.callStaticVoid(kBusiness, "CommandBusinessFromCocos", kStringSig, &quit));
    EXPECT_EQ(bridge.calls().size(), 4u);
    bridge.clear();
    EXPECT_TRUE(bridge.calls().empty());
}

TEST(HostBridgeService, DefaultHasNoMethodsAndTakesAnInstalledBridge) {
    std::string text = "CommandID=101;";
    EXPECT_FALSE(hostBridge().hasStaticMethod(kRuvo, "ShakeMobile", "()V"));
    EXPECT_FALSE(hostBridge().callStaticVoid(kBusiness, "CommandBusinessFromCocos", kStringSig, &text));
    RecordingHostBridge bridge;
    setHostBridge(&bridge);
    EXPECT_TRUE(hostBridge().callStaticVoid(kBusiness, "CommandBusinessFromCocos", kStringSig, &text));
    // The installed bridge is a local object, so the service has to let go of it before the test
    // returns. The first two expectations of this test likewise need that no earlier test left a
    // bridge installed.
    setHostBridge(nullptr);
    EXPECT_EQ(bridge.calls().size(), 1u);
}

TEST(HostMessageQueue, DeliversMessagesFromOtherThreadsInPostingOrderOnTheCallingThread) {
    constexpr int kThreads = 4, kEach = 500;
    HostMessageQueue queue(kThreads * kEach);  // room for all: this test is about order
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, since the loop variable changes while the thread runs; the queue is
        // shared by reference.
        posters.emplace_back([&queue, t] {
            for (int i = 0; i < kEach; ++i) queue.post(std::to_string(t) + ";" + std::to_string(i));
        });
    }
    // Deliver while the posters run, then once more after they finish.
    std::vector<std::string> received;
    const auto self = std::this_thread::get_id();
    bool allOnThisThread = true;
    // Appends to received without a lock, which is sound only if deliverPending() runs the handler
    // on the calling thread, the very thing the flag checks.
    auto handler = [&](const std::string& m) {
        allOnThisThread = allOnThisThread && std::this_thread::get_id() == self;
        received.push_back(m);
    };
    while (received.size() < static_cast<size_t>(kThreads * kEach) / 2) queue.deliverPending(handler);
    // The loop above stops once 1000 of the 2000 messages are in, so posters may still be running.
    // After the joins nothing more can arrive, and one delivery empties the queue.
    for (auto& p : posters) p.join();
    queue.deliverPending(handler);

    EXPECT_TRUE(allOnThisThread);
    ASSERT_EQ(received.size(), static_cast<size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);  // each poster's messages arrive in the order it posted them
    for (const auto& m : received) {
        // A message "2;17" is the eighteenth from poster 2 and must find next[2] at 17. Messages
        // of different posters may interleave in any way.
        int t = std::stoi(m.substr(0, m.find(';')));
        int i = std::stoi(m.substr(m.find(';') + 1));
        EXPECT_EQ(i, next[t]) << m;
        next[t] = i + 1;
    }
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST(HostMessageQueue, MessagesPostedDuringDeliveryWaitForTheNextOne) {
    HostMessageQueue queue;
    queue.post("101;0");
    queue.post("102;3");
    std::vector<std::string> seen;
    int handed = queue.deliverPending([&](const std::string& m) {
        seen.push_back(m);
        // Posts to the queue that is being delivered. The call must neither block nor lengthen the
        // current delivery, which hands over the two messages it started with and leaves this one
        // pending.
        if (m == "101;0") queue.post("101;1");
    });
    EXPECT_EQ(handed, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"101;0", "102;3"}));
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(queue.deliverPending([&](const std::string& m) { seen.push_back(m); }), 1);
    EXPECT_EQ(seen.back(), "101;1");
    EXPECT_EQ(queue.deliverPending([&](const std::string&) { ADD_FAILURE(); }), 0);

    // This queue is shared by the whole process, so the count of 1 needs it empty beforehand, and
    // clear() leaves it empty for later tests.
    hostMessages().post("x");
    EXPECT_EQ(hostMessages().pendingCount(), 1u);
    hostMessages().clear();
    EXPECT_EQ(hostMessages().pendingCount(), 0u);
}

// With room for 3, posts 0 to 2 stay and posts 3 to 9 are dropped, which makes 7.
TEST(HostMessageQueue, AFullQueueDropsTheExcessAndSaysSoOncePerBurst) {
    HostMessageQueue queue(3);
    LogCapture log;
    for (int i = 0; i < 10; ++i) queue.post(std::to_string(i));
    EXPECT_EQ(queue.pendingCount(), 3u);
    EXPECT_EQ(queue.droppedCount(), 7u);
    EXPECT_EQ(log.lines().size(), 1u) << "one line when the burst starts, not one per message";
    std::vector<std::string> seen;
    queue.deliverPending([&](const std::string& m) { seen.push_back(m); });
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"})) << "the oldest are kept";
    // The total cannot be known when the burst starts, so it is logged separately, by the time the
    // delivery has made room.
    EXPECT_TRUE(log.contains("7 dropped while the queue was full"));
    queue.post("next");
    EXPECT_EQ(queue.pendingCount(), 1u) << "room again after a delivery";
}

}  // namespace
}  // namespace engine
