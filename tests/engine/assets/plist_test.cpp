// The generic plist reader shared by the sheet and particle readers.
#include "engine/assets/plist.h"

#include <gtest/gtest.h>

#include "engine/platform/log.h"

using namespace engine;

TEST(Plist, ReadsEveryValueKind) {
    // The text value has outer spaces that must survive and an entity that must be decoded. The
    // base64 is split over indented lines, so white space inside data has to be skipped. The array
    // holds an empty dict and an empty string, which still count as items.
    auto v = parsePlist(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>s</key><string> a &amp; b </string>
  <key>i</key><integer>-42</integer>
  <key>r</key><real>2.5e1</real>
  <key>t</key><true/>
  <key>f</key><false/>
  <key>d</key><date>2024-01-02T03:04:05Z</date>
  <key>b</key><data>
    aGVs
    bG8=
  </data>
  <key>a</key><array><integer>1</integer><dict/><string/></array>
  <key>i</key><integer>7</integer>
</dict></plist>)",
                        "all.plist");
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->isDict());
    EXPECT_EQ(v->find("s")->text(), " a & b ");
    EXPECT_EQ(v->find("i")->asInteger(), 7);  // the last of a repeated key wins
    EXPECT_EQ(v->find("r")->asNumber(), 25.0);
    EXPECT_EQ(v->find("t")->asBool(), true);
    EXPECT_EQ(v->find("f")->asBool(), false);
    EXPECT_EQ(v->find("d")->type(), PlistValue::Type::Date);
    EXPECT_EQ(v->find("d")->text(), "2024-01-02T03:04:05Z");
    EXPECT_EQ(std::string(v->find("b")->data().begin(), v->find("b")->data().end()), "hello");
    // This stops the test on a wrong size, because the next lines index items 1 and 2.
    ASSERT_EQ(v->find("a")->items().size(), 3u);
    EXPECT_TRUE(v->find("a")->items()[1].isDict());
    EXPECT_EQ(v->find("a")->items()[2].text(), "");
    EXPECT_EQ(v->find("missing"), nullptr);
    // The dict has nine pairs but eight distinct keys: entries() keeps both copies of the repeated
    // key, while find() settles on the later one.
    EXPECT_EQ(v->entries().size(), 9u);
}

TEST(Plist, LenientConversionsForNumbersWrittenAsText) {
    // Text converts to an integer only when its value is whole: 12.0 gives 12, but 12.5 gives no
    // value instead of being rounded or cut.
    EXPECT_EQ(PlistValue::makeString("12").asInteger(), 12);
    EXPECT_EQ(PlistValue::makeString("12.0").asInteger(), 12);
    EXPECT_EQ(PlistValue::makeString("12.5").asInteger(), std::nullopt);
    // Number conversion ignores outer spaces, though the stored text of a string keeps them.
    EXPECT_EQ(PlistValue::makeString(" 0.25 ").asNumber(), 0.25);
    EXPECT_EQ(PlistValue::makeString("x1").asNumber(), std::nullopt);
    EXPECT_EQ(PlistValue::makeReal(3).asInteger(), 3);
    EXPECT_EQ(PlistValue::makeInteger(0).asBool(), false);
    EXPECT_EQ(PlistValue::makeString("maybe").asBool(), std::nullopt);
}

TEST(Plist, MalformedFilesAreRefusedWithOneLogLine) {
    std::string deep;
    // The tags are balanced and nested two levels past the limit, so depth is the only thing wrong
    // with this document.
    for (int i = 0; i < kMaxPlistDepth + 2; ++i) deep += "<array>";
    for (int i = 0; i < kMaxPlistDepth + 2; ++i) deep += "</array>";
    struct Case {
        const char* name;
        std::string xml;
    };
    // The numeric cases break ranges as well as syntax: the twenty-digit integer is about 1e20,
    // above the 64-bit limit of about 9.2e18, and 1e999 exceeds the largest double, about 1.8e308.
    const std::vector<Case> cases = {
        {"not xml", "hello"},
        {"empty", ""},
        {"unclosed", "<plist><dict><key>a</key>"},
        {"wrong root", "<html/>"},
        {"empty plist", "<plist/>"},
        {"two values", "<plist><dict/><dict/></plist>"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>"},
        {"two keys", "<plist><dict><key>a</key><key>b</key><true/></dict></plist>"},
        {"value without key", "<plist><dict><string>x</string></dict></plist>"},
        {"bad integer", "<plist><integer>12x</integer></plist>"},
        {"integer overflow", "<plist><integer>99999999999999999999</integer></plist>"},
        {"bad real", "<plist><real>1.2.3</real></plist>"},
        {"infinite real", "<plist><real>1e999</real></plist>"},
        {"bad base64", "<plist><data>a*b=</data></plist>"},
        {"base64 after padding", "<plist><data>aGk=aGk=</data></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"too deep", "<plist>" + deep + "</plist>"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        EXPECT_FALSE(parsePlist(c.xml, "bad.plist")) << c.name;
        // However deep the error sits, the caller gets one line, so nested parse steps must not
        // each log while unwinding.
        EXPECT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_TRUE(capture.contains("bad.plist")) << c.name;
    }
}

TEST(Plist, Base64) {
    // Empty input succeeds with an empty vector, which callers must tell apart from the failed
    // result used for bad text.
    EXPECT_EQ(decodeBase64(""), std::vector<uint8_t>{});
    EXPECT_EQ(decodeBase64("YQ=="), (std::vector<uint8_t>{'a'}));
    EXPECT_EQ(decodeBase64("YWI="), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(decodeBase64("YWJj"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // Three characters carry 18 bits, enough for two bytes with 2 bits left over, so the missing
    // padding loses nothing.
    EXPECT_EQ(decodeBase64("YWI"), (std::vector<uint8_t>{'a', 'b'}));  // unpadded tail
    // One character carries 6 bits, less than a byte, so no output is possible.
    EXPECT_FALSE(decodeBase64("Y"));
    // Two characters need either two padding signs or none; one or three is refused.
    EXPECT_FALSE(decodeBase64("YQ="));
    EXPECT_FALSE(decodeBase64("YQ==="));
}
