// The scanner behind --check-assets' list of the names the code refers to: whole names in string
// literals, with file and line; comments, raw strings and the pieces of built names are not names;
// a frame animation's prefix with its frame count names its numbered frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

TEST(AssetNames, ListsWholeLiteralNamesWithTheirLine) {
    const fs::path dir = fs::temp_directory_path() / ("outbreak-assetnames-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    std::ofstream(dir / "src/a.cpp")
        << "// \"commented.ccbi\" is not opened\n"
           "open(\"fight.ccbi\"); play(\"MS/Sound/EfJump.mp3\");\n"
           "/* \"block.png\"\n \"comment.png\" */ img(\"tu4/tao.png\");\n"
           "std::string m = \"Tile/\" + a + \"levmg.tmx\"; x = b + \".png\";\n"
           "snprintf(f, n, \"Tile/%d_0jg.tmx\", i); doc(\"plot/<speaker>.png\");\n"
           "auto t = R\"(<sprite image=\"raw.png\"/>)\"; char q = '\"';\n"
           "say(\"not a file name\"); load(\"Monster/js1dz.json\");\n"
           "OneShot(w, \"Animation/rock/a\", 3, at); p = \"Animation/beCool/\", frames = 2;\n"
           "f(\"a/b\", 2.5f); g(\"x/\" + n, 4); h(\"tu4/\", count);\n";
    const fs::path out = dir / "names.cpp";
    const std::string command =
        std::string(ASSETNAMES_PROGRAM) + " --root " + dir.string() + " --out " + out.string() + " src";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string expected =
        "    {\"fight.ccbi\", \"src/a.cpp:2\"},\n"
        "    {\"MS/Sound/EfJump.mp3\", \"src/a.cpp:2\"},\n"
        "    {\"tu4/tao.png\", \"src/a.cpp:4\"},\n"
        "    {\"Monster/js1dz.json\", \"src/a.cpp:8\"},\n"
        "    {\"Animation/rock/a1.png\", \"src/a.cpp:9\"},\n"
        "    {\"Animation/rock/a2.png\", \"src/a.cpp:9\"},\n"
        "    {\"Animation/rock/a3.png\", \"src/a.cpp:9\"},\n"
        "    {\"Animation/beCool/1.png\", \"src/a.cpp:9\"},\n"
        "    {\"Animation/beCool/2.png\", \"src/a.cpp:9\"},\n"
        "    {nullptr, nullptr},\n";
    EXPECT_NE(text.str().find(expected), std::string::npos) << text.str();
    fs::remove_all(dir);
}

}  // namespace
