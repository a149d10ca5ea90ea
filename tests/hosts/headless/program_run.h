#pragma once
// The real program run headless for whole-game scenarios: a fresh folder for the test's profile and
// dumps, the fixed seed and start time, and what the run printed, its exit code and its end dump.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

struct ProgramRun {
    int code = -1;
    std::string out;
    nlohmann::json dump;
};

/// Fixture: `dir` is made afresh for each test (named after the test) and removed after it; the
/// profile lives in `dir / "profile"`.
class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("outbreak-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    /// Runs `outbreak --headless` with the test's profile, seed 1 and a fixed start time, then
    /// `args`; the end state is dumped to `dir / (dumpName + ".json")` and read back.
    ProgramRun RunProgram(const std::string& args, const std::string& dumpName = "end") {
        const std::filesystem::path dump = dir / (dumpName + ".json");
        const std::string command = std::string(OUTBREAK_PROGRAM) +
                                    " --headless --seed 1 --start-time 2026-12-23T10:00:00 --profile " +
                                    (dir / "profile").string() + " --dump " + dump.string() + " " + args +
                                    " 2>/dev/null";
        ProgramRun r;
        FILE* p = ::popen(command.c_str(), "r");
        if (!p) return r;
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) r.out += buf;
        const int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(dump);
        std::stringstream s;
        s << in.rdbuf();
        r.dump = nlohmann::json::parse(s.str(), nullptr, false);
        return r;
    }

    std::filesystem::path dir;
};
