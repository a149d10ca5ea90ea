/*
 * Looks keys up with find(), so reading a missing one adds no entry, and falls back to a memory
 * store while none is installed.
 */
#include "engine/store/key_value_store.h"

namespace engine {

std::string MemoryKeyValueStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

namespace {
KeyValueStore* g_store = nullptr;
}

KeyValueStore& store() {
    static MemoryKeyValueStore memory;
    return g_store ? *g_store : memory;
}

void setStore(KeyValueStore* s) {
    g_store = s;
}

}  // namespace engine
