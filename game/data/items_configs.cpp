#include "game/data/items_configs.h"

#include <tinyxml2.h>

#include <climits>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

uint32_t ParseConfigNumber(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    // A negative count or price is never meant; reading it as 0 keeps "-5" from wrapping round
    // to four billion.
    if (*p == '-') return 0;
    if (*p == '+') ++p;
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        ((p[2] >= '0' && p[2] <= '9') || (p[2] >= 'a' && p[2] <= 'f') || (p[2] >= 'A' && p[2] <= 'F'))) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    uint64_t value = 0;
    for (;; ++p) {
        unsigned digit;
        if (*p >= '0' && *p <= '9') {
            digit = unsigned(*p - '0');
        } else if (*p >= 'a' && *p <= 'f') {
            digit = unsigned(*p - 'a' + 10);
        } else if (*p >= 'A' && *p <= 'F') {
            digit = unsigned(*p - 'A' + 10);
        } else {
            break;
        }
        if (digit >= base) break;
        value = value * base + digit;
        if (value > UINT32_MAX) value = uint64_t(UINT32_MAX) + 1;  // saturate, keep consuming digits
    }
    return value > UINT32_MAX ? UINT32_MAX : uint32_t(value);
}

// ---------------------------------------------------------------------------------------------
// XMLManager

XMLManager::XMLManager() = default;
XMLManager::~XMLManager() = default;

tinyxml2::XMLDocument* XMLManager::Init(const std::string& fileName, const std::string& directory) {
    const std::string name = directory + "/" + fileName;
    std::string path = engine::files().fullPath(name);
    if (path.empty()) path = name;
    auto bytes = engine::files().readAll(name);
    if (!bytes) {
        m_doc.reset();
        m_failure = "not found";
        engine::log("load xml faild xmlfile = %s errcode = %d", path.c_str(),
                    int(tinyxml2::XML_ERROR_FILE_NOT_FOUND));
        return nullptr;
    }
    return InitFromMemory(reinterpret_cast<const char*>(bytes->data()), bytes->size(), path);
}

tinyxml2::XMLDocument* XMLManager::InitFromMemory(const char* data, size_t size, const std::string& path) {
    m_doc.reset();
    m_failure.clear();
    if (size > kMaxFileBytes) {
        m_failure =
            std::to_string(size) + " bytes, more than the " + std::to_string(kMaxFileBytes) + " allowed";
        engine::log("config file %s: %zu bytes, more than the %zu allowed", path.c_str(), size,
                    kMaxFileBytes);
        engine::log("load xml faild xmlfile = %s errcode = %d", path.c_str(),
                    int(tinyxml2::XML_ERROR_FILE_READ_ERROR));
        return nullptr;
    }
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    // tinyxml2 reads "no bytes" as a request to scan for a terminator; give it a real empty text.
    const tinyxml2::XMLError err = size == 0 ? doc->Parse("", 0) : doc->Parse(data, size);
    if (err != tinyxml2::XML_SUCCESS) {
        engine::log("load xml faild xmlfile = %s errcode = %d", path.c_str(), int(err));
        if (err == tinyxml2::XML_ERROR_EMPTY_DOCUMENT)
            m_failure = "the file is empty";
        else
            m_failure = std::string("not well-formed XML (") + tinyxml2::XMLDocument::ErrorIDToName(err) +
                        " at line " + std::to_string(doc->ErrorLineNum()) +
                        "); the file may be cut short or damaged";
        return nullptr;
    }
    m_doc = std::move(doc);
    return m_doc.get();
}

// ---------------------------------------------------------------------------------------------
// Table names

namespace {

struct TableNames {
    const char* file;
    const char* element;
};

constexpr TableNames kTableNames[kConfigTableCount] = {
    {"items.xml", "items"},
    {"plot.xml", "plot"},
    {"language.xml", "language"},
    {"levels.xml", "levels"},
    {"hell_levels.xml", "hell_levels"},
    {"flip.xml", "flip"},
    {"dayflip.xml", "dayflip"},
    {"ranking.xml", "ranking"},
    {"achieve.xml", "achieve"},
    {"store.xml", "store"},
    {"loading.xml", "loading"},
    {"guide.xml", "guide"},
};

// True when text holds no number where one belongs: something other than blanks that does not
// start with digits (a word, a negative number). An absent or blank attribute is simply 0.
bool IsNotANumber(const char* text) {
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    if (*p == '\0') return false;
    if (*p == '+') ++p;
    return !(*p >= '0' && *p <= '9');
}

// A number field that does not hold a number, kept to be reported with its record.
struct BadNumber {
    const char* field;
    const char* text;
};

void readField(const tinyxml2::XMLElement* el, const char* name, uint32_t& field,
               std::vector<BadNumber>& bad) {
    const char* text = el->Attribute(name);
    field = ParseConfigNumber(text);
    if (IsNotANumber(text)) bad.push_back({name, text});
}

void readField(const tinyxml2::XMLElement* el, const char* name, std::string& field,
               std::vector<BadNumber>&) {
    // An absent attribute is an empty text (tinyxml2 hands back null for it).
    const char* text = el->Attribute(name);
    field = text ? text : "";
}

// Ids that other tables use as array indices are checked here, once, so that a bad file cannot
// reach past a profile array. Everything else is kept as read.
bool accept(const char* file, const ShopItems& r) {
    // The shop converts item ids to the 23 weapon indices through a fixed table of 1001..1023.
    if (r.id >= 1001 && r.id <= 1023) return true;
    engine::log("%s: item id %u is outside 1001..1023, skipped", file, r.id);
    return false;
}

bool accept(const char* file, const Achieve& r) {
    // Achievement id k is profile index k - 1 of 65-entry arrays.
    if (r.id >= 1 && r.id <= 65) return true;
    engine::log("%s: achievement id %u is outside 1..65, skipped", file, r.id);
    return false;
}

bool accept(const char* file, const DayFlip& r) {
    // The wheel walks ids 1..N with N at most 33; prizes 7 (bullets) and 8 (a weapon) index the
    // 23 weapon arrays with itemid.
    if (r.id < 1 || r.id > 33) {
        engine::log("%s: prize id %u is outside 1..33, skipped", file, r.id);
        return false;
    }
    if ((r.type == 7 || r.type == 8) && r.itemid > 22) {
        engine::log("%s: prize %u names weapon %u, outside 0..22, skipped", file, r.id, r.itemid);
        return false;
    }
    return true;
}

template <class R>
bool accept(const char*, const R&) {
    return true;
}

template <class R>
void readTable(const tinyxml2::XMLElement* root, const char* file, const char* element,
               std::map<uint32_t, R>& table) {
    // The records start at the first element of the table's name; every element after it is a
    // record too, whatever its name.
    for (const tinyxml2::XMLElement* el = root->FirstChildElement(element); el;
         el = el->NextSiblingElement()) {
        R record;
        std::vector<BadNumber> bad;
        record.forEachField([el, &bad](const char* name, auto& field) { readField(el, name, field, bad); });
        // The value stays 0, as any text without a leading number reads; but a word where a number
        // belongs is a slip in the file that its author wants to hear of.
        for (const BadNumber& b : bad) {
            std::string text(b.text);
            if (text.size() > 40) text = text.substr(0, 40) + "...";
            engine::log("%s: %s %u (line %d): field %s = \"%s\" is not a number; read as 0", file, el->Name(),
                        record.id, el->GetLineNum(), b.field, text.c_str());
        }
        if (!accept(file, record)) continue;
        table.emplace(record.id, std::move(record));  // an id already present keeps its record
    }
}

template <class R>
const R* findIn(const std::map<uint32_t, R>& table, uint32_t id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

const char* ConfigFileName(ConfigTable table) {
    const int i = int(table);
    return i >= 0 && i < kConfigTableCount ? kTableNames[i].file : "";
}

const char* ConfigElementName(ConfigTable table) {
    const int i = int(table);
    return i >= 0 && i < kConfigTableCount ? kTableNames[i].element : "";
}

// ---------------------------------------------------------------------------------------------
// ItemsConfigs

ItemsConfigs* ItemsConfigs::GetInstance() {
    // Deliberately never destroyed: lookups hand out pointers that must outlive every scene.
    static ItemsConfigs* instance = new ItemsConfigs();
    return instance;
}

ItemsConfigs::ItemsConfigs() = default;
ItemsConfigs::~ItemsConfigs() = default;

int ItemsConfigs::loadDocument(ConfigTable table, tinyxml2::XMLDocument* doc, const std::string& failure) {
    const char* file = ConfigFileName(table);
    // A file that is there but does not parse is not "not found": say what really failed.
    if (!doc && !failure.empty() && failure != "not found") {
        engine::log("can not read %s: %s", file, failure.c_str());
        return 0;
    }
    const tinyxml2::XMLElement* root = doc ? doc->RootElement() : nullptr;
    if (!root) {
        engine::log("can not find %s", file);
        return 0;
    }
    const char* element = ConfigElementName(table);
    switch (table) {
        case ConfigTable::Items:
            readTable(root, file, element, m_items);
            break;
        case ConfigTable::Plot:
            readTable(root, file, element, m_plot);
            break;
        case ConfigTable::Language:
            readTable(root, file, element, m_language);
            break;
        case ConfigTable::Levels:
            readTable(root, file, element, m_levels);
            break;
        case ConfigTable::HellLevels:
            readTable(root, file, element, m_hellLevels);
            break;
        case ConfigTable::Flip:
            readTable(root, file, element, m_flip);
            break;
        case ConfigTable::DayFlip:
            readTable(root, file, element, m_dayFlip);
            break;
        case ConfigTable::Ranking:
            readTable(root, file, element, m_ranking);
            break;
        case ConfigTable::Achieve:
            readTable(root, file, element, m_achieve);
            break;
        case ConfigTable::Store:
            readTable(root, file, element, m_store);
            break;
        case ConfigTable::Loading:
            readTable(root, file, element, m_loading);
            break;
        case ConfigTable::Guide:
            readTable(root, file, element, m_guide);
            break;
    }
    return 1;
}

int ItemsConfigs::init(ConfigTable table) {
    if (int(table) < 0 || int(table) >= kConfigTableCount) return 0;
    XMLManager xml;
    tinyxml2::XMLDocument* doc = xml.Init(ConfigFileName(table), "config");
    return loadDocument(table, doc, xml.Failure());
}

int ItemsConfigs::initFromMemory(ConfigTable table, const char* data, size_t size) {
    if (int(table) < 0 || int(table) >= kConfigTableCount) return 0;
    XMLManager xml;
    tinyxml2::XMLDocument* doc =
        xml.InitFromMemory(data, size, std::string("config/") + ConfigFileName(table));
    return loadDocument(table, doc, xml.Failure());
}

int ItemsConfigs::initItems() {
    return init(ConfigTable::Items);
}
int ItemsConfigs::initPlot() {
    return init(ConfigTable::Plot);
}
int ItemsConfigs::initLanguage() {
    return init(ConfigTable::Language);
}
int ItemsConfigs::initLevels() {
    return init(ConfigTable::Levels);
}
int ItemsConfigs::initHellLevels() {
    return init(ConfigTable::HellLevels);
}
int ItemsConfigs::initFlip() {
    return init(ConfigTable::Flip);
}
int ItemsConfigs::initDayFlip() {
    return init(ConfigTable::DayFlip);
}
int ItemsConfigs::initRanking() {
    return init(ConfigTable::Ranking);
}
int ItemsConfigs::initAchieve() {
    return init(ConfigTable::Achieve);
}
int ItemsConfigs::initStore() {
    return init(ConfigTable::Store);
}
int ItemsConfigs::initLoading() {
    return init(ConfigTable::Loading);
}
int ItemsConfigs::initGuide() {
    return init(ConfigTable::Guide);
}

int ItemsConfigs::initAll() {
    // Language is read when the application starts, the other eleven when the first-login screen
    // is built, in this order.
    // One after the other: the operands of a sum may be evaluated in any order.
    int loaded = 0;
    for (int (ItemsConfigs::*init)() :
         {&ItemsConfigs::initLanguage, &ItemsConfigs::initItems, &ItemsConfigs::initPlot,
          &ItemsConfigs::initLevels, &ItemsConfigs::initHellLevels, &ItemsConfigs::initFlip,
          &ItemsConfigs::initDayFlip, &ItemsConfigs::initRanking, &ItemsConfigs::initAchieve,
          &ItemsConfigs::initStore, &ItemsConfigs::initLoading, &ItemsConfigs::initGuide})
        loaded += (this->*init)();
    return loaded;
}

ShopItems ItemsConfigs::FindItems(uint32_t id) const {
    const ShopItems* item = findIn(m_items, id);
    return item ? *item : ShopItems{};
}

const Plot* ItemsConfigs::FindPlot(uint32_t id) const {
    return findIn(m_plot, id);
}
const Language* ItemsConfigs::FindLanguage(uint32_t id) const {
    return findIn(m_language, id);
}
const Levels* ItemsConfigs::FindLevels(uint32_t id) const {
    return findIn(m_levels, id);
}
const Hell_Levels* ItemsConfigs::FindHellLevels(uint32_t id) const {
    return findIn(m_hellLevels, id);
}
const Flip* ItemsConfigs::FindFilp(uint32_t id) const {
    return findIn(m_flip, id);
}
const DayFlip* ItemsConfigs::FindDayFlip(uint32_t id) const {
    return findIn(m_dayFlip, id);
}
const Ranking* ItemsConfigs::FindRanking(uint32_t id) const {
    return findIn(m_ranking, id);
}
const Achieve* ItemsConfigs::FindAchieve(uint32_t id) const {
    return findIn(m_achieve, id);
}
const Store* ItemsConfigs::FindStore(uint32_t id) const {
    return findIn(m_store, id);
}
const LoadText* ItemsConfigs::FindLoading(uint32_t id) const {
    return findIn(m_loading, id);
}
const Guide* ItemsConfigs::FindGuide(uint32_t id) const {
    return findIn(m_guide, id);
}

size_t ItemsConfigs::Count(ConfigTable table) const {
    switch (table) {
        case ConfigTable::Items:
            return m_items.size();
        case ConfigTable::Plot:
            return m_plot.size();
        case ConfigTable::Language:
            return m_language.size();
        case ConfigTable::Levels:
            return m_levels.size();
        case ConfigTable::HellLevels:
            return m_hellLevels.size();
        case ConfigTable::Flip:
            return m_flip.size();
        case ConfigTable::DayFlip:
            return m_dayFlip.size();
        case ConfigTable::Ranking:
            return m_ranking.size();
        case ConfigTable::Achieve:
            return m_achieve.size();
        case ConfigTable::Store:
            return m_store.size();
        case ConfigTable::Loading:
            return m_loading.size();
        case ConfigTable::Guide:
            return m_guide.size();
    }
    return 0;
}
