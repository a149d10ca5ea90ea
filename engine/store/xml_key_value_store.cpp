/*
 * Keeps every key in values_ in memory and treats the XML file as a snapshot of that map. open()
 * parses an existing file into the map, and write() serialises the whole map back. Both flush()
 * and commit() lead to write(), with depth_ deciding whether they may: nothing reaches the disk
 * while a transaction is open.
 */
#include "engine/store/xml_key_value_store.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace {

// Escapes text for a double-quoted attribute. Control bytes become character references, so that
// the reader's newline and whitespace handling cannot change them; other bytes pass unchanged.
void appendEscaped(std::string& out, const std::string& text) {
    // The bytes are taken as unsigned: as signed chars, those from 0x80 up would be negative and
    // pass the control-byte test below.
    for (unsigned char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // A newline, for example, is written as &#10;.
                    out += "&#" + std::to_string(c) + ";";
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
}

}  // namespace

std::unique_ptr<BaselineXmlKeyValueStore> BaselineXmlKeyValueStore::open(const std::string& path,
                                                                         bool syncToDisk) {
    std::unique_ptr<BaselineXmlKeyValueStore> store(new BaselineXmlKeyValueStore(path, syncToDisk));
    std::error_code error;
    // A missing file gives an empty store, and nothing is created on disk until the first write().
    if (!std::filesystem::exists(path, error)) return store;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        log("xml key/value store %s: cannot read the file: %s", path.c_str(), document.ErrorStr());
        return nullptr;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("store");
    if (!root) {
        log("xml key/value store %s: no <store> element", path.c_str());
        return nullptr;
    }
    for (auto* entry = root->FirstChildElement("entry"); entry; entry = entry->NextSiblingElement("entry")) {
        const char* key = entry->Attribute("key");
        const char* value = entry->Attribute("value");
        // An entry lacking either attribute is skipped; when a key occurs twice, the later entry
        // wins.
        if (key && value) store->values_[key] = value;
    }
    return store;
}

std::string BaselineXmlKeyValueStore::get(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void BaselineXmlKeyValueStore::flush() {
    if (depth_ == 0) write();
}

void BaselineXmlKeyValueStore::commit() {
    // An unmatched commit() is ignored, so depth_ cannot go negative.
    if (depth_ == 0) return;
    // After begin, begin, commit, commit the depth runs 2, 1, 0, and only the last commit writes.
    if (--depth_ == 0) write();
}

bool BaselineXmlKeyValueStore::write() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<store>\n";
    for (const auto& [key, value] : values_) {
        text += "<entry key=\"";
        appendEscaped(text, key);
        text += "\" value=\"";
        appendEscaped(text, value);
        text += "\"/>\n";
    }
    text += "</store>\n";

    // A reader sees the old file or the new one, never half of one.
    std::string temp = path_ + ".tmp";
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        log("xml key/value store %s: cannot write %s", path_.c_str(), temp.c_str());
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
    // fflush() has to come first, because fsync() covers only what has already left the stdio
    // buffer. Both happen before the rename, so the old file is not replaced until the new
    // contents are synced.
    if (ok && sync_) ok = ::fsync(fileno(file)) == 0;
    // fclose() stands on the left of && so that the file is closed even after an earlier failure.
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    if (ok) std::filesystem::rename(temp, path_, error);
    if (!ok || error) {
        log("xml key/value store %s: writing the file failed", path_.c_str());
        std::filesystem::remove(temp, error);
        return false;
    }
    ++writes_;
    return true;
}

}  // namespace engine
