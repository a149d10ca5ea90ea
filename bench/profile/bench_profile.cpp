// Saving the whole profile durably: SaveAll on the SQLite store (one transaction, one commit)
// against the XML baseline that rewrites its whole file on every flush, with and without the
// per-key flushes turned into one commit.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/log.h"
#include "engine/store/sqlite_key_value_store.h"
#include "engine/store/xml_key_value_store.h"
#include "game/app/game_app.h"

namespace {

// Each benchmark declares its folder before its store, so the store is destroyed first and the
// folder is deleted, with everything in it, only afterwards.
class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/outbreak-profile-bench-XXXXXX";
        // mkdtemp writes the generated letters over the six X characters, so the pattern has to be
        // a writable array and not a pointer to a literal.
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string file(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Passes everything through but the transactions: every flush of the save then reaches the
// store on its own, as a store without transactions would see it.
class WithoutTransactions : public engine::KeyValueStore {
  public:
    explicit WithoutTransactions(engine::KeyValueStore& inner) : inner_(inner) {}
    std::string get(const std::string& key) const override { return inner_.get(key); }
    bool has(const std::string& key) const override { return inner_.has(key); }
    void set(const std::string& key, const std::string& value) override { inner_.set(key, value); }
    void flush() override { inner_.flush(); }
    void begin() override {}
    void commit() override {}
    std::map<std::string, std::string> all() const override { return inner_.all(); }

  private:
    // Held by reference and not owned: the wrapped store must outlive the wrapper, which the
    // benchmarks get by declaring the store first.
    engine::KeyValueStore& inner_;
};

template <typename Save>
void RunSaves(benchmark::State& state, engine::KeyValueStore& store, Save save) {
    // The save calls take no store argument and reach it through this global, so it has to be set
    // before any of them runs.
    engine::setStore(&store);
    GameApp::ResetProfile();
    int gold = 0;
    for (auto _ : state) {
        GameApp::s_Money = ++gold;  // a different profile each time
        save();
    }
    // The caller's store dies when the benchmark returns, so the global pointer is cleared here
    // rather than left dangling.
    engine::setStore(nullptr);
    // The count goes through the reference, which is still valid after the global is cleared, and
    // tells how many keys the store holds after the last save.
    state.counters["keys"] = static_cast<double>(store.all().size());
}

void BM_SaveAll_Sqlite(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::SqliteKeyValueStore::open(folder.file("profile.db"));
    RunSaves(state, *store, [] { GameApp::SaveAll(); });
}

void BM_SaveAll_BaselineXml(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::BaselineXmlKeyValueStore::open(folder.file("profile.xml"), true);
    RunSaves(state, *store, [] { GameApp::SaveAll(); });
}

void BM_SaveAll_BaselineXml_FlushEveryKey(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::BaselineXmlKeyValueStore::open(folder.file("profile.xml"), true);
    WithoutTransactions perKey(*store);
    RunSaves(state, perKey, [] { GameApp::SaveAll(); });
}

void BM_SaveAll_Sqlite_CommitEveryKey(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::SqliteKeyValueStore::open(folder.file("profile.db"));
    // Declared after the store, so it is destroyed before the store it refers to.
    WithoutTransactions perKey(*store);
    RunSaves(state, perKey, [] { GameApp::SaveAll(); });
}

void BM_SaveMoney_Sqlite(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::SqliteKeyValueStore::open(folder.file("profile.db"));
    engine::setStore(store.get());
    // Fills the store with the whole profile before the timing starts, so the money saves run
    // against a store of realistic size and not an empty one.
    GameApp::SaveAll();
    RunSaves(state, *store, [] { GameApp::SaveMoney(); });
}

void BM_SaveMoney_BaselineXml(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::BaselineXmlKeyValueStore::open(folder.file("profile.xml"), true);
    engine::setStore(store.get());
    // For a store that rewrites its whole file on each flush, the keys written here are part of
    // the cost of saving the money alone.
    GameApp::SaveAll();
    RunSaves(state, *store, [] { GameApp::SaveMoney(); });
}

void BM_LoadAll_Sqlite(benchmark::State& state) {
    TempFolder folder;
    auto store = engine::SqliteKeyValueStore::open(folder.file("profile.db"));
    engine::setStore(store.get());
    // Puts a saved profile in the store, outside the timed loop, so that the loads have something
    // to read.
    GameApp::SaveAll();
    for (auto _ : state) GameApp::LoadAll();
    engine::setStore(nullptr);
}

}  // namespace

BENCHMARK(BM_SaveAll_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAll_BaselineXml)->Unit(benchmark::kMillisecond);
// A fixed count of three replaces the library's own choice of how many iterations to run, which
// keeps the run short when every key is flushed separately.
BENCHMARK(BM_SaveAll_BaselineXml_FlushEveryKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAll_Sqlite_CommitEveryKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveMoney_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMoney_BaselineXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAll_Sqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set before any benchmark runs, so that log lines neither mix with the results nor add their
    // output to the times.
    engine::setLogSettings({.echo = false, .capture = false});
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; anything left over ends the program with 1
    // before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
