#pragma once
// The baseline that the SQLite store is measured against: the whole set of keys in memory, and
// every flush rewrites one XML file of all of them (written to a temporary file, then renamed over
// the old one). Only benchmarks and tests use it.

#include <map>
#include <memory>
#include <string>

#include "engine/store/key_value_store.h"

namespace engine {

/// A KeyValueStore in one XML file, rewritten whole on every flush (or outermost commit).
/// Keys and values may hold any bytes except NUL.
class BaselineXmlKeyValueStore : public KeyValueStore {
  public:
    /// Opens the store at path, reading the file when it exists. Returns null (logged) when the
    /// file exists but cannot be read or parsed. With syncToDisk each flush also fsyncs the file.
    static std::unique_ptr<BaselineXmlKeyValueStore> open(const std::string& path, bool syncToDisk = true);

    std::string get(const std::string& key) const override;
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    void set(const std::string& key, const std::string& value) override { values_[key] = value; }
    void flush() override;
    void begin() override { ++depth_; }
    void commit() override;
    std::map<std::string, std::string> all() const override { return values_; }

    /// How many times the file was rewritten.
    int writeCount() const { return writes_; }

  private:
    BaselineXmlKeyValueStore(std::string path, bool syncToDisk) : path_(std::move(path)), sync_(syncToDisk) {}
    bool write();

    std::string path_;
    bool sync_ = true;
    std::map<std::string, std::string> values_;
    int depth_ = 0;
    int writes_ = 0;
};

}  // namespace engine
