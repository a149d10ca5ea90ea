#pragma once
// The per-installation key/value store: text values by text key, durable on flush.
// The game's profile is its only heavy user; a save operation wraps its keys in one transaction.

#include <map>
#include <memory>
#include <string>

namespace engine {

/// Text values by key. A missing key reads as "".
class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;
    /// The value stored under key, "" when there is none.
    virtual std::string get(const std::string& key) const = 0;
    /// True when a value is stored under key.
    virtual bool has(const std::string& key) const = 0;
    /// Stores a value; visible to get() at once, durable after flush() (or at the end of the
    /// outermost transaction).
    virtual void set(const std::string& key, const std::string& value) = 0;
    /// Makes every set() so far durable. Inside a transaction it is deferred to the commit.
    virtual void flush() = 0;
    /// Starts a transaction (transactions nest; only the outermost commits).
    virtual void begin() = 0;
    /// Ends a transaction; the outermost commit makes its writes durable, all or nothing.
    virtual void commit() = 0;
    /// Every key and value, in key order (for dumps and tests).
    virtual std::map<std::string, std::string> all() const = 0;
};

/// A store that lives in memory only: tests, and the fallback when no file can be opened.
class MemoryKeyValueStore : public KeyValueStore {
  public:
    std::string get(const std::string& key) const override;
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    void set(const std::string& key, const std::string& value) override { values_[key] = value; }
    void flush() override { ++flushes_; }
    void begin() override { ++depth_; }
    void commit() override {
        if (depth_ > 0) --depth_;
    }
    std::map<std::string, std::string> all() const override { return values_; }
    int flushCount() const { return flushes_; }

  private:
    std::map<std::string, std::string> values_;
    int flushes_ = 0;
    int depth_ = 0;
};

/// Begins a transaction on construction and commits it when the scope ends.
class StoreTransaction {
  public:
    explicit StoreTransaction(KeyValueStore& store) : store_(store) { store_.begin(); }
    ~StoreTransaction() { store_.commit(); }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

  private:
    KeyValueStore& store_;
};

/// The process-wide store (a MemoryKeyValueStore until one is installed).
KeyValueStore& store();
/// Installs the process-wide store; null goes back to the in-memory one. The caller keeps ownership.
void setStore(KeyValueStore* store);

}  // namespace engine
