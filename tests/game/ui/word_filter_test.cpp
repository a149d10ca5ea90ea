// The name filter and its word list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"
#include "game/ui/word_filter.h"

namespace {

using Words = std::vector<std::string>;

// A temporary asset folder holding one "filterword.txt", searched alone while the test runs.
class WordListFolder {
  public:
    // A null content leaves the folder empty, which stands for a missing word list. The folder
    // takes its name from the running test, so the object has to be created inside a test body.
    explicit WordListFolder(const std::string* content) {
        dir_ = std::filesystem::temp_directory_path() /
               ("outbreak-filter-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Binary mode keeps the line ends as given, which the parser depends on. The temporary
        // stream closes at the end of the statement, so the file is complete before anything reads
        // it.
        if (content) std::ofstream(dir_ / "filterword.txt", std::ios::binary) << *content;
        saved_ = engine::files().searchPaths();
        engine::files().setSearchPaths({dir_.string()});
        // Drops words already loaded, so that the next check reads the list from this folder.
        common::ResetFilterWords();
    }
    ~WordListFolder() {
        // The old paths come back first and the words are dropped after that, so a later test
        // neither sees this list nor searches the folder removed below.
        engine::files().setSearchPaths(saved_);
        common::ResetFilterWords();
        std::filesystem::remove_all(dir_);
    }

  private:
    std::filesystem::path dir_;
    std::vector<std::string> saved_;
};

}  // namespace

TEST(FilterWords, CarriageReturnLineEnds) {
    // A carriage return ends a word, with or without a line feed after it.
    EXPECT_EQ(common::ParseFilterWords("bad\r\nworse\rworst\r\n"), (Words{"bad", "worse", "worst"}));
    // A last line without a carriage return is not a word; LF-only files hold none.
    EXPECT_EQ(common::ParseFilterWords("bad\r\ntail"), (Words{"bad"}));
    EXPECT_EQ(common::ParseFilterWords("bad\nworse\n"), (Words{}));
    // Empty words (a leading or blank line) are left out: they would refuse every name.
    EXPECT_EQ(common::ParseFilterWords("\r\nbad\r\n\r\n"), (Words{"bad"}));
    // Only the first 14999 bytes count.
    std::string longList(14990, 'x');
    longList += "\r\nabcdefgh\r\n";
    // The second word starts at byte 14992, and the limit cuts it after seven letters. Its
    // carriage return is never seen, so it is dropped and not kept as "abcdefg".
    EXPECT_EQ(common::ParseFilterWords(longList), (Words{std::string(14990, 'x')}));
    std::string justFits(14997, 'y');
    justFits += "\r\n";
    // 14997 letters and two line-end bytes make exactly 14999, so the word still counts.
    EXPECT_EQ(common::ParseFilterWords(justFits).size(), 1u);
}

TEST(CanInput, RefusesForbiddenWordsAnywhereInTheName) {
    // Starts with a blank line, as an empty word let through would refuse "hero" below.
    std::string list = "\r\nfoo\r\nbar\r\n\xE5\x9D\x8F\r\n";
    WordListFolder folder(&list);
    EXPECT_TRUE(common::CanInput("hero"));
    EXPECT_FALSE(common::CanInput("foo"));
    EXPECT_FALSE(common::CanInput("xxbarxx"));
    EXPECT_FALSE(common::CanInput("a\xE5\x9D\x8F"));
    EXPECT_TRUE(common::CanInput("fo"));
    EXPECT_TRUE(common::CanInput("FOO")) << "byte comparison";
}

TEST(CanInput, SpacesAndControlCharactersAreRefusedBeforeTheListIsRead) {
    WordListFolder folder(nullptr);  // no file at all
    engine::LogCapture log;
    // Besides spaces and ASCII controls, the names hold U+0085, the line separator U+2028 and a
    // broken UTF-8 sequence.
    for (const char* name :
         {"a b", "a\rb", "a\nb", "tab\t", "del\x7F", "c1\xC2\x85", "ls\xE2\x80\xA8", "\xC3"})
        EXPECT_FALSE(common::CanInput(name)) << name;
    // A missing file gets logged, so an empty log shows that these names were refused before the
    // list was needed.
    EXPECT_TRUE(log.lines().empty()) << "the word list was not read";
    // Without the file no word is forbidden.
    EXPECT_TRUE(common::CanInput("anything"));
    EXPECT_FALSE(log.lines().empty()) << "the missing file is logged";
}

TEST(PlayerName, OneToSixCharactersThatPassTheFilter) {
    std::string list = "foo\r";
    WordListFolder folder(&list);
    // The limit counts characters and not bytes.
    EXPECT_TRUE(
        common::IsValidPlayerName("\xE5\xB0\x84\xE6\x89\x8B\xE5\xB0\x84\xE6\x89\x8B\xE5\xB0\x84\xE6\x89\x8B"))
        << "six characters, eighteen bytes";
    EXPECT_FALSE(common::IsValidPlayerName("sevenCh"));
    EXPECT_FALSE(common::IsValidPlayerName(""));
    // Five characters are short enough, so only the forbidden word inside refuses this name.
    EXPECT_FALSE(common::IsValidPlayerName("myfoo"));
}

TEST(CanInput, ReadsTheShippedWordList) {
    std::string shipped = std::string(OUTBREAK_SOURCE_DIR) + "/assets";
    if (!std::filesystem::exists(shipped + "/filterword.txt"))
        GTEST_SKIP() << "assets/filterword.txt not shipped yet";
    // The paths are put back by hand at the end. The checks in between are EXPECTs, which go on
    // after a failure; an ASSERT would return early and leave the changed paths to later tests.
    auto saved = engine::files().searchPaths();
    engine::files().setSearchPaths({shipped});
    common::ResetFilterWords();
    EXPECT_FALSE(common::FilterWords().empty()) << "the shipped list must use carriage-return line ends";
    EXPECT_TRUE(common::CanInput("Gunner"));
    // Wrapping each word in other letters shows that it is also found in the middle of a name.
    for (const std::string& word : common::FilterWords())
        EXPECT_FALSE(common::CanInput("x" + word + "y")) << word;
    engine::files().setSearchPaths(saved);
    common::ResetFilterWords();
}
