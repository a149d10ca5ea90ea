// The configuration loader: number parsing, record reading, duplicates, failures and the checks
// that keep a bad file from reaching past a profile array.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"
#include "game/data/items_configs.h"
#include "game/data/items_configs_json.h"

namespace {

// Passes the length explicitly, so a document holding a zero byte, like the binary junk case
// further down, reaches the parser whole. The result is 1 for a document that was read and 0 for
// one that was refused.
int load(ItemsConfigs& c, ConfigTable t, const std::string& xml) {
    return c.initFromMemory(t, xml.data(), xml.size());
}

TEST(ParseConfigNumber, AutomaticBaseStopsAtTheFirstCharacterThatDoesNotFit) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    // The prefix picks the base. "0778" is octal and stops at the 8, which leaves 077 = 7 * 8 + 7
    // = 63, while "09" stops right after its 0. Values too large for 32 bits stick at UINT32_MAX:
    // wrapping would turn 4294967296 into 0.
    const Case cases[] = {
        {"10", 10},
        {"010", 8},
        {"0x10", 16},
        {"0X1f", 31},
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"09", 0},
        {"0778", 63},
        {"0x", 0},
        {"0xg", 0},
        {" 42", 42},
        {"+7", 7},
        {"-5", 0},
        {"-0x10", 0},
        {"4294967295", UINT32_MAX},
        {"4294967296", UINT32_MAX},
        {"99999999999999999999999", UINT32_MAX},
        {"0xFFFFFFFFFF", UINT32_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseConfigNumber(c.text), c.value) << '"' << c.text << '"';
    // Null is legal input and counts as zero, just like an empty text.
    EXPECT_EQ(ParseConfigNumber(nullptr), 0u);
}

TEST(ItemsConfigsLoader, ReadsEveryFieldByItsAttributeName) {
    ItemsConfigs c;
    ASSERT_EQ(
        load(c, ConfigTable::Items,
             "<r><items id='1005' type='2' name='Fire &amp; Ice' info='hot' quality='010' character='0x10'"
             " speed='3' bulletnum='x ' cooltime='180' UpgradeMax='5' weaponDamage='150' damageUpgrade='20'"
             " Cointype='1' weaponCoin='100' weaponUpgrade='50' fullcoinKind='2' onekeyfull='90'"
             " priceKind='1' price='1500' bulletprice='7' openinfo='later' openforzs='15'/></r>"),
        1);
    const ShopItems it = c.FindItems(1005);
    // The id tells whether the lookup succeeded. An absent item comes back as an empty record with
    // id 0, not as null, so the other fields mean nothing until this holds.
    EXPECT_EQ(it.id, 1005u);
    EXPECT_EQ(it.type, 2u);
    EXPECT_EQ(it.name, "Fire & Ice");  // entities are processed
    EXPECT_EQ(it.info, "hot");
    EXPECT_EQ(it.quality, 8u);     // octal
    EXPECT_EQ(it.character, 16u);  // hexadecimal
    // Texts are not trimmed: the trailing space of the attribute is part of the value.
    EXPECT_EQ(it.bulletnum, "x ");
    EXPECT_EQ(it.UpgradeMax, 5u);
    EXPECT_EQ(it.fullcoinKind, 2u);
    EXPECT_EQ(it.onekeyfull, 90u);
    EXPECT_EQ(it.price, 1500u);
    EXPECT_EQ(it.bulletprice, 7u);
    EXPECT_EQ(it.openinfo, "later");
    EXPECT_EQ(it.openforzs, 15u);
}

TEST(ItemsConfigsLoader, FirstIdWinsAndLaterElementsOfAnyNameAreRecords) {
    ItemsConfigs c;
    ASSERT_EQ(load(c, ConfigTable::Levels,
                   "<root>"
                   "  <other id='7' name='before the first levels element: not a record'/>"
                   "  <levels id='1' name='first' target='Kill |30| zombies' monsteradd='8|10|8|10|10'/>"
                   "  <levels id='1' name='second'/>"
                   "  <stage id='2' name='another element name, still a record'/>"
                   "</root>"),
              1);
    // ASSERT rather than EXPECT, because the following lines dereference the pointer: on null the
    // test has to end here.
    ASSERT_NE(c.FindLevels(1), nullptr);
    EXPECT_EQ(c.FindLevels(1)->name, "first");
    // The bars stay in the stored text. Cutting it into parts is left to whoever reads the record.
    EXPECT_EQ(c.FindLevels(1)->target, "Kill |30| zombies");
    ASSERT_NE(c.FindLevels(2), nullptr);
    EXPECT_EQ(c.FindLevels(2)->name, "another element name, still a record");
    EXPECT_EQ(c.FindLevels(7), nullptr);
    // Four elements went in. Id 7 stands before the first levels element and the second id 1 is a
    // duplicate, so ids 1 and 2 remain.
    EXPECT_EQ(c.Count(ConfigTable::Levels), 2u);

    // Reloading adds only new ids and never changes a record already read.
    ASSERT_EQ(
        load(c, ConfigTable::Levels, "<r><levels id='1' name='changed'/><levels id='3' name='new'/></r>"), 1);
    // The reload returned 1 although one of its two records was dropped: the result speaks for the
    // document, not for each record. The count therefore goes from 2 to 3.
    EXPECT_EQ(c.FindLevels(1)->name, "first");
    ASSERT_NE(c.FindLevels(3), nullptr);
    EXPECT_EQ(c.Count(ConfigTable::Levels), 3u);
}

TEST(ItemsConfigsLoader, MissingAttributesAndMissingIds) {
    ItemsConfigs c;
    ASSERT_EQ(load(c, ConfigTable::Plot, "<r><plot id='4' map='1'/></r>"), 1);
    const Plot* p = c.FindPlot(4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->map, 1u);
    EXPECT_EQ(p->time, 0u);
    EXPECT_EQ(p->speaker, "");
    EXPECT_EQ(p->info, "");

    // Every lookup of an absent id: the empty item record, or null.
    const ShopItems none = c.FindItems(1001);
    EXPECT_EQ(none.id, 0u);
    EXPECT_EQ(none.price, 0u);
    EXPECT_TRUE(none.name.empty() && none.info.empty() && none.bulletnum.empty() && none.openinfo.empty());
    EXPECT_EQ(c.FindPlot(5), nullptr);
    EXPECT_EQ(c.FindLanguage(1001), nullptr);
    // Id 0 is a real level in the shipped tables, so a level that is absent has to show as null
    // and cannot be signalled by a zero id.
    EXPECT_EQ(c.FindLevels(0), nullptr);
    EXPECT_EQ(c.FindHellLevels(0), nullptr);
    EXPECT_EQ(c.FindFilp(1), nullptr);
    EXPECT_EQ(c.FindDayFlip(1), nullptr);
    EXPECT_EQ(c.FindRanking(1), nullptr);
    EXPECT_EQ(c.FindAchieve(1), nullptr);
    EXPECT_EQ(c.FindStore(1), nullptr);
    EXPECT_EQ(c.FindLoading(1), nullptr);
    EXPECT_EQ(c.FindGuide(1), nullptr);
}

TEST(ItemsConfigsLoader, BrokenDocumentsAreLoggedAndLeaveTheTableAsItWas) {
    ItemsConfigs c;
    // One good record goes in first. Each broken document below is then checked against it, which
    // shows that a failed load neither clears the table nor adds to it.
    ASSERT_EQ(load(c, ConfigTable::Guide, "<r><guide id='1' des='kept'/></r>"), 1);
    struct Case {
        const char* what;
        std::string xml;
        // Chooses between two opposite expectations: true wants the line with the parser's errcode
        // and no "can not find", false wants the reverse. A document holding only a comment parses
        // without error, so its lack of a root element is reported as not found.
        bool parseError;
        const char* reported;  // what the second line says really failed
    };
    const Case cases[] = {
        {"unclosed element", "<r><guide id='2' des='x'>", true,
         "can not read guide.xml: not well-formed XML ("},
        {"bad attribute", "<r><guide id=2/></r>", true, "can not read guide.xml: not well-formed XML ("},
        {"empty file", "", true, "can not read guide.xml: the file is empty"},
        {"binary junk", std::string("\x00\xff<\x01", 4), true, "can not read guide.xml: "},
        {"no root element", "<?xml version='1.0'?><!-- only a comment -->", false, "can not find guide.xml"},
    };
    for (const Case& k : cases) {
        // Created anew for each case, so that a line logged by an earlier document cannot satisfy
        // the checks of a later one.
        engine::LogCapture log;
        EXPECT_EQ(load(c, ConfigTable::Guide, k.xml), 0) << k.what;
        EXPECT_EQ(log.contains("load xml faild xmlfile = config/guide.xml errcode = "), k.parseError)
            << k.what;
        EXPECT_TRUE(log.contains(k.reported)) << k.what;
        EXPECT_EQ(log.contains("can not find"), !k.parseError)
            << k.what << ": a file that is there is not missing";
        EXPECT_EQ(c.Count(ConfigTable::Guide), 1u) << k.what;
        ASSERT_NE(c.FindGuide(1), nullptr);
        EXPECT_EQ(c.FindGuide(1)->des, "kept");
    }
}

TEST(ItemsConfigsLoader, ParserErrorCodeIsLogged) {
    ItemsConfigs c;
    engine::LogCapture log;
    EXPECT_EQ(load(c, ConfigTable::Store, "<r><store id='1'></r>"), 0);
    // Parsing the same text directly yields the expected code, so the test does not depend on the
    // number tinyxml2 gives this error.
    tinyxml2::XMLDocument probe;
    const int code = int(probe.Parse("<r><store id='1'></r>"));
    EXPECT_TRUE(log.contains("load xml faild xmlfile = config/store.xml errcode = " + std::to_string(code)));
}

TEST(ItemsConfigsLoader, MissingFileThroughTheSearchPaths) {
    // The search paths belong to the shared file system object, not to this test, so they are kept
    // here and put back at the end for the tests that follow.
    const auto saved = engine::files().searchPaths();
    const auto dir = std::filesystem::path(OUTBREAK_BINARY_DIR) / "test_game_config_files";
    // Clears what an earlier run may have left. A stray guide.xml in this folder would make the
    // failing load below succeed.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
    // The stream is a temporary, so it is closed and its text flushed at the end of this
    // statement, before initLoading opens the file.
    std::ofstream(dir / "config" / "loading.xml") << "<r><loading id='3' info='tip three'/></r>";
    engine::files().setSearchPaths({dir.string()});

    ItemsConfigs c;
    EXPECT_EQ(c.initLoading(), 1);
    ASSERT_NE(c.FindLoading(3), nullptr);
    EXPECT_EQ(c.FindLoading(3)->info, "tip three");
    {
        engine::LogCapture log;
        // Only loading.xml was written. A file that is absent logs both lines, the one with
        // errcode and "can not find", unlike the documents loaded from memory above, which log one
        // or the other.
        EXPECT_EQ(c.initGuide(), 0);
        EXPECT_TRUE(log.contains("load xml faild xmlfile = config/guide.xml errcode = "));
        EXPECT_TRUE(log.contains("can not find guide.xml"));
    }
    EXPECT_EQ(c.Count(ConfigTable::Guide), 0u);
    engine::files().setSearchPaths(saved);
    std::filesystem::remove_all(dir);
}

TEST(ItemsConfigsLoader, OversizedFileIsRefused) {
    ItemsConfigs c;
    std::string xml = "<r><language id='1' info='x'/>";
    // Pads the text with spaces to exactly one byte above the limit.
    xml.resize(XMLManager::kMaxFileBytes + 1, ' ');
    engine::LogCapture log;
    EXPECT_EQ(c.initFromMemory(ConfigTable::Language, xml.data(), xml.size()), 0);
    EXPECT_TRUE(log.contains("load xml faild xmlfile = config/language.xml"));
    EXPECT_EQ(c.FindLanguage(1), nullptr);
}

// Ids that index profile arrays elsewhere are checked once, here.
TEST(ItemsConfigsLoader, RecordsThatWouldIndexPastProfileArraysAreSkipped) {
    ItemsConfigs c;
    engine::LogCapture log;
    // The ids sit on both sides of each bound: 1000 and 1024 just outside, 1001 and 1023 just
    // inside. A skipped record does not fail its file, so the result is still 1.
    ASSERT_EQ(load(c, ConfigTable::Items,
                   "<r><items id='1000'/><items id='1001'/><items id='1023'/><items id='1024'/></r>"),
              1);
    EXPECT_EQ(c.FindItems(1000).id, 0u);
    EXPECT_EQ(c.FindItems(1024).id, 0u);
    EXPECT_EQ(c.FindItems(1001).id, 1001u);
    EXPECT_EQ(c.FindItems(1023).id, 1023u);
    EXPECT_TRUE(log.contains("items.xml: item id 1024 is outside 1001..1023, skipped"));

    ASSERT_EQ(load(c, ConfigTable::Achieve,
                   "<r><achieve id='0'/><achieve id='1'/><achieve id='65'/><achieve id='66'/></r>"),
              1);
    // Ids 0 and 66 are dropped, 1 and 65 stay.
    EXPECT_EQ(c.Count(ConfigTable::Achieve), 2u);
    EXPECT_NE(c.FindAchieve(65), nullptr);
    EXPECT_EQ(c.FindAchieve(66), nullptr);

    // For types 7 and 8 the itemid is checked as well as the id. With type 7, itemid 22 passes and
    // 23 does not; with type 8, 99 is refused, yet the same 99 passes with type 2. The ids
    // themselves must lie in 1..33.
    ASSERT_EQ(load(c, ConfigTable::DayFlip,
                   "<r><dayflip id='1' type='7' itemid='22'/><dayflip id='2' type='7' itemid='23'/>"
                   "<dayflip id='3' type='8' itemid='99'/><dayflip id='4' type='2' itemid='99'/>"
                   "<dayflip id='33'/><dayflip id='34'/><dayflip id='0'/></r>"),
              1);
    EXPECT_NE(c.FindDayFlip(1), nullptr);
    EXPECT_EQ(c.FindDayFlip(2), nullptr);
    EXPECT_EQ(c.FindDayFlip(3), nullptr);
    EXPECT_NE(c.FindDayFlip(4), nullptr);  // a gold prize's itemid is only a picture
    EXPECT_NE(c.FindDayFlip(33), nullptr);
    EXPECT_EQ(c.FindDayFlip(34), nullptr);
    EXPECT_EQ(c.FindDayFlip(0), nullptr);
}

TEST(ItemsConfigsLoader, NegativeNumbersReadAsZero) {
    ItemsConfigs c;
    // Stored as an unsigned 32-bit number, -5 would wrap to 4294967291, an enormous price. Zero is
    // the result the loader guarantees instead.
    ASSERT_EQ(load(c, ConfigTable::Items, "<r><items id='1009' price='-5' openforzs='-1'/></r>"), 1);
    EXPECT_EQ(c.FindItems(1009).price, 0u);
    EXPECT_EQ(c.FindItems(1009).openforzs, 0u);
}

TEST(ItemsConfigsJson, OneMemberPerTableNamedAfterTheFileStem) {
    ItemsConfigs c;
    load(c, ConfigTable::Items, "<r><items id='1001' name='Pistol' quality='010'/></r>");
    load(c, ConfigTable::HellLevels, "<r><hell_levels id='0' number='1-1'/></r>");
    // The byte 0xff never occurs in valid UTF-8, which sets up the dump at the end. The space
    // after it matters to the compiler too: a hex escape swallows every hex digit that follows it.
    load(c, ConfigTable::Language, std::string("<r><language id='1001' info='bad \xff utf8'/></r>"));
    const auto j = ConfigToJson(c);
    const char* stems[] = {"items",   "plot",    "language", "levels", "hell_levels", "flip",
                           "dayflip", "ranking", "achieve",  "store",  "loading",     "guide"};
    // Together with the loop below, the size proves that these names and no others are present.
    // Nine of the tables were never loaded, so an empty table still gets its member.
    ASSERT_EQ(j.size(), 12u);
    for (const char* s : stems) EXPECT_TRUE(j.contains(s)) << s;
    EXPECT_EQ(j["items"]["1001"]["name"], "Pistol");
    EXPECT_EQ(j["items"]["1001"]["quality"], 8);
    EXPECT_EQ(j["items"]["1001"]["UpgradeMax"], 0);
    // Fields without an attribute are written too, so the count does not depend on the record's
    // XML. A field added to or removed from the export has to change this number.
    EXPECT_EQ(j["items"]["1001"].size(), 22u);
    EXPECT_EQ(j["hell_levels"]["0"]["number"], "1-1");
    // Texts are kept as read; dumping with the replace handler never throws on bad UTF-8.
    const std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_NE(text.find("\"1001\""), std::string::npos);
}

}  // namespace

TEST(ItemsConfigsLoader, ATruncatedFileSaysWhatFailedAndWhere) {
    const auto saved = engine::files().searchPaths();
    const auto dir = std::filesystem::path(OUTBREAK_BINARY_DIR) / "test_game_config_truncated";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
    std::string full =
        "<config>\n  <store id='1' type='1' info='a'/>\n  <store id='2' type='1' info='b'/>\n</config>\n";
    // The text is 91 bytes long, so 45 are kept: the opening config tag and the entire first store
    // line. That record is complete, but the unclosed root makes the whole file unreadable and
    // nothing is loaded.
    std::ofstream(dir / "config" / "store.xml") << full.substr(0, full.size() / 2);
    engine::files().setSearchPaths({dir.string()});
    ItemsConfigs c;
    engine::LogCapture log;
    EXPECT_EQ(c.initStore(), 0);
    EXPECT_TRUE(log.contains("can not read store.xml: not well-formed XML (XML_")) << log.lines().back();
    EXPECT_TRUE(log.contains(" at line ")) << log.lines().back();
    EXPECT_TRUE(log.contains("the file may be cut short or damaged"));
    EXPECT_FALSE(log.contains("can not find"));
    engine::files().setSearchPaths(saved);
    std::filesystem::remove_all(dir);
}

TEST(ItemsConfigsLoader, AWordWhereANumberBelongsIsReadAsZeroAndNamedInOneLine) {
    ItemsConfigs c;
    engine::LogCapture log;
    ASSERT_EQ(
        load(c, ConfigTable::Items,
             "<r>\n<items id='1003' price='ten' quality='-2' speed='' cooltime=' 7' type='3abc'/>\n</r>"),
        1);
    const ShopItems item = c.FindItems(1003);
    EXPECT_EQ(item.price, 0u);
    EXPECT_EQ(item.quality, 0u);
    EXPECT_EQ(item.cooltime, 7u);
    EXPECT_EQ(item.type, 3u) << "digits followed by letters still read as their number";
    ASSERT_EQ(log.lines().size(), 2u) << "price and quality; an empty or missing attribute is plain 0";
    EXPECT_TRUE(
        log.contains("items.xml: items 1003 (line 2): field price = \"ten\" is not a number; read as 0"));
    EXPECT_TRUE(log.contains("field quality = \"-2\" is not a number"));
}
