// The shipped configuration in assets/config/: every id the game looks up is there, and the
// values obey the rules the reading code relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"
#include "game/data/items_configs.h"
#include "game/data/items_configs_json.h"

namespace {

// Used as the only search path wherever the shipped files are loaded, so that no other copy of
// them can be found first.
const std::string kAssets = std::string(OUTBREAK_SOURCE_DIR) + "/assets";

// Loads the shipped files once for the whole suite. The tests share that one instance and reach it
// through c(), which is const, so none of them can alter what the next one sees.
class ShippedConfig : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Has to be copied before the next line replaces the paths, since TearDownTestSuite
        // restores them from here.
        saved_ = new std::vector<std::string>(engine::files().searchPaths());
        engine::files().setSearchPaths({kAssets});
        configs_ = new ItemsConfigs();
        engine::LogCapture log;
        loaded_ = configs_->initAll();
        // The capture ends with this function, so its lines are copied out for
        // AllTwelveFilesLoadCleanly to examine later.
        log_ = new std::vector<std::string>(log.lines());
    }
    static void TearDownTestSuite() {
        engine::files().setSearchPaths(*saved_);
        delete saved_;
        delete configs_;
        delete log_;
    }
    const ItemsConfigs& c() const { return *configs_; }

    static inline std::vector<std::string>* saved_ = nullptr;
    static inline std::vector<std::string>* log_ = nullptr;
    static inline ItemsConfigs* configs_ = nullptr;
    static inline int loaded_ = 0;
};

// Keeps empty pieces: "a||b" gives three, and an empty text gives one empty piece. The result
// therefore has one element more than there are separators, which is what the part counts in the
// level test build on.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : s) {
        if (ch == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

// Accepts exactly the texts that ParseConfigNumber reads in full as base ten. "0" passes, but "08"
// does not: it would be taken as octal, stop at the 8 and yield 0.
bool isDecimal(const std::string& s) {
    if (s.empty() || (s.size() > 1 && s[0] == '0')) return false;  // a leading 0 would read as octal
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// Returns the number of %d in the text, or -1 if a percent sign is followed by anything else, "%%"
// included. "%d of %d" gives 2.
int countConversions(const std::string& s) {
    int n = 0;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty text. The loop
    // thus never sees a percent sign in last place.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (s[i] == '%') {
            if (s[i + 1] == 'd')
                ++n;
            else
                return -1;  // anything but %d is not a format the game fills
        }
    // Catches that last character: "50%" gives -1. The test for empty comes first because back()
    // must not be called on an empty string.
    return s.empty() || s.back() != '%' ? n : -1;
}

TEST_F(ShippedConfig, AllTwelveFilesLoadCleanly) {
    EXPECT_EQ(loaded_, 12);
    // The count of 12 is not enough on its own, because a file with skipped records still counts
    // as loaded. The log is where such records show, so a single line fails the test.
    for (const std::string& line : *log_) ADD_FAILURE() << "log: " << line;
}

TEST_F(ShippedConfig, EveryLookedUpIdExists) {
    struct Required {
        ConfigTable table;
        // May be empty, as for Store, Flip and Plot: then the table only has to hold at least one
        // record.
        std::vector<uint32_t> ids;
    };
    // Both ends are included, so range(1, 1088) yields 1088 ids.
    auto range = [](uint32_t from, uint32_t to) {
        std::vector<uint32_t> v;
        for (uint32_t i = from; i <= to; ++i) v.push_back(i);
        return v;
    };
    const Required required[] = {
        {ConfigTable::Language,
         {1001, 1002, 1003, 1004, 1006, 1008, 1009, 1010, 1011, 1012, 1019, 1020, 1021, 1022, 1023,
          1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1037, 1038, 1039, 1044, 1045, 1046}},
        {ConfigTable::Items, range(1001, 1023)},
        {ConfigTable::Levels, range(0, 30)},
        {ConfigTable::HellLevels, range(0, 29)},
        {ConfigTable::Loading, range(1, 18)},
        {ConfigTable::Guide,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 22, 23, 24, 25, 26, 28, 29, 32, 34, 35}},
        {ConfigTable::Ranking, range(1, 1088)},
        {ConfigTable::Achieve, range(1, 65)},
        {ConfigTable::DayFlip, {1}},
        {ConfigTable::Store, {}},
        {ConfigTable::Flip, {}},
        {ConfigTable::Plot, {}},
    };
    // The Find methods differ in name and result type from table to table. The JSON form lets one
    // loop check all of them, with the ids as text keys.
    const auto j = ConfigToJson(c());
    for (const Required& r : required) {
        // Doubles as the member name in the JSON, so it must match what ConfigToJson writes:
        // operator[] on a const json may not be given an absent key.
        const char* stem = ConfigElementName(r.table);
        EXPECT_GT(c().Count(r.table), 0u) << stem;
        for (uint32_t id : r.ids) EXPECT_TRUE(j[stem].contains(std::to_string(id))) << stem << " id " << id;
    }
}

// Weapon index, item id, damage base and step, clip size: the game's own weapon table.
struct Weapon {
    // Equals the row's position in kWeapons. The lucky wheel test uses a prize's itemid directly
    // as a subscript, so rows must stay in this order without gaps.
    int index;
    uint32_t id, base, step, clip;
};
const Weapon kWeapons[] = {
    {0, 1010, 40, 15, 0},      {1, 1009, 2000, 200, 0},    {2, 1004, 150, 30, 0},
    {3, 1001, 25, 5, 20},      {4, 1012, 50, 5, 150},      {5, 1016, 626, 40, 75},
    {6, 1005, 150, 20, 0},     {7, 1013, 160, 10, 50},     {8, 1019, 2523, 160, 60},
    {9, 1015, 394, 25, 75},    {10, 1021, 6331, 350, 150}, {11, 1014, 253, 15, 75},
    {12, 1020, 4005, 250, 50}, {13, 1006, 180, 20, 0},     {14, 1007, 250, 50, 0},
    {15, 1008, 300, 70, 0},    {16, 1018, 1594, 100, 100}, {17, 1002, 165, 10, 50},
    {18, 1017, 996, 65, 60},   {19, 1003, 675, 50, 50},    {20, 1023, 14600, 800, 50},
    {21, 1022, 9696, 500, 50}, {22, 1011, 120, 30, 0},
};

TEST_F(ShippedConfig, ItemsFollowTheShopTabsAndMirrorTheWeaponTable) {
    for (const Weapon& w : kWeapons) {
        const ShopItems it = c().FindItems(w.id);
        // An absent item would arrive as an empty record with id 0. Stopping here gives one clear
        // failure instead of a dozen misleading ones.
        ASSERT_EQ(it.id, w.id);
        // The lists fill by type (2, 1, 4, 3 into tabs 1..4) and must agree with the tab of each id.
        const uint32_t type = w.id <= 1003 ? 1 : w.id <= 1008 ? 2 : w.id <= 1011 ? 3 : 4;
        EXPECT_EQ(it.type, type) << w.id;
        EXPECT_EQ(it.weaponDamage, w.base) << w.id;
        EXPECT_EQ(it.damageUpgrade, w.step) << w.id;
        EXPECT_EQ(it.UpgradeMax, 5u) << w.id;
        EXPECT_TRUE(it.quality >= 1 && it.quality <= 5) << w.id;
        EXPECT_TRUE(it.Cointype == 1 || it.Cointype == 2) << w.id;
        EXPECT_TRUE(it.fullcoinKind == 1 || it.fullcoinKind == 2) << w.id;
        EXPECT_TRUE(it.priceKind == 1 || it.priceKind == 2) << w.id;
        EXPECT_FALSE(it.name.empty()) << w.id;
        EXPECT_FALSE(it.openinfo.empty()) << w.id;
        // Buying everything from level 0 one level at a time costs at least the one-step price,
        // and every level-up costs something.
        EXPECT_GT(it.weaponCoin, 0u) << w.id;
        // Prices in different currencies cannot be compared. The bound is the sum of five
        // level-ups whose price grows by weaponUpgrade each time, with 0 + 1 + 2 + 3 + 4 = 10
        // steps in all. For 100 and 50 that is 100 + 150 + 200 + 250 + 300 = 1000.
        if (it.Cointype == it.fullcoinKind) {
            EXPECT_LE(it.onekeyfull, 5 * it.weaponCoin + 10 * it.weaponUpgrade) << w.id;
        }
        // Clip size 0 marks a weapon without clips, which needs no bullet price. Weapon 1001 has
        // clips of 20 but is exempt.
        if (w.clip > 0 && w.id != 1001) {
            EXPECT_GT(it.bulletprice, 0u) << w.id;
        }
        if (w.id != 1001 && w.id != 1004 && w.id != 1009 && w.id != 1010 && w.id != 1011) {
            EXPECT_GT(it.price, 0u) << w.id;
            EXPECT_GT(it.openforzs, 0u) << w.id;
        }
    }
    // The tutorial buys 1012 with the newcomer gift's 1000 gold and gets 500 back for its clips.
    const ShopItems mg = c().FindItems(1012);
    EXPECT_EQ(mg.priceKind, 1u);
    EXPECT_LE(mg.price, 1000u);
    // What is left of the 1000 plus the 500 has to cover the clips. At the highest allowed price
    // of 1000, that leaves exactly 500 for them.
    EXPECT_LE(mg.price + mg.bulletprice, 1500u);
    for (const auto& [id, item] : c().ItemsTable())
        if (item.type == 4) {
            EXPECT_EQ(id, 1012u) << "1012 must be the first heavy gun the shop selects";
            break;
        }
}

TEST_F(ShippedConfig, LevelTargetsAndMonsterMultipliersReadAsTheBattleExpects) {
    // Kill counts of the HUD's fixed target table for ordinary levels (mission type 0).
    const std::map<uint32_t, int> kills = {{0, 30},  {2, 35},  {6, 35},  {4, 40},  {8, 40},
                                           {10, 40}, {12, 40}, {14, 55}, {16, 65}, {18, 50},
                                           {20, 50}, {22, 50}, {24, 60}, {26, 60}, {28, 60}};
    std::set<std::string> numbers;
    // Level 30 is the tutorial. It has a normal record but no hell twin, hence the i < 30
    // conditions in the loop.
    for (uint32_t i = 0; i <= 30; ++i) {
        const Levels* l = c().FindLevels(i);
        ASSERT_NE(l, nullptr) << i;
        const auto target = split(l->target, '|');
        EXPECT_LE(target.size(), 3u) << i;
        if (i < 30) {
            // Picks levels 5, 11, 17, 23 and 29.
            const bool boss = i % 6 == 5;
            if (boss) {
                EXPECT_EQ(l->type, 6u) << i;
            }
            // An ordinary target such as "Kill |30| zombies" splits into three parts with the
            // number at index 1, where the kill count is compared below. Boss targets have no bar
            // at all, and level 3 has just one.
            const size_t parts = boss ? 1 : i == 3 ? 2 : 3;
            EXPECT_EQ(target.size(), parts) << i;
            if (kills.count(i)) {
                ASSERT_GE(target.size(), 2u) << i;
                EXPECT_EQ(target[1], std::to_string(kills.at(i))) << "HUD count of level " << i;
            }
            for (char ch : l->number) EXPECT_TRUE((ch >= '0' && ch <= '9') || ch == '-') << i;
            // insert reports false in second when the text is already in the set, so two levels
            // with the same number fail here.
            EXPECT_TRUE(numbers.insert(l->number).second) << "button text repeats: " << l->number;
            const Hell_Levels* h = c().FindHellLevels(i);
            ASSERT_NE(h, nullptr) << i;
            EXPECT_EQ(h->target, l->target) << i;
        }
        if (i == 0) {
            EXPECT_EQ(l->type, 1u);
        }
        for (const std::string* add :
             {&l->monsteradd, i < 30 ? &c().FindHellLevels(i)->monsteradd : &l->monsteradd}) {
            const auto parts = split(*add, '|');
            // A value such as "8|10|8|10|10" holds two ranges, each with its lower end first, and
            // a fifth number. This must be an ASSERT because all five parts are indexed below.
            ASSERT_EQ(parts.size(), 5u) << i << ": " << *add;
            for (const auto& p : parts) EXPECT_TRUE(isDecimal(p)) << i << ": " << *add;
            const uint32_t a = ParseConfigNumber(parts[0].c_str()), b = ParseConfigNumber(parts[1].c_str());
            const uint32_t cc = ParseConfigNumber(parts[2].c_str()), d = ParseConfigNumber(parts[3].c_str());
            EXPECT_TRUE(a >= 1 && a <= b) << i << ": " << *add;
            EXPECT_TRUE(cc >= 1 && cc <= d) << i << ": " << *add;
            EXPECT_GE(ParseConfigNumber(parts[4].c_str()), 10u) << i;
        }
    }
    // The tutorial boss (10080 health times the multiplier) must fall to one 12000 thunder strike.
    const auto tutorial = split(c().FindLevels(30)->monsteradd, '|');
    // The bound works out with a multiplier counted in tenths: 10080 * 11 / 10 = 11088 stays below
    // 12000, whereas 12 would give 12096.
    EXPECT_LE(ParseConfigNumber(tutorial[1].c_str()), 11u);
    // Hell levels are harder than their normal twins.
    for (uint32_t i = 0; i < 30; ++i) {
        const auto n = split(c().FindLevels(i)->monsteradd, '|');
        const auto h = split(c().FindHellLevels(i)->monsteradd, '|');
        EXPECT_GT(ParseConfigNumber(h[0].c_str()), ParseConfigNumber(n[0].c_str())) << i;
    }
}

TEST_F(ShippedConfig, LanguageFormatsAndDefaultName) {
    const std::map<uint32_t, int> formats = {{1010, 1}, {1028, 1}, {1029, 1}, {1030, 2}, {1031, 1}};
    // Covers the ids without gaps, also those the lookup list above leaves out, such as 1005. An
    // id not named in formats must contain no conversion, and the -1 for a malformed text never
    // equals an expected count.
    for (uint32_t id = 1001; id <= 1046; ++id) {
        const Language* t = c().FindLanguage(id);
        ASSERT_NE(t, nullptr) << id;
        EXPECT_FALSE(t->info.empty()) << id;
        const int expected = formats.count(id) ? formats.at(id) : 0;
        EXPECT_EQ(countConversions(t->info), expected) << id << ": " << t->info;
    }
    const std::string& name = c().FindLanguage(1026)->info;
    // size() counts bytes, not letters, so a name with characters outside ASCII has room for fewer
    // than six.
    EXPECT_LE(name.size(), 6u);
    EXPECT_EQ(name.find_first_of(" \r\n"), std::string::npos);
}

TEST_F(ShippedConfig, PlotGuideTipsStoreAchievementsRanking) {
    bool tutorialLine = false;
    for (const auto& [id, p] : c().PlotTable()) {
        if (p.map == 1 && p.time == 1 && !p.info.empty()) tutorialLine = true;
        // Map numbers are one higher than level numbers: map 1 is level 0, as the message for
        // tutorialLine shows.
        EXPECT_TRUE(p.map >= 1 && p.map <= 30) << id;
        EXPECT_TRUE(p.time == 1 || p.time == 2) << id;
        EXPECT_LE(p.direction, 1u) << id;
        for (char ch : p.speaker)
            EXPECT_TRUE(isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '-') << id;
    }
    EXPECT_TRUE(tutorialLine) << "level 0 needs a start line, or the tutorial cannot finish";

    int packs = 0;
    for (const auto& [id, s] : c().StoreTable())
        if (s.type == 3) {
            ++packs;
            EXPECT_FALSE(s.des.empty()) << id;
        }
    EXPECT_EQ(packs, 7);

    for (uint32_t id = 1; id <= 65; ++id) {
        const Achieve* a = c().FindAchieve(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_GT(a->reward, 0u) << id;
        EXPECT_FALSE(a->info.empty()) << id;
    }
    // With ids 1 to 65 found one by one above, a count of 65 also rules out any further record.
    EXPECT_EQ(c().Count(ConfigTable::Achieve), 65u);
    EXPECT_EQ(c().Count(ConfigTable::Ranking), 1088u);
    for (const auto& [id, r] : c().RankingTable()) {
        EXPECT_FALSE(r.name.empty()) << id;
        EXPECT_TRUE(r.fighting >= 2000 && r.fighting <= 60000) << id;
    }
    for (uint32_t id = 1; id <= 18; ++id) EXPECT_FALSE(c().FindLoading(id)->info.empty()) << id;
}

TEST_F(ShippedConfig, LuckyWheelRecordsCanAlwaysBeDrawn) {
    const auto& wheel = c().DayFlipTable();
    ASSERT_GE(wheel.size(), 12u);
    ASSERT_LE(wheel.size(), 33u);
    uint32_t expect = 1, show = 0, get = 0, spinAgainShow = 0;
    int drawable = 0;
    for (const auto& [id, d] : wheel) {
        // Relies on the table being walked in ascending id order. A gap, say 1, 2, 4, fails at the
        // 4, where 3 was due.
        EXPECT_EQ(id, expect++) << "ids must be consecutive from 1";
        show += d.showrate;
        get += d.getrate;
        if (id == 1) spinAgainShow = d.showrate;
        // Counts the cells that can be won: not the spin-again cell with id 1, not type 8, and
        // only those with a getrate above zero.
        if (id != 1 && d.type != 8 && d.getrate > 0) ++drawable;
        EXPECT_TRUE(d.type <= 8) << id;
        if (d.type == 7) {
            // The subscript stays inside the 23 rows because the loader drops type 7 records whose
            // itemid is above 22.
            const Weapon& w = kWeapons[d.itemid];
            EXPECT_GT(w.clip, 0u) << "bullet prize for a weapon without clips: " << id;
        }
    }
    EXPECT_GT(show, 0u);
    EXPECT_GT(get, 0u);
    // At most a tenth of the total: a showrate sum of 100 allows up to 10 for id 1.
    EXPECT_LE(spinAgainShow * 10, show) << "spin-again cells should be rare";
    EXPECT_GE(drawable, 10);
}

TEST_F(ShippedConfig, RunningEveryLoaderAgainChangesNothing) {
    ItemsConfigs again;
    again.initAll();
    const auto before = ConfigToJson(again);
    // The second run still returns 12, since every file is read again, but each record is now a
    // duplicate and is dropped. The comparison below would reveal any field that was overwritten.
    EXPECT_EQ(again.initAll(), 12);
    EXPECT_EQ(ConfigToJson(again), before);
    EXPECT_EQ(before, ConfigToJson(c()));
}

TEST(ShippedWordList, CarriageReturnLinesWithoutEmptyWords) {
    // Binary mode keeps each carriage return as it stands in the file; the checks below depend on
    // seeing it.
    std::ifstream in(kAssets + "/filterword.txt", std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_LT(text.size(), 15000u);
    EXPECT_NE(text.front(), '\r');
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> words;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        // A carriage return ends the word and a line feed right after it is swallowed:
        // "ab\r\ncd\r\n" gives "ab" and "cd" and leaves cur empty. So a line feed that reaches the
        // other branch has no carriage return before it.
        if (text[i] == '\r') {
            // An empty word would be found in every text, at position 0, so even the default name
            // would be caught.
            EXPECT_FALSE(cur.empty()) << "empty word at byte " << i;
            words.push_back(cur);
            cur.clear();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            ASSERT_NE(text[i], '\n') << "line feed without a carriage return at byte " << i;
            cur += text[i];
        }
    }
    EXPECT_TRUE(cur.empty()) << "last word lacks its carriage return";
    EXPECT_GE(words.size(), 5u);
    // The default player name must pass the filter.
    ItemsConfigs c;
    // This test does not use the ShippedConfig fixture, so it has to set and restore the search
    // paths itself.
    const auto saved = engine::files().searchPaths();
    engine::files().setSearchPaths({kAssets});
    ASSERT_EQ(c.initLanguage(), 1);
    engine::files().setSearchPaths(saved);
    for (const auto& w : words) EXPECT_EQ(c.FindLanguage(1026)->info.find(w), std::string::npos) << w;
}

}  // namespace
