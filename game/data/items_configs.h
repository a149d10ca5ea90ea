#pragma once
// The game's tunable content: twelve XML files under "config/" read once into twelve ordered
// tables keyed by record id, and answered by id for the whole game. Records never change or go
// away after they are read, so a pointer handed out by a lookup stays valid for the process.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace tinyxml2 {
class XMLDocument;
}

/// Parses a number attribute: unsigned, automatic base ("0x10" is 16, "010" is 8, "10" is 10),
/// stopping at the first character that does not fit. Leading spaces and one "+" are skipped; text
/// without a leading number, and any negative number, give 0; values past 2^32 − 1 clamp to it.
uint32_t ParseConfigNumber(const char* text);

/// One element of items.xml: a weapon, special weapon or consumable the shop sells.
struct ShopItems {
    uint32_t id = 0;             ///< item id 1001..1023
    uint32_t type = 0;           ///< item kind: 1 hand gun, 2 special weapon, 3 goods, 4 heavy gun
    std::string name;            ///< display name
    std::string info;            ///< description
    uint32_t quality = 0;        ///< quality grade 1..5
    uint32_t character = 0;      ///< trait picture number shown in the shop
    uint32_t speed = 0;          ///< speed picture number shown in the shop
    std::string bulletnum;       ///< text shown in front of the bullet count
    uint32_t cooltime = 0;       ///< cool-down shown in the shop
    uint32_t UpgradeMax = 0;     ///< highest upgrade level
    uint32_t weaponDamage = 0;   ///< base damage (fighting power)
    uint32_t damageUpgrade = 0;  ///< damage added per upgrade level (fighting power)
    uint32_t Cointype = 0;       ///< currency of a one-level upgrade: 1 gold, 2 medals
    uint32_t weaponCoin = 0;     ///< upgrade cost at level 0
    uint32_t weaponUpgrade = 0;  ///< upgrade cost added per level
    uint32_t fullcoinKind = 0;   ///< currency of the full upgrade: 1 gold, 2 medals
    uint32_t onekeyfull = 0;     ///< price of the full upgrade
    uint32_t priceKind = 0;      ///< currency of the price: 1 gold, 2 medals, other free
    uint32_t price = 0;          ///< price of one unit
    uint32_t bulletprice = 0;    ///< gold per clip
    std::string openinfo;        ///< how the item is unlocked
    uint32_t openforzs = 0;      ///< medals to unlock it at once

    /// Calls f(name, field) for every field in declared order (the attribute names of the file).
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("type", type);
        f("name", name);
        f("info", info);
        f("quality", quality);
        f("character", character);
        f("speed", speed);
        f("bulletnum", bulletnum);
        f("cooltime", cooltime);
        f("UpgradeMax", UpgradeMax);
        f("weaponDamage", weaponDamage);
        f("damageUpgrade", damageUpgrade);
        f("Cointype", Cointype);
        f("weaponCoin", weaponCoin);
        f("weaponUpgrade", weaponUpgrade);
        f("fullcoinKind", fullcoinKind);
        f("onekeyfull", onekeyfull);
        f("priceKind", priceKind);
        f("price", price);
        f("bulletprice", bulletprice);
        f("openinfo", openinfo);
        f("openforzs", openforzs);
    }
};

/// One line of story dialogue (plot.xml).
struct Plot {
    uint32_t id = 0;         ///< line id; lines of one level and moment run in ascending id
    uint32_t map = 0;        ///< level index + 1
    std::string name;        ///< speaker name shown
    std::string speaker;     ///< portrait base name ("plot/<speaker>.png"), empty for none
    uint32_t direction = 0;  ///< 0 speaker on the left, 1 on the right
    uint32_t time = 0;       ///< 1 at the level's start, 2 after its goal
    std::string info;        ///< the line's text

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("map", map);
        f("name", name);
        f("speaker", speaker);
        f("direction", direction);
        f("time", time);
        f("info", info);
    }
};

/// One user-visible text (language.xml), looked up by number.
struct Language {
    uint32_t id = 0;   ///< text number (1001 not enough gold, 1002 not enough medals ...)
    std::string info;  ///< the text

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("info", info);
    }
};

/// One normal level (levels.xml).
struct Levels {
    uint32_t id = 0;         ///< level index (30 is the tutorial's monster strength)
    uint32_t type = 0;       ///< level-map button picture
    std::string number;      ///< text on the level button
    std::string name;        ///< title of the information panel
    std::string target;      ///< target text, "|"-separated; part 1 is the HUD target count
    std::string monsteradd;  ///< "a|b|c|d|e": health (a..b)/10, damage (c..d)/10, speed e/10

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("type", type);
        f("number", number);
        f("name", name);
        f("target", target);
        f("monsteradd", monsteradd);
    }
};

/// One hell-mode level (hell_levels.xml); the same fields as a normal level.
struct Hell_Levels {
    uint32_t id = 0;         ///< level index
    uint32_t type = 0;       ///< level-map button picture
    std::string number;      ///< text on the level button
    std::string name;        ///< title of the information panel
    std::string target;      ///< target text, "|"-separated
    std::string monsteradd;  ///< monster multipliers, as for normal levels

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("type", type);
        f("number", number);
        f("name", name);
        f("target", target);
        f("monsteradd", monsteradd);
    }
};

/// One card-flip prize (flip.xml).
struct Flip {
    uint32_t id = 0;       ///< record id
    uint32_t itemid = 0;   ///< weapon index of the prize picture
    uint32_t type = 0;     ///< prize kind
    std::string name;      ///< prize name
    uint32_t num = 0;      ///< amount
    std::string tchance;   ///< chance text, kept as read
    std::string bchance;   ///< chance text, kept as read
    uint32_t fchance = 0;  ///< chance weight

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("itemid", itemid);
        f("type", type);
        f("name", name);
        f("num", num);
        f("tchance", tchance);
        f("bchance", bchance);
        f("fchance", fchance);
    }
};

/// One lucky-wheel prize (dayflip.xml).
struct DayFlip {
    uint32_t id = 0;        ///< 1..N consecutive; 1 is the spin-again cell
    uint32_t itemid = 0;    ///< weapon index (picture; the weapon of kinds 7 and 8)
    uint32_t type = 0;      ///< prize kind 1..8
    std::string name;       ///< cell label before "X" and the amount
    uint32_t num = 0;       ///< amount
    uint32_t showrate = 0;  ///< weight for appearing on the wheel
    uint32_t getrate = 0;   ///< weight for being drawn as the prize

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("itemid", itemid);
        f("type", type);
        f("name", name);
        f("num", num);
        f("showrate", showrate);
        f("getrate", getrate);
    }
};

/// One ranking opponent (ranking.xml).
struct Ranking {
    uint32_t id = 0;        ///< row id
    std::string name;       ///< opponent name
    uint32_t fighting = 0;  ///< fighting power

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("name", name);
        f("fighting", fighting);
    }
};

/// One achievement (achieve.xml); achievement id k uses profile index k − 1.
struct Achieve {
    uint32_t id = 0;      ///< 1..65
    std::string info;     ///< toast and list text
    uint32_t reward = 0;  ///< medals on claiming

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("info", info);
        f("reward", reward);
    }
};

/// One store row (store.xml); the type-3 rows describe the weapon packs in id order.
struct Store {
    uint32_t id = 0;    ///< row id
    uint32_t type = 0;  ///< row kind (3 = weapon pack)
    std::string info;   ///< title
    std::string des;    ///< description

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("type", type);
        f("info", info);
        f("des", des);
    }
};

/// One loading-screen tip (loading.xml); tips 1..18 are drawn.
struct LoadText {
    uint32_t id = 0;   ///< tip id
    std::string info;  ///< the tip

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("info", info);
    }
};

/// One tutorial text (guide.xml), keyed by tutorial step.
struct Guide {
    uint32_t id = 0;  ///< tutorial step
    std::string des;  ///< the text

    /// Calls f(name, field) for every field in declared order.
    template <class F>
    void forEachField(F&& f) {
        f("id", id);
        f("des", des);
    }
};

/// Opens and parses one XML file; owns the document and frees it when it goes.
class XMLManager {
  public:
    /// Config files larger than this are refused as broken.
    static constexpr size_t kMaxFileBytes = 16u * 1024u * 1024u;

    XMLManager();
    ~XMLManager();
    XMLManager(const XMLManager&) = delete;
    XMLManager& operator=(const XMLManager&) = delete;

    /// Reads directory + "/" + fileName through the engine's search paths and parses it with
    /// entity processing. The document, or null after logging "load xml faild xmlfile = ..." .
    tinyxml2::XMLDocument* Init(const std::string& fileName, const std::string& directory);
    /// Parses bytes already in memory; `path` names them in the log. Same result as Init.
    tinyxml2::XMLDocument* InitFromMemory(const char* data, size_t size, const std::string& path);
    /// Why the last Init gave null: "" when it did not, "not found" for a missing file, otherwise
    /// what was wrong with the bytes (too large, empty, not well-formed and where).
    const std::string& Failure() const { return m_failure; }

  private:
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    std::string m_failure;
};

/// The twelve configuration tables, in the order they are held.
enum class ConfigTable {
    Items,
    Plot,
    Language,
    Levels,
    HellLevels,
    Flip,
    DayFlip,
    Ranking,
    Achieve,
    Store,
    Loading,
    Guide,
};
/// Number of configuration tables.
inline constexpr int kConfigTableCount = 12;
/// The file name of a table ("items.xml" ...).
const char* ConfigFileName(ConfigTable table);
/// The record element name of a table ("items" ...), which is also the file's stem.
const char* ConfigElementName(ConfigTable table);

/// The process-wide configuration: twelve tables read from "config/*.xml", read-only once loaded.
class ItemsConfigs {
  public:
    /// The process-wide instance, created on first use and never destroyed.
    static ItemsConfigs* GetInstance();

    /// An empty set of tables (the game uses GetInstance(); tests and tools make their own).
    ItemsConfigs();
    ~ItemsConfigs();
    ItemsConfigs(const ItemsConfigs&) = delete;
    ItemsConfigs& operator=(const ItemsConfigs&) = delete;

    /// Each reads its file into its table: 1 on success, 0 when the file cannot be read or parsed
    /// or has no root element. Records already in the table are kept (the first id wins).
    int initItems();
    int initPlot();        ///< plot.xml, as initItems
    int initLanguage();    ///< language.xml, as initItems
    int initLevels();      ///< levels.xml, as initItems
    int initHellLevels();  ///< hell_levels.xml, as initItems
    int initFlip();        ///< flip.xml, as initItems
    int initDayFlip();     ///< dayflip.xml, as initItems
    int initRanking();     ///< ranking.xml, as initItems
    int initAchieve();     ///< achieve.xml, as initItems
    int initStore();       ///< store.xml, as initItems
    int initLoading();     ///< loading.xml, as initItems
    int initGuide();       ///< guide.xml, as initItems

    /// Reads one table from its file (the init… operation of that table).
    int init(ConfigTable table);
    /// Reads one table from bytes in memory instead of its file; `size` bytes, not 0-terminated.
    int initFromMemory(ConfigTable table, const char* data, size_t size);
    /// Runs all twelve loaders in the start-up order (language first); the number that succeeded.
    int initAll();

    /// A copy of the item; a record with id 0, empty texts and zero numbers when it is absent.
    ShopItems FindItems(uint32_t id) const;
    const Plot* FindPlot(uint32_t id) const;               ///< the line, or null
    const Language* FindLanguage(uint32_t id) const;       ///< the text, or null
    const Levels* FindLevels(uint32_t id) const;           ///< the level, or null
    const Hell_Levels* FindHellLevels(uint32_t id) const;  ///< the hell level, or null
    const Flip* FindFilp(uint32_t id) const;               ///< the card-flip prize, or null
    const DayFlip* FindDayFlip(uint32_t id) const;         ///< the wheel prize, or null
    const Ranking* FindRanking(uint32_t id) const;         ///< the ranking row, or null
    const Achieve* FindAchieve(uint32_t id) const;         ///< the achievement, or null
    const Store* FindStore(uint32_t id) const;             ///< the store row, or null
    const LoadText* FindLoading(uint32_t id) const;        ///< the loading tip, or null
    const Guide* FindGuide(uint32_t id) const;             ///< the tutorial text, or null

    /// Whole tables in id order, for the Parts that walk them.
    const std::map<uint32_t, ShopItems>& ItemsTable() const { return m_items; }
    const std::map<uint32_t, Plot>& PlotTable() const { return m_plot; }                     ///< plot lines
    const std::map<uint32_t, Language>& LanguageTable() const { return m_language; }         ///< texts
    const std::map<uint32_t, Levels>& LevelsTable() const { return m_levels; }               ///< levels
    const std::map<uint32_t, Hell_Levels>& HellLevelsTable() const { return m_hellLevels; }  ///< hell
    const std::map<uint32_t, Flip>& FlipTable() const { return m_flip; }                     ///< card flip
    const std::map<uint32_t, DayFlip>& DayFlipTable() const { return m_dayFlip; }            ///< wheel
    const std::map<uint32_t, Ranking>& RankingTable() const { return m_ranking; }            ///< ranking
    const std::map<uint32_t, Achieve>& AchieveTable() const { return m_achieve; }            ///< achievements
    const std::map<uint32_t, Store>& StoreTable() const { return m_store; }                  ///< store rows
    const std::map<uint32_t, LoadText>& LoadingTable() const { return m_loading; }           ///< tips
    const std::map<uint32_t, Guide>& GuideTable() const { return m_guide; }                  ///< guide texts
    /// Number of records in a table.
    size_t Count(ConfigTable table) const;

  private:
    int loadDocument(ConfigTable table, tinyxml2::XMLDocument* doc, const std::string& failure);

    std::map<uint32_t, ShopItems> m_items;
    std::map<uint32_t, Plot> m_plot;
    std::map<uint32_t, Language> m_language;
    std::map<uint32_t, Levels> m_levels;
    std::map<uint32_t, Hell_Levels> m_hellLevels;
    std::map<uint32_t, Flip> m_flip;
    std::map<uint32_t, DayFlip> m_dayFlip;
    std::map<uint32_t, Ranking> m_ranking;
    std::map<uint32_t, Achieve> m_achieve;
    std::map<uint32_t, Store> m_store;
    std::map<uint32_t, LoadText> m_loading;
    std::map<uint32_t, Guide> m_guide;
};
