// tmxdump prints a readable map as JSON and fails with a non-zero status on a broken one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// The status stays -1 unless the tool ran and exited by itself, so neither a failed start nor a
// crash can pass for an expected 0 or 1.
struct ToolRun {
    int status = -1;
    std::string out;
};

// The path goes through the shell in single quotes, so it may hold spaces but no single quote.
// Error output is dropped, and out holds standard output alone.
ToolRun runTmxdump(const std::string& file) {
    std::string command = std::string(OUTBREAK_BINARY_DIR) + "/bin/tmxdump '" + file + "' 2>/dev/null";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    // Called after reading to the end, since it waits for the tool and returns a wait status that
    // still has to be decoded.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(Tmxdump, PrintsTheMapAsJson) {
    ToolRun run = runTmxdump(std::string(OUTBREAK_SOURCE_DIR) + "/tests/engine/tilemap/fixtures/objects.tmx");
    ASSERT_EQ(run.status, 0);
    // With exceptions off, bad JSON gives a discarded value, so the next check can print the raw
    // output.
    auto json = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << run.out;
    EXPECT_EQ(json["width"], 4);
    EXPECT_EQ(json["tileheight"], 10);
    ASSERT_EQ(json["layers"].size(), 2u);
    EXPECT_EQ(json["layers"][1]["name"], "front");
    EXPECT_EQ(json["layers"][1]["z"], 1);
    // Gids are printed as rows, so index 0 is the whole top row of four tiles.
    EXPECT_EQ(json["layers"][0]["gids"][0], nlohmann::json::parse("[1,2,3,4]"));
    EXPECT_EQ(json["objectgroups"][0]["name"], "pengzhuang");
    EXPECT_EQ(json["objectgroups"][0]["objects"][0]["y"], 20.0);
    EXPECT_EQ(json["objectgroups"][1]["objects"][0]["properties"]["id"], "19");
}

TEST(Tmxdump, FailsOnABrokenMap) {
    ToolRun run =
        runTmxdump(std::string(OUTBREAK_SOURCE_DIR) + "/tests/engine/tilemap/fixtures/zlib_bomb.tmx");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
}

}  // namespace
